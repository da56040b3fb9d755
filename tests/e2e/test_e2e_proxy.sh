#!/usr/bin/env bash
# Behind a company proxy: the only way out of the lab's client side is an HTTP proxy (Debian's squid
# with Basic authentication on 127.6.8.5:3128); nft rules drop every direct connection to the region
# service (127.6.8.1:8092) and to the tunnel's server (10.254.254.2:1194, served over TCP here). The
# computer is set to use the proxy as the system says (Linux: https_proxy; Windows under Wine: the
# user's Internet settings, ProxyEnable and ProxyServer), and the program:
#   - asks for the proxy's login when the proxy answers 407, once: a wrong password gives the
#     message, nothing is provisioned and nothing stays behind (not even the login, though the user
#     asked to remember it);
#   - with the right login (remembered, protected), logs in, fetches the devices, starts OpenVPN with
#     --http-proxy and a private login file, and the tunnel comes up (the heartbeat's ping answered
#     through it on Linux; Wine has no tunnel device, so there the verification alone);
#   - signs out through the proxy; the login file goes with the other credential files;
#   - with the proxy down, fails the login at once (well within the 20-second limit) and says so in
#     PLR.log;
# squid's access log shows every CONNECT, the nft counters show that nothing went direct, and no
# proxy password stands in PLR.log, openvpn.log or the config folder. Runs inside scripts/netlab.
# English interface.
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
. "$(dirname "${BASH_SOURCE[0]}")/real_tunnel_support.sh"
. "$(dirname "${BASH_SOURCE[0]}")/proxy_support.sh"
VS_REAL_OPENVPN=1
VS_LAB_SERVER_EXTRA="proto tcp-server"
vs_init "$0" "$@"

service_ip=127.6.8.1
proxy_ip=127.6.8.5
proxy_port=3128
tunnel_server=10.254.254.2:1194
proxy_user=site-engineer
proxy_password="px-$(openssl rand -hex 8)"
wrong_password="wrong-$(openssl rand -hex 8)"

vs_lab $service_ip false
config=$VS_ROOT/vpn/config
# The profile the service hands out connects over TCP, to the tunnel server itself.
served=$VS_DATA/certs/demo-client/client.ovpn
[ -r "$served" ] || vs_fail "no served client configuration at $served"
sed -i -e 's/^proto udp$/proto tcp-client/' -e "s/^remote 127\.0\.0\.1 1194$/remote ${tunnel_server%:*} ${tunnel_server#*:}/" "$served"
grep -qx 'proto tcp-client' "$served" || vs_fail "the served profile is not TCP"

vs_start_service
px_start $proxy_ip $proxy_port "$proxy_user" "$proxy_password"
px_block_direct $service_ip:8092 $tunnel_server

vs_note "the rules hold: a direct connection to the service gets nowhere"
! timeout 3 bash -c "exec 3<>/dev/tcp/$service_ip/8092" 2>/dev/null || vs_fail "a direct connection reached the service"
[ "$(px_direct_attempts)" -ge 1 ] || vs_fail "the rules did not see the direct attempt"
direct_before=$(px_direct_attempts)

vs_start_display
if [ -n "${VS_WINDOWS:-}" ]; then
    vs_wine_start
    settings='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
    "$WINELOADER" reg.exe add "$settings" /v ProxyEnable /t REG_DWORD /d 1 /f >>"$VS_WORK/wine-reg.out" 2>&1 &&
        "$WINELOADER" reg.exe add "$settings" /v ProxyServer /t REG_SZ /d "$proxy_ip:$proxy_port" /f \
            >>"$VS_WORK/wine-reg.out" 2>&1 || vs_fail "cannot set Wine's proxy: $(cat "$VS_WORK/wine-reg.out")"
else
    export https_proxy=http://$proxy_ip:$proxy_port/
fi
vs_start_viewer

# proxy_dialog: the window of the proxy's question, when it is shown.
proxy_dialog() { xdotool search --onlyvisible --name '^Proxy Login$' 2>/dev/null | head -n 1; }
# answer_proxy PASSWORD [remember]: types the login into the question and confirms it.
answer_proxy() {
    local dialog
    vs_wait_for 25 "the proxy's question" proxy_dialog
    dialog=$(proxy_dialog)
    xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool type --delay 20 "$proxy_user"
    xdotool key Tab
    xdotool type --delay 20 "$1"
    if [ "${2:-}" = remember ]; then
        xdotool key Tab space
    fi
    xdotool key Return
}
# proxy_failures: service connections that failed at the proxy, as PLR.log tells them.
proxy_failures() { grep -ac "through the proxy $proxy_ip:$proxy_port: " "$VS_ROOT/PLR.log" || true; }
no_credential_files() {
    local f
    for f in ca.crt ta.key demo-client.crt demo-client.key client.ovpn http-proxy-auth.txt; do
        [ ! -e "$config/$f" ] || return 1
    done
}

vs_note "log in with a wrong proxy password: the message, nothing provisioned, nothing left"
rt_fill_form
rt_press_login
# Asked to remember it: a login the proxy refuses is never kept.
answer_proxy "$wrong_password" remember
vs_wait_for 25 "the proxy to refuse the login" vs_at_least 2 proxy_failures
sleep 1
[ -z "$(proxy_dialog)" ] || vs_fail "the program asked a second time"
[ "$(vs_requests activation)" = 0 ] || vs_fail "an activation reached the service past a refusing proxy"
no_credential_files || vs_fail "files in the config folder after a refused proxy login: $(ls -A "$config")"
[ ! -e "$VS_ROOT/Parameter/credentials.lst" ] || vs_fail "a credential record after a refused proxy login"
[ ! -e "$VS_ROOT/Parameter/proxy.json" ] || vs_fail "a refused proxy login was remembered"
grep -aq "login through the proxy $proxy_ip:$proxy_port (system)" "$VS_ROOT/PLR.log" ||
    vs_fail "PLR.log does not say which proxy the login used"
[ "$(px_denied $service_ip:8092)" -ge 1 ] || vs_fail "squid saw no CONNECT it answered with 407"
vs_shot refused

vs_note "log in with the right proxy password, remembered"
vs_click 585 470
answer_proxy "$proxy_password" remember
openvpn_pid() { pgrep -x "$VS_OPENVPN_IMAGE" | head -n 1; }
vs_wait_for 30 "OpenVPN to start" openvpn_pid
pid=$(openvpn_pid)
cmdline=$(tr '\0' ' ' <"/proc/$pid/cmdline")
echo "OpenVPN runs as: $cmdline"
grep -qF -- "--http-proxy $proxy_ip $proxy_port" <<<"$cmdline" && grep -qF -- "/http-proxy-auth.txt" <<<"$cmdline" ||
    vs_fail "OpenVPN does not go through the proxy: $cmdline"
# Private: 0600 on Linux; under Wine the file's access list (SYSTEM and Administrators) maps onto the
# owner's and the group's permissions, never the others'.
mode=$(stat -c %a "$config/http-proxy-auth.txt")
if [ -n "${VS_WINDOWS:-}" ]; then
    [ $((0$mode & 7)) = 0 ] || vs_fail "the proxy login file is open to others ($mode)"
else
    [ "$mode" = 600 ] || vs_fail "the proxy login file is readable by others ($mode)"
fi
[ "$(sed -n 1p "$config/http-proxy-auth.txt")" = "$proxy_user" ] || vs_fail "the login file does not hold the user"
iconv -f UTF-16LE -t UTF-8 "$VS_ROOT/Parameter/credentials.lst" | tr '\\' / |
    grep -qF "$(vs_program_path "$config")/http-proxy-auth.txt" ||
    vs_fail "the proxy login file is not in the credential record"
jq -e '.Password | startswith("enc:v1:") or startswith("dpapi:")' "$VS_ROOT/Parameter/proxy.json" >/dev/null ||
    vs_fail "the remembered proxy password is not protected"
[ "$(vs_requests activation)" -ge 1 ] && [ "$(vs_requests status)" -ge 1 ] ||
    vs_fail "the login and the device list did not reach the service"
vs_wait_verified verified
grep -q 'Initialization Sequence Completed' "$VS_ROOT/openvpn.log" || vs_fail "the tunnel did not come up"
grep -q "Attempting to establish TCP connection with \[AF_INET\]$proxy_ip:$proxy_port" "$VS_ROOT/openvpn.log" ||
    vs_fail "OpenVPN did not connect to the proxy"
[ "$(vs_indicator verified)" = up ] || vs_fail "the indicator is not up after the verification"
grep -aq "connect_vpn through the proxy $proxy_ip:$proxy_port" "$VS_ROOT/PLR.log" ||
    vs_fail "PLR.log does not say that the tunnel goes through the proxy"
if [ -z "${VS_WINDOWS:-}" ]; then
    vs_note "the heartbeat's ping is answered through the tunnel"
    vs_wait_for 25 "a running ping to end" rt_ping_gone
    rx0=$(rt_tun_rx_packets)
    vs_wait_for 25 "the heartbeat's ping" rt_ping_pid
    vs_wait_for 25 "the heartbeat's ping to end" rt_ping_gone
    [ $(($(rt_tun_rx_packets) - rx0)) -ge 4 ] || vs_fail "the ping was not answered through the tunnel"
    sleep 6
    vs_shot steady
    [ "$(vs_indicator steady)" = up ] || vs_fail "the indicator is not green while the ping is answered"
fi

vs_note "sign out through the proxy: the files go, the proxy login file with them"
quits=$(vs_requests quit)
vs_click "${RT_SIGNOUT_BUTTON[@]}"
vs_shot_until 10 "the confirmation panel" confirm vs_at_least 20000 vs_count_colour confirm 830 50 341 161 000000 0
vs_click "${RT_LOGOUT_BUTTON[@]}"
vs_wait_for 20 "the quit command" vs_at_least $((quits + 1)) vs_requests quit removed
vs_wait_for 20 "OpenVPN to end" vs_openvpn_gone
no_credential_files || vs_fail "credential files after the sign-out: $(ls -A "$config")"
[ ! -e "$VS_ROOT/Parameter/credentials.lst" ] || vs_fail "the credential record outlived the sign-out"
vs_wait_for 10 "squid to log the tunnel's CONNECT" vs_at_least 1 px_connects "$tunnel_server" "$proxy_user"
[ "$(px_connects $service_ip:8092 "$proxy_user")" -ge 3 ] ||
    vs_fail "squid logged $(px_connects $service_ip:8092 "$proxy_user") CONNECTs to the service, not the login's, the device list's and the sign-out's"
[ "$(px_direct_attempts)" = "$direct_before" ] ||
    vs_fail "$(($(px_direct_attempts) - direct_before)) packets tried to go around the proxy"
echo "squid's access log:"
cat "$PX_DIR/access.log"

vs_note "the proxy goes down: the login fails at once and says why"
px_stop
failures=$(proxy_failures)
vs_click 560 396
vs_type "$VS_PASSWORD"
before=$(now_ms)
vs_click 585 470
vs_wait_for 25 "the failed connection in PLR.log" vs_at_least $((failures + 1)) proxy_failures
took=$(($(now_ms) - before))
grep -a "through the proxy $proxy_ip:$proxy_port: " "$VS_ROOT/PLR.log" | tail -n 1 | grep -qi refused ||
    vs_fail "PLR.log does not say that the proxy refused the connection: $(tail -n 1 "$VS_ROOT/PLR.log")"
echo "TIMING proxy down -> login failed: $took ms (limit 20000)"
[ "$took" -lt 20000 ] || vs_fail "the login took $took ms to fail"
[ -z "$(proxy_dialog)" ] || vs_fail "a proxy that is down was asked for a login"
no_credential_files || vs_fail "files in the config folder after the proxy went down: $(ls -A "$config")"
vs_shot proxy-down

# The proxy's question was the window manager's current window last; the pointer's coming in again
# gives the main window back to it, as a user's mouse does.
xdotool mousemove 1270 890
sleep 0.3
vs_close_window
vs_wait_for 15 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"
VS_VIEWER_PID=

vs_note "no proxy password in the clear anywhere"
for p in "$proxy_password" "$wrong_password"; do
    leaks=$(grep -rlaF -- "$p" "$VS_ROOT" "$VS_WORK/viewer.out" 2>/dev/null || true)
    [ -z "$leaks" ] || vs_fail "a proxy password stands in the clear in: $leaks"
done
vs_no_password_leak
vs_finish
echo "PASS"
