#!/usr/bin/env bash
# A whole session of the real PellucorViewer by the keyboard alone (xdotool key under Xvfb), as a
# user who cannot use a mouse works it: the login form filled and sent with Tab, typing and Space,
# the connection panel closed with Escape, a card and list buttons reached with Tab and the arrow
# keys and pressed with Space and Enter (the manager tool stand-in records each start), the
# connection panel opened with the settings button and closed with Escape, the sign-out question
# dismissed with Escape, asked again and answered with Logout, and the window closed with the window
# manager's key. The only pointer move gives the window the focus, as a window manager does at start.
# The Windows build runs it under Wine with the real OpenVPN for Windows. Screenshots in
# e2e-artifacts/test_e2e_keyboard_session/.
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"

vs_lab 127.6.42.1 false
vs_point_tunnel 127.6.42.1
vs_start_service
vs_start_display
vs_start_viewer

calls=$VS_ROOT/Ornith/RORuzadiz.calls
login_tab_grey() { [ "$(vs_count_colour "$1" 395 125 60 60 e3e3e3 2)" -ge 3000 ]; }
card_text() { # SHOT INDEX COLOUR
    local x=$((262 + ($2 % 3) * 375)) y=$((112 + ($2 / 3) * 138))
    [ "$(vs_count_colour "$1" "$x" "$y" 110 55 "$3" 40)" -ge 20 ]
}
list_status() { # SHOT ROW COLOUR
    [ "$(vs_count_colour "$1" 268 $((114 + $2 * 31)) 112 28 "$3" 30)" -ge 15 ]
}
confirm_shown() { vs_at_least 20000 vs_count_colour "$1" 830 50 341 161 000000 0; }
confirm_closed() { [ "$(vs_count_colour "$1" 830 50 341 161 000000 0)" -lt 2000 ]; }
last_call() { tail -n 1 "$calls"; }
keys() { # KEY... pressed one after the other
    local key
    for key in "$@"; do vs_key "$key"; done
}

# The window manager gives the window the focus when the pointer comes over it; Qt gives it to the
# first control of the chain, the region combo.
xdotool mousemove --window "$VS_WINDOW" "$(vs_scaled 900)" "$(vs_scaled 700)"
sleep 0.5

vs_note "log in: Tab from the region to each field, Space on the remember box and on Login"
keys Tab
vs_type "$VS_GROUP"
keys Tab
vs_type "$VS_USER"
keys Tab
vs_type "$VS_PASSWORD"
keys Tab space Tab
vs_shot form
keys space
vs_wait_for 30 "the status query" vs_requests_at_least status devices
[ "$(vs_requests activation activated)" = 1 ] || vs_fail "no accepted activation"
[ "$(jq -r '.[0]."Remember PassWord"' "$VS_ROOT/Parameter/UseInfo.json")" = true ] ||
    vs_fail "Space on the remember box did not check it"
vs_wait_verified verified

vs_note "Escape closes the connection panel the login opened; the cards show"
keys Escape
# The connection panel lies over the cards: their colours show once it is closed.
vs_shot_until 10 "the device cards" cards card_text cards 0 008000

vs_note "the cards: Shift+Tab from the card button into the grid, Space, Right, Enter"
# The login left the focus on the card button, the first control of the user tab after the
# login button in the chain; the grid comes just before it.
keys shift+Tab space
vs_wait_for 10 "the first card's start" test -s "$calls"
last_call | grep -qF 'argv=[DOWNLOAD]' || vs_fail "first card: $(last_call)"
last_call | grep -qF 'para=010000000a08000b5555010000c20100' || vs_fail "first card's Para.dat: $(last_call)"
keys Right space # PressLine2, offline: the not-online message, no start
sleep 1
[ "$(vs_tool_calls)" = 1 ] || vs_fail "the offline card started the manager tool"
keys Right Return # Packer
vs_wait_for 10 "the third card's start" vs_at_least 2 vs_tool_calls
last_call | grep -qF 'para=010000000a08000d5555010000c20100' || vs_fail "third card: $(last_call)"

vs_note "the list: Tab to the list button, Space; Shift+Tab into the list; arrows to the buttons"
keys Tab Tab Tab space # card button, sign-out button, list button
vs_shot_until 10 "the device list" list list_status list 0 7bb000
keys shift+Tab shift+Tab shift+Tab # sign-out button, card button, the list
keys Right Right Right space # Upload of PressLine1
vs_wait_for 10 "the upload start" vs_at_least 3 vs_tool_calls
last_call | grep -qF 'argv=[UPLOAD]' || vs_fail "upload: $(last_call)"
last_call | grep -qF 'para=010000000a08000b5555010000c20100' || vs_fail "upload's Para.dat: $(last_call)"
keys Down Down Down Down Right Return # Download of Oven, 10.8.0.15
vs_wait_for 10 "the download start" vs_at_least 4 vs_tool_calls
last_call | grep -qF 'argv=[DOWNLOAD]' || vs_fail "download: $(last_call)"
last_call | grep -qF 'para=010000000a08000f5555010000c20100' || vs_fail "download's Para.dat: $(last_call)"
keys Right Return # Pass Through of Oven
vs_wait_for 10 "the pass-through start" vs_at_least 5 vs_tool_calls
last_call | grep -qF 'argv=[NETWORKPORT]' || vs_fail "pass-through: $(last_call)"

vs_note "the connection panel: Tab to the settings button, Space opens it, Escape closes it"
keys Tab Tab Tab Tab space # card button, sign-out button, list button, settings button
vs_shot_until 10 "the connection panel" panel vs_log_shown panel
keys Escape
vs_shot_until 10 "the list again, the panel closed" panel-closed list_status panel-closed 0 7bb000

vs_note "sign out: Shift+Tab to the sign-out button; Escape answers Cancel; then Logout"
quits=$(vs_requests quit)
keys shift+Tab shift+Tab space # list button, sign-out button
vs_shot_until 10 "the confirmation panel" confirm confirm_shown confirm
keys Escape
vs_shot_until 10 "the confirmation panel closed" cancelled confirm_closed cancelled
[ "$(vs_requests quit)" = "$quits" ] || vs_fail "Escape signed out"
keys space
vs_shot_until 10 "the confirmation panel again" confirm-again confirm_shown confirm-again
keys Tab Tab space # list button, Logout
vs_wait_for 20 "the quit command" vs_at_least $((quits + 1)) vs_requests quit removed
vs_wait_for 10 "OpenVPN to end" vs_openvpn_gone
vs_shot_until 10 "the login tab" signed-out login_tab_grey signed-out

vs_note "close the window with the window manager's key"
xdotool key ctrl+alt+Escape
vs_wait_for 15 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"
vs_no_password_leak
vs_finish
echo PASS
