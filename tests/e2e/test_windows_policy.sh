#!/usr/bin/env bash
# The machine policy of the Windows build, set in Wine's registry as group policy sets it
# (HKLM\SOFTWARE\Policies\Pellucor\PellucorViewer): remembering passwords forbidden (the remember box
# cannot be checked, UseInfo.json holds no password, and the sign-out still speaks for the login),
# the region fixed to South-East Asia, English, a preset OpenVPN folder (the login provisions into
# it), and a value of a type the program refuses (logged, ignored, nothing else changes). Then the
# same session without the policy: the remember box works again, the region is the default one.
# Usage: test_windows_policy.sh PELLUCOR_VIEWER_EXE REGION_SERVICE_EXE. Exit 77 = skipped.
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"
[ -n "${VS_WINDOWS:-}" ] || vs_skip "the registry's machine policy is the Windows program's"

vs_lab 127.6.31.1 true
vs_start_service
vs_start_display
vs_wine_start

policy='HKLM\SOFTWARE\Policies\Pellucor\PellucorViewer'
set_policy() { # NAME TYPE DATA
    LC_ALL=C.UTF-8 "$WINELOADER" reg.exe add "$policy" /v "$1" /t "$2" /d "$3" /f >>"$VS_WORK/wine-reg.out" 2>&1 ||
        vs_fail "cannot set the policy $1: $(cat "$VS_WORK/wine-reg.out")"
}
useinfo=$VS_ROOT/Parameter/UseInfo.json
pathfile=$VS_ROOT/Parameter/path.json
# An OpenVPN installation an administrator put elsewhere.
it_vpn=$VS_WORK/it-openvpn
cp -r "$VS_ROOT/vpn" "$it_vpn"
it_vpn_windows=$(vs_program_path "$it_vpn" | tr / '\\')

# log_in_and_close SHOT OPENVPN_ROOT: clicks the remember box, logs the demo account in, waits for
# its record and for the credentials in that OpenVPN root; then closes the window once the tunnel
# verification is over, which signs out.
log_in_and_close() {
    vs_click 446 422 # the remember box
    vs_log_in "$VS_USER"
    vs_wait_for 30 "the saved account" test -s "$useinfo"
    vs_wait_for 30 "the credentials in $2" test -s "$2/config/client.ovpn"
    vs_wait_verified "$1"
    quits=$(vs_requests quit removed)
    vs_close_window
    vs_wait_for 20 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
    wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"
    [ "$(vs_requests quit removed)" = $((quits + 1)) ] ||
        vs_fail "the sign-out at the close was not accepted by the service"
}

vs_note "with the policy"
set_policy ForbidRememberPassword REG_DWORD 1
set_policy Region REG_DWORD 2
set_policy Language REG_SZ en
set_policy OpenVpnFolder REG_SZ "$it_vpn_windows"
# Expanded with the starting user's environment it could name any folder: refused.
set_policy VncViewerFolder REG_EXPAND_SZ '%USERPROFILE%\vnc'
vs_start_viewer
# The start-up saved the preset folder and language, and kept the VNC folder it had.
[ "$(jq -r '.[0].language' "$pathfile")" = false ] || vs_fail "the language was not preset: $(cat "$pathfile")"
[ "$(jq -r '.[0]."VPN Path"' "$pathfile")" = "$it_vpn_windows" ] ||
    vs_fail "the OpenVPN folder was not preset: $(cat "$pathfile")"
[ "$(jq -r '.[0]."VNC Path"' "$pathfile")" = "$(vs_program_path "$VS_ROOT/vnc")" ] ||
    vs_fail "the refused VNC folder changed the saved one: $(cat "$pathfile")"
grep -aq ' - WARNING - machine policy: policy value VncViewerFolder is of REG_EXPAND_SZ' "$VS_ROOT/PLR.log" ||
    vs_fail "the refused value is not in PLR.log: $(cat "$VS_ROOT/PLR.log")"
log_in_and_close policy "$it_vpn"
record=$(jq -c '.[0] | [."Sever Location", .Password, ."Remember PassWord"]' "$useinfo")
[ "$record" = '[2,"",false]' ] || vs_fail "with the policy the saved account is $record, not [2,\"\",false]"

vs_note "without the policy"
"$WINELOADER" reg.exe delete "$policy" /f >>"$VS_WORK/wine-reg.out" 2>&1 || vs_fail "cannot remove the policy"
rm -f "$useinfo"
vs_start_viewer
log_in_and_close no-policy "$it_vpn"
record=$(jq -c '.[0] | [."Sever Location", (.Password | startswith("dpapi:")), ."Remember PassWord"]' "$useinfo")
[ "$record" = '[0,true,true]' ] || vs_fail "without the policy the saved account is $record, not [0,true,true]"

vs_no_password_leak
vs_finish
echo "PASS"
