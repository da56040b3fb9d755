#!/usr/bin/env bash
# The tunnel server pushes "verb 11" to the real OpenVPN for Windows under Wine: started on the demo's
# Windows profile without the program's options it takes the level ("OPTIONS IMPORT: --verb and/or
# --mute level changed"; a build with debug support then writes key material into a log every user
# of a Windows machine can read; the one built here has none, and says so); started as the program
# starts it (its own options ahead of --config, printed by the program's code) the tunnel comes up,
# the level stays the served profile's and the log holds no key line.
#
# Usage: test_windows_hostile_push.sh PELLUCORVIEWER_EXE PRINT_OPENVPN_OWN_OPTIONS
# In a network namespace of its own with nothing but its loopback; the Wine session is started in it.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
. "$(dirname "${BASH_SOURCE[0]}")/lab_support.sh"

viewer=${1:?usage: test_windows_hostile_push.sh PELLUCORVIEWER_EXE PRINT_OPENVPN_OWN_OPTIONS}
options_tool=${2:?usage: test_windows_hostile_push.sh PELLUCORVIEWER_EXE PRINT_OPENVPN_OWN_OPTIONS}
openvpn_exe=$(dirname "$viewer")/../openvpn/bin/openvpn.exe
[ -f "$openvpn_exe" ] || e2e_skip "no OpenVPN for Windows beside $viewer"
export WINELOADER=${PELLUCOR_WINE_LOADER:-/usr/lib/wine/wine64}
export WINESERVER=${PELLUCOR_WINESERVER:-/usr/lib/wine/wineserver}
export WINEDEBUG=-all
[ -x "$WINELOADER" ] || e2e_skip "no Wine"
key_lines='CIPHER KEY|HMAC KEY|DECRYPT TO'

e2e_require_lab
e2e_private_namespaces "$0" "$@"
ip link set lo up
work=$(mktemp -d)
server= client=
cleanup() {
    local status=$?
    set +e
    kill -KILL $client $server 2>/dev/null
    wait $client $server 2>/dev/null
    "$(e2e_source_dir)/scripts/wine-session" stop >/dev/null 2>&1
    [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
    exit $status
}
trap cleanup EXIT
export WINEPREFIX=$work/prefix
PELLUCOR_WINE_TEMPLATE=$(dirname "$viewer")/../wine-template "$(e2e_source_dir)/scripts/wine-session" start ||
    e2e_fail "the Wine session did not start"
"$(e2e_source_dir)/scripts/make-demo-data" "$work/data" 127.0.0.1 --windows-client >/dev/null
eval "own_options=($("$options_tool"))"

served=$work/data/certs/demo-client
config=$work/config
mkdir -p "$config"
cp "$served/ca.crt" "$served/ta.key" "$config/"
cp "$served/client.crt" "$config/demo-client.crt"
cp "$served/client.key" "$config/demo-client.key"
{
    cat "$served/client.ovpn"
    printf 'ca "Z:%s"\r\ncert "Z:%s"\r\nkey "Z:%s"\r\ntls-auth "Z:%s"   1\r\n' \
        "$config/ca.crt" "$config/demo-client.crt" "$config/demo-client.key" "$config/ta.key"
} >"$config/client.ovpn"
printf 'push "verb 11"\n' >"$work/push.conf"

# run NAME [OPTION...]: OpenVPN for Windows against the pushing server until the tunnel is up and
# the pushed options are applied, or 40 seconds; its log is $work/NAME.log.
run() {
    local name=$1 t
    shift
    server=$(e2e_start_openvpn_server "$work/data/pki/server.conf" "$work/push.conf" "$work")
    "$WINELOADER" "$openvpn_exe" --log-append "Z:$work/$name.log" "$@" --config "Z:$config/client.ovpn" \
        </dev/null >/dev/null 2>&1 &
    client=$!
    for ((t = 0; t < 400; t++)); do
        grep -q 'Initialization Sequence Completed' "$work/$name.log" 2>/dev/null && break
        sleep 0.1
    done
    sleep 2 # what OpenVPN writes once the tunnel is up
    kill -KILL "$client" "$server" 2>/dev/null || true
    wait "$client" "$server" 2>/dev/null || true
    client= server=
}

run bare
grep -q 'Initialization Sequence Completed' "$work/bare.log" || e2e_fail "no tunnel without the program's options: $(tail -5 "$work/bare.log")"
found=$(grep -m1 -o -E "OPTIONS IMPORT: --verb and/or --mute level changed" "$work/bare.log") ||
    e2e_fail "the pushed verb 11 was not taken under Wine: $(grep -m3 -i 'verb' "$work/bare.log")"
keys=$(grep -m1 -E "$key_lines" "$work/bare.log" | cut -c1-100) ||
    keys=$(grep -m1 -o 'this build lacks debug support' "$work/bare.log") || keys="no key line"
echo "attack: without the program's options: $found ($keys)"

run guarded "${own_options[@]}"
grep -q 'Initialization Sequence Completed' "$work/guarded.log" ||
    e2e_fail "no tunnel with the program's options: $(tail -5 "$work/guarded.log")"
! grep -q -E "$key_lines" "$work/guarded.log" || e2e_fail "key material in the log with the program's options"
! grep -q -E 'level changed|--verb 11' "$work/guarded.log" || e2e_fail "the pushed verb was taken with the program's options"
grep -q 'Pushed option removed by filter' "$work/guarded.log" || e2e_fail "nothing filtered"
echo "stopped: tunnel up, no key line, $(wc -c <"$work/guarded.log") bytes of log against $(wc -c <"$work/bare.log")"
echo "PASS"
