#!/usr/bin/env bash
# The Windows program under Wine, with the real OpenVPN for Windows, ends only the processes it started
# and keeps its files beside its executable:
# - another program's "openvpn.exe" (a stand-in that stays, started from another folder) survives the
#   Disconnect, the sign-out and both closes, while the program's own OpenVPN ends at each of them, as
#   Wine's own process list shows; a close with only that other one running does not sign out;
# - started from another current folder, the program keeps Parameter/, PLR.log and openvpn.log beside
#   its executable and writes nothing where it was started;
# - manager tools launched around the moment the heartbeat starts its ping (a stand-in that keeps
#   running, as the real tool does) do not hold the ping's pipe: the close ends in bounded time, and
#   the tools keep running.
# The Linux twin of the first two is test_e2e_own_processes.
# Usage: test_windows_own_processes.sh PELLUCOR_VIEWER_EXE REGION_SERVICE_EXE
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"
[ -n "${VS_WINDOWS:-}" ] || vs_skip "the Windows program only"

vs_lab 127.6.32.1 false
# The heartbeat pings the service's address, which answers: each ping runs its four echoes.
vs_point_tunnel 127.6.32.1
standins=$(dirname "$VS_VIEWER_EXE")/../standins
cp "$standins/lingering_tool.exe" "$VS_ROOT/Ornith/RORuzadiz.exe"
vs_start_service
vs_start_display
vs_wine_start

# Where things are (page coordinates).
connect_button=(80 91)
disconnect_button=(215 91)
signout_button=(1142 28)
signout_confirm=(957 170)
cards_button=(992 28)
online_card=(197 139) # the first card, an online device's

vs_note "another program's OpenVPN: a stand-in that stays, as openvpn.exe in a folder of its own"
mkdir -p "$VS_WORK/other"
cp "$standins/unclosable.exe" "$VS_WORK/other/openvpn.exe"
(cd "$VS_WORK/other" && exec "$WINELOADER" openvpn.exe "Z:$VS_WORK/foreign.log" >/dev/null 2>&1) &
foreign=$!
vs_wait_for 20 "the other OpenVPN to run" test -s "$VS_WORK/foreign.log"

wine_openvpns() { vs_wine_processes | grep -ci "'openvpn\.exe'" || true; }
ours() { pgrep -x openvpn.exe | grep -vx "$foreign" || true; }
ours_runs() { [ -n "$(ours)" ]; }
ours_gone() { [ -z "$(ours)" ]; }
# expect_openvpns N WHEN: Wine lists N openvpn.exe, and the other program's is one of them.
expect_openvpns() {
    kill -0 "$foreign" 2>/dev/null || vs_fail "$2 ended another program's OpenVPN"
    [ "$(wine_openvpns)" = "$1" ] || vs_fail "$2 Wine lists $(wine_openvpns) openvpn.exe, not $1: $(vs_wine_processes)"
}
expect_openvpns 1 "before the start,"
exits_within() { # SECONDS: the program exits within SECONDS with exit code 0
    vs_wait_for "$1" "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
    local status=0
    wait "$VS_VIEWER_PID" || status=$?
    [ "$status" = 0 ] || vs_fail "PellucorViewer exited with $status"
}

vs_note "start from another folder, log in: the program's own OpenVPN runs beside the other one"
elsewhere=$VS_WORK/elsewhere
mkdir -p "$elsewhere"
vs_start_viewer "$elsewhere"
vs_log_in "$VS_USER"
vs_wait_for 30 "the program's OpenVPN to run" ours_runs
vs_wait_verified verified
expect_openvpns 2 "after the login"
[ -s "$VS_ROOT/Parameter/UseInfo.json" ] || vs_fail "no UseInfo.json beside the executable"
vs_wrote_nothing_in "$elsewhere"

vs_note "Disconnect ends the program's own OpenVPN only"
vs_click "${disconnect_button[@]}"
vs_wait_for 20 "the program's OpenVPN to end at the Disconnect" ours_gone
expect_openvpns 1 "the Disconnect"

vs_note "Connect, then sign out: the program's own OpenVPN ends again"
vs_click "${connect_button[@]}"
vs_wait_for 30 "the program's OpenVPN to run again" ours_runs
expect_openvpns 2 "after the Connect"
quits=$(vs_requests quit)
vs_click "${signout_button[@]}"
vs_shot_until 40 "the confirmation panel" confirm vs_at_least 20000 vs_count_colour confirm 830 50 341 161 000000 0
vs_click "${signout_confirm[@]}"
vs_wait_for 20 "the quit command" vs_at_least $((quits + 1)) vs_requests quit removed
vs_wait_for 20 "the program's OpenVPN to end at the sign-out" ours_gone
expect_openvpns 1 "the sign-out"

vs_note "close with only the other program's OpenVPN running: no sign-out, nothing ended"
quits=$(vs_requests quit)
vs_close_window
exits_within 20
[ "$(vs_requests quit)" = "$quits" ] || vs_fail "the close signed out for another program's OpenVPN"
expect_openvpns 1 "the close without a tunnel"

vs_note "its files lie beside the executable, none where it was started"
for f in PLR.log openvpn.log Parameter/UseInfo.json Parameter/path.json; do
    [ -s "$VS_ROOT/$f" ] || vs_fail "no $f beside the executable"
done
vs_wrote_nothing_in "$elsewhere"

vs_note "again, with a fresh account list: log in and show the cards"
rm "$VS_ROOT/Parameter/UseInfo.json"
vs_start_viewer "$elsewhere"
vs_log_in "$VS_USER"
vs_wait_for 30 "the program's OpenVPN to run" ours_runs
vs_wait_verified reverified
vs_click "${cards_button[@]}"
sleep 1
vs_shot cards

vs_note "launch the manager tool over and over around the starts of heartbeat pings"
# The heartbeat pauses 10 s after each ping, so the end of one tells when the next starts. The ping's
# pipe is open in the program only while ping.exe is being created (40-55 ms under Wine on an idle
# machine), so the launches run back to back across that moment: Enter on the current card, pressed
# faster than the program launches (about one launch in 100 ms), each tool busy with its start-up
# as the ping starts. A tool that inherited the pipe would keep the heartbeat's read from ever
# ending: no next ping, and a close that waits for ever. Two bursts must span a ping's start (the
# process numbers tell the order: the test's process namespace is its own).
ping_runs() { pgrep -x ping.exe >/dev/null; }
ping_gone() { ! ping_runs; }
tool_pids() { pgrep -x RORuzadiz.exe | sort || true; }
launches_settled() { # the launches recorded so far did not change for a second
    local before
    before=$(vs_tool_calls)
    sleep 1
    [ "$(vs_tool_calls)" = "$before" ]
}
vs_click "${online_card[@]}"
vs_wait_for 20 "the manager tool" vs_at_least 1 vs_tool_calls
spanned=0
for burst in 1 2 3 4; do
    vs_wait_for 25 "the heartbeat's ping (a tool holding the last one's output stops the heartbeat)" ping_runs
    before=$(tool_pids)
    vs_wait_for 20 "the heartbeat's ping to end" ping_gone
    sleep 9.2 # the next one starts 10 s after this one ended
    # 24 launches over 1.4 s: they span the ping's start by the keys' pace alone, however fast the
    # program launches.
    xdotool key --repeat 24 --delay 60 Return
    vs_wait_for 5 "the heartbeat's ping (a tool holding the last one's output stops the heartbeat)" ping_runs
    ping=$(pgrep -x ping.exe | head -n 1)
    vs_wait_for 20 "the launches to end" launches_settled
    launched=$(comm -13 <(echo "$before") <(tool_pids) | sort -n)
    first=$(head -n 1 <<<"$launched")
    last=$(tail -n 1 <<<"$launched")
    echo "burst $burst: $(wc -l <<<"$launched") tools, processes $first to $last; ping.exe $ping"
    if [ -n "$first" ] && [ "$first" -lt "$ping" ] && [ "$ping" -lt "$last" ]; then
        spanned=$((spanned + 1))
        [ "$spanned" -lt 2 ] || break
    fi
done
[ "$spanned" = 2 ] || vs_fail "only $spanned bursts of launches spanned a ping's start"
tools=$(pgrep -c -x RORuzadiz.exe)

vs_note "close while the tunnel and the tools run: it signs out and ends in bounded time"
quits=$(vs_requests quit)
closed=$(now_ms)
vs_close_window
exits_within 30
echo "exited $(($(now_ms) - closed)) ms after the close"
[ "$(vs_requests quit removed)" = $((quits + 1)) ] || vs_fail "the close did not sign out"
ours_gone || vs_fail "the program's OpenVPN outlived the close"
expect_openvpns 1 "the close"
[ "$(pgrep -c -x RORuzadiz.exe)" = "$tools" ] || vs_fail "the close ended launched tools"
vs_wrote_nothing_in "$elsewhere"

vs_note "end what the test started itself"
kill "$foreign"
for pid in $(pgrep -x RORuzadiz.exe); do kill "$pid"; done
wait "$foreign" 2>/dev/null || true
vs_no_password_leak
vs_finish
echo PASS
