#!/usr/bin/env bash
# Debian's real OpenVPN client, started the way the program starts it, brings a tunnel up to a real
# OpenVPN server in scripts/netlab; the tunnel's server address answers a ping through the tunnel and
# only through it; stopping the server makes the ping fail; and nothing of the lab outlives it.
# Skipped (exit 77) where the lab cannot be built: no root, no /dev/net/tun, missing tools.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
. "$(dirname "${BASH_SOURCE[0]}")/lab_support.sh"

tunnel_address=10.8.0.1
init_line='Initialization Sequence Completed'

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# ping_tunnel COUNT: the real ping of the tunnel's server address; prints its whole output and, last,
# how long it ran.
ping_tunnel() {
    local t0
    t0=$(now_ms)
    LC_ALL=C ping -c "$1" "$tunnel_address" 2>&1 || true
    echo "(ran $(($(now_ms) - t0)) ms)"
}

# summary OUTPUT: ping's figure or error, and its run time.
summary() {
    echo "$(grep -E 'packet loss|unreachable' <<<"$1" | head -n 1) $(tail -n 1 <<<"$1")"
}

# start_client ROOT: starts bin/openvpn of the OpenVPN root ROOT/vpn as the program does (no shell of
# its own, the install root as working folder, absolute forward-slash paths) and waits for the log's
# success line. Sets client_pid; prints the measured time.
start_client() {
    local root=$1 log=$1/openvpn.log t0 t1 offset
    offset=$(stat -c %s "$log" 2>/dev/null || echo 0)
    t0=$(now_ms)
    "$root/vpn/bin/openvpn" --log-append "$log" --config "$root/vpn/config/client.ovpn" </dev/null >/dev/null 2>&1 &
    client_pid=$!
    until tail -c +"$((offset + 1))" "$log" 2>/dev/null | grep -q "$init_line"; do
        kill -0 "$client_pid" 2>/dev/null || {
            cat "$log" >&2 || true
            e2e_fail "the OpenVPN client ended before the tunnel was up"
        }
        [ $(($(now_ms) - t0)) -lt 20000 ] || {
            cat "$log" >&2 || true
            e2e_fail "no '$init_line' in the client's log within 20 s"
        }
        sleep 0.005
    done
    t1=$(now_ms)
    echo "time from client start to '$init_line': $((t1 - t0)) ms"
    # What follows the success line (the program's verification reads the log's last line).
    sleep 0.2
    echo "client log after that line:"
    tail -c +"$((offset + 1))" "$log" | sed -n "/$init_line/,\$p" | sed 's/^/    /'
}

stop_client() {
    kill -TERM "$client_pid"
    wait "$client_pid" 2>/dev/null || true
}

expect_alive() { # WHEN
    local out count=4
    out=$(ping_tunnel $count)
    echo "ping -c $count $tunnel_address $1: $(summary "$out")"
    grep -qE '(^|[^0-9])0% packet loss' <<<"$out" || {
        echo "$out" >&2
        e2e_fail "$tunnel_address does not answer $1"
    }
}

expect_dead() { # WHEN [COUNT]
    local out count=${2:-4}
    out=$(ping_tunnel "$count")
    echo "ping -c $count $tunnel_address $1: $(summary "$out")"
    if ! grep -qE '(^|[^0-9])100% packet loss|Network is unreachable' <<<"$out" ||
        grep -qE '(^|[^0-9])0% packet loss' <<<"$out"; then
        echo "$out" >&2
        e2e_fail "$tunnel_address answers $1"
    fi
}

# --- on the lab's client side ------------------------------------------------------------------------
inside() {
    local root=$1 work=$2 p
    echo "$PELLUCOR_NETLAB_DIR" >"$work/lab-dir"
    cd "$root"

    # The program ends every process named openvpn it can see; the server must not be among them.
    for p in /proc/[0-9]*/comm; do
        [ "$(cat "$p" 2>/dev/null)" != openvpn ] || e2e_fail "the client side sees an openvpn process (${p%/comm})"
    done
    # Nothing but a tunnel leads to the tunnel's server address.
    expect_dead "before any tunnel" 1

    start_client "$root"
    expect_alive "through the tunnel"

    [ "$("$(e2e_source_dir)/scripts/netlab" stop-server)" = stopped ] || e2e_fail "the server did not stop"
    expect_dead "with the server stopped"

    stop_client
    expect_dead "with the client stopped" 1

    [ "$("$(e2e_source_dir)/scripts/netlab" start-server)" = running ] || e2e_fail "the server did not restart"
    start_client "$root"
    expect_alive "through a new tunnel to the restarted server"
    # The client is left running: the lab's teardown must end it.
}

# --- outside the lab -----------------------------------------------------------------------------------
# openvpn_root DATA ROOT: an install root whose OpenVPN root holds Debian's client as bin/openvpn and,
# in config/, the five files as the program provisions them: the served configuration followed by the
# four lines naming the other files, CR LF, quoted absolute paths with forward slashes.
make_install_root() {
    local served=$1/certs/demo-client config=$2/vpn/config profile=${3:-$1/certs/demo-client/client.ovpn}
    mkdir -p "$2/vpn/bin" "$config"
    ln -s "$(command -v openvpn)" "$2/vpn/bin/openvpn"
    cp "$served/ca.crt" "$config/ca.crt"
    cp "$served/ta.key" "$config/ta.key"
    cp "$served/client.crt" "$config/demo-client.crt"
    cp "$served/client.key" "$config/demo-client.key"
    {
        cat "$profile"
        printf 'ca "%s"\r\ncert "%s"\r\nkey "%s"\r\ntls-auth "%s"   1\r\n' \
            "$config/ca.crt" "$config/demo-client.crt" "$config/demo-client.key" "$config/ta.key"
    } >"$config/client.ovpn"
}

outside() {
    profile=${1:-}      # a served client configuration in place of the demo's
    server_extra=${2:-} # lines the server's configuration needs for it
    e2e_require_lab
    e2e_private_namespaces "$0" "$@"
    local src status=0 left
    src=$(e2e_source_dir)
    work=$(mktemp -d) # global: the exit trap needs it
    trap 'rm -rf "$work"' EXIT
    "$src/scripts/make-demo-data" "$work/data" 127.0.0.3 >/dev/null
    [ -z "$server_extra" ] || cp "$server_extra" "$work/data/pki/server-extra.conf"
    # A blank in the path, as in "C:/Program Files/OpenVPN": the quoting must hold.
    make_install_root "$work/data" "$work/install root" "$profile"

    "$src/scripts/netlab" run --pki "$work/data/pki" -- \
        "$0" --inside "$work/install root" "$work" || status=$?
    [ $status -eq 0 ] || e2e_fail "the checks inside the lab failed (status $status)"

    left=$(e2e_leftovers)
    [ -z "$left" ] || e2e_fail "left behind by the lab:"$'\n'"$left"
    [ ! -e "$(cat "$work/lab-dir")" ] || e2e_fail "the lab's folder $(cat "$work/lab-dir") is still there"
    echo "teardown: no process, namespace or folder of the lab is left"
    echo "PASS"
}

if [ "${1:-}" = --inside ]; then
    inside "$2" "$3"
else
    outside "$@"
fi
