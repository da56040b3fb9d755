#!/usr/bin/env bash
# scripts/netlab leaves no process, namespace or folder behind however its command ends: a failing
# command (its status comes back), a terminated or killed netlab, an interrupt from the terminal
# (the command gets it and may clean up first).
# Skipped (exit 77) where the lab cannot be built: no root, no /dev/net/tun, missing tools.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
. "$(dirname "${BASH_SOURCE[0]}")/lab_support.sh"

e2e_require_lab
e2e_private_namespaces "$0" "$@"

src=$(e2e_source_dir)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$src/scripts/make-demo-data" "$work/data" 127.0.0.4 >/dev/null

# The command every case runs on the client side: notes the lab's folder, leaves processes running
# (one of them in a session of its own, as a daemon would), says it is ready, then does what $1 says.
cat >"$work/command" <<'EOF'
#!/usr/bin/env bash
work=$1
echo "$PELLUCOR_NETLAB_DIR" >"$work/lab-dir"
sleep 1000 &
setsid sleep 1000 </dev/null >/dev/null 2>&1 &
case $2 in
fail) exit 3 ;;
wait)
    trap 'touch "$work/interrupted"; exit 5' INT
    touch "$work/ready"
    while :; do sleep 0.1; done
    ;;
esac
EOF
chmod +x "$work/command"

start_lab() { # MODE [WRAPPER...]: starts netlab in the background; sets lab_pid
    local mode=$1
    shift
    rm -f "$work/ready" "$work/lab-dir" "$work/interrupted"
    "$@" "$src/scripts/netlab" run --pki "$work/data/pki" -- "$work/command" "$work" "$mode" &
    lab_pid=$!
}

wait_ready() {
    local i
    for ((i = 0; i < 400; i++)); do
        [ -e "$work/ready" ] && return
        sleep 0.05
    done
    e2e_fail "the command never started inside the lab"
}

# expect_clean CASE [GRACE_SECONDS]: nothing of the lab is left (a killed lab may need a moment to go).
expect_clean() {
    local left deadline=$((SECONDS + ${2:-0}))
    while :; do
        left=$(e2e_leftovers)
        if [ -z "$left" ] || [ $SECONDS -ge $deadline ]; then break; fi
        sleep 0.05
    done
    [ -z "$left" ] || e2e_fail "$1: left behind:"$'\n'"$left"
    echo "$1: nothing left"
}

# expect_status CASE WANT: waits for netlab and checks its exit status.
expect_status() {
    local status=0
    wait "$lab_pid" || status=$?
    [ "$status" -eq "$2" ] || e2e_fail "$1: netlab exited with $status, not $2"
}

expect_no_folder() {
    [ -s "$work/lab-dir" ] || e2e_fail "$1: the command never ran"
    [ ! -e "$(cat "$work/lab-dir")" ] || e2e_fail "$1: the lab's folder is still there"
}

# 1. The command fails: its status comes back, and what it left running is ended.
start_lab fail
expect_status "failing command" 3
expect_clean "failing command"
expect_no_folder "failing command"

# 2. netlab is terminated while the command runs.
start_lab wait
wait_ready
t0=$(date +%s%N)
kill -TERM "$lab_pid"
expect_status "terminated" 143
echo "terminated: netlab ended $((($(date +%s%N) - t0) / 1000000)) ms after SIGTERM"
expect_clean "terminated"
expect_no_folder "terminated"

# 3. netlab is killed outright: the lab is bound to its life. Its folder stays (no one to remove it).
start_lab wait
wait_ready
kill -KILL "$lab_pid"
wait "$lab_pid" 2>/dev/null || true
expect_clean "killed" 5
rm -rf "$(cat "$work/lab-dir")"

# 4. Ctrl-C: the terminal interrupts netlab's whole process group; the command cleans up and ends, and
# netlab reports the interrupt. (env gives back the default reaction that background jobs lose.)
start_lab wait setsid env --default-signal=INT
wait_ready
kill -INT -- "-$lab_pid"
expect_status "interrupted" 130
[ -e "$work/interrupted" ] || e2e_fail "interrupted: the command did not get the interrupt"
expect_clean "interrupted"
expect_no_folder "interrupted"

echo "PASS"
