#!/usr/bin/env bash
# The real PellucorViewer does its whole job over a real tunnel: inside scripts/netlab (a real
# OpenVPN 2.6 server behind 127.0.0.1:1194, 10.8.0.1 only at the tunnel's far end) and driven as a
# user drives it (xdotool under Xvfb), it logs in against the region service on 127.6.7.1, writes the
# five credential files, starts Debian's real openvpn (the OpenVPN root's bin/openvpn), verifies
# OpenVPN's log and shows the tunnel up; the heartbeat's real ping goes through the tunnel; when the
# server stops, the ping loses every packet and the indicator goes down within one heartbeat period;
# when the server comes back, OpenVPN reconnects by itself and the ping brings the indicator up
# again; the sign-out ends OpenVPN and deletes the files. English interface.
#
# Measures the time from pressing Login to the window showing the tunnel up, and how much of it is
# the program's fixed waits; the rest must stay under a second.
#
# The indicator is read from screenshots: the picture on set_pushButton (green badge up, grey down)
# and the width of the state text in errorlabel_2 ("Connected", "Disconnected", "Connecting, please
# wait......" are told apart by their width in the window's font). The moment the verification ends
# is timed with screen_watch, which sees the label change within a few milliseconds.
#
# Usage: test_e2e_real_tunnel.sh VIEWER_EXE REGION_SERVICE_EXE SCREEN_WATCH_EXE (CTest passes them).
# Skipped (exit 77) without root, /dev/net/tun or the tools.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR
. "$here/lab_support.sh"
# shellcheck source-path=SCRIPTDIR
. "$here/viewer_support.sh"
# shellcheck source-path=SCRIPTDIR
. "$here/real_tunnel_support.sh"

# The program's fixed waits between Login and the indicator, with the shipped timings: the pause
# after the kill step, the pause after the elevated start of OpenVPN, the first progress tick, the
# process enumeration in that tick, the verification's wait before the first log check.
waits_ms=(500 1000 1000 100 6000)
waits_total=0
for w in "${waits_ms[@]}"; do waits_total=$((waits_total + w)); done
# A bound that catches a wait added twice, not a measurement (scripts/bench has those): alone the rest
# takes under a second, but the suite runs other tests beside this one on two cores, and a progress
# tick that falls in the login's own waits comes up to a second later.
own_limit_ms=4000
# From the server's stop to the indicator down: a ping that was running may still count (about 3 s),
# the pause of 10 s, a ping that loses everything (about 13 s), the poll of 5 s; with some slack.
down_limit_s=40
# From the server's return: OpenVPN notices the old session is gone after its ping-restart of 60 s
# (pushed by the server), reconnects, and the next answered ping and poll follow.
up_again_limit_s=120

# Label widths of the English texts in the window's font, in pixels.
width_connecting=121
width_connected=47
width_disconnected=60

# --- inside the lab --------------------------------------------------------------------------------

inside() {
    rt_resume "$1"
    VS_VIEWER_EXE=$2 VS_SERVICE_EXE=$3
    local watch_exe=$4
    VS_ARTIFACTS=$5
    trap inside_cleanup EXIT

    local config=$VS_ROOT/vpn/config served=$VS_DATA/certs/demo-client
    vs_start_service
    vs_start_display
    vs_start_viewer

    vs_note "before the login: no tunnel, nothing leads to 10.8.0.1"
    [ -z "$(rt_tun_rx_packets)" ] || vs_fail "a tunnel device exists before the login"
    [ -z "$(rt_openvpn_pid)" ] || vs_fail "an openvpn process is visible before the login"

    vs_note "log in"
    rt_fill_form
    rt_press_login
    vs_wait_for 20 "OpenVPN to start" rt_openvpn_pid
    local pid started
    pid=$(rt_openvpn_pid)
    started=$(rt_start_ms "$pid")
    [ "$(readlink -f "/proc/$pid/exe")" = "$(readlink -f "$VS_ROOT/vpn/bin/openvpn")" ] ||
        vs_fail "the openvpn process runs $(readlink -f "/proc/$pid/exe")"
    tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "--config $config/client.ovpn" ||
        vs_fail "OpenVPN runs with: $(tr '\0' ' ' <"/proc/$pid/cmdline")"

    vs_note "the five files as served, client.ovpn with its four lines"
    cmp -s "$config/ca.crt" "$served/ca.crt" || vs_fail "ca.crt differs from what was served"
    cmp -s "$config/ta.key" "$served/ta.key" || vs_fail "ta.key differs"
    cmp -s "$config/demo-client.crt" "$served/client.crt" || vs_fail "demo-client.crt differs"
    cmp -s "$config/demo-client.key" "$served/client.key" || vs_fail "demo-client.key differs"
    {
        cat "$served/client.ovpn"
        printf 'ca "%s/ca.crt"\r\ncert "%s/demo-client.crt"\r\nkey "%s/demo-client.key"\r\ntls-auth "%s/ta.key"   1\r\n' \
            "$config" "$config" "$config" "$config"
    } >"$VS_WORK/expected.ovpn"
    cmp -s "$config/client.ovpn" "$VS_WORK/expected.ovpn" || vs_fail "client.ovpn is not the served file plus the four lines"

    vs_note "the verification: the window shows the tunnel up"
    vs_shot_until 10 "\"Connecting, please wait......\"" connecting rt_label_is connecting $width_connecting
    # Timed from here: the label changes only when the verification ends.
    QT_QPA_PLATFORM=xcb "$watch_exe" "${RT_LABEL_RECT[@]}" 30000 >"$VS_WORK/watch.out" 2>&1 || {
        cat "$VS_WORK/watch.out" >&2
        vs_fail "the label did not change within 30 s of the start"
    }
    vs_shot verified
    local up_hi up_lo
    read -r _ up_hi _ up_lo < <(grep '^changed ' "$VS_WORK/watch.out")
    rt_label_is verified $width_connected || vs_fail "the label does not say \"Connected\" (width $(rt_label_width verified))"
    [ "$(vs_indicator verified)" = up ] || vs_fail "the indicator's picture is not the connected one"
    grep -q 'Initialization Sequence Completed' "$VS_ROOT/openvpn.log" || vs_fail "OpenVPN's log never reported success"
    ! grep -q 'checkvpnlog_isconnect timeout' "$VS_ROOT/PLR.log" || vs_fail "the log check gave up"

    local total=$((up_hi - RT_LOGIN_MS)) total_lo=$((up_lo - RT_LOGIN_MS))
    local to_start=$((started - RT_LOGIN_MS)) own=$((up_hi - RT_LOGIN_MS - waits_total))
    echo "TIMING login pressed -> tunnel shown up: $total ms (the window changed between $total_lo and $total ms)"
    echo "TIMING   login pressed -> OpenVPN started: $to_start ms (fixed wait in it: ${waits_ms[0]} ms after the kill step)"
    # OpenVPN's start is read from /proc to about 20 ms; Qt may fire the 1-second tick a little early.
    echo "TIMING   OpenVPN started -> tunnel shown up: $((up_hi - started)) ms (fixed waits in it:" \
        "${waits_ms[1]} after the start, ${waits_ms[2]} first tick, ${waits_ms[3]} process enumeration," \
        "${waits_ms[4]} verification wait)"
    echo "TIMING   fixed waits: $waits_total ms ($((waits_total * 100 / total))%)"
    echo "TIMING   the rest: $own ms (the program's own work, the region service's replies, OpenVPN's" \
        "start, the screen's update; at most, as timed)"
    echo "TIMING     of which the region service, from a finished handshake to its reply, for the" \
        "activation and the status command: $(service_reply_ms) ms"
    [ "$own" -lt "$own_limit_ms" ] || vs_fail "the program's own share is $own ms, not under $own_limit_ms ms"

    vs_note "the heartbeat's ping goes through the tunnel and keeps the indicator up"
    local rx0 ping
    # A whole ping from its start: one that is running may have had answers already.
    vs_wait_for 20 "a running ping to end" rt_ping_gone
    rx0=$(rt_tun_rx_packets)
    [ -n "$rx0" ] || vs_fail "no tun0 while the tunnel is up"
    vs_wait_for 25 "the heartbeat's ping" rt_ping_pid
    ping=$(rt_ping_pid)
    [ "$(ps -o ppid= -p "$ping" | tr -d ' ')" = "$VS_VIEWER_PID" ] || vs_fail "the ping was not started by the program"
    [ "$(tr '\0' ' ' <"/proc/$ping/cmdline")" = "/usr/bin/ping -c 4 10.8.0.1 " ] ||
        vs_fail "the ping runs as: $(tr '\0' ' ' <"/proc/$ping/cmdline")"
    vs_wait_for 20 "the heartbeat's ping to end" rt_ping_gone
    # Only IP packets from the tunnel's far end count on tun0 (OpenVPN's own keepalives do not): the
    # answers to the ping's four requests.
    local answers=$(($(rt_tun_rx_packets) - rx0))
    echo "the heartbeat's ping: tun0 received $answers packets from 10.8.0.1"
    [ "$answers" -ge 4 ] || vs_fail "the ping's requests were not all answered through the tunnel"
    local answered
    answered=$(now_ms)
    # The status poll after that ping finds nothing to change: the indicator stays up.
    sleep 6
    vs_shot steady
    [ "$(vs_indicator steady)" = up ] || vs_fail "the indicator went down while the ping got answers"
    rt_label_is steady $width_connected || vs_fail "the label no longer says \"Connected\""

    vs_note "the server stops: the ping loses every packet, the indicator goes down"
    [ "$("$VS_SRC/scripts/netlab" stop-server)" = stopped ] || vs_fail "the server did not stop"
    local stopped=$(($(now_ms)))
    vs_shot_until $down_limit_s "the indicator down" down indicator_is down down
    local down_after=$(($(now_ms) - stopped))
    rt_label_is down $width_disconnected ||
        vs_fail "the label does not say \"Disconnected\" (width $(rt_label_width down))"
    [ -n "$(rt_openvpn_pid)" ] || vs_fail "OpenVPN ended: the indicator did not have to rely on the ping"
    echo "TIMING server stopped -> indicator down: $down_after ms (limit ${down_limit_s} s)"
    echo "TIMING   since the last answered ping was seen: $(($(now_ms) - answered)) ms"

    vs_note "the server comes back: OpenVPN reconnects by itself, the ping brings the indicator up"
    [ "$("$VS_SRC/scripts/netlab" start-server)" = running ] || vs_fail "the server did not start again"
    local restarted
    restarted=$(now_ms)
    vs_shot_until $up_again_limit_s "the indicator up again" up-again indicator_is up-again up
    echo "TIMING server back -> indicator up: $(($(now_ms) - restarted)) ms (OpenVPN's ping-restart is 60 s)"
    rt_label_is up-again $width_connected || vs_fail "the label does not say \"Connected\" again"
    [ "$(grep -c 'Initialization Sequence Completed' "$VS_ROOT/openvpn.log")" -ge 2 ] ||
        vs_fail "OpenVPN did not report a second start of the tunnel"

    vs_note "sign out: OpenVPN ends, the files go"
    local quits
    quits=$(vs_requests quit)
    vs_click "${RT_SIGNOUT_BUTTON[@]}"
    vs_shot_until 10 "the confirmation panel" confirm vs_at_least 20000 vs_count_colour confirm 830 50 341 161 000000 0
    vs_click "${RT_LOGOUT_BUTTON[@]}"
    vs_wait_for 20 "the quit command" vs_at_least $((quits + 1)) vs_requests quit removed
    vs_wait_for 10 "OpenVPN to end" rt_openvpn_gone
    vs_wait_for 10 "the tunnel device to go" rt_tun_gone
    local f
    for f in ca.crt ta.key demo-client.crt demo-client.key client.ovpn; do
        [ ! -e "$config/$f" ] || vs_fail "$f survived the sign-out"
    done

    vs_note "close the window: the program ends, and with it every ping it started"
    vs_close_window
    vs_wait_for 20 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
    local status=0
    wait "$VS_VIEWER_PID" || status=$?
    VS_VIEWER_PID=
    [ "$status" = 0 ] || vs_fail "PellucorViewer exited with $status"
    vs_no_password_leak
    rt_stop_all
    # Listed without a subshell, which would count itself: only the lab's first process and this
    # shell remain.
    ps -eo pid=,comm= >"$VS_WORK/processes"
    local left
    left=$(awk -v self=$$ '$1 != 1 && $1 != self && $2 != "ps"' "$VS_WORK/processes")
    [ -z "$left" ] || vs_fail "processes left in the lab: $left"
}

indicator_is() { [ "$(vs_indicator "$1")" = "$2" ]; }

# The service logs "encrypted" when a handshake is done and a request once it has answered it: the
# time from each command connection's handshake to its command's reply, summed.
service_reply_ms() {
    jq -rs '
        def ms: sub("Z$"; "") | capture("T(?<h>..):(?<m>..):(?<s>[0-9.]+)") |
            ((.h | tonumber) * 3600 + (.m | tonumber) * 60 + (.s | tonumber)) * 1000;
        [foreach .[] as $e ({};
            if $e.event == "encrypted" then .start = ($e.time | ms) | .out = null
            elif $e.event == "request" and ($e.target == "activation" or $e.target == "status")
            then .out = (($e.time | ms) - .start) else .out = null end;
            .out) | select(. != null)] | add | round' "$VS_DATA/requests.log"
}

inside_cleanup() {
    local status=$?
    set +e
    if [ $status -ne 0 ]; then
        cp "$VS_ROOT/PLR.log" "$VS_ROOT/openvpn.log" "$VS_DATA/requests.log" "$VS_ARTIFACTS/" 2>/dev/null
        cp "$VS_WORK/viewer.out" "$VS_WORK/service.out" "$VS_ARTIFACTS/" 2>/dev/null
        cp "$PELLUCOR_NETLAB_DIR/server.log" "$VS_ARTIFACTS/" 2>/dev/null
    fi
    rt_stop_all
    exit $status
}

# --- outside the lab -------------------------------------------------------------------------------

outside() {
    local viewer service watch
    viewer=$(realpath -e "${1:?usage: $0 VIEWER_EXE REGION_SERVICE_EXE SCREEN_WATCH_EXE}")
    service=$(realpath -e "${2:?usage: $0 VIEWER_EXE REGION_SERVICE_EXE SCREEN_WATCH_EXE}")
    watch=$(realpath -e "${3:?usage: $0 VIEWER_EXE REGION_SERVICE_EXE SCREEN_WATCH_EXE}")
    e2e_require_lab
    local tool
    for tool in Xvfb xdotool evilwm import convert jq; do
        command -v "$tool" >/dev/null || e2e_skip "$tool is missing (scripts/bootstrap installs it)"
    done
    e2e_private_namespaces "$0" "$@"
    ip link set lo up

    rt_prepare test_e2e_real_tunnel 127.6.7.1 false
    # The service's password check (PBKDF2, 100000 rounds, slow in a sanitized build) is not the
    # program's time: the demo account gets a cheap hash, so that the timed login is the program's.
    local hash
    hash=$(printf '%s\n' "$VS_PASSWORD" | "$service" --hash-password --iterations 1000)
    jq --arg user "$VS_USER" --arg hash "$hash" '(.accounts[] | select(.user == $user)).password = $hash' \
        "$VS_DATA/accounts.json" >"$VS_WORK/accounts.json"
    mv "$VS_WORK/accounts.json" "$VS_DATA/accounts.json"
    local artifacts=${PELLUCOR_E2E_ARTIFACTS:-$PWD/e2e-artifacts}/test_e2e_real_tunnel
    rm -rf "$artifacts"
    mkdir -p "$artifacts"
    trap 'rm -rf "$VS_WORK"' EXIT

    local status=0
    "$VS_SRC/scripts/netlab" run --pki "$VS_DATA/pki" -- \
        bash "$0" --inside "$VS_WORK" "$viewer" "$service" "$watch" "$artifacts" || status=$?
    [ $status -eq 0 ] || e2e_fail "the run inside the lab failed (status $status; see $artifacts)"

    local left
    left=$(e2e_leftovers)
    [ -z "$left" ] || e2e_fail "left behind:"$'\n'"$left"
    echo "teardown: no process or namespace of the lab is left"
    echo "PASS"
}

if [ "${1:-}" = --inside ]; then
    shift
    inside "$@"
else
    outside "$@"
fi
