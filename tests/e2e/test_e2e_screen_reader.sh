#!/usr/bin/env bash
# The real PellucorViewer as a screen reader sees it: a real assistive-technology client (the AT-SPI
# bus of at-spi2-core and its Python client, tests/e2e/screen_reader_client.py) walks the running
# program's tree on both tabs in both languages and fails on any control without a role and a name,
# finds every device's buttons by name in the cards and the list, presses "Upload" of an online device
# through the accessibility API (the manager tool stand-in records the start), and reads the
# announcement of the tunnel's state. Under Xvfb, in private namespaces, the service on 127.6.40.1.
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"
[ -z "${VS_WINDOWS:-}" ] || vs_skip "AT-SPI is the Linux program's accessibility bus"
for tool in dbus-daemon /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null || vs_skip "$tool is missing (scripts/bootstrap installs it)"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || vs_skip "python3-pyatspi is missing (scripts/bootstrap installs it)"

vs_lab 127.6.40.1 true
vs_point_tunnel 127.6.40.1 # the heartbeat's ping is answered: the tunnel shows up
vs_start_service
vs_start_display
vs_start_accessibility_bus

reader() { /usr/bin/python3 "$VS_SRC/tests/e2e/screen_reader_client.py" "$@"; }
walk() { # NAME: the whole tree on screen, every control named; the report kept as NAME.txt
    reader walk >"$VS_ARTIFACTS/$1.txt" 2>&1 || vs_fail "$1: $(grep -v '^controls' "$VS_ARTIFACTS/$1.txt" | head -n 20)"
    vs_note "$1: $(tail -n 1 "$VS_ARTIFACTS/$1.txt")"
}
shown() { reader names "$1" >"$VS_WORK/names" 2>/dev/null && grep -qxF -- "$2" "$VS_WORK/names"; }
calls=$VS_ROOT/Ornith/RORuzadiz.calls

vs_start_viewer
/usr/bin/python3 "$VS_SRC/tests/e2e/screen_reader_client.py" listen "$VS_WORK/events" >"$VS_WORK/listen.out" 2>&1 &
VS_LISTENER_PID=$!
vs_wait_for 20 "the listener" grep -q listening "$VS_WORK/events"

vs_note "the login tab, Chinese"
walk login-zh
shown "push button" "登 录" || vs_fail "no login button by name"
shown "password text" "密码" || vs_fail "the password field has no name"
reader press "选择语种：English"
vs_wait_for 10 "the English texts" shown "push button" "Login"
walk login-en

vs_note "log in (typed as a user types), then the user tab in English"
vs_log_in "$VS_USER"
vs_wait_for 20 "the status query" vs_requests_at_least status devices
vs_wait_verified verified
vs_wait_for 20 "the tunnel state announced" grep -qP 'accessible-description\tConnection panel\tConnected$' "$VS_WORK/events"
[ "$(reader description "Connection panel")" = Connected ] || vs_fail "the settings button does not say the tunnel is up"
# The state text in the message label, as a screen reader hears a label's new text.
grep -qP 'accessible-name\tConnected\t' "$VS_WORK/events" || vs_fail "the message label's state text was not announced"
walk user-connection-panel-en
reader press "Card Display"
vs_wait_for 10 "the cards" shown "list" "Device cards"
walk cards-en

vs_note "every device's button on the cards, unavailable where it is not online"
devices=$(jq -r '.accounts[0].devices[] | "\(.name)\t\(.status)"' "$VS_DATA/accounts.json")
reader names "push button" >"$VS_WORK/card-buttons"
while IFS=$'\t' read -r name status; do
    grep -qxF "Download to $name" "$VS_WORK/card-buttons" || vs_fail "no card button for $name"
    expected=disabled
    [ "$status" != 1 ] || expected=enabled
    [ "$(reader state "Download to $name")" = "$expected" ] || vs_fail "the card button of $name is not $expected"
done <<<"$devices"

vs_note "the list: every device's three buttons, and Upload pressed through the accessibility API"
reader press "List Display"
vs_wait_for 10 "the list" shown "table" "Device list"
walk list-en
reader names "push button" >"$VS_WORK/list-buttons"
while IFS=$'\t' read -r name status; do
    for action in "Upload to" "Download to" "Pass through to"; do
        grep -qxF "$action $name" "$VS_WORK/list-buttons" || vs_fail "no button \"$action $name\""
    done
done <<<"$devices"
shown "table row header" "Oven" || vs_fail "the list names no device Oven"
[ "$(reader state "Upload to Mixer")" = disabled ] || vs_fail "an offline device's Upload is available"
[ ! -e "$calls" ] || vs_fail "the manager tool started before anything was pressed"
reader press "Upload to Oven"
vs_wait_for 10 "the upload start" test -s "$calls"
tail -n 1 "$calls" | grep -qF 'argv=[UPLOAD]' || vs_fail "the press started: $(tail -n 1 "$calls")"
tail -n 1 "$calls" | grep -qF 'para=010000000a08000f5555010000c20100' || vs_fail "Para.dat of Oven: $(tail -n 1 "$calls")"
reader press "Upload to Mixer"
sleep 1
[ "$(vs_tool_calls)" = 1 ] || vs_fail "an offline device's Upload started the manager tool"

vs_note "Chinese: the language buttons on the login tab, then the user tab again"
reader press "Login"    # the login tab's page tab
vs_wait_for 10 "the login tab" shown "radio button" "Select language: Chinese"
reader press "Select language: Chinese"
vs_wait_for 10 "the Chinese texts" shown "page tab" "用户"
reader press "用户"
vs_wait_for 10 "the list in Chinese" shown "table" "设备列表"
walk list-zh
shown "push button" "上传到 Oven" || vs_fail "no Chinese name for Oven's Upload"
[ "$(reader description "连接面板")" = 在线状态 ] || vs_fail "the tunnel state does not follow the language"

vs_note "no keyboard trap: Tab goes round the user tab's controls and back to the list"
reader set-focus "设备列表"
start=$(reader focus) # the list's current cell: the Upload button pressed last
[ "$start" = $'push button\t上传到 Mixer' ] || vs_fail "the list's current cell does not have the focus: $start"
seen=
for _ in $(seq 20); do
    vs_key Tab
    now=$(reader focus)
    seen+="$now"$'\n'
    [ "$now" != "$start" ] || break
done
[ "$now" = "$start" ] || vs_fail "Tab did not come back to the list; it went: $seen"
for control in 卡片显示 退出登录 列表显示 连接面板 刷新 "VNC Viewer" 搜索虚拟IP/型号/设备名/备注名; do
    grep -qP "\t\Q$control\E\$" <<<"$seen" || vs_fail "Tab never reached $control; it went: $seen"
done
printf '%s' "$seen" >"$VS_ARTIFACTS/tab-order.txt"
reader press "卡片显示"
vs_wait_for 10 "the cards in Chinese" shown "list" "设备卡片"
walk cards-zh

vs_note "the sign-out question, read and answered with Cancel"
reader press "退出登录"
vs_wait_for 10 "the sign-out question" shown "push button" "取消"
walk signout-zh
shown "push button" "注销" || vs_fail "the question's Logout button has no name"
reader press "取消"
vs_wait_for 10 "the question gone" sh -c '! /usr/bin/python3 "$0" names "push button" | grep -qxF 取消' \
    "$VS_SRC/tests/e2e/screen_reader_client.py"
[ "$(vs_requests quit)" = 0 ] || vs_fail "Cancel signed out"

vs_note "close the window"
kill -TERM "$VS_LISTENER_PID"
wait "$VS_LISTENER_PID" 2>/dev/null || true
VS_LISTENER_PID=
cp "$VS_WORK/events" "$VS_ARTIFACTS/events.txt"
vs_close_window
vs_wait_for 20 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"
vs_stop_accessibility_bus
vs_finish
echo PASS
