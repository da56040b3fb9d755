#!/usr/bin/env bash
# Wine opens a program's sockets in its prefix's wineserver, so a server started in another network
# namespace would carry the program's traffic out of the test's private one. scripts/wine-session
# must refuse to start a session on a prefix whose server already runs elsewhere, and start nothing.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=${PELLUCOR_SOURCE_DIR:-$(cd "$here/../.." && pwd)}
export WINELOADER=${PELLUCOR_WINE_LOADER:-/usr/lib/wine/wine64}
export WINESERVER=${PELLUCOR_WINESERVER:-/usr/lib/wine/wineserver}
export WINEDEBUG=-all
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for a second network namespace"; exit 77; }
command -v socat >/dev/null || { echo "SKIP: socat is missing"; exit 77; }

work=$(mktemp -d)
outside=
cleanup() {
    local status=$?
    set +e
    [ -n "$outside" ] && kill -TERM "$outside" 2>/dev/null && wait "$outside" 2>/dev/null
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT
export WINEPREFIX=$work/prefix
mkdir -p "$WINEPREFIX"

# The server of this prefix, in a network namespace of its own: "outside" as seen from here.
unshare --net -- "$WINESERVER" -f -p </dev/null >/dev/null 2>&1 &
outside=$!
for _ in $(seq 100); do
    ls /tmp/"$(cat "$WINEPREFIX/wineserver" 2>/dev/null)"/server-*/socket >/dev/null 2>&1 && break
    sleep 0.1
done

status=0
"$src/scripts/wine-session" start 2>"$work/err" || status=$?
[ "$status" != 0 ] || { echo "FAIL: a session started on a prefix whose server runs outside"; exit 1; }
grep -q 'already runs, started outside this namespace' "$work/err" ||
    { echo "FAIL: the refusal does not say why: $(cat "$work/err")"; exit 1; }
[ ! -e "$WINEPREFIX/drive_c" ] || { echo "FAIL: Wine ran in the prefix despite the refusal"; exit 1; }
kill -0 "$outside" 2>/dev/null || { echo "FAIL: the outside server was not running during the check"; exit 1; }
echo "PASS"
