# shellcheck shell=bash
# Shared by the end-to-end shell tests that use scripts/netlab. Source it; it sets nothing else.
# The suite's convention: exit 77 means "skipped" (CTest SKIP_RETURN_CODE).

# The source tree: from CTest's environment, else two folders above this file.
e2e_source_dir() {
    if [ -n "${PELLUCOR_SOURCE_DIR:-}" ]; then
        printf '%s\n' "$PELLUCOR_SOURCE_DIR"
    else
        (cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    fi
}

e2e_skip() {
    echo "SKIP: $*"
    exit 77
}

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Skips the test unless a lab can be built here (root, /dev/net/tun, namespaces, the tools).
e2e_require_lab() {
    local reason
    reason=$("$(e2e_source_dir)/scripts/netlab" check 2>&1) || e2e_skip "${reason#netlab: }"
}

# e2e_private_namespaces "$0" "$@": runs the rest of the test in a process and network namespace of
# its own, so that every process it can see afterwards is one it started (tests running beside it
# stay invisible) and a leftover of the lab cannot hide among them.
e2e_private_namespaces() {
    [ "$$" = 1 ] && [ "${E2E_PRIVATE_NAMESPACES:-}" = 1 ] && return
    exec env E2E_PRIVATE_NAMESPACES=1 unshare --net --pid --fork --mount-proc --kill-child -- "$@"
}

# Prints one line per process, file descriptor or mount that outlived a lab: any process in another
# network or process namespace than this test's (every lab process is), any process of the lab's
# programs, any handle or mount that keeps a namespace alive. Prints nothing when all is gone.
e2e_leftovers() {
    local own_net own_pid p net pid comm
    own_net=$(readlink /proc/$$/ns/net)
    own_pid=$(readlink /proc/$$/ns/pid)
    for p in /proc/[0-9]*; do
        net=$(readlink "$p/ns/net" 2>/dev/null) || continue
        pid=$(readlink "$p/ns/pid" 2>/dev/null) || continue
        comm=$(cat "$p/comm" 2>/dev/null) || continue
        if [ "$net" != "$own_net" ] || [ "$pid" != "$own_pid" ]; then
            echo "process ${p#/proc/} ($comm) in $net $pid"
        fi
        case $comm in openvpn | socat | ping | unshare | setpriv | netlab)
            echo "process ${p#/proc/} ($comm)" ;;
        esac
        find "$p/fd" -maxdepth 1 -lname 'net:*' -printf "process ${p#/proc/} ($comm) holds %l\n" 2>/dev/null
        find "$p/fd" -maxdepth 1 -lname 'pid:*' -printf "process ${p#/proc/} ($comm) holds %l\n" 2>/dev/null
    done
    grep -h ' nsfs ' /proc/self/mountinfo | sed 's/^/mount: /' || true
}

# e2e_start_openvpn_server BASE EXTRA DIR: an OpenVPN server on BASE (the demo's server.conf) with the
# lines of EXTRA added, logging to DIR/server.log, in a process namespace of its own; prints its pid
# once it is up (or after five seconds).
e2e_start_openvpn_server() {
    local base=$1 extra=$2 dir=$3 t
    cat "$base" "$extra" >"$dir/server.conf"
    (exec unshare --pid --fork --kill-child --mount-proc -- \
        openvpn --log "$dir/server.log" --config "$dir/server.conf") </dev/null >/dev/null 2>&1 &
    echo $!
    for ((t = 0; t < 50; t++)); do
        grep -q 'Initialization Sequence Completed' "$dir/server.log" 2>/dev/null && return
        sleep 0.1
    done
}
