#!/usr/bin/env bash
# The real PellucorViewer keeps painting while a step waits, and what the user does meanwhile waits
# for the step to end, against the region service on 127.6.5.1 answering the activation and the
# status query late (its delay fault):
# - while the service holds the activation's reply, the login's busy bar moves (screen_watch);
# - a click on the Login tab made while the login waits for the device list (the login has switched
#   to the User tab by then) is not handled in the middle of the login, nor dropped: the User tab
#   stays until the login ends, then the Login tab shows;
# - a second click on Connect during the tunnel's verification starts no second OpenVPN: the one being
#   verified runs on until the verification ends, then the click is handled as a Connect is (the
#   kill step ends it, the next one starts), and two never run at once;
# - a close request made during the sign-out's last wait closes the window once the sign-out is over.
# Usage: test_e2e_held_input.sh VIEWER_EXE REGION_SERVICE_EXE SCREEN_WATCH_EXE (CTest passes them).
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"
watch=$(realpath -e "${3:?usage: $0 VIEWER_EXE REGION_SERVICE_EXE SCREEN_WATCH_EXE}")

slow_user=slow@example.com
vs_lab 127.6.5.1 false
# Long enough for the screen watcher to start and watch on a busy machine.
vs_add_account "$slow_user" '{"delay": {"ms": 6000, "on": ["activation", "status"]}}'
vs_start_service
vs_start_display
vs_start_viewer

# Where things are (page coordinates; the tab bar lies at the window's bottom left).
busy_bar=(440 430 291 21)
login_tab=(28 788)
user_tab=(82 788)
connect_button=(80 91)
login_tab_grey() { [ "$(vs_count_colour "$1" 395 125 60 60 e3e3e3 2)" -ge 3000 ]; }
# The running stand-in OpenVPNs: processes with OpenVPN's image name but not the shell stand-in's own
# children, which carry its name for a moment after each fork.
openvpn_pids() {
    local pid parent
    for pid in $(pgrep -x "$VS_OPENVPN_IMAGE" || true); do
        parent=$(awk '{ print $4 }' "/proc/$pid/stat" 2>/dev/null) || continue
        [ "$(cat "/proc/$parent/comm" 2>/dev/null)" = "$VS_OPENVPN_IMAGE" ] && continue
        echo "$pid"
    done | sort | tr '\n' ' '
}
# one_openvpn_other_than PIDS: exactly one OpenVPN runs, and it is not PIDS.
one_openvpn_other_than() { local now; now=$(openvpn_pids); [ "$(wc -w <<<"$now")" = 1 ] && [ "$now" != "$1" ]; }
openvpn_starts() { grep -c 'OpenVPN 2\.6\.14 ' "$VS_ROOT/openvpn.log"; }
openvpn_started_at_least() { [ "$(openvpn_starts)" -ge "$1" ]; }

vs_note "log in as the account the service answers late"
vs_log_in "$slow_user"
vs_wait_for 10 "the activation request" vs_requests_at_least activation

vs_note "the busy bar moves while the service holds its reply"
# The first picture is taken after the request reached the service, so the bar has been shown; a
# window that does not paint keeps whatever it showed before.
sleep 0.3
watched=$(QT_QPA_PLATFORM=xcb "$watch" "${busy_bar[@]}" 2000) || vs_fail "the busy bar did not change while the login waited: $watched"
[ "$(vs_requests file1)" = 0 ] || vs_fail "the activation's reply came before the busy bar was watched"
echo "$watched" | tail -n 1

vs_note "a click on the Login tab while the login waits for the device list"
vs_wait_for 20 "the status request" vs_requests_at_least status
sleep 0.3
vs_click "${login_tab[@]}"
vs_shot during-login
login_tab_grey during-login && vs_fail "the Login tab showed in the middle of the login (see during-login.png)"
vs_wait_for 20 "the stand-in OpenVPN to run" vs_openvpn_runs
vs_shot_until 20 "the Login tab after the login" after-login login_tab_grey after-login

vs_note "Connect, and Connect again during the verification"
vs_click "${user_tab[@]}"
vs_wait_verified verified
first=$(openvpn_pids)
vs_click "${connect_button[@]}"
vs_wait_for 15 "the Connect to start another OpenVPN" one_openvpn_other_than "$first"
second=$(openvpn_pids)
# The tick finds it within a second of the start's pause, then waits 6 s before the first log check.
sleep 3
vs_click "${connect_button[@]}"
until_ms=$(($(now_ms) + 3000))
while [ "$(now_ms)" -lt "$until_ms" ]; do
    now=$(openvpn_pids)
    [ "$now" = "$second" ] || vs_fail "during the verification OpenVPN became '$now' (was '$second')"
    sleep 0.1
done

vs_note "after the verification the held click restarts OpenVPN, one at a time"
max=0
third=
until_ms=$(($(now_ms) + 25000))
while [ "$(now_ms)" -lt "$until_ms" ]; do
    now=$(openvpn_pids)
    count=$(wc -w <<<"$now")
    [ "$count" -gt "$max" ] && max=$count
    if [ "$count" = 1 ] && [ "$now" != "$second" ]; then
        third=$now
        break
    fi
    sleep 0.05
done
[ -n "$third" ] || vs_fail "the held Connect click did not restart OpenVPN (now: '$(openvpn_pids)')"
[ "$max" -le 1 ] || vs_fail "$max OpenVPN processes ran at once"
vs_wait_for 10 "the third start in OpenVPN's log" openvpn_started_at_least 3
[ "$(openvpn_starts)" = 3 ] || vs_fail "OpenVPN started $(openvpn_starts) times: login, Connect, the held Connect"

vs_note "sign out, and ask to close during its last wait (the pause after ending OpenVPN)"
vs_wait_verified reverified
vs_sign_out 20
vs_close_window
vs_wait_for 20 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"
[ "$(vs_requests quit removed)" = 1 ] || vs_fail "quit commands: $(vs_requests quit removed), expected the sign-out's"
vs_finish
echo "PASS"
