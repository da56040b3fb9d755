#!/usr/bin/env bash
# The Windows program under Wine trusts nothing a standard user can write, as far as Wine can show:
# - the names of the one running copy, taken first by another program of the session, do not stop
#   it from starting;
# - the manager tool's folder is not taken from the user's own HKCU\Software\Classes;
# - the manager tool it starts sees an environment of the system's own folders, not the one the
#   program was started with;
# - a tool folder whose access list (set through the Windows API) lets Everyone write: nothing in
#   it is started, and PLR.log names it;
# - started from such an install folder, the program refuses to run, with its message and a log line.
# Wine keeps no access list of its own: it maps the one set onto Unix permissions, where only the
# rights of Everyone (the others' bits) and of the prefix's user survive; so Everyone stands for the
# standard users here (.github/workflows/windows.yml checks Users on Windows).
# Usage: test_windows_trust.sh PELLUCOR_VIEWER_EXE REGION_SERVICE_EXE
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"
[ -n "${VS_WINDOWS:-}" ] || vs_skip "the Windows program only"

vs_lab 127.6.33.1 false
vs_point_tunnel 127.6.33.1
standins=$(dirname "$VS_VIEWER_EXE")/../standins
cp "$standins/environment_tool.exe" "$VS_ROOT/Ornith/RORuzadiz.exe"
vs_start_service
vs_start_display
vs_wine_start

cards_button=(992 28)
online_card=(197 139)
# Everyone may write, as a folder outside Program Files inherits from C:\ for its users.
open_sddl='D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1301bf;;;WD)'
set_access() { "$WINELOADER" "$standins/set_access.exe" "$(vs_program_path "$1" | tr / '\\')" "$open_sddl" ||
    vs_fail "cannot set the access list of $1"; }
log_has() { grep -qaF -- "$1" "$VS_ROOT/PLR.log"; }

vs_note "the running copy's names, taken first by another program"
"$WINELOADER" "$standins/name_squatter.exe" "Z:$VS_WORK/squatting.log" >/dev/null 2>&1 &
squatter=$!
vs_wait_for 20 "the other program to take the names" test -s "$VS_WORK/squatting.log"

vs_note "the user's own association names a folder with a manager tool; the machine's names none"
mkdir -p "$VS_WORK/users-own"
cp "$standins/RORuzadiz.exe" "$VS_WORK/users-own/RORuzadiz.exe"
users_own=$(vs_program_path "$VS_WORK/users-own" | tr / '\\')
"$WINELOADER" reg.exe add 'HKCU\Software\Classes\Ornith.Document\shell\open\command' /ve /t REG_SZ \
    /d "\"$users_own\\Brastel Ornith.exe\" \"%1\"" /f >>"$VS_WORK/wine-reg.out" 2>&1 ||
    vs_fail "cannot write the user's association: $(cat "$VS_WORK/wine-reg.out")"
# What HKEY_CLASSES_ROOT shows under Wine (Windows would show the user's value there).
"$WINELOADER" reg.exe query 'HKCR\Ornith.Document\shell\open\command' /ve 2>/dev/null | tr -d '\r' |
    sed 's/^/    HKCR: /' || echo "    HKCR: no such key"
# The stored suite folder holds no tool, so the start looks for it in the registry.
jq -c '.[0]["Ornith Path"] = "Z:/nowhere"' "$VS_ROOT/Parameter/path.json" >"$VS_WORK/path.json"
mv "$VS_WORK/path.json" "$VS_ROOT/Parameter/path.json"

vs_note "the start: the window comes, the suite folder is not the user's"
export PELLUCOR_USERS_OWN=planted
vs_start_viewer
unset PELLUCOR_USERS_OWN
kill -0 "$squatter" 2>/dev/null || vs_fail "the other program ended"
vs_wait_for 10 "path.json to be saved" grep -q '"Ornith Path": ""' "$VS_ROOT/Parameter/path.json"
grep -qiF "users-own" "$VS_ROOT/Parameter/path.json" && vs_fail "the suite folder came from the user's classes"

vs_note "the manager tool's environment"
# Back to the tool in the install root, through the path panel's file: the program reads path.json
# at its start only, so it restarts.
vs_close_window
vs_wait_for 20 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
wait "$VS_VIEWER_PID" || vs_fail "PellucorViewer exited with $?"
jq -c --arg o "$(vs_program_path "$VS_ROOT/Ornith")" '.[0]["Ornith Path"] = $o' "$VS_ROOT/Parameter/path.json" \
    >"$VS_WORK/path.json"
mv "$VS_WORK/path.json" "$VS_ROOT/Parameter/path.json"
export PELLUCOR_USERS_OWN=planted OPENSSL_CONF='Z:\planted\openssl.cnf'
vs_start_viewer
unset PELLUCOR_USERS_OWN OPENSSL_CONF
vs_log_in "$VS_USER"
vs_wait_for 30 "the status query" vs_requests_at_least status devices
vs_wait_verified verified
vs_click "${cards_button[@]}"
sleep 1
vs_click "${online_card[@]}"
vs_wait_for 20 "the manager tool" vs_at_least 1 vs_tool_calls
environment=$(tr -d '\r' <"$VS_ROOT/Ornith/environment.txt")
echo "$environment" | sed 's/^/    /'
value() { echo "$environment" | sed -n "s/^$1=//Ip" | head -n 1; }
[ "$(value SystemRoot)" = 'C:\windows' ] || vs_fail "SystemRoot is $(value SystemRoot)"
[ "$(value windir)" = 'C:\windows' ] || vs_fail "windir is $(value windir)"
[ "$(value ComSpec)" = 'C:\windows\system32\cmd.exe' ] || vs_fail "ComSpec is $(value ComSpec)"
case "$(value PATH)" in
'C:\windows\system32;C:\windows;'*) ;;
*) vs_fail "PATH is $(value PATH)" ;;
esac
echo "$environment" | grep -qi '^PELLUCOR_USERS_OWN=' && vs_fail "the tool got the variable the program was started with"
echo "$environment" | grep -qi '^OPENSSL_' && vs_fail "the tool got an OpenSSL variable"

vs_note "a tool folder Everyone may write: nothing in it is started"
set_access "$VS_ROOT/Ornith"
calls=$(vs_tool_calls)
# The card is current since the click above: Enter starts it again.
vs_key Return
vs_wait_for 10 "the refusal in PLR.log" log_has " - ERROR - tool refused : "
log_has "Ornith may be changed by " || vs_fail "the log line does not name the folder: $(tail -n 3 "$VS_ROOT/PLR.log")"
sleep 1
[ "$(vs_tool_calls)" = "$calls" ] || vs_fail "a tool was started from a folder Everyone may write"
vs_close_window
vs_wait_for 30 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
wait "$VS_VIEWER_PID" || true

vs_note "an install folder Everyone may write: the program refuses to run, and says so"
set_access "$VS_ROOT"
(cd "$VS_ROOT" && QT_QPA_PLATFORM=windows exec "$WINELOADER" "$VS_ROOT/PellucorViewer.exe" >"$VS_WORK/viewer.out" 2>&1) &
VS_VIEWER_PID=$!
vs_wait_for 30 "the refusal in PLR.log" log_has " - ERROR - install folder refused : "
vs_wait_for 20 "the message" xdotool search --onlyvisible --name '^Pellucor Viewer$'
xdotool search --onlyvisible --name '^Pellucor Viewer v1\.4\.0$' >/dev/null 2>&1 && vs_fail "the main window opened"
notice=$(xdotool search --onlyvisible --name '^Pellucor Viewer$' | head -n 1)
vs_shot refused
xdotool windowactivate --sync "$notice" key Return 2>/dev/null || xdotool key Return
vs_wait_for 20 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
status=0
wait "$VS_VIEWER_PID" || status=$?
[ "$status" = 1 ] || vs_fail "the refusing program exited with $status, not 1"

kill -KILL "$squatter" 2>/dev/null
wait "$squatter" 2>/dev/null || true
vs_finish
echo PASS
