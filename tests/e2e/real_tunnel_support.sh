# shellcheck shell=bash
# shellcheck disable=SC2034 # the variables are for the scripts that source this file
# The real PellucorViewer with Debian's real OpenVPN client, inside scripts/netlab's private network:
# shared by tests/e2e/test_e2e_real_tunnel.sh and scripts/demo. Source viewer_support.sh first; this
# adds what a run inside the lab needs (the lab is made after the data, from the data's PKI, so the
# preparation happens outside it and the rest inside):
#
#   rt_prepare NAME IP LANGUAGE  outside the lab: a work folder with the region service's data for IP
#                                (and the OpenVPN PKI that netlab's server uses) and an install root
#                                whose vpn/bin/openvpn is the system's OpenVPN; sets the VS_ variables
#                                and keeps them in $VS_WORK/state
#   rt_resume WORK               inside the lab: the VS_ variables of that work folder again
#   rt_fill_form                 the demo account into the login form
#   rt_press_login               presses Login; sets RT_LOGIN_MS (epoch ms just before the click)
#   rt_label_width SHOT          the width in pixels of the text in errorlabel_2 (0 when empty)
#   rt_openvpn_pid               the pid of the OpenVPN client (the one process named openvpn here)
#   rt_openvpn_gone              no process named openvpn is left
#   rt_start_ms PID              when that process started, in epoch ms (to about 10 ms)
#   rt_tun_rx_packets            packets the tunnel's device tun0 has received (empty without tun0)
#   rt_tun_gone                  there is no tun0
#   rt_ping_pid, rt_ping_gone    a running ping (the heartbeat's), none
#   rt_stop_all                  ends what viewer_support started here, the viewer first

# Where things are on the window (page coordinates, as viewer_support.sh uses them).
RT_LABEL_RECT=(570 50 420 20)       # errorlabel_2, the user tab's message label
RT_SET_BUTTON=(892 28)              # opens and closes the connection panel
RT_CARDS_BUTTON=(992 28)
RT_LIST_BUTTON=(1042 28)
RT_VNC_BUTTON=(1092 28)
RT_SIGNOUT_BUTTON=(1142 28)
RT_LOGOUT_BUTTON=(957 170)          # in the confirmation panel

rt_prepare() {
    local name=$1 ip=$2 language=$3 openvpn
    VS_SRC=$(vs_source_dir)
    VS_NAME=$name
    VS_WORK=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
    vs_lab "$ip" "$language"
    # The real client under the name the program looks for: a symlink keeps the image name "openvpn".
    openvpn=$(readlink -f "$(command -v openvpn)") || vs_fail "no openvpn command"
    ln -sfn "$openvpn" "$VS_ROOT/vpn/bin/openvpn"
    local v
    (
        umask 077
        for v in VS_SRC VS_NAME VS_WORK VS_IP VS_DATA VS_ROOT VS_GROUP VS_USER VS_PASSWORD \
            VS_REFUSED_USER VS_REFUSED_PASSWORD; do
            printf '%s=%q\n' "$v" "${!v}"
        done >"$VS_WORK/state"
    )
}

rt_resume() {
    [ -r "$1/state" ] || vs_fail "no prepared work folder at $1"
    # shellcheck disable=SC1091 # written by rt_prepare
    . "$1/state"
}

rt_fill_form() {
    vs_click 585 342
    vs_type "$VS_GROUP"
    vs_click 585 369
    vs_type "$VS_USER"
    vs_click 560 396
    vs_type "$VS_PASSWORD"
}

rt_press_login() {
    xdotool mousemove --window "$VS_WINDOW" $((585 + VS_PAGE_X)) $((470 + VS_PAGE_Y))
    RT_LOGIN_MS=$(now_ms)
    xdotool click 1
}

# The icon's colours: a green badge for up, a grey one for down (Parameter/connect.png, unconnect.png).

# Anything that differs from the label's background (antialiased text has no single colour).
rt_label_width() {
    local r=("${RT_LABEL_RECT[@]}")
    convert "$VS_ARTIFACTS/$1.png" -crop "${r[2]}x${r[3]}+$((r[0] + VS_PAGE_X))+$((r[1] + VS_PAGE_Y))" +repage \
        -bordercolor '#efefef' -border 1 -fuzz 10% -trim -format '%w %h' info: 2>/dev/null |
        awk '{ print ($2 > 1 ? $1 : 0) }'
}

# rt_label_is SHOT WIDTH: the label's text is WIDTH pixels wide, give or take 3.
rt_label_is() {
    local w
    w=$(rt_label_width "$1")
    [ "$w" -ge $(($2 - 3)) ] && [ "$w" -le $(($2 + 3)) ]
}

rt_openvpn_pid() { pgrep -x openvpn | head -n 1; }
rt_openvpn_gone() { [ -z "$(rt_openvpn_pid)" ]; }

rt_start_ms() {
    local stat ticks uptime now hz
    stat=$(cat "/proc/$1/stat") || return 1
    # Field 22, counted after the name in parentheses (which may hold blanks).
    ticks=$(awk '{ print $20 }' <<<"${stat##*) }")
    hz=$(getconf CLK_TCK)
    now=$(now_ms)
    uptime=$(cut -d' ' -f1 /proc/uptime)
    awk -v now="$now" -v up="$uptime" -v t="$ticks" -v hz="$hz" \
        'BEGIN { printf "%.0f\n", now - up * 1000 + t * 1000 / hz }'
}

rt_tun_rx_packets() {
    awk -F'[: ]+' '$2 == "tun0" { print $4 }' /proc/net/dev
}
rt_tun_gone() { [ -z "$(rt_tun_rx_packets)" ]; }

rt_ping_pid() { pgrep -x ping | head -n 1; }
rt_ping_gone() { [ -z "$(rt_ping_pid)" ]; }

rt_stop_all() {
    local pid
    for pid in "${VS_VIEWER_PID:-}" "${VS_SERVICE_PID:-}" "${VS_WM_PID:-}" "${VS_XVFB_PID:-}"; do
        [ -n "$pid" ] || continue
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${VS_VIEWER_PID:-}" "${VS_SERVICE_PID:-}" "${VS_WM_PID:-}" "${VS_XVFB_PID:-}"; do
        [ -n "$pid" ] || continue
        wait "$pid" 2>/dev/null || true
    done
    VS_VIEWER_PID='' VS_SERVICE_PID='' VS_WM_PID='' VS_XVFB_PID=''
}
