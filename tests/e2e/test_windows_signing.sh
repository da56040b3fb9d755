#!/usr/bin/env bash
# Code signing of the Windows program: scripts/windows-package with a throwaway certificate authority
# and code-signing certificate made here (no key is ever kept) signs every PE file it ships (the
# program, its DLLs and plugins, the MSI helper, OpenVPN's executable and DLLs, the installer) and
# the MSI with Authenticode, SHA-256; each verifies against that CA (osslsigncode verify), not
# against another, and a copy changed in one byte after signing fails. The uninstaller the
# installer writes is signed too: the installer runs under Wine and its Uninstall.exe is checked.
# Every signature carries an RFC 3161 time stamp of a time-stamping service run here (openssl ts
# behind a small HTTP responder on 127.6.32.1, inside the test's network namespace).
# Usage: test_windows_signing.sh PELLUCOR_VIEWER_EXE (in the folder scripts/windows-build makes).
# Runs in private network and process namespaces; exit 77 = skipped.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/wine_installer_support.sh"
exe=$(realpath -e "${1:?usage: $0 PELLUCOR_VIEWER_EXE}")
build=$(dirname "$(dirname "$exe")")
built=$(ls "$build"/PellucorViewer-*.msi 2>/dev/null | head -n 1)
[ -n "$built" ] || { echo "FAIL: no MSI beside $exe"; exit 1; }
version=$(basename "$built" .msi)
version=${version#PellucorViewer-}
for tool in osslsigncode openssl wixl makensis Xvfb socat; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done

echo "== a throwaway CA and code-signing certificate"
pki=$work/pki
mkdir -p "$pki"
make_ca() { # NAME
    openssl req -x509 -newkey rsa:3072 -nodes -keyout "$pki/$1.key" -out "$pki/$1.pem" -days 2 \
        -subj "/CN=$1 test CA" -addext basicConstraints=critical,CA:true \
        -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
}
make_ca signing-ca
make_ca other-ca
openssl req -newkey rsa:3072 -nodes -keyout "$pki/signer.key" -out "$pki/signer.csr" \
    -subj "/CN=Pellucor test code signing/O=Pellucor" 2>/dev/null
printf '%s\n' 'basicConstraints=critical,CA:false' 'keyUsage=critical,digitalSignature' \
    'extendedKeyUsage=codeSigning' >"$pki/signer.ext"
openssl x509 -req -in "$pki/signer.csr" -CA "$pki/signing-ca.pem" -CAkey "$pki/signing-ca.key" \
    -CAcreateserial -days 2 -extfile "$pki/signer.ext" -out "$pki/signer.pem" 2>/dev/null
cat "$pki/signer.pem" "$pki/signing-ca.pem" >"$pki/chain.pem"

echo "== a time-stamping service"
openssl req -newkey rsa:3072 -nodes -keyout "$pki/tsa.key" -out "$pki/tsa.csr" -subj "/CN=Pellucor test TSA" 2>/dev/null
printf '%s\n' 'basicConstraints=critical,CA:false' 'keyUsage=critical,digitalSignature' \
    'extendedKeyUsage=critical,timeStamping' >"$pki/tsa.ext"
openssl x509 -req -in "$pki/tsa.csr" -CA "$pki/signing-ca.pem" -CAkey "$pki/signing-ca.key" \
    -CAcreateserial -days 2 -extfile "$pki/tsa.ext" -out "$pki/tsa.pem" 2>/dev/null
echo 01 >"$pki/tsa.serial"
cat >"$pki/tsa.cnf" <<CNF
[ tsa ]
default_tsa = test_tsa
[ test_tsa ]
serial = $pki/tsa.serial
signer_cert = $pki/tsa.pem
certs = $pki/signing-ca.pem
signer_key = $pki/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.4146.2.3
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
CNF
# One HTTP request per connection: the query after the headers, the reply of openssl ts.
cat >"$work/tsa-responder" <<'RESPONDER'
#!/usr/bin/env bash
set -euo pipefail
length=0
while IFS= read -r line; do
    line=${line%$'\r'}
    [ -n "$line" ] || break
    case "${line,,}" in content-length:*) length=${line#*: } ;; esac
done
exchange=$(mktemp -d "$TSA_WORK/exchange.XXXXXX")
head -c "$length" >"$exchange/query"
openssl ts -reply -config "$TSA_CONFIG" -queryfile "$exchange/query" -out "$exchange/reply" 2>"$exchange/error"
printf 'HTTP/1.0 200 OK\r\nContent-Type: application/timestamp-reply\r\nContent-Length: %d\r\n\r\n' \
    "$(stat -c %s "$exchange/reply")"
cat "$exchange/reply"
echo "$exchange" >>"$TSA_WORK/answered"
RESPONDER
chmod +x "$work/tsa-responder"
mkdir "$work/tsa"
TSA_WORK=$work/tsa TSA_CONFIG=$pki/tsa.cnf socat TCP-LISTEN:8318,bind=127.6.32.1,reuseaddr,fork \
    EXEC:"$work/tsa-responder" 2>"$work/tsa/socat.log" &
wi_stop+=($!)
wait_until 10 "the time-stamping service" sh -c "ss -ltn | grep -q '127.6.32.1:8318'"

echo "== signed packages"
toolchain=$("$src/scripts/windows-toolchain" 2>/dev/null | tail -n 1)
openvpn=$("$src/scripts/windows-openvpn" "$toolchain" 2>/dev/null | tail -n 1)
out=$work/out
PELLUCOR_VERSION=$version PELLUCOR_SIGN_CERT=$pki/chain.pem PELLUCOR_SIGN_KEY=$pki/signer.key \
    PELLUCOR_TIMESTAMP_URL=http://127.6.32.1:8318/ \
    "$src/scripts/windows-package" "$build/app/PellucorViewer.exe" "$toolchain" "$openvpn" "$out" \
    >"$work/package.log" 2>&1 || { cat "$work/package.log"; fail "windows-package failed"; }
grep -q 'signing with subject=CN = Pellucor test code signing' "$work/package.log" ||
    fail "windows-package did not say that it signs: $(cat "$work/package.log")"

verified() { # FILE [CA]: signed with SHA-256 by a certificate of that CA, time-stamped by the service
    local report ca=${2:-$pki/signing-ca.pem}
    report=$(osslsigncode verify -CAfile "$ca" -TSA-CAfile "$ca" -in "$1" 2>&1) || return 1
    grep -q '^Signature verification: ok' <<<"$report" && grep -qi 'digest algorithm *: *SHA256' <<<"$report" &&
        grep -q '^Timestamp Server Signature verification: ok' <<<"$report" &&
        grep -q 'Subject: /CN=Pellucor test TSA' <<<"$report"
}
count=0
while IFS= read -r -d '' file; do
    verified "$file" || fail "not signed, or not verified against the CA: ${file#"$out/"}"
    count=$((count + 1))
done < <(find "$out/PellucorViewer" "$out/openvpn" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
[ "$count" -ge 15 ] || fail "only $count PE files were found to check"
verified "$out/PellucorViewer/PellucorViewer.exe" "$pki/other-ca.pem" && fail "verified against a CA that did not sign"
for package in "$out/PellucorViewer-$version-setup.exe" "$out/PellucorViewer-$version.msi"; do
    verified "$package" || fail "not signed: $(basename "$package")"
done
echo "   $count PE files, the installer and the MSI verified, $(wc -l <"$work/tsa/answered") time stamps served"

echo "== one byte changed after signing fails"
tampered() { # FILE OFFSET
    cp "$1" "$work/tampered"
    local byte
    byte=$(od -An -tu1 -j "$2" -N1 "$work/tampered" | tr -d ' ')
    printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of="$work/tampered" bs=1 seek="$2" conv=notrunc status=none
    ! verified "$work/tampered"
}
size=$(stat -c %s "$out/PellucorViewer/PellucorViewer.exe")
tampered "$out/PellucorViewer/PellucorViewer.exe" $((size / 2)) || fail "a changed PellucorViewer.exe still verifies"
tampered "$out/PellucorViewer/Qt5Core.dll" 4096 || fail "a changed Qt5Core.dll still verifies"
size=$(stat -c %s "$out/PellucorViewer-$version.msi")
tampered "$out/PellucorViewer-$version.msi" $((size / 2)) || fail "a changed MSI still verifies"

echo "== the uninstaller the installer writes"
wi_start_session "$build/wine-template"
"$WINELOADER" "$out/PellucorViewer-$version-setup.exe" /S </dev/null >/dev/null 2>&1 || fail "the installer exited with $?"
uninstaller="$WINEPREFIX/drive_c/Program Files/Pellucor Viewer/Uninstall.exe"
[ -f "$uninstaller" ] || fail "no uninstaller"
verified "$uninstaller" || fail "the uninstaller is not signed"
echo "PASS"
