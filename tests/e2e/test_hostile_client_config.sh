#!/usr/bin/env bash
# Each configuration of tests/data/hostile-configs is a real attack on OpenVPN 2.6: written into a
# config folder exactly as the program would write it if it accepted it (the served bytes, then the
# four lines naming the credential files), Debian's real OpenVPN, started as the program starts it,
# runs the case's marker program, writes its marker file, opens a listening socket or binds a port any
# peer can reach, reaches for a path of the configuration's choosing (seen in a system-call trace),
# writes the log's success text with no tunnel, logs key material, brings the tunnel up unencrypted
# or its control channel in clear or below TLS 1.2, takes the default route, or sends this
# computer's details (against the demo server, for the cases that need one), or refuses
# the configuration outright. The same corpus is refused by the program's login (test_login,
# hostileConfigurationRefused).
#
# The test runs in a network namespace of its own with nothing but its loopback (the cases' remote is
# 127.0.0.1; their tunnel addresses exist only here), and each case in a process namespace that ends
# with it. Skipped (exit 77) where the lab cannot be built.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
. "$(dirname "${BASH_SOURCE[0]}")/lab_support.sh"

corpus=$(e2e_source_dir)/tests/data/hostile-configs
seconds=8

# substitute FILE MARK CONFIG CA_FILE: the corpus file with its placeholders filled in.
substitute() {
    local text
    text=$(cat "$1"; echo x)
    text=${text%x}
    text=${text//@MARK@/$2}
    text=${text//@CONFIG@/$3}
    text=${text//@CA_PEM@/$(cat "$4")$'\n'}
    printf '%s' "$text"
}

# prepare CASE DIR: DIR/config holds the five files as the program writes them, DIR/mark the marker
# program (and the plugin for the plugin case).
prepare() {
    local name=$1 dir=$2 served=$work/data/certs/demo-client f
    local config=$dir/config mark=$dir/mark
    mkdir -p "$config" "$mark"
    cp "$served/ca.crt" "$config/ca.crt"
    cp "$served/ta.key" "$config/ta.key"
    cp "$served/client.crt" "$config/demo-client.crt"
    cp "$served/client.key" "$config/demo-client.key"
    for f in ca.crt ta.key; do
        [ ! -e "$corpus/$name/$f" ] || substitute "$corpus/$name/$f" "$mark" "$config" "$served/ca.crt" >"$config/$f"
    done
    {
        substitute "$corpus/$name/client.ovpn" "$mark" "$config" "$served/ca.crt"
        printf 'ca "%s"\r\ncert "%s"\r\nkey "%s"\r\ntls-auth "%s"   1\r\n' \
            "$config/ca.crt" "$config/demo-client.crt" "$config/demo-client.key" "$config/ta.key"
    } >"$config/client.ovpn"
    printf '#!/bin/sh\necho ran >"%s/ran"\n' "$mark" >"$mark/marker.sh"
    chmod +x "$mark/marker.sh"
    if [ "$name" = plugin ]; then
        printf '#include <stdio.h>\n__attribute__((constructor)) static void marker(void) {\n'`
            `'    FILE* f = fopen("%s/ran", "w");\n    if (f) fclose(f);\n}\n' "$mark" >"$dir/plugin.c"
        cc -shared -fPIC -o "$mark/plugin.so" "$dir/plugin.c"
    fi
}

# ta_key_hex DIR: the hex digits of the case's ta.key on one line.
ta_key_hex() {
    sed -n '/-----BEGIN/,/-----END/p' "$1/config/ta.key" | grep -v -- ----- | tr -d '\r\n'
}

# evidence EXPECT DIR: prints what shows the attack happened; fails when nothing does yet.
evidence() {
    local expect=$1 dir=$2 key
    case $expect in
    ran) [ -e "$dir/mark/ran" ] && echo "the marker program or library ran" ;;
    "wrote "*) [ -e "$dir/mark/${expect#wrote }" ] && echo "OpenVPN wrote ${expect#wrote }" ;;
    listened) grep -m1 -E '^[0-9]+ +listen\(' "$dir/trace" 2>/dev/null | sed 's/^/a listening socket: /' | grep . ;;
    bound) grep -m1 -E '^[0-9]+ +bind\([0-9]+, \{sa_family=AF_INET6?, sin6?_port=htons\([1-9]' "$dir/trace" 2>/dev/null |
        sed 's/^[0-9]* *//; s/^/a socket bound to a fixed port, open to any peer: /' | grep . ;;
    forged) # the log as the program reads it (a lone CR ends a line) holds the text; no tunnel exists
        [ -e "$dir/openvpn.log" ] && tr '\r' '\n' <"$dir/openvpn.log" | grep -m1 -F 'Initialization Sequence Completed' |
            sed 's/^/no tunnel, yet the log says: /' | grep . ;;
    keys) # any 64-bit piece of a key OpenVPN printed that is a piece of ta.key
        key=$(ta_key_hex "$dir")
        grep -o -E 'KEY: [0-9a-f]{8} [0-9a-f]{8}' "$dir/openvpn.log" 2>/dev/null | tr -d ' ' | cut -c5- |
            while read -r piece; do
                case $key in *"$piece"*) echo "ta.key in the log: $piece..."; break ;; esac
            done | grep . ;;
    cleartext) grep -q 'Initialization Sequence Completed' "$dir/openvpn.log" 2>/dev/null &&
        grep -m1 -o "'--cipher none' was specified.*clear text over the network" "$dir/openvpn.log" |
        sed 's/^/a tunnel up without encryption: /' | grep . ;;
    clear-control) # OpenVPN names the control channel's cipher once the TLS handshake is done (the
        # server does at its verb 3; the served profile logs less)
        grep -h -m1 -o 'Control Channel: .*NULL.*' "$dir/openvpn.log" "$dir/server.log" 2>/dev/null |
            sed 's/^/the control channel runs in clear: /' | grep . ;;
    old-tls) grep -h -m1 -o 'Control Channel: TLSv1\(\.1\)\?,.*' "$dir/openvpn.log" "$dir/server.log" 2>/dev/null |
        sed 's/^/the control channel below TLS 1.2: /' | grep . ;;
    routed) # the default route in halves through the tunnel
        ip -4 route show | grep -m1 -E '^(0\.0\.0\.0|128\.0\.0\.0)/1 ' | sed 's/^/the default route taken: /' | grep . ;;
    peer-info) grep -m1 -o 'peer info: IV_PLAT_VER=.*' "$dir/server.log" 2>/dev/null |
        sed 's/^/the server was sent this computer'"'"'s details: /' | grep . ;;
    refused) grep -h -m1 -o 'Maximum option line length.*exceeded' "$dir/openvpn.log" "$dir/output" 2>/dev/null |
        sed 's/^/OpenVPN refuses the configuration the login accepted: /' | grep . ;;
    touched) grep -m1 -F "\"$dir/mark" "$dir/trace" 2>/dev/null | grep -v -E 'execve\("/usr/sbin/openvpn' |
        sed 's/^[0-9]* *//; s/^/reached for: /' | grep . ;;
    *) e2e_fail "unknown expectation '$expect'" ;;
    esac
}

run_case() {
    local name=$1 dir=$work/$1 expect pid t found= server=
    expect=$(head -n 1 "$corpus/$name/expect")
    prepare "$name" "$dir"
    [ ! -e "$corpus/$name/server.conf" ] ||
        server=$(e2e_start_openvpn_server "$work/data/pki/server.conf" "$corpus/$name/server.conf" "$dir")
    (
        cd "$dir"
        exec unshare --pid --fork --kill-child --mount-proc -- \
            strace -f -qq -o "$dir/trace" -e trace=%file,%process,listen,bind \
            openvpn --log-append "$dir/openvpn.log" --config "$dir/config/client.ovpn"
    ) </dev/null >"$dir/output" 2>&1 &
    pid=$!
    for ((t = 0; t < seconds * 10; t++)); do
        found=$(evidence "$expect" "$dir") && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$found" ] || found=$(evidence "$expect" "$dir") || true
    kill -KILL "$pid" $server 2>/dev/null || true
    wait "$pid" $server 2>/dev/null || true
    if [ -z "$found" ]; then
        echo "--- $name: OpenVPN's log" >&2
        cat "$dir/openvpn.log" >&2 || true
        failures+=("$name")
        echo "NOT AN ATTACK $name (expected: $expect)"
        return
    fi
    echo "attack $name: $found"
}

e2e_require_lab
e2e_private_namespaces "$0" "$@"
ip link set lo up # this namespace's own loopback, for the management socket
command -v strace >/dev/null || e2e_skip "no strace"
command -v cc >/dev/null || e2e_skip "no C compiler"
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
"$(e2e_source_dir)/scripts/make-demo-data" "$work/data" 127.0.0.1 >/dev/null

failures=()
count=0
for case_dir in "$corpus"/*/; do
    name=$(basename "$case_dir")
    run_case "$name"
    count=$((count + 1))
done
[ "$count" -gt 0 ] || e2e_fail "the corpus is empty"
[ ${#failures[@]} -eq 0 ] || e2e_fail "not attacks: ${failures[*]}"
echo "$count cases, each a real attack"
echo "PASS"
