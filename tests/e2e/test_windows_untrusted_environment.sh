#!/usr/bin/env bash
# The Windows program under Wine loads no code from where its user could put it. Qt (relocatable)
# would take the install folder's parent as its prefix when an import library of Qt5Core stands in
# ../lib, and load every DLL of ../plugins: marker DLLs are planted there with such a library, and in
# folders named by QT_PLUGIN_PATH and QT_QPA_PLATFORM_PLUGIN_PATH; OPENSSL_CONF names a configuration
# that loads a marker DLL as a provider. Through the start and a whole login (which loads OpenSSL),
# the program loads none of them. Qt reads plugin metadata from the file before loading a DLL, so
# these markers (no Qt metadata) would show a plugin folder only if Qt loaded DLLs blindly; the
# OpenSSL provider is loaded whenever the configuration is read.
# Usage: test_windows_untrusted_environment.sh PELLUCOR_VIEWER_EXE REGION_SERVICE_EXE
. "$(dirname "${BASH_SOURCE[0]}")/viewer_support.sh"
vs_init "$0" "$@"
[ -n "${VS_WINDOWS:-}" ] || vs_skip "the Windows program only"

vs_lab 127.6.31.1 false
vs_start_service
vs_start_display

marker=$(dirname "$VS_VIEWER_EXE")/../standins/marker.dll
[ -f "$marker" ] || vs_fail "no marker DLL beside the stand-ins"
parent=$(dirname "$VS_ROOT")
mkdir -p "$parent/lib"
: >"$parent/lib/libQt5Core.a"
for folder in "$parent/plugins" "$VS_WORK/qt-plugin-path"; do
    for kind in platforms styles imageformats generic platformthemes iconengines bearer; do
        mkdir -p "$folder/$kind"
        cp "$marker" "$folder/$kind/qmarker.dll"
    done
done
mkdir -p "$VS_WORK/qpa-path" "$VS_WORK/ossl"
cp "$marker" "$VS_WORK/qpa-path/qmarker.dll"
cp "$marker" "$VS_WORK/ossl/marker.dll"
cat >"$VS_WORK/openssl.cnf" <<CNF
openssl_conf = openssl_init
[openssl_init]
providers = provider_sect
[provider_sect]
marker = marker_sect
[marker_sect]
module = Z:$VS_WORK/ossl/marker.dll
activate = 1
CNF
loaded() { find "$parent" -name '*.dll.loaded' 2>/dev/null; }
[ -z "$(loaded)" ] || vs_fail "a marker counts as loaded before the program ran"

vs_note "the start, with the user's variables set"
export QT_PLUGIN_PATH="Z:$VS_WORK/qt-plugin-path" QT_QPA_PLATFORM_PLUGIN_PATH="Z:$VS_WORK/qpa-path"
export OPENSSL_CONF="Z:$VS_WORK/openssl.cnf" OPENSSL_MODULES="Z:$VS_WORK/ossl"
vs_start_viewer
[ -z "$(loaded)" ] || vs_fail "loaded at start-up: $(loaded)"

vs_note "a whole login, OpenSSL included"
vs_log_in "$VS_USER"
vs_wait_for 30 "the status query" vs_requests_at_least status devices
vs_wait_for 20 "the stand-in OpenVPN to run" vs_openvpn_runs
[ -z "$(loaded)" ] || vs_fail "loaded through the login: $(loaded)"

vs_close_window
vs_wait_for 30 "PellucorViewer to exit" sh -c "! kill -0 $VS_VIEWER_PID"
wait "$VS_VIEWER_PID" || true
vs_wait_for 20 "the stand-in OpenVPN to end" vs_openvpn_gone
[ -z "$(loaded)" ] || vs_fail "loaded while closing: $(loaded)"
vs_finish
echo PASS
