# Shared by the tests of the Windows packages under Wine. Source it first, with no arguments: it runs
# the test again inside private network and process namespaces (scripts/netns-run), sets $here (this
# folder) and $src (the source tree) and makes $work; then:
#   wi_start_session TEMPLATE   Xvfb and a Wine session in a prefix of the test's own ($work/prefix),
#                               copied from the wine template TEMPLATE (scripts/wine-session)
#   wi_setup TEMPLATE           what a test of an installed program needs: skips (exit 77) without
#                               Xvfb, xdotool or socat, starts the session, and names where the
#                               packages install: $dir (the program) and $menu (its Start-menu folder)
#   wi_start_installed TITLE    starts the installed program ($viewer) and waits for a window whose
#                               title matches the pattern TITLE
#   wi_expect_closed WHAT       the running copy ($viewer) ended by its own close: exit code 0
#   wi_start_unclosable EXE     runs EXE in the installed program's place ($viewer) and waits until it
#                               has written the file its argument names
#   fail WHAT / wait_until SECONDS WHAT CMD...
# $work is the test's folder, removed at the end with everything started here; a test that starts
# the program keeps its process number in $viewer, and one that starts a helper adds the helper's to
# wi_stop, so that the end stops them too.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ "${PELLUCOR_IN_PRIVATE_NETNS:-}" != 1 ]; then
    exec "$here/../../scripts/netns-run" "$0" "$@"
fi
src=${PELLUCOR_SOURCE_DIR:-$(cd "$here/../.." && pwd)}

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

wi_setup() {
    local tool
    for tool in Xvfb xdotool socat; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
    done
    wi_start_session "$1"
    dir="$WINEPREFIX/drive_c/Program Files/Pellucor Viewer"
    menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pellucor Viewer"
}

wi_start_installed() {
    (cd "$dir" && QT_QPA_PLATFORM=windows exec "$WINELOADER" PellucorViewer.exe >"$work/viewer.out" 2>&1) &
    viewer=$!
    wait_until 60 "the installed program's window" xdotool search --onlyvisible --name "$1"
}

wi_expect_closed() {
    local status=0
    wait_until 90 "the running copy to end" sh -c "! kill -0 $viewer"
    wait "$viewer" || status=$?
    viewer=
    [ "$status" = 0 ] || fail "the running copy $1 ended with $status, not by its own close"
}

wi_start_unclosable() {
    cp "$1" "$dir/PellucorViewer.exe"
    (cd "$dir" && exec "$WINELOADER" PellucorViewer.exe "Z:$work/started.log" >/dev/null 2>&1) &
    viewer=$!
    wait_until 20 "the copy that does not close" test -s "$work/started.log"
}
