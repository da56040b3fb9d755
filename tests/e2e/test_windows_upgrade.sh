#!/usr/bin/env bash
# Upgrading and downgrading the Windows program under Wine, silently, as a deployment tool does: with
# the real msiexec, the MSI of one version, then the next version's over it while the program runs
# (it is closed as its close button would; the program is replaced; the user's accounts, settings,
# deployment file and logs stay; one uninstall entry, with the new version), then the older package
# again (refused: exit code 1603, nothing changed) and once more asked for explicitly
# (ALLOWDOWNGRADE=1), then the uninstall (the program's files gone, the user's files kept, the
# credential files a copy left deleted while they still are what it wrote). A copy that does not
# close, or another program that holds the executable open, stops the MSI upgrade. The same
# with the NSIS installers (refused downgrade: exit code 1638; /ALLOWDOWNGRADE). One Wine session.
# Usage: test_windows_upgrade.sh PELLUCOR_VIEWER_EXE NEXT_BUILD_DIR (each made by scripts/windows-build,
# the second with a higher PELLUCOR_VERSION). Runs in private network and process namespaces;
# exit 77 = skipped.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/wine_installer_support.sh"
old_exe=$(realpath -e "${1:?usage: $0 PELLUCOR_VIEWER_EXE NEXT_BUILD_DIR}")
old_build=$(dirname "$(dirname "$old_exe")")
new_build=$(realpath -e "${2:?usage: $0 PELLUCOR_VIEWER_EXE NEXT_BUILD_DIR}")
new_exe=$new_build/PellucorViewer/PellucorViewer.exe
package() { # BUILD SUFFIX: the one package of that kind in the build folder
    local found
    found=$(ls "$1"/PellucorViewer-*"$2" 2>/dev/null | head -n 1)
    [ -n "$found" ] || { echo "FAIL: no PellucorViewer-*$2 in $1"; exit 1; }
    echo "$found"
}
old_msi=$(package "$old_build" .msi) new_msi=$(package "$new_build" .msi)
old_setup=$(package "$old_build" -setup.exe) new_setup=$(package "$new_build" -setup.exe)
version_of() { basename "$1" | sed -n 's/^PellucorViewer-\([0-9.]*[0-9]\)[.-].*/\1/p'; }
old_version=$(version_of "$old_msi") new_version=$(version_of "$new_msi")
[ "$old_version" != "$new_version" ] || { echo "FAIL: both builds are version $old_version"; exit 1; }
wi_setup "$old_build/wine-template"
# Wine's msiexec takes ProgramMenuFolder from the user's profile even for a per-machine package
# (Windows uses the all-users one): the MSI's entry is looked for in both.
user_menu="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Pellucor Viewer"
msi_menu_entry() { [ -f "$menu/Pellucor Viewer.lnk" ] || [ -f "$user_menu/Pellucor Viewer.lnk" ]; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The versions of the uninstall entries named "Pellucor Viewer", one line each.
entries() {
    "$WINELOADER" reg.exe query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | awk '
        /^HKEY/ { name = ""; version = "" }
        /DisplayName +REG_SZ +Pellucor Viewer$/ { name = 1 }
        /DisplayVersion +REG_SZ/ { version = $3 }
        name && version { print version; name = ""; version = "" }'
}
expect_entries() {
    local got
    got=$(entries | sort | tr '\n' ' ')
    [ "$got" = "$1 " ] || fail "$2: the uninstall entries show versions '$got', not '$1'"
}
# A Windows exit code as Wine hands it to Linux: its low 8 bits.
exit_code() { echo $(($1 % 256)); }
run() { # exit code of a Windows program, run silently
    local status=0
    "$WINELOADER" "$@" </dev/null >/dev/null 2>&1 || status=$?
    echo "$status"
}
start_installed() { wi_start_installed '^Pellucor Viewer v'; }
# The user's files as the program and an administrator leave them.
seed_user_files() {
    printf '[{"Login Time": "2026-12-01 08:00:00", "Sever Location": 1, "Domain": "Plant", "User Name": "eu@example.com", "Password": "dpapi:AAAA", "Remember PassWord": true}]' \
        >"$dir/Parameter/UseInfo.json"
    printf '[{"Ornith Path": "", "VPN Path": "C:\\\\OpenVPN", "VNC Path": "", "language": false}]' >"$dir/Parameter/path.json"
    printf '2026-12-01 08:00:00,000 - WARNING - kept\r\n' >>"$dir/PLR.log"
    printf 'openvpn log\r\n' >"$dir/openvpn.log"
    (cd "$dir" && sha256sum Parameter/UseInfo.json Parameter/path.json Parameter/deployment.json openvpn.log) \
        >"$work/user-files.sum"
}
# The program closed by an upgrade may add to its log; what was there stays.
expect_user_files() {
    (cd "$dir" && sha256sum --quiet -c "$work/user-files.sum") || fail "$1: the user's files changed"
    grep -qF -- '2026-12-01 08:00:00,000 - WARNING - kept' "$dir/PLR.log" || fail "$1: PLR.log lost its lines"
}
expect_program() { # EXE WHAT
    cmp -s "$dir/PellucorViewer.exe" "$1" || fail "$2: the installed program is not the expected version's"
    (cd "$(dirname "$1")" && find . -type f) | while read -r f; do
        [ -f "$dir/$f" ] || fail "$2: not installed: $f"
    done
}
expect_removed() { # EXE WHAT
    (cd "$(dirname "$1")" && find . -type f) | while read -r f; do
        [ ! -e "$dir/$f" ] || fail "$2: left after the uninstall: $f"
    done
    expect_user_files "$2"
    entries | grep -q . && fail "$2: an uninstall entry is left"
    [ ! -e "$menu" ] && [ ! -e "$user_menu" ] || fail "$2: the Start-menu entry is left"
}

deployment=$work/deployment.json
printf '{"regions": [{"serviceAddress": "127.6.31.1"}], "tunnelServerAddress": "127.6.31.1"}' >"$deployment"

echo "== MSI $old_version: per machine, with a deployment file placed beside the program"
# The install folder is there already, and Everyone may write to it: the package gives it the
# access list of an installed program. Wine maps Everyone's rights onto the others' bits.
mkdir -p "$dir"
"$WINELOADER" "$old_build/standins/set_access.exe" 'C:\Program Files\Pellucor Viewer' \
    'D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;WD)' >/dev/null 2>&1 ||
    fail "cannot let Everyone write to the install folder"
[ "$(stat -c %A "$dir" | cut -c9)" = w ] || fail "Everyone's write right does not show as the others' bit"
status=$(run msiexec.exe /i "Z:$old_msi" /qn "DEPLOYMENTFILE=Z:${deployment//\//\\}")
[ "$status" = 0 ] || fail "msiexec /i $old_version exited with $status"
[ "$(stat -c %A "$dir" | cut -c9)" = - ] || fail "the MSI left the install folder writable by Everyone"
expect_program "$old_exe" "MSI $old_version"
msi_menu_entry || fail "no Start-menu entry"
expect_entries "$old_version" "MSI $old_version"
cmp -s "$dir/Parameter/deployment.json" "$deployment" || fail "the deployment file was not placed in Parameter"

echo "== MSI $new_version over a copy that does not close: stopped, nothing changed"
# A console program with no window to close in the executable's place.
wi_start_unclosable "$old_build/standins/unclosable.exe"
status=$(run msiexec.exe /i "Z:$new_msi" /qn)
# A custom action that fails ends msiexec with 1603 on Windows, 1627 under Wine.
[ "$status" = "$(exit_code 1603)" ] || [ "$status" = "$(exit_code 1627)" ] ||
    fail "msiexec over a copy that does not close exited with $status, not 1603"
kill -0 "$viewer" 2>/dev/null || fail "the MSI ended the copy by force"
cmp -s "$dir/PellucorViewer.exe" "$old_build/standins/unclosable.exe" || fail "the MSI replaced a running program"
expect_entries "$old_version" "MSI over a copy that does not close"
kill -KILL "$viewer"
wait "$viewer" 2>/dev/null || true
viewer=
cp "$old_exe" "$dir/PellucorViewer.exe"

echo "== MSI $new_version over a program that holds the executable open for reading: stopped at once"
(exec "$WINELOADER" "$old_build/standins/file_holder.exe" 'C:\Program Files\Pellucor Viewer\PellucorViewer.exe' \
    "Z:$work/holding.log" >/dev/null 2>&1) &
holder=$!
wait_until 20 "the program that holds the file" test -s "$work/holding.log"
started=$SECONDS
status=$(run msiexec.exe /i "Z:$new_msi" /qn)
[ "$status" = "$(exit_code 1603)" ] || [ "$status" = "$(exit_code 1627)" ] ||
    fail "msiexec over a held file exited with $status, not 1603"
[ $((SECONDS - started)) -lt 45 ] || fail "msiexec took $((SECONDS - started)) s over a held file"
kill -KILL "$holder"
wait "$holder" 2>/dev/null || true
expect_program "$old_exe" "MSI over a held file"
expect_entries "$old_version" "MSI over a held file"

echo "== MSI $new_version over it while the program runs"
start_installed
seed_user_files
status=$(run msiexec.exe /i "Z:$new_msi" /qn)
[ "$status" = 0 ] || fail "msiexec /i $new_version exited with $status"
wi_expect_closed "met by the MSI upgrade"
expect_program "$new_exe" "MSI upgrade"
expect_user_files "MSI upgrade"
expect_entries "$new_version" "MSI upgrade"
msi_menu_entry || fail "MSI upgrade: no Start-menu entry"

echo "== MSI $old_version again: refused"
status=$(run msiexec.exe /i "Z:$old_msi" /qn)
[ "$status" = "$(exit_code 1603)" ] || fail "the silent MSI downgrade exited with $status, not 1603"
expect_program "$new_exe" "refused MSI downgrade"
expect_user_files "refused MSI downgrade"
expect_entries "$new_version" "refused MSI downgrade"

echo "== MSI $old_version with ALLOWDOWNGRADE=1"
status=$(run msiexec.exe /i "Z:$old_msi" /qn ALLOWDOWNGRADE=1)
[ "$status" = 0 ] || fail "the MSI downgrade asked for exited with $status"
expect_program "$old_exe" "MSI downgrade"
expect_user_files "MSI downgrade"
expect_entries "$old_version" "MSI downgrade"

echo "== MSI uninstall, with credential files a copy left"
# As the program lists them (path, size, SHA-256); and entries to pass over: another extension, a
# folder not named "config", a "..", and files of listed names written over since: one of another
# size, one of the same size with another content.
vpn="$WINEPREFIX/drive_c/OpenVPN"
mkdir -p "$vpn/config" "$vpn/other"
for f in config/ca.crt config/demo.key config/client.ovpn config/http-proxy-auth.txt config/notes.txt other/ta.key \
    config/ta.key; do
    echo x >"$vpn/$f"
done
echo 'another profile' >"$vpn/config/foreign.crt"
echo y >"$vpn/config/changed.key"
x_sha=$(echo x | sha256sum | cut -d' ' -f1)
for f in 'C:\OpenVPN\config\ca.crt' 'C:\OpenVPN\config\demo.key' 'C:\OpenVPN\config\client.ovpn' \
    'C:\OpenVPN\config\http-proxy-auth.txt' 'C:\OpenVPN\config\notes.txt' 'C:\OpenVPN\other\ta.key' \
    'C:\OpenVPN\config\..\config\ta.key' 'C:\OpenVPN\config\foreign.crt' 'C:\OpenVPN\config\changed.key'; do
    printf '%s\r\n2\r\n%s\r\n' "$f" "$x_sha"
done | iconv -f UTF-8 -t UTF-16LE >"$dir/Parameter/credentials.lst"
status=$(run msiexec.exe /x "Z:$old_msi" /qn)
[ "$status" = 0 ] || fail "msiexec /x exited with $status"
expect_removed "$old_exe" "MSI uninstall"
for f in ca.crt demo.key client.ovpn http-proxy-auth.txt; do
    [ ! -e "$vpn/config/$f" ] || fail "the MSI uninstall left the credential file $f"
done
for f in config/notes.txt other/ta.key config/ta.key; do
    [ -e "$vpn/$f" ] || fail "the MSI uninstall deleted $f, which the list did not name as a credential file"
done
for f in foreign.crt changed.key; do
    [ -e "$vpn/config/$f" ] || fail "the MSI uninstall deleted $f, which changed since the program wrote it"
done
[ ! -e "$dir/Parameter/credentials.lst" ] || fail "the MSI uninstall left the list of credential files"

echo "== NSIS $old_version, then $new_version over it while the program runs"
status=$(run "$old_setup" /S)
[ "$status" = 0 ] || fail "the $old_version installer exited with $status"
expect_program "$old_exe" "NSIS $old_version"
expect_entries "$old_version" "NSIS $old_version"
start_installed
seed_user_files
status=$(run "$new_setup" /S)
[ "$status" = 0 ] || fail "the $new_version installer exited with $status"
wi_expect_closed "met by the NSIS upgrade"
expect_program "$new_exe" "NSIS upgrade"
expect_user_files "NSIS upgrade"
expect_entries "$new_version" "NSIS upgrade"

echo "== NSIS $old_version again: refused, then asked for"
status=$(run "$old_setup" /S)
[ "$status" = "$(exit_code 1638)" ] || fail "the silent NSIS downgrade exited with $status, not 1638"
expect_program "$new_exe" "refused NSIS downgrade"
expect_entries "$new_version" "refused NSIS downgrade"
status=$(run "$old_setup" /S /ALLOWDOWNGRADE)
[ "$status" = 0 ] || fail "the NSIS downgrade asked for exited with $status"
expect_program "$old_exe" "NSIS downgrade"
expect_user_files "NSIS downgrade"
expect_entries "$old_version" "NSIS downgrade"

echo "== NSIS uninstall"
"$WINELOADER" "$dir/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller exited with $?"
wait_until 90 "the uninstall to end" sh -c "[ ! -e '$dir/Uninstall.exe' ] && [ ! -e '$menu' ]"
expect_removed "$old_exe" "NSIS uninstall"
echo "PASS"
