#!/usr/bin/env bash
# The real PellucorViewer started from a folder other than its own keeps its files beside its
# executable, and ends only the OpenVPN it started: another program's "openvpn" survives the
# sign-out, and the close neither signs out for it nor ends it.
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"

vs_lab 127.6.9.1 false
vs_start_service
vs_start_display

vs_note "another program's OpenVPN (a copy of sleep under that name)"
mkdir -p "$VS_WORK/other"
cp "$(command -v sleep)" "$VS_WORK/other/openvpn"
"$VS_WORK/other/openvpn" 600 &
foreign=$!
ours_runs() { pgrep -f -- "/vpn/bin/openvpn --log-append" >/dev/null; }
ours_gone() { ! ours_runs; }
foreign_runs() { kill -0 "$foreign" 2>/dev/null; }

vs_note "start the program from another folder"
elsewhere=$VS_WORK/elsewhere
mkdir -p "$elsewhere"
vs_start_viewer "$elsewhere"
[ -s "$VS_ROOT/Parameter/path.json" ] || vs_fail "no path.json beside the executable"
vs_wrote_nothing_in "$elsewhere"

vs_note "log in, then sign out: only the program's own OpenVPN ends"
vs_log_in "$VS_USER"
vs_wait_for 20 "the program's OpenVPN to run" ours_runs
vs_wait_verified verified
quits=$(vs_requests quit)
vs_click 1142 28
sleep 1
vs_click 957 170
vs_wait_for 20 "the quit command" vs_at_least $((quits + 1)) vs_requests quit removed
vs_wait_for 10 "the program's OpenVPN to end" ours_gone
foreign_runs || vs_fail "the sign-out ended another program's OpenVPN"

vs_note "close: with only another program's OpenVPN running, no sign-out and nothing ended"
quits=$(vs_requests quit)
vs_close_window
vs_wait_for 20 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
status=0
wait "$VS_VIEWER_PID" || status=$?
[ "$status" = 0 ] || vs_fail "PellucorViewer exited with $status"
[ "$(vs_requests quit removed)" = "$quits" ] || vs_fail "the close signed out for another program's OpenVPN"
foreign_runs || vs_fail "the close ended another program's OpenVPN"
vs_wrote_nothing_in "$elsewhere"
kill "$foreign"

vs_no_password_leak
vs_finish
echo "PASS"
