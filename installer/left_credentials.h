// The credential files a copy of the program that ended without signing out left behind, as it
// listed them in Parameter\credentials.lst (login/core/credentials_record.h has the format).
#pragma once

#include <string>

namespace left_credentials {

// Deletes each listed file that the program could have written (a credential file's extension,
// crt, key or ovpn, or the tunnel's proxy login "http-proxy-auth.txt", in a folder named "config",
// named by a drive path without "..") and that still is what it wrote (the recorded size and
// SHA-256), whatever else the list holds; then the list. One line on standard output for each
// listed file left in place, with the reason. Exit code 0, or 1 when the list stays.
int removeFrom(const std::wstring& installFolder);

} // namespace left_credentials
