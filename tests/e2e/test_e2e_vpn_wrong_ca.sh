#!/usr/bin/env bash
# The tunnel's server presents a certificate from another CA than the one the region service hands
# out (right names and usages, wrong issuer). The real OpenVPN client (Debian's, or OpenVPN for
# Windows under Wine) refuses it and keeps trying; the program's log check never finds the start
# completed, gives up after its seven checks and shows the tunnel down ("Disconnected", grey
# indicator) with OpenVPN's log in the connection panel. The sign-out then ends OpenVPN. Runs inside
# scripts/netlab (127.6.9.1 for the service). English interface.
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
. "$(dirname "${BASH_SOURCE[0]}")/real_tunnel_support.sh"
VS_REAL_OPENVPN=1
VS_LAB_SERVER_CA=other
vs_init "$0" "$@"

vs_lab 127.6.9.1 false
vs_start_service
vs_start_display
vs_start_viewer

vs_note "log in: the credentials arrive, OpenVPN starts and fails to verify the server"
vs_log_in "$VS_USER"
vs_wait_for 20 "OpenVPN to run" vs_openvpn_runs
vs_wait_verified failed
grep -q 'VERIFY ERROR' "$VS_ROOT/openvpn.log" || vs_fail "OpenVPN did not refuse the server's certificate"
! grep -q 'Initialization Sequence Completed' "$VS_ROOT/openvpn.log" || vs_fail "OpenVPN came up with the wrong CA"
grep -q 'checkvpnlog_isconnect timeout' "$VS_ROOT/PLR.log" || vs_fail "the log check did not give up"
[ "$(vs_indicator failed)" = down ] || vs_fail "the indicator is not down after the failed verification"
# "Disconnected" in the user tab's message label: 60 pixels wide, "Connected" 47, "Connection Failed"
# and "Connecting, please wait......" wider (Linux; Wine's font within a few pixels).
width=$(rt_label_width failed)
echo "label width: $width"
[ "$width" -ge 54 ] && [ "$width" -le 72 ] || vs_fail "the label does not say \"Disconnected\" (width $width)"
vs_openvpn_runs || vs_fail "OpenVPN gave up by itself: the failure was not the program's to show"
# Beside the described texts, the diagnosis names the layer: the tunnel server's certificate.
grep -F 'WARNING - Diagnosis: The tunnel server'"'"'s certificate is not trusted' "$VS_ROOT/PLR.log" | grep -q 'VERIFY ERROR' ||
    vs_fail "no diagnosis of the untrusted tunnel server certificate in PLR.log"

vs_note "sign out: OpenVPN ends"
vs_sign_out 10
vs_wait_for 20 "OpenVPN to end" vs_openvpn_gone

vs_close_window
vs_wait_for 15 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"
vs_no_password_leak
vs_finish
echo "PASS"
