#!/usr/bin/env bash
# Closing the real PellucorViewer while the stand-in OpenVPN runs signs out first: the region service
# (127.6.4.1) logs the quit command for the saved account before the process exits, the credential
# files are deleted, the stand-in OpenVPN ends, and the process exits promptly. English interface.
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"

vs_lab 127.6.4.1 false
vs_start_service
vs_start_display
vs_start_viewer

config=$VS_ROOT/vpn/config

vs_note "log in"
vs_click 585 342
vs_type "$VS_GROUP"
vs_click 585 369
vs_type "$VS_USER"
vs_click 560 396
vs_type "$VS_PASSWORD"
vs_click 585 470
vs_wait_for 20 "the stand-in OpenVPN to run" vs_openvpn_runs
[ -s "$config/client.ovpn" ] || vs_fail "no client.ovpn after the login"

vs_note "wait until the tunnel verification is over (it holds the window for about 7 s)"
vs_wait_verified verified

vs_note "close the window while OpenVPN runs"
quits=$(vs_requests quit)
closed=$(now_ms)
vs_close_window
vs_wait_for 20 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
exited=$(now_ms)
status=0
wait "$VS_VIEWER_PID" || status=$?
echo "exit $status, $((exited - closed)) ms after the close"
[ "$status" = 0 ] || vs_fail "PellucorViewer exited with $status"

# The quit command was answered before the process ended: the service had logged it by then.
[ "$(vs_requests quit removed)" = $((quits + 1)) ] || vs_fail "no quit command before the exit"
[ "$(jq -sr '[.[] | select(.target == "quit")][-1].user' "$VS_DATA/requests.log")" = "$VS_USER" ] ||
    vs_fail "the quit command names another user"
vs_openvpn_gone || vs_fail "the stand-in OpenVPN outlived the program"
for f in ca.crt ta.key demo-client.crt demo-client.key client.ovpn; do
    [ ! -e "$config/$f" ] || vs_fail "$f survived the close"
done
# Promptly: the sign-out and the stop of the tunnel take a few seconds, the heartbeat's pause none.
[ $((exited - closed)) -lt 5000 ] || vs_fail "the process took $((exited - closed)) ms to exit"

vs_no_password_leak
vs_finish
echo "PASS"
