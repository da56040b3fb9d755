#!/usr/bin/env bash
# The diagnoses of a login that fails at the region service, each made to happen for real in one
# program run (the service on 127.6.15.1; the Linux build with the stand-in OpenVPN, or the Windows
# build under Wine in its lab):
#   - the service stopped: the connection is refused;
#   - its port dropped with nft in the test's namespace: no answer within the network limit (20 s),
#     a firewall may block port 8092;
#   - a service with a certificate of another CA (127.6.15.2): not trusted;
#   - a service with an expired certificate of the right CA (127.6.15.3): the dates, the clock;
#   - no route to a service (an unreachable route to 127.6.15.3 in the test's namespace);
#   - the account refused.
# The certificates are make-demo-data's test certificates. For each: the login's own message
# unchanged, the diagnosis shown beside it on the login tab (a screenshot kept as an artifact), its
# line in PLR.log.
# VS_CHINESE=true runs it with the Chinese interface (PLR.log stays English).
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"
command -v nft >/dev/null || vs_skip "nft is missing (scripts/bootstrap installs nftables)"

ROGUE_IP=127.6.15.2
EXPIRED_IP=127.6.15.3
vs_lab 127.6.15.1 "${VS_CHINESE:-false}"
vs_point_region 1 "$ROGUE_IP"
vs_point_region 2 "$EXPIRED_IP"

# The two certificates a client must refuse, for the name the regions expect (make-demo-data).
certs=$VS_DATA/tls
verified=$(openssl verify -CAfile "$certs/ca.crt" "$certs/expired.crt" 2>&1 || true)
[[ $verified == *expired* ]] || vs_fail "the expired certificate is not expired: $verified"

# start_service_with IP CERT KEY LOG: one more region service, with another certificate.
OTHER_PIDS=()
start_service_with() {
    "$VS_SERVICE_EXE" --listen "$1" --data "$VS_DATA" --cert "$2" --key "$3" --log "$VS_WORK/$4.log" \
        >"$VS_WORK/$4.out" 2>&1 &
    OTHER_PIDS+=($!)
    vs_wait_for 20 "the $4 service to listen" grep -q 'listening on' "$VS_WORK/$4.out"
}

vs_start_display
vs_start_viewer

# PLR.log is in the system's code page: matched byte by byte.
diagnosed() { tr -d '\r' <"$VS_ROOT/PLR.log" | LC_ALL=C grep -qF -- "WARNING - Diagnosis: $1"; }
diagnosis_line() { tr -d '\r' <"$VS_ROOT/PLR.log" | LC_ALL=C grep -F -- "WARNING - Diagnosis: $1" | tail -n 1; }
diagnoses() { tr -d '\r' <"$VS_ROOT/PLR.log" | grep -c 'WARNING - Diagnosis: ' || true; }
# The diagnosis label under the login's message: its pale yellow in the window (page coordinates).
diagnosis_shown() { [ "$(vs_count_colour "$1" 400 531 381 39 fff4ce 6)" -ge 2000 ]; }
# The login's own red message, where it always was.
message_shown() { [ "$(vs_count_colour "$1" 440 500 291 31 ff0000 60)" -ge 20 ]; }


# try NAME REGION USER PASSWORD SECONDS TEXT: a login that fails, its diagnosis (an English text
# beginning with TEXT) within SECONDS, shown beside the message, one more diagnosis line in PLR.log.
try() {
    local before
    before=$(diagnoses)
    vs_choose_region "$2"
    vs_fill_form "$VS_GROUP" "$3" "$4"
    vs_click 585 470
    vs_wait_for "$5" "the diagnosis of $1" diagnosed "$6"
    vs_shot_until 10 "the diagnosis of $1 on the login tab" "$1" diagnosis_shown "$1"
    message_shown "$1" || vs_fail "$1: the login's own message is not shown"
    [ "$(diagnoses)" = $((before + 1)) ] || vs_fail "$1: not exactly one diagnosis line"
    echo "$1: $(diagnosis_line "$6")"
}

vs_note "the service stopped: refused"
try stopped 0 "$VS_USER" "$VS_PASSWORD" 20 "The region service at $VS_IP:8092 refused the connection"
[[ $(diagnosis_line "The region service at $VS_IP:8092 refused") == *"Connection refused"* ]] || vs_fail "the refusal's evidence is not the socket's"

vs_start_service
vs_note "the service's port dropped: no answer within the limit"
nft add table inet pellucor_test
nft add chain inet pellucor_test out '{ type filter hook output priority 0; }'
nft add rule inet pellucor_test out ip daddr "$VS_IP" tcp dport 8092 drop
started=$(now_ms)
try dropped 0 "$VS_USER" "$VS_PASSWORD" 40 "The region service at $VS_IP:8092 did not answer within the time limit"
echo "TIMING port dropped -> diagnosis: $(($(now_ms) - started)) ms"
[[ $(diagnosis_line "The region service at $VS_IP:8092 did not answer") == *"port 8092"*"connect timed out" ]] ||
    vs_fail "the time-out does not name the port"
nft delete table inet pellucor_test

vs_note "a certificate of another CA"
start_service_with "$ROGUE_IP" "$certs/other-ca-server.crt" "$certs/other-ca-server.key" rogue
try rogue 1 "$VS_USER" "$VS_PASSWORD" 30 "The region service's certificate is not trusted"
[ "$(jq -s '[.[] | select(.event == "request")] | length' "$VS_WORK/rogue.log")" = 0 ] ||
    vs_fail "a request went to the service with the rogue certificate"

vs_note "an expired certificate"
start_service_with "$EXPIRED_IP" "$certs/expired.crt" "$certs/expired.key" expired
try expired 2 "$VS_USER" "$VS_PASSWORD" 30 "The region service's certificate has expired or is not yet valid"
[[ $(diagnosis_line "The region service's certificate has expired") == *"| The certificate has expired" ]] ||
    vs_fail "the expiry's evidence is not the TLS error"

vs_note "no route to the service: an unreachable route in this test's namespace"
kill -TERM "${OTHER_PIDS[-1]}"
ip route add unreachable "$EXPIRED_IP/32" table local
try unreachable 2 "$VS_USER" "$VS_PASSWORD" 30 "The region service at $EXPIRED_IP:8092 cannot be reached"
ip route del unreachable "$EXPIRED_IP/32" table local

vs_note "the account refused"
try refused 0 "$VS_REFUSED_USER" "$VS_REFUSED_PASSWORD" 30 "The region service refused this account"

vs_note "the window is still usable: a login that gets through"
vs_choose_region 0
vs_fill_form "$VS_GROUP" "$VS_USER" "$VS_PASSWORD"
vs_click 585 470
vs_wait_for 20 "the device list" vs_requests_at_least status devices
vs_wait_verified verified
vs_close_window
vs_wait_for 20 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"
kill -TERM "${OTHER_PIDS[@]}" 2>/dev/null || true
wait "${OTHER_PIDS[@]}" 2>/dev/null || true

vs_no_password_leak
vs_finish
echo "PASS"
