#!/usr/bin/env bash
# A session across an MSI upgrade under Wine, with the real msiexec: the MSI of one version installed
# into an install root (INSTALLDIR), a login (password remembered) and a sign-out, then the next
# version's MSI, without INSTALLDIR, while the program runs: the copy is closed, the program replaced
# in that same folder, the saved account,
# the settings and the deployment file kept byte for byte and one uninstall entry shows the new
# version; the new version logs in again from the remembered account alone, signs out, and the
# uninstall leaves the user's files.
# Usage: test_windows_msi_session.sh PELLUCOR_VIEWER_EXE REGION_SERVICE_EXE, with
# PELLUCOR_WINDOWS_NEXT_BUILD a scripts/windows-build folder of a higher version. Exit 77 = skipped.
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"
[ -n "${VS_WINDOWS:-}" ] || vs_skip "the MSI is the Windows program's"
next=${PELLUCOR_WINDOWS_NEXT_BUILD:-}
[ -d "$next" ] || vs_skip "no PELLUCOR_WINDOWS_NEXT_BUILD"
old_build=$(dirname "$(dirname "$VS_VIEWER_EXE")")
old_msi=$(ls "$old_build"/PellucorViewer-*.msi | head -n 1)
new_msi=$(ls "$next"/PellucorViewer-*.msi | head -n 1)
new_version=$(basename "$new_msi" .msi)
new_version=${new_version#PellucorViewer-}

vs_lab 127.6.33.1 true
vs_start_service
vs_start_display
vs_wine_start

# The install root holds the tools, the settings and the deployment file; the program comes from
# the MSI.
(cd "$(dirname "$VS_VIEWER_EXE")" && find . -type f) | while read -r f; do rm -f "$VS_ROOT/$f"; done
[ ! -e "$VS_ROOT/PellucorViewer.exe" ] || vs_fail "the program is still in the install root"
install_dir="$(vs_program_path "$VS_ROOT" | tr / '\\')\\"
msiexec() { # exit code of a silent msiexec run
    local status=0
    "$WINELOADER" msiexec.exe "$@" </dev/null >>"$VS_WORK/msiexec.out" 2>&1 || status=$?
    echo "$status"
}
entries() {
    "$WINELOADER" reg.exe query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
        tr -d '\r' | awk '/^HKEY/ { name = "" } /DisplayName +REG_SZ +Pellucor Viewer$/ { name = 1 }
                          /DisplayVersion +REG_SZ/ && name { print $3 }'
}
useinfo=$VS_ROOT/Parameter/UseInfo.json

vs_note "the MSI of $(basename "$old_msi" .msi) into the install root"
[ "$(msiexec /i "Z:$old_msi" /qn "INSTALLDIR=$install_dir")" = 0 ] || vs_fail "msiexec /i failed: $(cat "$VS_WORK/msiexec.out")"
cmp -s "$VS_ROOT/PellucorViewer.exe" "$VS_VIEWER_EXE" || vs_fail "the MSI did not install the program into INSTALLDIR"

vs_note "log in, remembering the password, and sign out by closing the window"
# sign_out_by_closing SHOT: once the tunnel verification is over, the close signs out.
sign_out_by_closing() {
    vs_wait_verified "$1"
    local quits
    quits=$(vs_requests quit removed)
    vs_close_window
    vs_wait_for 20 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
    wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"
    [ "$(vs_requests quit removed)" = $((quits + 1)) ] || vs_fail "no accepted sign-out at the close"
}
vs_start_viewer
vs_click 446 422 # the remember box
vs_log_in "$VS_USER"
vs_wait_for 30 "the saved account" test -s "$useinfo"
sign_out_by_closing first
[ "$(jq -r '.[0]."Remember PassWord"' "$useinfo")" = true ] || vs_fail "the password was not remembered"
(cd "$VS_ROOT" && sha256sum Parameter/UseInfo.json Parameter/path.json Parameter/deployment.json) >"$VS_WORK/kept.sum"

vs_note "the MSI of $new_version over the running program"
vs_start_viewer
[ "$(msiexec /i "Z:$new_msi" /qn)" = 0 ] || vs_fail "the upgrade failed: $(cat "$VS_WORK/msiexec.out")"
vs_wait_for 90 "the running copy to be closed" sh -c "! kill -0 $VS_VIEWER_PID"
wait "$VS_VIEWER_PID" || vs_fail "the copy met by the upgrade exited with $?, not by its own close"
cmp -s "$VS_ROOT/PellucorViewer.exe" "$next/PellucorViewer/PellucorViewer.exe" || vs_fail "the program was not replaced"
(cd "$VS_ROOT" && sha256sum --quiet -c "$VS_WORK/kept.sum") || vs_fail "the upgrade changed the user's files"
[ "$(entries | tr '\n' ' ')" = "$new_version " ] || vs_fail "uninstall entries after the upgrade: $(entries | tr '\n' ' ')"

vs_note "the new version logs in from the remembered account alone"
activations=$(vs_requests activation activated)
vs_start_viewer
vs_click 585 470 # Login, on the form the saved account filled
VS_AT_LEAST=$((activations + 1)) vs_wait_for 30 "a login from the remembered account" vs_requests_at_least activation activated
sign_out_by_closing second

vs_note "uninstall"
[ "$(msiexec /x "Z:$new_msi" /qn)" = 0 ] || vs_fail "msiexec /x failed: $(cat "$VS_WORK/msiexec.out")"
[ ! -e "$VS_ROOT/PellucorViewer.exe" ] || vs_fail "the program is left after the uninstall"
[ -s "$useinfo" ] && [ -s "$VS_ROOT/Parameter/path.json" ] || vs_fail "the uninstall removed the user's files"
[ -z "$(entries)" ] || vs_fail "an uninstall entry is left"

vs_no_password_leak
vs_finish
echo "PASS"
