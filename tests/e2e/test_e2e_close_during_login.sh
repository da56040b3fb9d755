#!/usr/bin/env bash
# A close request made while the real PellucorViewer logs in closes the window after the login, as it
# did when the window took no messages until the login ended: the login runs to its end (the five
# files, the status query, OpenVPN started), then the close handler signs out as usual (the quit
# command, the files deleted, OpenVPN ended) and the process exits. The region service on 127.6.6.1
# answers the activation late, so the request comes while the login waits.
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"

slow_user=slow@example.com
vs_lab 127.6.6.1 false
vs_add_account "$slow_user" '{"delay": {"ms": 3000, "on": ["activation"]}}'
vs_start_service
vs_start_display
vs_start_viewer

config=$VS_ROOT/vpn/config
# request_order TARGET...: the targets of the service's requests, in order, among those named.
request_order() {
    jq -sr --argjson wanted "$(printf '%s\n' "$@" | jq -R . | jq -sc .)" \
        '[.[] | select(.event == "request" and (.target as $t | $wanted | index($t))) | .target] | join(" ")' \
        "$VS_DATA/requests.log"
}

vs_note "log in as the account the service answers late, and ask to close meanwhile"
vs_log_in "$slow_user"
vs_wait_for 10 "the activation request" vs_requests_at_least activation
vs_close_window
sleep 0.5
kill -0 "$VS_VIEWER_PID" 2>/dev/null || vs_fail "PellucorViewer ended in the middle of the login"
[ "$(vs_requests file1)" = 0 ] || vs_fail "the activation's reply came before the close request"

vs_note "the login ends, then the close signs out and the process exits"
vs_wait_for 30 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
status=0
wait "$VS_VIEWER_PID" || status=$?
[ "$status" = 0 ] || vs_fail "PellucorViewer exited with $status"
order=$(request_order activation file5 status quit)
[ "$order" = "activation file5 status quit" ] || vs_fail "requests in the order: $order"
[ "$(vs_requests quit removed)" = 1 ] || vs_fail "the close did not sign out"
grep -q 'OpenVPN 2\.6\.14 ' "$VS_ROOT/openvpn.log" || vs_fail "the login did not start OpenVPN"
vs_openvpn_gone || vs_fail "the stand-in OpenVPN outlived the program"
for f in ca.crt ta.key demo-client.crt demo-client.key client.ovpn; do
    [ ! -e "$config/$f" ] || vs_fail "$f survived the close"
done
vs_finish
echo "PASS"
