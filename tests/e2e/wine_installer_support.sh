# Shared by the tests of the Windows packages under Wine. Source it after the private namespaces are
# entered and $src is set; then:
#   wi_start_session TEMPLATE   Xvfb and a Wine session in a prefix of the test's own ($work/prefix),
#                               copied from the wine template TEMPLATE (scripts/wine-session)
#   fail WHAT / wait_until SECONDS WHAT CMD...
# $work is the test's folder, removed at the end with everything started here; a test that starts
# the program keeps its process number in $viewer, and one that starts a helper adds the helper's to
# wi_stop, so that the end stops them too.

export WINELOADER=${PELLUCOR_WINE_LOADER:-/usr/lib/wine/wine64}
export WINESERVER=${PELLUCOR_WINESERVER:-/usr/lib/wine/wineserver}
export WINEDEBUG=-all
work=$(mktemp -d)
export WINEPREFIX=$work/prefix
xvfb= viewer=
wi_stop=()
wi_cleanup() {
    local status=$?
    set +e
    [ -n "$viewer" ] && kill -KILL "$viewer" 2>/dev/null
    [ ${#wi_stop[@]} = 0 ] || kill -TERM "${wi_stop[@]}" 2>/dev/null
    [ -d "$WINEPREFIX" ] && "$src/scripts/wine-session" stop
    [ -n "$xvfb" ] && kill -TERM "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
    exit $status
}
trap wi_cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
# wait_until SECONDS WHAT CMD...
wait_until() {
    local limit=$(($1 * 10)) what=$2
    shift 2
    for _ in $(seq "$limit"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "waited $((limit / 10)) s for $what"
}

wi_start_session() {
    Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb=$!
    wait_until 20 "Xvfb" test -s "$work/display"
    export DISPLAY=":$(cat "$work/display")"
    PELLUCOR_WINE_TEMPLATE=$1 "$src/scripts/wine-session" start || fail "no Wine session"
}
