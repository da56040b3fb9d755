#!/usr/bin/env bash
# The diagnoses of a tunnel that fails, each made to happen for real with Debian's OpenVPN inside
# scripts/netlab, in one program run (127.6.9.5 for the service):
#   - the tunnel server no longer answering the heartbeat (its pings dropped by nft) while OpenVPN
#     runs: the indicator down and the diagnosis said, up again once the pings pass (Linux);
#   - OpenVPN killed while the tunnel is up: the indicator shows down within a second, without a
#     failed ping, and the panel says OpenVPN ended;
#   - the tunnel server's UDP dropped (nft in the lab's namespace): the server does not answer, UDP
#     may be blocked;
#   - a configuration OpenVPN refuses: "Options error", said as soon as OpenVPN has ended;
#   - (Linux) a tunnel device OpenVPN cannot open: no adapter, with OpenVPN's error;
#   - OpenVPN's executable missing, and (Linux) its start refused by the system, with its reason;
#   - a local interface on the tunnel's network: the clash is said before the start goes on;
#   - a client certificate the tunnel server refuses, served by the region service at a new login:
#     one long expired, then one from another CA.
# For each: the diagnosis's line in PLR.log, and a screenshot of the connection panel kept as an
# artifact. The rogue tunnel server certificate is test_e2e_vpn_wrong_ca's. VS_CHINESE=true runs it
# with the Chinese interface (PLR.log stays English).
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
. "$(dirname "${BASH_SOURCE[0]}")/real_tunnel_support.sh"
VS_REAL_OPENVPN=1
vs_init "$0" "$@"
command -v nft >/dev/null || vs_skip "nft is missing (scripts/bootstrap installs nftables)"

CONNECT_BUTTON=(87 91)

vs_lab 127.6.9.5 "${VS_CHINESE:-false}"
vs_start_service
vs_start_display
vs_start_viewer

# diagnosed TEXT: PLR.log holds a diagnosis line that begins with TEXT.
diagnosed() { grep -qF -- "WARNING - Diagnosis: $1" "$VS_ROOT/PLR.log"; }
log_up() { grep -q 'Initialization Sequence Completed' "$VS_ROOT/openvpn.log"; }
connect_again() { vs_click "${CONNECT_BUTTON[@]}"; }

vs_note "log in: the tunnel comes up"
vs_log_in "$VS_USER"
vs_wait_for 20 "OpenVPN to run" vs_openvpn_runs
vs_wait_verified verified
log_up || vs_fail "OpenVPN never reported the tunnel up"
[ "$(vs_indicator verified)" = up ] || vs_fail "the indicator is not up after the verification"

vs_note "the tunnel server stops answering the heartbeat: its pings dropped (nft), OpenVPN still up"
shows_indicator() { vs_shot "$1" && [ "$(vs_indicator "$1")" = "$2" ]; } # SHOT STATE: a new screenshot shows it
nft add table inet pellucor_heartbeat
nft add chain inet pellucor_heartbeat out '{ type filter hook output priority 0; }'
nft add rule inet pellucor_heartbeat out ip daddr 10.8.0.1 icmp type echo-request drop
vs_wait_for 40 "the diagnosis of the lost heartbeat" \
    diagnosed "The tunnel is up, but the tunnel server no longer answers the heartbeat"
shows_indicator heartbeat-lost down || vs_fail "the indicator is not down while the heartbeat fails"
vs_openvpn_runs || vs_fail "OpenVPN ended: the heartbeat's loss was not the only failure"
nft delete table inet pellucor_heartbeat
# Wine's ping gets no answer again once its echoes have been dropped (the program's heartbeat goes
# on starting it), so the recovery is seen with Linux's ping only.
[ -n "${VS_WINDOWS:-}" ] ||
    vs_wait_for 40 "the indicator up again once the server answers" shows_indicator heartbeat-back up

vs_note "OpenVPN killed while up: down within a second, the panel says OpenVPN ended"
# A ping that finds the tunnel gone takes at least three seconds to say so, and the heartbeat's next
# one is up to ten seconds away: down within 1.5 s is the program following OpenVPN's end.
pid=$(pgrep -x "$VS_OPENVPN_IMAGE" | head -n 1)
killed=$(now_ms)
kill -KILL "$pid"
vs_shot killed
until [ "$(vs_indicator killed)" = down ]; do
    [ $(($(now_ms) - killed)) -lt 5000 ] || vs_fail "the indicator stayed up after OpenVPN was killed"
    vs_shot killed
done
down_ms=$(($(now_ms) - killed))
echo "TIMING OpenVPN killed -> indicator down (screenshot seen): $down_ms ms"
[ "$down_ms" -lt 1500 ] || vs_fail "the indicator took $down_ms ms to go down"
grep -q 'WARNING - OpenVPN ended by itself' "$VS_ROOT/PLR.log" || vs_fail "no line for OpenVPN's end"
vs_wait_for 5 "the diagnosis of the end" diagnosed "OpenVPN has ended"

vs_note "the tunnel server's UDP dropped: the server does not answer"
nft add table inet pellucor_test
nft add chain inet pellucor_test out '{ type filter hook output priority 0; }'
nft add rule inet pellucor_test out udp dport 1194 drop
connect_again
vs_wait_for 20 "OpenVPN to run" vs_openvpn_runs
vs_wait_for 60 "the diagnosis of the dropped UDP" diagnosed "The tunnel server does not answer"
vs_shot udp-dropped
grep -F 'Diagnosis: The tunnel server does not answer' "$VS_ROOT/PLR.log" | tail -n 1
nft delete table inet pellucor_test

vs_note "a configuration OpenVPN refuses: Options error"
config=$VS_ROOT/vpn/config/client.ovpn
cp "$config" "$VS_WORK/client.ovpn.good"
printf 'no-such-directive-here\r\n' >>"$config"
connect_again
vs_wait_for 30 "the diagnosis of the refused configuration" diagnosed "OpenVPN refused its configuration"
vs_shot options-error
grep -F 'Diagnosis: OpenVPN refused its configuration' "$VS_ROOT/PLR.log" | tail -n 1 | grep -q 'Options error' ||
    vs_fail "the diagnosis does not quote OpenVPN's Options error line"
cp "$VS_WORK/client.ovpn.good" "$config"

if [ -z "${VS_WINDOWS:-}" ]; then
    vs_note "no tunnel device OpenVPN can open: said as soon as OpenVPN has ended"
    printf 'dev-node /nonexistent/net/tun\r\n' >>"$config"
    connect_again
    vs_wait_for 30 "the diagnosis of the missing tunnel device" diagnosed "No TAP/Wintun network adapter is free"
    vs_shot no-adapter
    grep -F 'Diagnosis: No TAP/Wintun network adapter is free' "$VS_ROOT/PLR.log" | tail -n 1 |
        grep -q 'Cannot open TUN/TAP dev /nonexistent/net/tun' || vs_fail "the diagnosis does not quote OpenVPN's error"
    cp "$VS_WORK/client.ovpn.good" "$config"
fi

vs_note "OpenVPN's executable missing: said at the Connect"
bin=$VS_ROOT/vpn/bin
mv "$bin/$VS_OPENVPN_IMAGE" "$VS_WORK/openvpn.moved"
connect_again
vs_wait_for 10 "the diagnosis of the missing OpenVPN" diagnosed "The OpenVPN program was not found"
vs_shot openvpn-missing
mv "$VS_WORK/openvpn.moved" "$bin/$VS_OPENVPN_IMAGE"

if [ -z "${VS_WINDOWS:-}" ]; then
    vs_note "OpenVPN's start refused by the system: no right to run it"
    mv "$bin/openvpn" "$VS_WORK/openvpn.link"
    cp "$(readlink -f "$VS_WORK/openvpn.link")" "$bin/openvpn"
    chmod 0644 "$bin/openvpn"
    connect_again
    vs_wait_for 10 "the diagnosis of the refused start" diagnosed "The system refused to start OpenVPN"
    vs_shot start-refused
    grep -F 'Diagnosis: The system refused to start OpenVPN' "$VS_ROOT/PLR.log" | tail -n 1 |
        grep -q 'error 13: Permission denied' || vs_fail "the diagnosis does not give the system's reason"
    grep -q 'ERROR - Cannot start .*openvpn: error 13: Permission denied' "$VS_ROOT/PLR.log" ||
        vs_fail "PLR.log does not give the system's reason for the refused start"
    rm "$bin/openvpn"
    mv "$VS_WORK/openvpn.link" "$bin/openvpn"
fi

vs_note "a local interface on the tunnel's network: said before the start goes on"
ip link add pv-plant type veth peer name pv-plant-peer
ip addr add 10.8.77.1/16 dev pv-plant
ip link set pv-plant-peer up
ip link set pv-plant up
connect_again
vs_wait_for 70 "the diagnosis of the overlap" diagnosed "A network this computer is on overlaps"
vs_shot overlap
grep -F 'Diagnosis: A network this computer is on overlaps' "$VS_ROOT/PLR.log" | tail -n 1 |
    grep -q 'pv-plant 10.8.77.1/16 holds 10.8.0.1' || vs_fail "the overlap diagnosis does not name the interface"
ip link del pv-plant

# log_in_served CERTIFICATE: signs out, has the service serve CERTIFICATE (a client certificate
# and key of make-demo-data --test-certs) and logs in again for it.
served=$VS_DATA/certs/demo-client
cp "$served/client.crt" "$served/client.key" "$VS_WORK/"
log_in_served() {
    vs_sign_out 30
    vs_wait_for 20 "OpenVPN to end" vs_openvpn_gone
    # The sign-out pauses a second after OpenVPN's end; keys typed while it holds input would be
    # read with the keyboard's state after them (X11), without their Shift.
    sleep 2
    cp "$VS_DATA/pki/$1.crt" "$served/client.crt"
    cp "$VS_DATA/pki/$1.key" "$served/client.key"
    vs_fill_form "$VS_GROUP" "$VS_USER" "$VS_PASSWORD"
    vs_click 585 470
    vs_wait_for 30 "OpenVPN to run" vs_openvpn_runs
}

vs_note "an expired client certificate served: the tunnel server refuses it, the diagnosis says so"
log_in_served expired-client
vs_wait_for 70 "the diagnosis of the expired client certificate" \
    diagnosed "This computer's client certificate has expired"
vs_shot client-certificate-expired
# OpenVPN warns of its own expired certificate before the server's alert arrives: either is evidence.
grep -F "Diagnosis: This computer's client certificate has expired" "$VS_ROOT/PLR.log" | tail -n 1 |
    grep -qE 'Your certificate has expired|alert certificate expired' || vs_fail "the diagnosis quotes no evidence"
grep -q 'VERIFY ERROR: depth=0, error=certificate has expired' "$PELLUCOR_NETLAB_DIR/server.log" ||
    vs_fail "the tunnel server did not refuse the expired certificate"

vs_note "a client certificate of another CA served: the tunnel server refuses it"
log_in_served foreign-client
vs_wait_for 70 "the diagnosis of the refused client certificate" \
    diagnosed "The tunnel server refused this computer's client certificate"
vs_shot client-certificate-refused
# Under TLS 1.3 OpenVPN does not log the server's alert: the server's certificate passed, and no
# session followed.
grep -F "Diagnosis: The tunnel server refused this computer's client certificate" "$VS_ROOT/PLR.log" |
    tail -n 1 | grep -qE "alert unknown ca|no session followed the server's certificate" ||
    vs_fail "the diagnosis quotes no evidence"
grep -q 'VERIFY ERROR: depth=0, error=unable to get local issuer certificate' "$PELLUCOR_NETLAB_DIR/server.log" ||
    vs_fail "the tunnel server did not refuse the foreign certificate"
cp "$VS_WORK/client.crt" "$VS_WORK/client.key" "$served/"

vs_note "the diagnostics file: what support needs, and no secret of this session"
if [ -n "${VS_WINDOWS:-}" ]; then
    vs_click 725 161 # "Save diagnostics" (xdotool's keys do not reach a Wine window's shortcuts here)
else
    vs_key ctrl+shift+d
fi
# Beside PLR.log, in the install root.
report_file() { find "$VS_ROOT" -maxdepth 1 -name 'PellucorViewer-diagnostics-*.txt' | head -n 1; }
vs_wait_for 10 "the diagnostics file" sh -c "find '$VS_ROOT' -maxdepth 1 -name 'PellucorViewer-diagnostics-*.txt' | grep -q ."
report=$(report_file)
sleep 0.5
vs_shot diagnostics-saved
# The message that says where the file went is closed with its OK (Return).
box=$(xdotool search --onlyvisible --name '^Pellucor Viewer$' | head -n 1)
[ -n "$box" ] || vs_fail "no message says where the diagnostics file went"
xdotool windowactivate --sync "$box" key Return
vs_wait_for 5 "the message to close" sh -c "! xdotool search --onlyvisible --name '^Pellucor Viewer\$' | grep -q ."
xdotool windowactivate --sync "$VS_WINDOW" # the window manager gives the focus back to no one
cp "$report" "$VS_ARTIFACTS/diagnostics.txt"
for section in versions system deployment 'tool folders' 'network interfaces and routes' proxy 'last diagnoses' \
    'served profile (client.ovpn), directives' 'PLR.log, last lines' 'openvpn.log, last lines'; do
    grep -qF "== $section ==" "$report" || vs_fail "the diagnostics file has no $section"
done
grep -q '^OpenVPN: OpenVPN 2\.' "$report" || vs_fail "the diagnostics file does not name OpenVPN's version"
grep -qF 'Diagnosis: A network this computer is on overlaps' "$report" || vs_fail "the last diagnoses are not in it"
grep -q '^remote ' "$report" || vs_fail "the profile's directives are not in it"
# No secret: the password, any line of the private key or the TLS-auth key, in UTF-8, UTF-16 or base64.
secrets=("$VS_PASSWORD")
while IFS= read -r line; do
    line=${line%$'\r'}
    [ "${#line}" -ge 16 ] && [ "${line#-----}" = "$line" ] && [ "${line#\#}" = "$line" ] && secrets+=("$line")
done < <(cat "$VS_ROOT"/vpn/config/*.key)
[ "${#secrets[@]}" -gt 10 ] || vs_fail "too few key lines found to check (${#secrets[@]})"
for secret in "${secrets[@]}"; do
    for form in "$secret" "$(printf %s "$secret" | base64 -w0)"; do
        ! grep -qaF -- "$form" "$report" || vs_fail "a secret stands in the diagnostics file"
    done
    ! LC_ALL=C grep -qaF -- "$(printf %s "$secret" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -d ' \n')" \
        <(od -An -tx1 "$report" | tr -d ' \n') || vs_fail "a secret stands in the diagnostics file as UTF-16"
done

vs_note "every diagnosis of this run"
grep -F 'Diagnosis: ' "$VS_ROOT/PLR.log"
cp "$VS_ROOT/PLR.log" "$VS_ROOT/openvpn.log" "$VS_ARTIFACTS/"

vs_sign_out 30
vs_wait_for 20 "OpenVPN to end" vs_openvpn_gone
vs_close_window
vs_wait_for 15 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"
vs_no_password_leak
vs_finish
echo "PASS"
