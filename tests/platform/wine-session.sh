#!/bin/sh
# Starts (start) or stops (stop) the Wine session the Windows tests share: one wineserver for the
# prefix in WINEPREFIX, and Wine's own background programs. They are started here, with their
# output on /dev/null; started by a test, they would hold that test's output pipes open and CTest
# would wait for them.
set -eu
: "${WINEPREFIX:?}" "${WINESERVER:?}" "${WINELOADER:?}"
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}"
case "${1:-}" in
start)
    mkdir -p "$WINEPREFIX"
    "$WINESERVER" -p </dev/null >/dev/null 2>&1
    # Makes the prefix on the first run; afterwards it only starts Wine's services.
    "$WINELOADER" wineboot.exe --init </dev/null >/dev/null 2>&1
    ;;
stop)
    # Our own server for our own prefix: ends it and every Wine program of that prefix.
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
