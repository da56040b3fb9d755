#!/usr/bin/env bash
# A whole session of the real PellucorViewer, driven as a user drives it (xdotool under Xvfb) against
# the reference region service on 127.6.3.1: log in, the five credential files and the saved account,
# the device cards, a card click that starts the manager tool, the list with its sort and search and
# its action buttons, the connection panel, the sign-out with its confirmation, and closing the
# window. Checked on disk, in the service's request log, in what the stand-ins received and on
# screenshots (kept in e2e-artifacts/test_e2e_session/). The Windows build runs the real OpenVPN for
# Windows against scripts/netlab's server; its log is kept beside the screenshots.
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"

vs_lab 127.6.3.1 true
# The heartbeat pings the service's address, which answers: the indicator shows what the system's ping
# reported (on Windows, Wine's ping.exe and its "TTL=" and "(N% loss)" lines).
vs_point_tunnel 127.6.3.1
vs_start_service
vs_start_display
vs_start_viewer

config=$VS_ROOT/vpn/config
served=$VS_DATA/certs/demo-client
calls=$VS_ROOT/Ornith/RORuzadiz.calls

# Where things are on the window (page coordinates; the window's layout is fixed).
login_tab_grey() { [ "$(vs_count_colour "$1" 395 125 60 60 e3e3e3 2)" -ge 3000 ]; }
card_text() { # SHOT INDEX COLOUR: the text beside card INDEX (3 per row) shows in COLOUR
    local x=$((262 + ($2 % 3) * 375)) y=$((112 + ($2 / 3) * 138))
    [ "$(vs_count_colour "$1" "$x" "$y" 110 55 "$3" 40)" -ge 20 ]
}
list_status() { # SHOT ROW COLOUR: the status cell of list row ROW shows in COLOUR
    [ "$(vs_count_colour "$1" 268 $((114 + $2 * 31)) 112 28 "$3" 30)" -ge 15 ]
}
list_row() { echo $((128 + $1 * 31)); }
para_hex() { od -An -v -tx1 "$VS_ROOT/Ornith/Para.dat" | tr -d ' \n'; }
last_call() { tail -n 1 "$calls"; }
indicator_up() { [ "$(vs_indicator "$1")" = up ]; }

vs_note "start: the login tab, nothing saved"
vs_shot start
login_tab_grey start || vs_fail "the window does not open on the login tab"
[ ! -e "$VS_ROOT/Parameter/UseInfo.json" ] || vs_fail "an account is saved before any login"

vs_note "log in"
vs_click 585 342
vs_type "$VS_GROUP"
vs_click 585 369
vs_type "$VS_USER"
vs_click 560 396
vs_type "$VS_PASSWORD"
vs_click 446 422 # remember the password
vs_shot form
vs_click 585 470
vs_wait_for 20 "the status query" vs_requests_at_least status devices
vs_wait_for 20 "OpenVPN to run" vs_openvpn_runs

vs_note "what the service saw"
[ "$(vs_requests activation activated)" = 1 ] || vs_fail "no accepted activation"
for n in 1 2 3 4 5; do
    [ "$(vs_requests file$n file)" = 1 ] || vs_fail "file request $n missing"
done
lengths=$(jq -sc '[.[] | select(.target == "status")][0].lengths' "$VS_DATA/requests.log")
expected=$(printf '[%d,%d,%d]' "$(printf %s "$VS_GROUP" | wc -c)" "$(printf %s "$VS_USER" | wc -c)" \
    "$(printf %s "$VS_PASSWORD" | wc -c)")
[ "$lengths" = "$expected" ] || vs_fail "status command lengths $lengths, expected $expected"
[ "$(jq -sr '[.[] | select(.target == "status")][0].group' "$VS_DATA/requests.log")" = "$VS_GROUP" ] ||
    vs_fail "the status command names another group"

vs_note "the five files in config, client.ovpn with its four lines"
cmp -s "$config/ca.crt" "$served/ca.crt" || vs_fail "ca.crt differs from what was served"
cmp -s "$config/ta.key" "$served/ta.key" || vs_fail "ta.key differs"
cmp -s "$config/demo-client.crt" "$served/client.crt" || vs_fail "demo-client.crt differs"
cmp -s "$config/demo-client.key" "$served/client.key" || vs_fail "demo-client.key differs"
program_config=$(vs_program_path "$config")
{
    cat "$served/client.ovpn"
    printf 'ca "%s/ca.crt"\r\n' "$program_config"
    printf 'cert "%s/demo-client.crt"\r\n' "$program_config"
    printf 'key "%s/demo-client.key"\r\n' "$program_config"
    printf 'tls-auth "%s/ta.key"   1\r\n' "$program_config"
} >"$VS_WORK/expected.ovpn"
cmp "$config/client.ovpn" "$VS_WORK/expected.ovpn" || vs_fail "client.ovpn is not the served file plus the four lines"
[ "$(find "$config" -type f | wc -l)" = 5 ] || vs_fail "config holds other files: $(ls "$config")"

vs_note "UseInfo.json: the account first, its password protected"
useinfo=$VS_ROOT/Parameter/UseInfo.json
[ "$(jq -r '.[0] | keys_unsorted | join(",")' "$useinfo")" = \
    "Login Time,Sever Location,Domain,User Name,Password,Remember PassWord" ] || vs_fail "record keys: $(cat "$useinfo")"
[ "$(jq -r '.[0]."Domain"' "$useinfo")" = "$VS_GROUP" ] || vs_fail "saved group"
[ "$(jq -r '.[0]."User Name"' "$useinfo")" = "$VS_USER" ] || vs_fail "saved user"
[ "$(jq -r '.[0]."Sever Location"' "$useinfo")" = 0 ] || vs_fail "saved region"
[ "$(jq -r '.[0]."Remember PassWord"' "$useinfo")" = true ] || vs_fail "saved remember flag"
protected_marker='enc:v1:'
[ -z "${VS_WINDOWS:-}" ] || protected_marker='dpapi:'
jq -r '.[0]."Password"' "$useinfo" | grep -q "^$protected_marker" || vs_fail "the saved password is not protected"

vs_note "the cards (the card button closes the connection panel the login opened)"
vs_wait_verified verified
if [ -n "${VS_WINDOWS:-}" ]; then
    # The real OpenVPN for Windows came up: its own log, with Windows' line ends.
    cp "$VS_ROOT/openvpn.log" "$VS_ARTIFACTS/openvpn.log"
    grep -q 'x86_64-w64-mingw32' "$VS_ROOT/openvpn.log" || vs_fail "openvpn.log is not OpenVPN for Windows'"
    grep -q $'Initialization Sequence Completed\r$' "$VS_ROOT/openvpn.log" || vs_fail "OpenVPN did not come up"
    ! grep -q 'checkvpnlog_isconnect timeout' "$VS_ROOT/PLR.log" || vs_fail "the log check missed the start"
    indicator_up verified || vs_fail "the indicator is not up after the verification"
fi
verified_ms=$(now_ms)
vs_click 992 28
vs_shot_until 30 "the device cards" cards card_text cards 0 008000
card_text cards 1 ff0000 || vs_fail "card 1 (offline) is not red"
card_text cards 3 000000 || vs_fail "card 3 (inactivated) is not black"
card_text cards 11 000000 || vs_fail "card 11 (inactivated) is not black"
[ "$(vs_distinct_colours cards 70 85 180 120)" -ge 8 ] || vs_fail "card 0 shows no picture"

vs_note "a click on an online card starts the manager tool in download mode"
vs_click 197 139
vs_wait_for 10 "the manager tool" test -s "$calls"
last_call | grep -qF "argc=1 argv=[DOWNLOAD] cwd=$(vs_program_cwd "$VS_ROOT") para=010000000a08000b5555010000c20100" ||
    vs_fail "manager tool call: $(last_call)"
[ "$(para_hex)" = 010000000a08000b5555010000c20100 ] || vs_fail "Para.dat holds $(para_hex)"

vs_note "a click on an offline card starts nothing and says so"
# The status poll rewrites the same label every few seconds; a click whose message it replaced
# before the screenshot is clicked again.
# Red text, also where it is drawn thin and light (the Windows build's small Chinese text).
not_online_shown() { [ "$(vs_count_colour offline-card 570 50 200 20 ff0000 120)" -ge 10 ]; }
for attempt in 1 2 3; do
    vs_click 572 139
    vs_shot offline-card
    not_online_shown && break
    [ "$attempt" != 3 ] || vs_fail "no not-online message"
done
sleep 1
[ "$(vs_tool_calls)" = 1 ] || vs_fail "an offline card started the manager tool"

vs_note "the list, sorted by virtual IP, and a pass-through start"
vs_click 1042 28
vs_shot_until 10 "the device list" list list_status list 0 7bb000
list_status list 1 ff0000 || vs_fail "list row 1 (offline) is not red"
vs_click 94 100 # header " Virtual IP": the first sort runs descending
vs_shot_until 10 "the sorted list" sorted list_status sorted 1 7bb000
list_status sorted 2 ff0000 || vs_fail "sorted row 2 (10.8.0.20, offline) is not red"
vs_click 669 "$(list_row 1)" # Pass Through of 10.8.0.21
vs_wait_for 10 "the pass-through start" vs_at_least 2 vs_tool_calls
[ "$(vs_tool_calls)" = 2 ] || vs_fail "the pass-through click started the manager tool more than once"
last_call | grep -qF 'argv=[NETWORKPORT]' || vs_fail "pass-through call: $(last_call)"
last_call | grep -qF 'para=010000000a0800155555010000c20100' || vs_fail "pass-through Para.dat: $(last_call)"

vs_note "search, then an upload start"
vs_click 250 70
vs_type Oven
vs_key Return
vs_shot_until 10 "the search result" searched list_status searched 0 7bb000
[ "$(vs_count_colour searched 268 145 112 28 ff0000 30)" = 0 ] || vs_fail "more than one row after the search"
vs_click 439 "$(list_row 0)" # Upload of Oven, 10.8.0.15
vs_wait_for 10 "the upload start" vs_at_least 3 vs_tool_calls
[ "$(vs_tool_calls)" = 3 ] || vs_fail "the upload click started the manager tool more than once"
last_call | grep -qF 'argv=[UPLOAD]' || vs_fail "upload call: $(last_call)"
last_call | grep -qF 'para=010000000a08000f5555010000c20100' || vs_fail "upload Para.dat: $(last_call)"

vs_note "the connection panel with OpenVPN's log, and the indicator still up after the heartbeat's pings"
# By now a ping (10 s apart) has ended and the status poll (5 s) has carried its result to the
# indicator; an unanswered or unreadable ping would have turned it down.
while [ "$(now_ms)" -lt $((verified_ms + 25000)) ]; do sleep 1; done
vs_click 892 28
vs_shot_until 10 "the connection panel" panel vs_log_shown panel
indicator_up panel || vs_fail "the indicator is not up although the heartbeat's pings were answered"

vs_note "sign out: the panel asks, Logout confirms"
quits=$(vs_requests quit)
vs_sign_out 10
vs_wait_for 20 "the quit command" vs_at_least $((quits + 1)) vs_requests quit removed
[ "$(jq -sr '[.[] | select(.target == "quit")][-1].user' "$VS_DATA/requests.log")" = "$VS_USER" ] ||
    vs_fail "the quit command names another user"
vs_wait_for 10 "OpenVPN to end" vs_openvpn_gone
vs_shot_until 10 "the login tab" signed-out login_tab_grey signed-out
for f in ca.crt ta.key demo-client.crt demo-client.key client.ovpn; do
    [ ! -e "$config/$f" ] || vs_fail "$f survived the sign-out"
done
[ -s "$useinfo" ] || vs_fail "the sign-out removed the saved account"

vs_note "close the window: no OpenVPN runs, so nothing is sent"
requests=$(vs_requests quit)
vs_close_window
vs_wait_for 15 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
[ "$(vs_requests quit)" = "$requests" ] || vs_fail "closing without OpenVPN sent a quit command"
wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"

vs_no_password_leak
vs_finish
echo "PASS"
