#!/usr/bin/env bash
# A real OpenVPN 2.6 server in scripts/netlab pushes "verb 11" while traffic flows through the tunnel
# (a flood ping of the tunnel's server address). Debian's real client started on the demo's profile
# without the program's options logs key material and a line per packet, its log growing with the
# traffic; started as the program starts it (its own options ahead of --config, printed by the
# program's code: argument 1) it logs no key line and its log stays small, with the same traffic.
# Skipped (exit 77) where the lab cannot be built.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
. "$(dirname "${BASH_SOURCE[0]}")/lab_support.sh"

tunnel_address=10.8.0.1
key_lines='CIPHER KEY|HMAC KEY|DECRYPT TO'
packets=2000
# What the guarded client may write while the traffic flows: a few lines, whatever the traffic.
guarded_limit=20000

# run ROOT NAME [OPTION...]: the client with its log at ROOT/NAME.log, the tunnel up, then the
# traffic; prints how many bytes the log grew by while the traffic flowed.
run() {
    local root=$1 log=$1/$2.log pid t before
    shift 2
    "$root/vpn/bin/openvpn" --log-append "$log" "$@" --config "$root/vpn/config/client.ovpn" \
        </dev/null >/dev/null 2>&1 &
    pid=$!
    for ((t = 0; t < 200; t++)); do
        grep -q 'Initialization Sequence Completed' "$log" 2>/dev/null && break
        sleep 0.1
    done
    grep -q 'Initialization Sequence Completed' "$log" || { cat "$log" >&2; e2e_fail "no tunnel for $log"; }
    sleep 0.5
    before=$(stat -c %s "$log")
    LC_ALL=C ping -f -q -c "$packets" -s 1000 "$tunnel_address" >"$log.ping" 2>&1 || true
    grep -q ' 0% packet loss' "$log.ping" || { cat "$log.ping" >&2; e2e_fail "the traffic did not flow"; }
    sleep 0.5
    echo $(($(stat -c %s "$log") - before))
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
}

inside() {
    local root=$1 work=$2 grew
    echo "$PELLUCOR_NETLAB_DIR" >"$work/lab-dir"
    eval "own_options=($("$options_tool"))"

    grew=$(run "$root" bare)
    grep -q -E "$key_lines" "$root/bare.log" || e2e_fail "no key line without the program's options"
    echo "attack: without the program's options the log grew by $grew bytes over $packets pings," \
        "with key lines: $(grep -m1 -o -E "($key_lines).{0,20}" "$root/bare.log")..."
    [ "$grew" -gt $((guarded_limit * 10)) ] || e2e_fail "the pushed verb did not make the log grow ($grew bytes)"

    grew=$(run "$root" guarded "${own_options[@]}")
    ! grep -q -E "$key_lines" "$root/guarded.log" || e2e_fail "key material in the log with the program's options"
    [ "$grew" -le $guarded_limit ] || e2e_fail "the log grew by $grew bytes with the program's options"
    grep -q 'Pushed option removed by filter' "$root/guarded.log" || e2e_fail "nothing filtered"
    echo "stopped: with the program's options the log grew by $grew bytes over the same traffic, no key line"
}

outside() {
    e2e_require_lab
    e2e_private_namespaces "$0" "$@"
    local src status=0 left served config
    src=$(e2e_source_dir)
    work=$(mktemp -d) # global: the exit trap needs it
    trap 'rm -rf "$work"' EXIT
    "$src/scripts/make-demo-data" "$work/data" 127.0.0.3 >/dev/null
    printf 'push "verb 11"\n' >"$work/data/pki/server-extra.conf"
    served=$work/data/certs/demo-client
    config=$work/root/vpn/config
    mkdir -p "$work/root/vpn/bin" "$config"
    ln -s "$(command -v openvpn)" "$work/root/vpn/bin/openvpn"
    cp "$served/ca.crt" "$served/ta.key" "$config/"
    cp "$served/client.crt" "$config/demo-client.crt"
    cp "$served/client.key" "$config/demo-client.key"
    {
        cat "$served/client.ovpn"
        printf 'ca "%s"\r\ncert "%s"\r\nkey "%s"\r\ntls-auth "%s"   1\r\n' \
            "$config/ca.crt" "$config/demo-client.crt" "$config/demo-client.key" "$config/ta.key"
    } >"$config/client.ovpn"

    "$src/scripts/netlab" run --pki "$work/data/pki" -- \
        "$0" --inside "$options_tool" "$work/root" "$work" || status=$?
    [ $status -eq 0 ] || e2e_fail "the checks inside the lab failed (status $status)"
    left=$(e2e_leftovers)
    [ -z "$left" ] || e2e_fail "left behind by the lab:"$'\n'"$left"
    echo "PASS"
}

if [ "${1:-}" = --inside ]; then
    options_tool=$2
    inside "$3" "$4"
else
    options_tool=${1:?usage: test_hostile_push_traffic.sh PRINT_OPENVPN_OWN_OPTIONS}
    outside "$@"
fi
