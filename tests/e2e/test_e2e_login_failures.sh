#!/usr/bin/env bash
# Logins of the real PellucorViewer that fail, one after the other in one window, against the region
# service on 127.6.5.1 (English interface): an unreachable service, a refused account, a service that
# closes the connection in the middle of the credential files, one that closes in the middle of the
# device list. Each ends with its message and the window still usable: the sign-out after the partial
# login and a full login at the end work.
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"

vs_lab 127.6.5.1 false
vs_add_account files-cut@example.com '{"closeBeforeReply": ["file3"]}'
# The status body exactly as long as announced: the client waits for one more byte until the
# service closes.
vs_add_account status-cut@example.com '{"exactContentLength": true}'
vs_point_region 2 127.6.5.9 # nothing listens there
vs_start_service
vs_start_display
vs_start_viewer

config=$VS_ROOT/vpn/config
useinfo=$VS_ROOT/Parameter/UseInfo.json
login_tab_grey() { [ "$(vs_count_colour "$1" 395 125 60 60 e3e3e3 2)" -ge 3000 ]; }
# login_message SHOT WIDTH WINDOWS_WIDTH: the login tab's message label shows a red text WIDTH pixels
# wide (WINDOWS_WIDTH for the Windows build), give or take 6: the messages are told apart by their
# width as drawn in the window's font (9-pt bold Times New Roman: Liberation Serif, which
# scripts/bootstrap installs, drawn by fontconfig and FreeType on Linux, by Wine's GDI on Windows),
# on a 96-dpi screen.
login_message() {
    local width expected=$2
    [ -z "${VS_WINDOWS:-}" ] || expected=$3
    [ "$(vs_count_colour "$1" 440 500 291 31 ff0000 60)" -ge 20 ] || return 1
    width=$(vs_text_width "$1" 440 500 291 31 ff0000)
    echo "message width in $1: $width (expected $expected)"
    [ "$width" -ge $((expected - 6)) ] && [ "$width" -le $((expected + 6)) ]
}
# PLR.log is in the system's code page (UTF-8 here, 1252 under Wine): matched byte by byte.
log_has() { tr -d '\r' <"$VS_ROOT/PLR.log" | LC_ALL=C grep -qE -- "$1"; }


vs_note "an unreachable service"
vs_choose_region 2
vs_fill_form "$VS_GROUP" "$VS_USER" "$VS_PASSWORD"
vs_click 585 470
vs_shot_until 30 "\"Socket Connect Error!\"" unreachable login_message unreachable 114 114
login_tab_grey unreachable || vs_fail "the login tab is no longer current"
vs_wait_for 5 "the connection error in PLR.log" log_has ' - ERROR - getcert.{1,3}sock\.connect: '
[ "$(jq -s '[.[] | select(.event == "accepted")] | length' "$VS_DATA/requests.log" 2>/dev/null || echo 0)" = 0 ] ||
    vs_fail "the service of region 0 was contacted"
[ ! -e "$useinfo" ] || vs_fail "an account was saved"

vs_note "a refused account"
vs_choose_region 0
vs_fill_form "$VS_GROUP" "$VS_REFUSED_USER" "$VS_REFUSED_PASSWORD"
vs_click 585 470
vs_wait_for 20 "the refusal" vs_requests_at_least activation refused
vs_shot_until 10 "\"User Information Error!\"" refused login_message refused 117 125
login_tab_grey refused || vs_fail "the login tab is no longer current"
[ ! -e "$useinfo" ] || vs_fail "a refused account was saved"
[ "$(find "$config" -type f | wc -l)" = 0 ] || vs_fail "a refused login wrote files: $(ls "$config")"
[ "$(vs_requests file1)" = 0 ] || vs_fail "files were requested after a refusal"

vs_note "the service closes in the middle of the credential files"
vs_fill_form "$VS_GROUP" files-cut@example.com "$VS_PASSWORD"
vs_click 585 470
vs_wait_for 20 "the third file request" vs_requests_at_least file3
vs_shot_until 10 "\"Get File Error!\"" files-cut login_message files-cut 75 73
login_tab_grey files-cut || vs_fail "the login tab is no longer current"
# The two files fetched before the cut are deleted with the failed login: none of its files stays.
[ "$(find "$config" -type f | wc -l)" = 0 ] || vs_fail "a failed login left files: $(ls "$config")"
[ "$(vs_requests file4)" = 0 ] || vs_fail "the fourth file was requested after the third failed"
[ ! -e "$useinfo" ] || vs_fail "an account was saved without its files"
vs_openvpn_gone || vs_fail "OpenVPN was started without credentials"

vs_note "the service closes in the middle of the device list"
vs_fill_form "$VS_GROUP" status-cut@example.com "$VS_PASSWORD"
vs_click 585 470
vs_wait_for 20 "the status command" vs_requests_at_least status
vs_wait_for 20 "the stand-in OpenVPN to run" vs_openvpn_runs
# The credentials came, so the account is saved and the tunnel starts; the device list did not.
[ "$(jq -r '.[0]."User Name"' "$useinfo")" = status-cut@example.com ] || vs_fail "the account was not saved"
vs_wait_for 5 "the receive error in PLR.log" log_has ' - WARNING - recvall\(\): No recv date$'
vs_wait_verified status-cut-verified
vs_click 992 28 # the cards: none
vs_shot_until 30 "the empty card view" status-cut vs_at_least 100000 vs_count_colour status-cut 10 70 1156 600 dddddd 3
[ "$(vs_count_colour status-cut 262 112 110 55 008000 40)" = 0 ] || vs_fail "cards without a device list"

vs_note "the window is still usable: sign out, then a full login"
quits=$(vs_requests quit)
vs_click 1142 28
vs_click 957 170
vs_wait_for 20 "the quit command" vs_at_least $((quits + 1)) vs_requests quit removed
vs_wait_for 10 "the stand-in OpenVPN to end" vs_openvpn_gone
vs_shot_until 10 "the login tab" signed-out login_tab_grey signed-out
# The login tab shows before the sign-out's last pause (2 s) ends. Keys typed during it are held and
# handled after it, but on X11 Qt reads the Shift state from events it does not hold, so held capitals
# could come out small: type once the sign-out is over.
sleep 3
vs_fill_form "$VS_GROUP" "$VS_USER" "$VS_PASSWORD"
vs_click 585 470
vs_wait_for 20 "the device list" vs_requests_at_least status devices
vs_wait_verified verified
vs_click 992 28
vs_shot_until 30 "the device cards" cards vs_at_least 20 vs_count_colour cards 262 112 110 55 008000 40

vs_note "close while OpenVPN runs: the quit speaks for the last login"
quits=$(vs_requests quit)
vs_close_window
vs_wait_for 20 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"
[ "$(vs_requests quit removed)" = $((quits + 1)) ] || vs_fail "no quit command at the close"
[ "$(jq -sr '[.[] | select(.target == "quit")][-1].user' "$VS_DATA/requests.log")" = "$VS_USER" ] ||
    vs_fail "the quit at the close names another user"

vs_no_password_leak
vs_finish
echo "PASS"
