#!/usr/bin/env bash
# scripts/demo --headless, with the builds under test (nothing installed or built), into a scratch
# folder: it succeeds, leaves the six screenshots of its stages there (the devices and a tunnel shown
# up among them), and leaves nothing behind: no process, no namespace, no work folder.
#
# Usage: test_demo_headless.sh VIEWER_EXE REGION_SERVICE_EXE (CTest passes both). Skipped (exit 77)
# without root, /dev/net/tun or the tools.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR
. "$here/lab_support.sh"
# shellcheck source-path=SCRIPTDIR
. "$here/viewer_support.sh"
# shellcheck source-path=SCRIPTDIR
. "$here/real_tunnel_support.sh"

viewer=$(realpath -e "${1:?usage: $0 VIEWER_EXE REGION_SERVICE_EXE}")
service=$(realpath -e "${2:?usage: $0 VIEWER_EXE REGION_SERVICE_EXE}")
e2e_require_lab
for tool in Xvfb xdotool evilwm import convert identify jq; do
    command -v "$tool" >/dev/null || e2e_skip "$tool is missing (scripts/bootstrap installs it)"
done
e2e_private_namespaces "$0" "$@"

src=$(e2e_source_dir)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp" "$work/shots"

# Everything the demo and its lab make in a temporary folder goes under $work/tmp, which must be
# empty again at the end.
started=$(now_ms)
status=0
TMPDIR=$work/tmp DISPLAY="" "$src/scripts/demo" --headless --out "$work/shots" --viewer "$viewer" \
    --service "$service" >"$work/demo.out" 2>&1 || status=$?
took=$(($(now_ms) - started))
cat "$work/demo.out"
[ $status -eq 0 ] || e2e_fail "scripts/demo --headless exited with $status"
echo "scripts/demo --headless took $took ms"

for name in 1-login 2-cards 3-list 4-connected 5-sign-out 6-signed-out; do
    f=$work/shots/$name.png
    [ -s "$f" ] || e2e_fail "no $name.png"
    size=$(identify -format '%wx%h' "$f") || e2e_fail "$name.png is not a picture"
    [ "$size" = 1178x800 ] || e2e_fail "$name.png is $size, not the window's 1178x800"
    grep -qF "$name.png" "$work/demo.out" || e2e_fail "the demo does not name $name.png"
done
[ "$(find "$work/shots" -type f | wc -l)" = 6 ] || e2e_fail "other files in the output folder: $(ls "$work/shots")"

# What the pictures show: the tunnel up on the cards and in the panel (green badge), an online
# device's green text on the first card, the panel's log.
VS_ARTIFACTS=$work/shots
for name in 2-cards 4-connected; do
    [ "$(vs_indicator "$name")" = up ] || e2e_fail "$name.png does not show the tunnel up"
done
[ "$(vs_count_colour 2-cards 262 112 110 55 008000 40)" -ge 20 ] || e2e_fail "2-cards.png shows no online device"
[ "$(vs_distinct_colours 4-connected 20 180 1120 560)" -ge 20 ] || e2e_fail "4-connected.png shows no log"
rt_label_is 4-connected 47 || e2e_fail "4-connected.png does not say \"Connected\""

# What the stand-ins recorded, as the demo reports it.
grep -qE '^ +argc=1 argv=\[DOWNLOAD\] ' "$work/demo.out" || e2e_fail "no manager tool start in download mode reported"
grep -qE '^ +argc=1 argv=\[NETWORKPORT\] ' "$work/demo.out" || e2e_fail "no pass-through start reported"
grep -qE '^ +argc=0 argv= ' "$work/demo.out" || e2e_fail "no VNC viewer start reported"

left=$(e2e_leftovers)
[ -z "$left" ] || e2e_fail "left behind:"$'\n'"$left"
[ -z "$(ls -A "$work/tmp")" ] || e2e_fail "left in the temporary folder: $(ls -A "$work/tmp")"
echo "teardown: no process, namespace or temporary folder is left"
echo "PASS"
