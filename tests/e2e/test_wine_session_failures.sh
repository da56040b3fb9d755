#!/usr/bin/env bash
# scripts/wine-session with stand-ins for Wine's server and loader that fail on cue: a failing step is
# named with its exit status and Wine's last words; the first boot of a new prefix gets a second try,
# the boot of a made prefix none.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=${PELLUCOR_SOURCE_DIR:-$(cd "$here/../.." && pwd)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The stand-in loader fails the boots named in FAKE_BOOT_FAILS (1 = the first) and the registry writes
# when FAKE_REG_FAILS is set; each call appends its program to the calls file.
cat >"$work/wine" <<'EOF'
#!/usr/bin/env bash
echo "$1" >>"$FAKE_CALLS"
case "$1" in
cmd.exe | wineboot.exe) # the session's first program boots the prefix; the retry is wineboot's own
    boots=$(grep -cE '^(cmd|wineboot)\.exe$' "$FAKE_CALLS")
    for n in $FAKE_BOOT_FAILS; do
        [ "$n" != "$boots" ] || { echo "err: boot $boots went wrong"; exit 3; }
    done
    touch "$WINEPREFIX/system.reg"
    ;;
reg.exe)
    [ -z "${FAKE_REG_FAILS:-}" ] || { echo "reg: access denied"; exit 5; }
    ;;
esac
EOF
# Like Debian's: a wrapper that starts the server program beside it with "-p0" first (a server that
# ends with its last client); the session's server must be persistent, so the program is asked
# directly.
printf '#!/bin/sh\necho "wrapper $*" >>"$FAKE_CALLS"\nexec "$(dirname "$0")/wineserver64" -p0 "$@"\n' \
    >"$work/wineserver"
printf '#!/bin/sh\necho "wineserver64 $*" >>"$FAKE_CALLS"\n' >"$work/wineserver64"
chmod +x "$work/wine" "$work/wineserver" "$work/wineserver64"
export WINELOADER=$work/wine WINESERVER=$work/wineserver

# name | made prefix | boots that fail | registry fails | exit | boots | stderr must hold
cases='new prefix, boots|no|||0|1|
new prefix, first boot fails|no|1||0|2|booting the prefix failed (exit 3)
new prefix, both boots fail|no|1 2||1|2|booting the prefix again failed (exit 3)
made prefix, boot fails|yes|1||1|1|boot 1 went wrong
new prefix, a font fails|no||yes|1|1|setting HKCU\Software\Wine\Fonts\Replacements\Times New Roman failed (exit 5)'

n=0
while IFS='|' read -r name made boot_fails reg_fails want_status want_boots want_err; do
    n=$((n + 1))
    export WINEPREFIX=$work/prefix$n FAKE_CALLS=$work/calls$n FAKE_BOOT_FAILS=$boot_fails
    export FAKE_REG_FAILS=$reg_fails
    : >"$FAKE_CALLS"
    if [ "$made" = yes ]; then mkdir -p "$WINEPREFIX" && touch "$WINEPREFIX/system.reg"; fi
    status=0
    "$src/scripts/wine-session" start >"$work/out$n" 2>"$work/err$n" || status=$?
    [ "$((status != 0))" = "$want_status" ] || fail "$name: exit $status; stderr: $(cat "$work/err$n")"
    [ "$(head -n 1 "$FAKE_CALLS")" = "wineserver64 -p" ] ||
        fail "$name: the server was not started persistent first: $(head -n 1 "$FAKE_CALLS")"
    boots=$(grep -cE '^(cmd|wineboot)\.exe$' "$FAKE_CALLS" || true)
    [ "$boots" = "$want_boots" ] || fail "$name: $boots boots, want $want_boots"
    [ -z "$want_err" ] || grep -qF "$want_err" "$work/err$n" ||
        fail "$name: stderr lacks '$want_err': $(cat "$work/err$n")"
    [ ! -s "$work/out$n" ] || fail "$name: Wine's output reached the caller's: $(cat "$work/out$n")"
    if [ "$want_status" = 0 ]; then
        [ ! -s "$work/err$n" ] || [ "$boot_fails" ] || fail "$name: stderr on success: $(cat "$work/err$n")"
        # A new prefix gets the font mapping, after the boot that made it.
        [ "$(tail -n 1 "$FAKE_CALLS")" = reg.exe ] || fail "$name: the fonts were not mapped last"
    fi
done <<<"$cases"
echo "PASS"
