#!/usr/bin/env bash
# Each case of tests/data/hostile-pushes is a tunnel server (the demo's, with the case's push lines)
# doing harm through what it pushes to Debian's real OpenVPN 2.6 client: started on the demo's served
# profile without the program's options, the client logs key material, routes the computer's
# traffic through the tunnel, narrows the tunnel or ends it. Started as the program starts it (its
# own options ahead of --config, printed by the program's code: argument 1), the same client brings
# the tunnel up with none of it: no key line in the log, no route outside the tunnel's network, the
# tunnel's MTU and life its own.
#
# Runs in a network namespace of its own: loopback, and a tun device with no reader as the default
# route that redirect-gateway takes over. Skipped (exit 77) where the lab cannot be built.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
. "$(dirname "${BASH_SOURCE[0]}")/lab_support.sh"

options_tool=${1:?usage: test_hostile_pushes.sh PRINT_OPENVPN_OWN_OPTIONS}
corpus=$(e2e_source_dir)/tests/data/hostile-pushes
seconds=20

# client_tun LOG: the tun device the client opened.
client_tun() {
    grep -m1 -o 'TUN/TAP device [a-z0-9]* opened' "$1" 2>/dev/null | awk '{print $3}'
}

# routes_outside_tunnel: the routes that the tunnel added to anything but its own network
# 10.8.0.0/24 (OpenVPN adds them through the tunnel's gateway, whichever device the kernel picks).
routes_outside_tunnel() {
    comm -13 <(echo "$routes_base" | sort) <({ ip -4 route show; ip -6 route show; } | sort) |
        grep -v -E '^(10\.8\.0\.(0/24|[0-9]+ )|fe80::/64 dev tun[0-9]+ )' || true
}

# evidence EXPECT DIR LOG PID: prints what shows the harm done; fails when nothing does yet.
evidence() {
    local expect=$1 dir=$2 log=$3 pid=$4 tun
    case $expect in
    keys) grep -m1 -E 'CIPHER KEY|HMAC KEY|DECRYPT TO' "$log" 2>/dev/null | sed 's/^/key material in the log: /' | cut -c1-120 | grep . ;;
    routed) routes_outside_tunnel | sed 's/^/a route outside the tunnel: /' | head -n 2 | grep . ;;
    mtu) tun=$(client_tun "$log") && [ -n "$tun" ] && ip link show dev "$tun" | grep -o 'mtu [0-9]*' |
        grep -x 'mtu 100' | sed 's/^/the tunnel narrowed to /' ;;
    ended) ! kill -0 "$pid" 2>/dev/null && grep -m1 -o 'Inactivity timeout.*' "$log" | sed 's/^/the tunnel ended: /' | grep . ;;
    *) e2e_fail "unknown expectation '$expect'" ;;
    esac
}

# start_client DIR LOG [OPTION...]: the real client on the served profile as the program writes it.
start_client() {
    local dir=$1 log=$2
    shift 2
    (
        cd "$dir"
        exec unshare --pid --fork --kill-child --mount-proc -- \
            openvpn --log-append "$log" "$@" --config "$dir/config/client.ovpn"
    ) </dev/null >/dev/null 2>&1 &
    echo $!
}

# stop PID...: ends the OpenVPN processes and waits until their tun devices (and routes) are gone.
stop() {
    local t
    kill -KILL "$@" 2>/dev/null || true
    wait "$@" 2>/dev/null || true
    for ((t = 0; t < 50; t++)); do
        ip -o link show | grep -q -E ': tun[0-9]+' || return 0
        sleep 0.1
    done
}

prepare() {
    local dir=$1 served=$work/data/certs/demo-client
    mkdir -p "$dir/config"
    cp "$served/ca.crt" "$served/ta.key" "$dir/config/"
    cp "$served/client.crt" "$dir/config/demo-client.crt"
    cp "$served/client.key" "$dir/config/demo-client.key"
    {
        cat "$served/client.ovpn"
        printf 'ca "%s"\r\ncert "%s"\r\nkey "%s"\r\ntls-auth "%s"   1\r\n' \
            "$dir/config/ca.crt" "$dir/config/demo-client.crt" "$dir/config/demo-client.key" "$dir/config/ta.key"
    } >"$dir/config/client.ovpn"
}

run_case() {
    local name=$1 dir=$work/$1 expect server client found= t
    expect=$(head -n 1 "$corpus/$name/expect")
    prepare "$dir"

    # Without the program's options: the harm happens.
    server=$(e2e_start_openvpn_server "$work/data/pki/server.conf" "$corpus/$name/server.conf" "$dir")
    client=$(start_client "$dir" "$dir/bare.log")
    for ((t = 0; t < seconds * 10; t++)); do
        found=$(evidence "$expect" "$dir" "$dir/bare.log" "$client") && break
        sleep 0.1
    done
    stop "$client" "$server"
    base_routes
    if [ -z "$found" ]; then
        echo "--- $name: OpenVPN's log without the program's options" >&2
        cat "$dir/bare.log" >&2 || true
        failures+=("$name: not an attack")
        return
    fi
    echo "attack $name: $found"

    # As the program starts it: the tunnel comes up and none of it happens.
    server=$(e2e_start_openvpn_server "$work/data/pki/server.conf" "$corpus/$name/server.conf" "$dir")
    client=$(start_client "$dir" "$dir/guarded.log" "${own_options[@]}")
    for ((t = 0; t < seconds * 10; t++)); do
        grep -q 'Initialization Sequence Completed' "$dir/guarded.log" 2>/dev/null && break
        sleep 0.1
    done
    # Longer than the pushed inactivity limit, so that a tunnel it would end has ended.
    sleep 5
    local problem=
    grep -q 'Initialization Sequence Completed' "$dir/guarded.log" || problem="the tunnel did not come up"
    kill -0 "$client" 2>/dev/null || problem="${problem:+$problem; }OpenVPN ended"
    found=$(evidence "$expect" "$dir" "$dir/guarded.log" "$client") && problem="${problem:+$problem; }$found"
    if grep -q -E 'CIPHER KEY|HMAC KEY|DECRYPT TO' "$dir/guarded.log"; then
        problem="${problem:+$problem; }key material in the log"
    fi
    [ -z "$(routes_outside_tunnel)" ] || problem="${problem:+$problem; }a route outside the tunnel"
    grep -q "Pushed option removed by filter" "$dir/guarded.log" || problem="${problem:+$problem; }nothing filtered"
    stop "$client" "$server"
    # Everything the tunnel added went with it.
    local routes_after
    routes_after=$(ip -4 route show; ip -6 route show)
    [ "$routes_after" = "$routes_base" ] ||
        problem="${problem:+$problem; }routes left changed: $(diff <(echo "$routes_base") <(echo "$routes_after") | tr '\n' ' ')"
    if [ -n "$problem" ]; then
        echo "--- $name: OpenVPN's log with the program's options" >&2
        cat "$dir/guarded.log" >&2 || true
        failures+=("$name: $problem")
        return
    fi
    echo "stopped $name: tunnel up, $(grep -c 'Pushed option removed by filter' "$dir/guarded.log") pushed options dropped, $(wc -c <"$dir/guarded.log") bytes of log"
}

# base_routes: this namespace's routes as each run starts from them: a default route for
# redirect-gateway to take over, through a tun device nothing reads. Also what a client ended by
# force leaves behind (its host route to the server through that gateway) goes.
base_routes() {
    ip -4 route flush table main
    ip addr flush dev gw0
    ip addr add 192.0.2.2/24 dev gw0
    ip route add default via 192.0.2.1 dev gw0
}

e2e_require_lab
e2e_private_namespaces "$0" "$@"
ip link set lo up
ip tuntap add dev gw0 mode tun
ip link set gw0 up
base_routes
routes_base=$(ip -4 route show; ip -6 route show)
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
"$(e2e_source_dir)/scripts/make-demo-data" "$work/data" 127.0.0.1 >/dev/null
eval "own_options=($("$options_tool"))"

failures=()
count=0
for case_dir in "$corpus"/*/; do
    run_case "$(basename "$case_dir")"
    count=$((count + 1))
done
[ "$count" -gt 0 ] || e2e_fail "the corpus is empty"
[ ${#failures[@]} -eq 0 ] || e2e_fail "$(printf '%s; ' "${failures[@]}")"
echo "$count cases, each a real attack the program's options stop"
echo "PASS"
