#!/usr/bin/env bash
# The program at the displays Windows users have: 1366 x 768 at 100 %, 1920 x 1080 at 100 %, 125 %
# and 150 %, 2560 x 1440 at 150 %, 3840 x 2160 at 200 % (Xvfb's screen and the display's dots per inch:
# Wine's LogPixels for the Windows build, Xvfb's for the Linux one).
# At each, the window opens whole inside the work area (here the whole screen: the window manager
# keeps no panel), drawn at the display's scale or, where that would not fit, at the largest scale
# that does: at 1366 x 768 and 100 %, where even 100 % is too large, its layout shrinks. Then a login through clicks at the scaled places reaches the device cards.
# Screenshots of the login tab and the cards at each setting stay in
# e2e-artifacts/test_e2e_display_scales/ (test_e2e_display_scales_windows/ for the Windows build).
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"

vs_lab 127.6.12.1 true
vs_point_tunnel 127.6.12.1
vs_start_service
VS_KEEP_PLACE=1

card_text() { # SHOT INDEX COLOUR: as in test_e2e_session
    local x=$((262 + ($2 % 3) * 375)) y=$((112 + ($2 / 3) * 138))
    [ "$(vs_count_colour "$1" "$x" "$y" 110 55 "$3" 40)" -ge 20 ]
}

# SCREEN LOGPIXELS SCALE: the scale expected at that setting, in percent: the display's own where the
# window (1178 x 800 and a 1194 x 840 frame) fits, else the largest whole percent that does (below
# 100 % the frame stays at 100 %).
while read -r screen logpixels expected; do
    name=${screen}-$((logpixels * 100 / 96))
    vs_note "$screen at $((logpixels * 100 / 96)) %"
    VS_SCREEN=$screen VS_LOGPIXELS=$logpixels
    rm -f "$VS_ROOT/Parameter/UseInfo.json"
    vs_start_display
    vs_start_viewer

    eval "$(xdotool getwindowgeometry --shell "$VS_WINDOW")"
    width=${screen%x*} height=${screen#*x}
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$width" ] && [ $((Y + HEIGHT)) -le "$height" ] ||
        vs_fail "the window ${WIDTH}x${HEIGHT}+${X}+${Y} is not whole on the ${screen} screen"
    awk -v s="$VS_SCALE" -v e="$expected" 'BEGIN { exit !(s * 100 >= e - 0.5 && s * 100 <= e + 0.5) }' ||
        vs_fail "drawn at $VS_SCALE, expected $expected %"
    # Taken once the window is painted: its gradient and login panel hold many colours.
    for attempt in $(seq 40); do
        import -window root "$VS_ARTIFACTS/$name-login.png"
        convert "$VS_ARTIFACTS/$name-login.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
            "$VS_ARTIFACTS/$name-login-window.png"
        [ "$(identify -format %k "$VS_ARTIFACTS/$name-login-window.png")" -lt 50 ] || break
        [ "$attempt" != 40 ] || vs_fail "the login tab was not painted within 20 s"
        sleep 0.5
    done

    # From here on the clicks and screenshots of the other tests, at the window's corner.
    xdotool windowmove "$VS_WINDOW" 0 0
    sleep 0.5
    vs_log_in "$VS_USER"
    vs_wait_verified "$name-verified"
    vs_click 992 28
    vs_shot_until 30 "the device cards" "$name-cards" card_text "$name-cards" 0 008000
    # The cards as drawn are kept, not their copy sampled back to 100 %.
    rm -f "$VS_ARTIFACTS/$name-verified"*.png
    if [ -f "$VS_ARTIFACTS/$name-cards-scaled.png" ]; then
        mv "$VS_ARTIFACTS/$name-cards-scaled.png" "$VS_ARTIFACTS/$name-cards.png"
    fi

    # Closed as a user closes it: the program signs out and ends OpenVPN.
    vs_close_window
    vs_wait_for 30 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
    wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"
    VS_VIEWER_PID=
    vs_wait_for 10 "OpenVPN to end" vs_openvpn_gone
    vs_wine_end
    kill -TERM "$VS_WM_PID" "$VS_XVFB_PID"
    wait "$VS_WM_PID" "$VS_XVFB_PID" 2>/dev/null || true
    VS_WM_PID= VS_XVFB_PID=
done <<'SETTINGS'
1366x768 96 91
1920x1080 96 100
1920x1080 120 125
1920x1080 144 128
2560x1440 144 150
3840x2160 192 200
SETTINGS

vs_finish
echo "PASS"
