#!/usr/bin/env bash
# The Windows installer under Wine, silent as an administrator's deployment runs it: "/S" installs per
# machine under Program Files with a Start-menu shortcut and an uninstall entry, and the installed
# program starts and shows its window (every DLL and plugin it needs is there); installing again
# closes the running copy as its close button does, and a copy that does not close stops the
# installer with nothing changed; the silent uninstall closes a running copy too, removes all of that
# and keeps the user's saved accounts and settings in Parameter/.
# Usage: test_windows_installer.sh PELLUCOR_VIEWER_EXE (in the folder scripts/windows-build makes,
# beside the installer). Runs in private network and process namespaces; exit 77 = skipped.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/wine_installer_support.sh"
exe=$(realpath -e "${1:?usage: $0 PELLUCOR_VIEWER_EXE}")
build=$(dirname "$(dirname "$exe")")
setup=$(ls "$build"/PellucorViewer-*-setup.exe 2>/dev/null | head -n 1)
[ -n "$setup" ] || { echo "FAIL: no installer beside $exe"; exit 1; }
wi_setup "$build/wine-template"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PellucorViewer'
registered() { "$WINELOADER" reg.exe query "$key" /v DisplayVersion 2>/dev/null | tr -d '\r' | grep -q 'REG_SZ *1\.4\.0$'; }

echo "== silent install"
"$WINELOADER" "$setup" /S </dev/null >/dev/null 2>&1 || fail "the installer exited with $?"
(cd "$(dirname "$exe")" && find . -type f) | while read -r f; do
    [ -f "$dir/$f" ] || fail "not installed: $f"
done
[ -f "$dir/Uninstall.exe" ] || fail "no uninstaller"
[ -f "$menu/Pellucor Viewer.lnk" ] || fail "no Start-menu shortcut"
registered || fail "no uninstall entry for version 1.4.0"

start_installed() { wi_start_installed '^Pellucor Viewer v1\.4\.0$'; }
# The installer closes the copy (wi_expect_closed: it ended with exit code 0). That it was asked to
# close rather than ended by force shows below, where a copy without a window survives.

echo "== the installed program starts from Program Files"
start_installed

echo "== installing again closes the running copy"
"$WINELOADER" "$setup" /S </dev/null >/dev/null 2>&1 || fail "the installer exited with $? over a running copy"
wi_expect_closed "met by the installer"
cmp -s "$dir/PellucorViewer.exe" "$(dirname "$exe")/PellucorViewer.exe" || fail "the program was not replaced"

echo "== a copy that does not close stops the installer, which changes nothing"
# A console program with no window to close in the executable's place.
wi_start_unclosable "$build/standins/unclosable.exe"
status=0
"$WINELOADER" "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "the installer exited with $status over a copy that does not close, not 2"
kill -0 "$viewer" 2>/dev/null || fail "the installer ended the copy by force"
cmp -s "$dir/PellucorViewer.exe" "$build/standins/unclosable.exe" || fail "the installer replaced a running program"
kill -KILL "$viewer"
wait "$viewer" 2>/dev/null || true
viewer=
cp "$(dirname "$exe")/PellucorViewer.exe" "$dir/PellucorViewer.exe"

echo "== a program that holds the executable open for reading stops the installer at once, named"
# Not a copy of the program: no wait for it to close, and no endless wait either.
(exec "$WINELOADER" "$build/standins/file_holder.exe" 'C:\Program Files\Pellucor Viewer\PellucorViewer.exe' \
    "Z:$work/holding.log" >/dev/null 2>&1) &
holder=$!
wait_until 20 "the program that holds the file" test -s "$work/holding.log"
guard=$("$WINELOADER" "$build/installer/install-guard.exe" close 'C:\Program Files\Pellucor Viewer\PellucorViewer.exe' 60 \
    2>/dev/null | tr -d '\r') && fail "the helper found the held file free"
case "$guard" in
*'PellucorViewer.exe is held open by '*) ;;
*) fail "the helper's message does not say what holds the file: $guard" ;;
esac
started=$SECONDS
status=0
"$WINELOADER" "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "the installer exited with $status over a held file, not 2"
[ $((SECONDS - started)) -lt 30 ] || fail "the installer took $((SECONDS - started)) s over a held file"
kill -KILL "$holder"
wait "$holder" 2>/dev/null || true

echo "== the user's files, then a silent uninstall while the program runs"
# Started first: its start-up writes path.json.
start_installed
printf '[]' >"$dir/Parameter/UseInfo.json"
printf '[{"language": true}]' >"$dir/Parameter/path.json"
# Credential files a copy left when it ended without signing out, as it listed them (path, size,
# SHA-256); and entries the uninstaller must pass over: another extension, a folder not named
# "config", a "..", and files written over the program's since: another profile's (other size), and
# one of the same size with another content.
vpn="$WINEPREFIX/drive_c/OpenVPN"
mkdir -p "$vpn/config" "$vpn/other"
for f in config/ca.crt config/demo.key config/client.ovpn config/http-proxy-auth.txt config/notes.txt config/ta.key \
    config/other.key other/ta.key other/http-proxy-auth.txt; do
    echo x >"$vpn/$f"
done
echo 'another profile' >"$vpn/config/foreign.crt"
echo y >"$vpn/config/changed.key"
x_sha=$(echo x | sha256sum | cut -d' ' -f1)
for f in 'C:\OpenVPN\config\ca.crt' 'C:\OpenVPN\config\demo.key' 'C:\OpenVPN\config\client.ovpn' \
    'C:\OpenVPN\config\http-proxy-auth.txt' 'C:\OpenVPN\config\notes.txt' 'C:\OpenVPN\other\ta.key' \
    'C:\OpenVPN\other\http-proxy-auth.txt' 'C:\OpenVPN\config\..\config\ta.key' \
    'C:\OpenVPN\config\foreign.crt' 'C:\OpenVPN\config\changed.key'; do
    printf '%s\r\n2\r\n%s\r\n' "$f" "$x_sha"
done | iconv -f UTF-8 -t UTF-16LE >"$dir/Parameter/credentials.lst"
# The uninstaller copies itself away and returns at once; its copy does the work.
"$WINELOADER" "$dir/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller exited with $?"
wait_until 90 "the uninstall to end" sh -c "[ ! -e '$dir/Uninstall.exe' ] && [ ! -e '$menu' ]"
wi_expect_closed "met by the uninstaller"
for f in ca.crt demo.key client.ovpn http-proxy-auth.txt; do
    [ ! -e "$vpn/config/$f" ] || fail "the uninstaller left the credential file $f"
done
for f in config/notes.txt config/ta.key config/other.key other/ta.key other/http-proxy-auth.txt; do
    [ -e "$vpn/$f" ] || fail "the uninstaller deleted $f, which the list did not name as a credential file"
done
[ -e "$vpn/config/foreign.crt" ] || fail "the uninstaller deleted another profile's file of a listed name"
[ -e "$vpn/config/changed.key" ] || fail "the uninstaller deleted a listed file whose content changed"
[ ! -e "$dir/Parameter/credentials.lst" ] || fail "the list of credential files is left"
(cd "$(dirname "$exe")" && find . -type f) | while read -r f; do
    [ ! -e "$dir/$f" ] || fail "left after the uninstall: $f"
done
[ "$(cat "$dir/Parameter/UseInfo.json")" = '[]' ] || fail "UseInfo.json was not kept"
[ "$(cat "$dir/Parameter/path.json")" = '[{"language": true}]' ] || fail "path.json was not kept"
[ -z "$(find "$dir" -mindepth 1 -not -path "$dir/Parameter" -not -path "$dir/Parameter/*" -not -name PLR.log)" ] ||
    fail "more than the user's files is left: $(find "$dir" -mindepth 1)"
registered && fail "the uninstall entry is still there"
echo "PASS"
