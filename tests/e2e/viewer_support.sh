# Shared by the end-to-end tests of the real PellucorViewer executable. Source it, then:
#
#   vs_init "$0" "$@"            re-runs the test in private network and process namespaces, with
#                               loopback up (every process it can see afterwards is one it started)
#   vs_lab IP [LANGUAGE]        an install root and a region service data folder for IP (demo data,
#                               stand-ins for OpenVPN, the manager tool and the VNC viewer)
#   vs_start_service            the region service on IP:8092, request log in $VS_DATA/requests.log
#   vs_point_region / vs_point_tunnel   another address for a region's service / the heartbeat's ping
#   vs_start_display            Xvfb on a free display (VS_SCREEN, 1280x900 unless set), with a small
#                               window manager
#   vs_start_accessibility_bus  a session bus with the AT-SPI bus on it, and Qt told to use it
#                               (vs_stop_accessibility_bus ends both)
#   vs_start_viewer [FOLDER]    PellucorViewer in the install root, FOLDER its current folder; sets
#                               VS_VIEWER_PID, VS_WINDOW and VS_SCALE (the scale the window is drawn
#                               at); under a display scale of VS_LOGPIXELS dots per inch when that is
#                               set (Wine's LogPixels for the Windows program, the screen's dots per
#                               inch for the Linux one)
#   vs_click PAGE X Y           a left click at X,Y inside the tab page (the window's coordinates at
#                               100 % minus the page's offset, see below)
#   vs_type TEXT / vs_key KEY   keyboard input to the focused widget
#   vs_fill_form GROUP USER PASSWORD / vs_choose_region INDEX   the login form, whatever it held
#   vs_wait_for SECONDS WHAT CMD...   polls CMD until it succeeds, else fails naming WHAT
#   vs_shot NAME                a screenshot of the window into the artifacts folder
#   vs_finish                   checks that nothing of ours is left running and cleans up
#
# Usage of the test: TEST.sh VIEWER_EXE REGION_SERVICE_EXE (CTest passes both). Exit 77 = skipped.
# VS_RUN_NAME names the artifacts folder of a run when one test script runs in several settings (by
# default the script's name, with "_windows" for the Windows build).
#
# The same tests drive the Windows build: a VIEWER_EXE ending in ".exe" is PellucorViewer.exe in the
# install folder that scripts/windows-deploy lays out, run under Wine (see "Windows under Wine" below)
# with the Windows stand-ins for the tools that scripts/windows-build makes beside it, and the real
# OpenVPN for Windows (its build/openvpn) against the real server of scripts/netlab: vs_init runs
# such a test inside a lab of its own.

set -euo pipefail

vs_source_dir() {
    if [ -n "${PELLUCOR_SOURCE_DIR:-}" ]; then
        printf '%s\n' "$PELLUCOR_SOURCE_DIR"
    else
        (cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    fi
}

vs_skip() {
    echo "SKIP: $*"
    exit 77
}

vs_fail() {
    echo "FAIL: $*" >&2
    vs_dump_state >&2 || true
    exit 1
}

vs_note() { echo "== $*"; }

# Where a test's work folder (with its install root) is made: VS_WORK_BASE, else the temporary
# folder. The Windows program refuses to run from a folder others may change, and Wine reports
# /tmp as such (it cannot show the sticky bit), so the Windows tests set VS_WORK_BASE; TMPDIR stays,
# since Debian's Wine keeps its server's socket there.
vs_work_base() { printf '%s' "${VS_WORK_BASE:-${TMPDIR:-/tmp}}"; }

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# --- namespaces --------------------------------------------------------------------------------------

vs_init() {
    local script=$1
    shift
    if [ "$$" != 1 ] || [ "${VS_PRIVATE_NAMESPACES:-}" != 1 ]; then
        command -v unshare >/dev/null || vs_skip "unshare is missing"
        if [ -n "${VS_LAB_DATA:-}" ]; then
            # Inside the lab: its network, but a process namespace of this test's own.
            exec env VS_PRIVATE_NAMESPACES=1 unshare --pid --fork --mount-proc --kill-child -- bash "$script" "$@"
        fi
        if [ "$(id -u)" -eq 0 ]; then
            exec env VS_PRIVATE_NAMESPACES=1 unshare --net --pid --fork --mount-proc --kill-child -- \
                bash "$script" "$@"
        fi
        exec env VS_PRIVATE_NAMESPACES=1 unshare --map-root-user --net --pid --fork --mount-proc \
            --kill-child -- bash "$script" "$@"
    fi
    ip link set lo up
    VS_VIEWER_EXE=$(realpath -e "${1:?usage: $script VIEWER_EXE REGION_SERVICE_EXE}") ||
        vs_fail "no executable $1"
    VS_SERVICE_EXE=$(realpath -e "${2:?usage: $script VIEWER_EXE REGION_SERVICE_EXE}") ||
        vs_fail "no executable $2"
    [ -x "$VS_SERVICE_EXE" ] || vs_fail "no executable $VS_SERVICE_EXE"
    local tool tools=(Xvfb xdotool evilwm import convert openssl openvpn jq)
    VS_WINDOWS=
    case "$VS_VIEWER_EXE" in
    *.exe) VS_WINDOWS=1 tools+=(socat) ;;
    *) [ -x "$VS_VIEWER_EXE" ] || vs_fail "no executable $VS_VIEWER_EXE" ;;
    esac
    for tool in "${tools[@]}"; do
        command -v "$tool" >/dev/null || vs_skip "$tool is missing (scripts/bootstrap installs it)"
    done
    VS_SRC=$(vs_source_dir)
    if { [ -n "$VS_WINDOWS" ] || [ -n "${VS_REAL_OPENVPN:-}" ]; } && [ -z "${VS_LAB_DATA:-}" ]; then
        vs_run_in_lab "$script" "$@"
    fi
    # The Windows build's run keeps its artifacts apart from the Linux one's.
    VS_NAME=${VS_RUN_NAME:-$(basename "$script" .sh)${VS_WINDOWS:+_windows}}
    VS_WORK=$(mktemp -d "$(vs_work_base)/$VS_NAME.XXXXXX")
    VS_ARTIFACTS=${PELLUCOR_E2E_ARTIFACTS:-$PWD/e2e-artifacts}/$VS_NAME
    rm -rf "$VS_ARTIFACTS"
    mkdir -p "$VS_ARTIFACTS"
    # No session bus but the test's own (vs_start_accessibility_bus): the program's accessibility
    # bridge would otherwise join the desktop's, or have one launched that outlives the test.
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$VS_WORK/no-session-bus
    trap vs_cleanup EXIT
}

# vs_run_in_lab SCRIPT ARGS...: runs the test again inside scripts/netlab, whose OpenVPN server uses
# the PKI of a data folder made here (vs_lab makes the test's data with the same PKI), and exits
# with its status. The Windows build always runs there; a test of the Linux build sets
# VS_REAL_OPENVPN=1 for it (Debian's OpenVPN instead of the stand-in). VS_LAB_SERVER_CA=other gives
# the server a certificate of another CA than the one the clients are handed; VS_LAB_SERVER_EXTRA
# holds lines added to the server's configuration (e.g. "proto tcp-server").
vs_run_in_lab() {
    local script=$1 reason lab status=0
    shift
    reason=$("$VS_SRC/scripts/netlab" check 2>&1) || vs_skip "${reason#netlab: }"
    lab=$(mktemp -d "$(vs_work_base)/$(basename "$script" .sh)-lab.XXXXXX")
    "$VS_SRC/scripts/make-demo-data" "$lab" 127.0.0.1 --test-certs >/dev/null || vs_fail "make-demo-data failed"
    mkdir "$lab/server"
    cp "$lab/pki/ca.crt" "$lab/pki/ta.key" "$lab/server/"
    if [ "${VS_LAB_SERVER_CA:-}" = other ]; then
        # Right names and usages, wrong issuer: what a client must refuse.
        cp "$lab/tls/other-ca-server.crt" "$lab/server/server.crt"
        cp "$lab/tls/other-ca-server.key" "$lab/server/server.key"
    else
        cp "$lab/pki/server.crt" "$lab/pki/server.key" "$lab/server/"
    fi
    [ -z "${VS_LAB_SERVER_EXTRA:-}" ] || printf '%s\n' "$VS_LAB_SERVER_EXTRA" >"$lab/server/server-extra.conf"
    VS_LAB_DATA=$lab "$VS_SRC/scripts/netlab" run --pki "$lab/server" -- bash "$script" "$@" || status=$?
    rm -rf "$lab"
    exit $status
}

# Everything started here dies with the namespace's first process; this only tidies up before that.
vs_cleanup() {
    local status=$?
    set +e
    [ -n "${VS_VIEWER_PID:-}" ] && kill -KILL "$VS_VIEWER_PID" 2>/dev/null
    [ -n "${VS_LISTENER_PID:-}" ] && kill -TERM "$VS_LISTENER_PID" 2>/dev/null
    vs_stop_accessibility_bus
    [ -n "${VS_WINDOWS:-}" ] && vs_wine_stop
    [ -n "${VS_SERVICE_PID:-}" ] && kill -TERM "$VS_SERVICE_PID" 2>/dev/null
    [ -n "${VS_WM_PID:-}" ] && kill -TERM "$VS_WM_PID" 2>/dev/null
    [ -n "${VS_XVFB_PID:-}" ] && kill -TERM "$VS_XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    if [ $status -ne 0 ] && [ -d "${VS_WORK:-}" ]; then
        # Keep what explains a failure.
        cp "${VS_ROOT:-/nonexistent}/PLR.log" "$VS_ARTIFACTS/" 2>/dev/null
        cp "${VS_ROOT:-/nonexistent}/openvpn.log" "$VS_ARTIFACTS/" 2>/dev/null
        cp "${VS_DATA:-/nonexistent}/requests.log" "$VS_ARTIFACTS/" 2>/dev/null
        cp "${PELLUCOR_NETLAB_DIR:-/nonexistent}/server.log" "$VS_ARTIFACTS/openvpn-server.log" 2>/dev/null
        cp "$VS_WORK/viewer.out" "$VS_ARTIFACTS/" 2>/dev/null
    fi
    [ -n "${VS_WORK:-}" ] && rm -rf "$VS_WORK"
    exit $status
}

vs_dump_state() {
    echo "--- PLR.log"
    cat "${VS_ROOT:-/nonexistent}/PLR.log" 2>/dev/null
    echo "--- viewer output"
    tail -n 20 "${VS_WORK:-/nonexistent}/viewer.out" 2>/dev/null
    echo "--- service requests"
    jq -c '{event, target, outcome, user}' "${VS_DATA:-/nonexistent}/requests.log" 2>/dev/null | tail -n 20
    echo "--- processes"
    ps -eo pid,comm,args 2>/dev/null | head -n 30
}

# --- the lab -----------------------------------------------------------------------------------------

# vs_lab IP [LANGUAGE]: LANGUAGE true (Chinese, the default) or false (English), stored in path.json.
vs_lab() {
    VS_IP=$1
    local language=${2:-true}
    VS_DATA=$VS_WORK/data
    VS_ROOT=$VS_WORK/root
    local made lab_options=()
    [ -z "${VS_LAB_DATA:-}" ] || lab_options=(--pki-from "$VS_LAB_DATA/pki")
    [ -z "${VS_WINDOWS:-}" ] || lab_options+=(--windows-client)
    # With the certificates a client or a tunnel server must refuse (tls/, pki/), for the tests of
    # refusals.
    made=$("$VS_SRC/scripts/make-demo-data" "$VS_DATA" "$VS_IP" --test-certs "${lab_options[@]}") ||
        vs_fail "make-demo-data failed"
    VS_GROUP=$(sed -n 's/^demo account: group=\([^ ]*\) .*/\1/p' <<<"$made")
    VS_USER=$(sed -n 's/^demo account: .* user=\([^ ]*\) .*/\1/p' <<<"$made")
    VS_PASSWORD=$(sed -n 's/^demo account: .* password=\(.*\)$/\1/p' <<<"$made")
    VS_REFUSED_USER=$(sed -n 's/^refused account: .* user=\([^ ]*\) .*/\1/p' <<<"$made")
    VS_REFUSED_PASSWORD=$(sed -n 's/^refused account: .* password=\(.*\)$/\1/p' <<<"$made")
    [ -n "$VS_PASSWORD" ] && [ -n "$VS_REFUSED_PASSWORD" ] || vs_fail "no demo credentials in: $made"

    "$VS_SRC/scripts/make-install-root" "$VS_ROOT"
    local standins=$VS_SRC/tests/support/standins suffix=
    mkdir -p "$VS_ROOT/vpn/bin" "$VS_ROOT/Ornith" "$VS_ROOT/vnc"
    if [ -n "${VS_WINDOWS:-}" ]; then
        # The installed program: the executable with its DLLs and plugins, in the install root.
        cp -r "$(dirname "$VS_VIEWER_EXE")/." "$VS_ROOT/"
        standins=$(dirname "$VS_VIEWER_EXE")/../standins
        suffix=.exe
    fi
    cp "$standins/RORuzadiz$suffix" "$VS_ROOT/Ornith/RORuzadiz$suffix"
    cp "$standins/vncviewer$suffix" "$VS_ROOT/vnc/vncviewer$suffix"
    chmod 0755 "$VS_ROOT/Ornith/RORuzadiz$suffix" "$VS_ROOT/vnc/vncviewer$suffix"
    if [ -n "${VS_WINDOWS:-}" ]; then
        # The real OpenVPN for Windows, with its DLLs.
        cp -r "$(dirname "$VS_VIEWER_EXE")/../openvpn/bin/." "$VS_ROOT/vpn/bin/"
    elif [ -n "${VS_LAB_DATA:-}" ]; then
        # Debian's, under the image name the program looks for.
        ln -s "$(readlink -f "$(command -v openvpn)")" "$VS_ROOT/vpn/bin/openvpn"
    else
        cp "$standins/openvpn" "$VS_ROOT/vpn/bin/openvpn"
        chmod 0755 "$VS_ROOT/vpn/bin/openvpn"
    fi
    VS_OPENVPN_IMAGE=openvpn$suffix
    cp "$VS_DATA/deployment.json" "$VS_ROOT/Parameter/deployment.json"
    printf '[{"Ornith Path": "%s", "VPN Path": "%s", "VNC Path": "%s", "language": %s}]' \
        "$(vs_program_path "$VS_ROOT/Ornith")" "$(vs_program_path "$VS_ROOT/vpn")" \
        "$(vs_program_path "$VS_ROOT/vnc")" "$language" >"$VS_ROOT/Parameter/path.json"

    # Times New Roman and the Chinese faces as scripts/bootstrap provides them; "楷体" maps to Kai.
    cat >"$VS_WORK/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <include ignore_missing="yes">$VS_SRC/tools/fontconfig/60-pellucor-kai.conf</include>
</fontconfig>
CONF
}

# vs_add_account USER FAULTS_JSON: one more account with the demo account's group, password and
# devices, and the region service's fault injection (tools/region-service) for its requests.
vs_add_account() {
    local user=$1 faults=$2
    jq --arg user "$user" --argjson faults "$faults" \
        '.accounts += [(.accounts[0] | .user = $user | .faults = $faults)]' \
        "$VS_DATA/accounts.json" >"$VS_WORK/accounts.json"
    mv "$VS_WORK/accounts.json" "$VS_DATA/accounts.json"
}

# vs_point_region INDEX ADDRESS: region INDEX of the deployment file serves at ADDRESS instead.
vs_point_region() {
    vs_edit_deployment --argjson i "$1" --arg address "$2" '.regions[$i].serviceAddress = $address'
}

# vs_point_tunnel ADDRESS: the heartbeat pings ADDRESS instead of the tunnel's server.
vs_point_tunnel() {
    vs_edit_deployment --arg address "$1" '.tunnelServerAddress = $address'
}

# vs_edit_deployment JQ_ARGS... FILTER: rewrites the install root's deployment file through jq.
vs_edit_deployment() {
    jq -c "$@" "$VS_ROOT/Parameter/deployment.json" >"$VS_WORK/deployment.json"
    mv "$VS_WORK/deployment.json" "$VS_ROOT/Parameter/deployment.json"
}

vs_start_service() {
    "$VS_SERVICE_EXE" --listen "$VS_IP" --data "$VS_DATA" --log "$VS_DATA/requests.log" \
        >"$VS_WORK/service.out" 2>&1 &
    VS_SERVICE_PID=$!
    vs_wait_for 20 "the region service to listen" grep -q 'listening on' "$VS_WORK/service.out"
}

vs_start_display() {
    rm -f "$VS_WORK/display"
    # The Linux program takes its display scale from the screen's dots per inch where no Xft.dpi is
    # set (Xvfb's own default, 100, would be 104 %); Wine from its LogPixels.
    local dpi=96
    [ -n "${VS_WINDOWS:-}" ] || dpi=${VS_LOGPIXELS:-96}
    Xvfb -displayfd 3 -screen 0 "${VS_SCREEN:-1280x900}x24" -dpi "$dpi" -nolisten tcp 3>"$VS_WORK/display" \
        2>"$VS_WORK/xvfb.log" &
    VS_XVFB_PID=$!
    vs_wait_for 20 "Xvfb" test -s "$VS_WORK/display"
    export DISPLAY=":$(cat "$VS_WORK/display")"
    # A window manager, so that closing the window is what it is for a user: the manager asks the
    # program to close (WM_DELETE_WINDOW), as its close button or key does.
    evilwm --bw 0 --fn fixed >"$VS_WORK/wm.out" 2>&1 &
    VS_WM_PID=$!
    sleep 0.3
    kill -0 "$VS_WM_PID" 2>/dev/null || vs_fail "the window manager did not start: $(cat "$VS_WORK/wm.out")"
}

# vs_start_accessibility_bus: a session bus of the test's own, the AT-SPI bus launcher on it (which
# starts the accessibility bus and its registry), and the program told to speak to it whatever the
# desktop's setting.
vs_start_accessibility_bus() {
    dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
        3>"$VS_WORK/bus-address" 4>"$VS_WORK/bus-pid" || vs_fail "no session bus"
    VS_BUS_PID=$(cat "$VS_WORK/bus-pid")
    export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$VS_WORK/bus-address")
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$VS_WORK/at-spi.out" 2>&1 &
    VS_ATSPI_PID=$!
    vs_wait_for 20 "the AT-SPI bus" dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
}

# vs_stop_accessibility_bus: ends the launcher (with it the accessibility bus and its registry),
# then the session bus, each by the PID it was started with.
vs_stop_accessibility_bus() {
    if [ -n "${VS_ATSPI_PID:-}" ]; then
        kill -TERM "$VS_ATSPI_PID" 2>/dev/null
        wait "$VS_ATSPI_PID" 2>/dev/null
        VS_ATSPI_PID=
    fi
    if [ -n "${VS_BUS_PID:-}" ]; then
        kill -TERM "$VS_BUS_PID" 2>/dev/null
        VS_BUS_PID=
    fi
    return 0
}

# vs_start_viewer [FOLDER]: the program of the install root, started with FOLDER (default: the
# install root) as its current folder.
vs_start_viewer() {
    local folder=${1:-$VS_ROOT}
    if [ -n "${VS_WINDOWS:-}" ]; then
        vs_wine_start
        (cd "$folder" && QT_QPA_PLATFORM=windows exec "$WINELOADER" "$VS_ROOT/PellucorViewer.exe" \
            >"$VS_WORK/viewer.out" 2>&1) &
    else
        # The program keeps its files beside its executable, so it runs from a copy in the root.
        [ -e "$VS_ROOT/PellucorViewer" ] || cp "$VS_VIEWER_EXE" "$VS_ROOT/PellucorViewer"
        (cd "$folder" && FONTCONFIG_FILE=$VS_WORK/fonts.conf QT_QPA_PLATFORM=xcb \
            exec "$VS_ROOT/PellucorViewer" -style windows >"$VS_WORK/viewer.out" 2>&1) &
    fi
    VS_VIEWER_PID=$!
    local found=
    for _ in $(seq 200); do
        found=$(xdotool search --onlyvisible --name '^Pellucor Viewer v1\.4\.0$' 2>/dev/null | head -n 1) || true
        [ -n "$found" ] && break
        kill -0 "$VS_VIEWER_PID" 2>/dev/null || vs_fail "PellucorViewer ended at start"
        sleep 0.1
    done
    [ -n "$found" ] || vs_fail "no window within 20 s"
    VS_WINDOW=$found
    # The scale the window is drawn at: its width against its 1178 device-independent pixels.
    local width
    width=$(xdotool getwindowgeometry --shell "$VS_WINDOW" | sed -n 's/^WIDTH=//p')
    VS_SCALE=$(awk -v w="$width" 'BEGIN { printf "%.4f", w / 1178 }')
    # The window at the screen's top left corner, so that screenshots and clicks agree; a test of
    # where the program puts its window by itself keeps the place.
    [ -n "${VS_KEEP_PLACE:-}" ] || xdotool windowmove "$VS_WINDOW" 0 0
    sleep 0.5
}

# vs_scaled N: N device-independent pixels in pixels of the screen, at the window's scale.
vs_scaled() {
    awk -v n="$1" -v s="${VS_SCALE:-1}" 'BEGIN { printf "%d", n * s + 0.5 }'
}

# --- acting as a user --------------------------------------------------------------------------------

# Points inside a tab page: the pages' top left corner lies at (VS_PAGE_X, VS_PAGE_Y) in the window
# (the tab widget's frame). Measured on the screenshots; the widgets themselves sit at the fixed
# positions of the window's layout.
VS_PAGE_X=${VS_PAGE_X:-0}
VS_PAGE_Y=${VS_PAGE_Y:-0}

vs_click() {
    local x y
    x=$(vs_scaled $(($1 + VS_PAGE_X)))
    y=$(vs_scaled $(($2 + VS_PAGE_Y)))
    xdotool mousemove --window "$VS_WINDOW" "$x" "$y" click 1
    sleep 0.2
}

vs_type() {
    xdotool type --delay 15 -- "$1"
    sleep 0.1
}

vs_key() {
    xdotool key "$@"
    sleep 0.1
}

# vs_log_in USER: the demo group, USER and the demo password typed into the login form, then Login.
vs_log_in() {
    vs_click 585 342
    vs_type "$VS_GROUP"
    vs_click 585 369
    vs_type "$1"
    vs_click 560 396
    vs_type "$VS_PASSWORD"
    vs_click 585 470
}

# vs_sign_out SECONDS: the sign-out button, then, once its confirmation panel shows (within SECONDS),
# the panel's log-out button.
vs_sign_out() {
    vs_click 1142 28
    vs_shot_until "$1" "the confirmation panel" confirm vs_at_least 20000 vs_count_colour confirm 830 50 341 161 000000 0
    vs_click 957 170
}

# vs_fill_form GROUP USER PASSWORD: the login form's three fields, whatever they held.
vs_fill_form() {
    vs_click 585 342
    vs_key ctrl+a BackSpace
    vs_type "$1"
    vs_click 585 369
    vs_key ctrl+a BackSpace
    vs_type "$2"
    vs_click 560 396
    vs_key ctrl+a BackSpace
    vs_type "$3"
}

# vs_choose_region INDEX: chooses the region in the region list, from the keyboard.
vs_choose_region() {
    vs_click 585 315
    vs_key Home
    local i
    for ((i = 0; i < $1; i++)); do vs_key Down; done
    vs_key Return
}

# vs_wait_for SECONDS WHAT CMD...
vs_wait_for() {
    local limit=$1 what=$2
    shift 2
    local deadline=$(($(now_ms) + limit * 1000))
    until "$@" >/dev/null 2>&1; do
        [ "$(now_ms)" -lt "$deadline" ] || vs_fail "waited $limit s for $what"
        sleep 0.1
    done
}

# A window drawn at another scale than 100 % is kept as drawn in NAME-scaled.png and sampled back
# to 100 % in NAME.png (every other pixel kept as it is, no colours mixed), so that the checks'
# places and pixel counts hold at every scale.
vs_shot() {
    if [ "${VS_SCALE:-1.0000}" = 1.0000 ]; then
        import -window root "$VS_ARTIFACTS/$1.png"
    else
        import -window root "$VS_ARTIFACTS/$1-scaled.png"
        convert "$VS_ARTIFACTS/$1-scaled.png" -sample "$(awk -v s="$VS_SCALE" 'BEGIN { printf "%.4f", 100 / s }')%" \
            "$VS_ARTIFACTS/$1.png"
    fi
}

# vs_histogram NAME X Y W H: "COUNT RRGGBB" for every colour of that part (page coordinates) of
# screenshot NAME.
vs_histogram() {
    convert "$VS_ARTIFACTS/$1.png" -crop "$4x$5+$(($2 + VS_PAGE_X))+$(($3 + VS_PAGE_Y))" +repage -depth 8 \
        -format %c histogram:info:- | sed -n 's/^ *\([0-9]*\): .*#\([0-9A-Fa-f]\{6\}\).*/\1 \2/p'
}

# vs_count_colour NAME X Y W H RRGGBB TOLERANCE: how many pixels of that part are within TOLERANCE
# (per channel, 0-255) of the colour.
vs_count_colour() {
    vs_histogram "$1" "$2" "$3" "$4" "$5" | awk -v c="$6" -v t="$7" '
        function ch(s, i) { return 16 * (index("0123456789abcdef", tolower(substr(s, i, 1))) - 1) + index("0123456789abcdef", tolower(substr(s, i + 1, 1))) - 1 }
        function near(a, b) { return (a > b ? a - b : b - a) <= t }
        near(ch($2, 1), ch(c, 1)) && near(ch($2, 3), ch(c, 3)) && near(ch($2, 5), ch(c, 5)) { n += $1 }
        END { print n + 0 }'
}

# vs_distinct_colours NAME X Y W H: how many different colours that part holds.
vs_distinct_colours() {
    vs_histogram "$@" | wc -l
}

# vs_text_width NAME X Y W H RRGGBB: the width of what is drawn in that colour (exactly) in that
# part: from its leftmost to its rightmost pixel column; 0 when there is none.
vs_text_width() {
    convert "$VS_ARTIFACTS/$1.png" -crop "$4x$5+$(($2 + VS_PAGE_X))+$(($3 + VS_PAGE_Y))" +repage \
        -fill black +opaque "#$6" -fill white -opaque "#$6" -trim -format '%w %[fx:mean]' info: 2>/dev/null |
        awk '{ print ($2 > 0 ? $1 : 0) }'
}

# vs_shot_until SECONDS WHAT NAME CHECK...: takes screenshot NAME until CHECK (a command that looks
# at it) succeeds; the window may still be busy with an earlier click.
vs_shot_until() {
    local limit=$1 what=$2 name=$3
    shift 3
    local deadline=$(($(now_ms) + limit * 1000))
    while :; do
        vs_shot "$name"
        "$@" && return 0
        [ "$(now_ms)" -lt "$deadline" ] || vs_fail "waited $limit s for the window to show $what (see $name.png)"
        sleep 0.3
    done
}

# vs_at_least N CMD...: CMD prints a number of at least N.
vs_at_least() {
    local n=$1
    shift
    [ "$("$@")" -ge "$n" ]
}

# vs_wait_verified NAME: after a login, waits until the tunnel's verification has ended. The login
# leaves the connection panel open with an empty log view, and only the verification's end (or its
# giving up) fills it; until then the window handles no input, so later clicks would queue behind it.
vs_wait_verified() {
    vs_shot_until 40 "the end of the tunnel verification" "$1" vs_log_shown "$1"
}

# vs_log_shown SHOT: the connection panel's log view holds lines of text: some 13,000 dark pixels
# where the empty view has none and the login tab under 2,000. Counted by colour, not by the number
# of colours: text drawn without smoothing, as under Wine, has only a few.
vs_log_shown() {
    vs_at_least 5000 vs_count_colour "$1" 20 180 1120 560 000000 80
}

# vs_indicator SHOT: "up", "down" or "unknown": the picture on set_pushButton, the tunnel indicator,
# in screenshot SHOT (the connected picture is green, the other grey).
VS_INDICATOR_RECT=(870 8 40 40)
vs_indicator() {
    local r=("${VS_INDICATOR_RECT[@]}") green grey
    green=$(vs_count_colour "$1" "${r[0]}" "${r[1]}" "${r[2]}" "${r[3]}" 22a35a 12)
    grey=$(vs_count_colour "$1" "${r[0]}" "${r[1]}" "${r[2]}" "${r[3]}" 9aa4b5 12)
    if [ "$green" -ge 200 ] && [ "$grey" -lt 20 ]; then
        echo up
    elif [ "$grey" -ge 200 ] && [ "$green" -lt 20 ]; then
        echo down
    else
        echo unknown
    fi
}

# --- what the service and the stand-ins saw ------------------------------------------------------

# vs_requests TARGET [OUTCOME]: how many requests of that kind the service logged.
vs_requests() {
    if [ $# -ge 2 ]; then
        jq -s --arg t "$1" --arg o "$2" '[.[] | select(.event == "request" and .target == $t and .outcome == $o)] | length' \
            "$VS_DATA/requests.log"
    else
        jq -s --arg t "$1" '[.[] | select(.event == "request" and .target == $t)] | length' "$VS_DATA/requests.log"
    fi
}

vs_requests_at_least() { [ "$(vs_requests "$@" | tail -n 1)" -ge "${VS_AT_LEAST:-1}" ]; }

vs_openvpn_runs() { pgrep -x "${VS_OPENVPN_IMAGE:-openvpn}" >/dev/null; }
vs_openvpn_gone() { ! pgrep -x "${VS_OPENVPN_IMAGE:-openvpn}" >/dev/null; }

# Lines of the manager tool stand-in's record.
vs_tool_calls() { cat "$VS_ROOT/Ornith/RORuzadiz.calls" 2>/dev/null | wc -l; }

# vs_close_window: what a user does to close it (the window manager's close key over the window).
vs_close_window() {
    xdotool mousemove --window "$VS_WINDOW" 600 300
    sleep 0.2
    xdotool key ctrl+alt+Escape
}

# vs_wrote_nothing_in FOLDER: FOLDER (one the program was started from) is still empty.
vs_wrote_nothing_in() {
    [ -z "$(ls -A "$1")" ] || vs_fail "files in the folder the program was started from: $(ls -A "$1")"
}

# vs_no_password_leak: the demo passwords stand nowhere in the clear: not in the program's log,
# not in the service's log, not in any file of the install root (UseInfo.json holds them protected).
vs_no_password_leak() {
    local p leaks
    for p in "$VS_PASSWORD" "$VS_REFUSED_PASSWORD"; do
        leaks=$(grep -rlaF -- "$p" "$VS_ROOT" "$VS_DATA/requests.log" "$VS_WORK/viewer.out" "$VS_WORK/service.out" \
            2>/dev/null || true)
        [ -z "$leaks" ] || vs_fail "a password stands in the clear in: $leaks"
    done
}

# vs_finish: nothing that this test started is still running but the display and the service,
# which it ends now; then no process is left but this shell.
vs_finish() {
    if [ -n "${VS_VIEWER_PID:-}" ] && kill -0 "$VS_VIEWER_PID" 2>/dev/null; then
        vs_fail "PellucorViewer still runs"
    fi
    pgrep -x "${VS_OPENVPN_IMAGE:-openvpn}" >/dev/null && vs_fail "an OpenVPN still runs"
    vs_wine_end
    kill -TERM "$VS_SERVICE_PID" "$VS_WM_PID" "$VS_XVFB_PID" 2>/dev/null || true
    wait "$VS_SERVICE_PID" "$VS_WM_PID" "$VS_XVFB_PID" 2>/dev/null || true
    VS_SERVICE_PID= VS_WM_PID= VS_XVFB_PID= VS_VIEWER_PID=
    local left
    left=$(ps -eo pid=,comm= | awk -v self=$$ '$1 != self && $2 != "ps" && $2 != "awk" && $2 != "bash"')
    [ -z "$left" ] || vs_fail "processes left behind: $left"
}

# --- Windows under Wine -------------------------------------------------------------------------
# Where Wine is not Windows, the tests take Wine's behaviour as it is:
# - Wine reports every user as an administrator (IsUserAnAdmin), so the program never relaunches
#   itself elevated; ShellExecuteEx with "runas" starts OpenVPN as any other program.
# - The fonts are the free faces that scripts/wine-session maps Times New Roman and the Chinese faces
#   to; text is as wide as on Linux within the tests' tolerances.
# - Wine's ping.exe prints Windows' report ("Reply from ...: ... TTL=", "(N% loss)").
# Each test runs its own prefix (a copy of a template made once per build) whose wineserver is started
# here, inside the test's private network namespace: Wine opens the program's sockets in that server.

# vs_program_path PATH: PATH as the program under test names it (Wine's drive Z: is the root).
vs_program_path() {
    if [ -n "${VS_WINDOWS:-}" ]; then printf 'Z:%s' "$1"; else printf '%s' "$1"; fi
}

# vs_program_cwd PATH: PATH as a Windows program prints its working folder.
vs_program_cwd() {
    if [ -n "${VS_WINDOWS:-}" ]; then vs_program_path "$1" | tr / '\\'; else printf '%s' "$1"; fi
}

# Once per test: a second program started in the same test joins the running session.
vs_wine_start() {
    [ -z "${VS_WINE_STARTED:-}" ] || return 0
    export WINELOADER=${PELLUCOR_WINE_LOADER:-/usr/lib/wine/wine64}
    export WINESERVER=${PELLUCOR_WINESERVER:-/usr/lib/wine/wineserver}
    export WINEDEBUG=-all
    export WINEPREFIX=$VS_WORK/wineprefix
    PELLUCOR_WINE_TEMPLATE=$(dirname "$VS_VIEWER_EXE")/../wine-template "$VS_SRC/scripts/wine-session" start ||
        vs_fail "the Wine session did not start"
    VS_WINE_STARTED=1
    # The display's scale as Windows keeps it: 96 dots per inch are 100 %, 144 are 150 %.
    if [ -n "${VS_LOGPIXELS:-}" ]; then
        "$WINELOADER" reg.exe add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$VS_LOGPIXELS" /f \
            >>"$VS_WORK/wine-reg.out" 2>&1 || vs_fail "cannot set the display scale: $(cat "$VS_WORK/wine-reg.out")"
    fi
}

# The prefix's processes as Wine lists them, one "'NAME.exe'" per line.
vs_wine_processes() {
    "$WINELOADER" winedbg --command "info process" 2>/dev/null | tr -d '\r' | grep "'" || true
}

# vs_wine_end: ends the Wine session after checking, as Windows sees it, that the program left no
# OpenVPN behind (a process that Wine still lists). Asking Wine with no session running would start one.
vs_wine_end() {
    [ -n "${VS_WINE_STARTED:-}" ] || return 0
    vs_wine_processes | grep -qi "'openvpn\.exe'" && vs_fail "Wine still lists openvpn.exe: $(vs_wine_processes)"
    vs_wine_stop
}

vs_wine_stop() {
    [ -n "${VS_WINE_STARTED:-}" ] || return 0
    "$VS_SRC/scripts/wine-session" stop
    VS_WINE_STARTED=
}
