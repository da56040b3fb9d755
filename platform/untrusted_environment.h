#pragma once

// The environment variables through which whoever starts the program could make a library it loads
// read a file or load code. The elevated program inherits the user's own environment (on Windows the
// per-user environment key, which needs no rights to change), so these are removed before anything
// else runs.

#include <string>
#include <vector>

namespace platform {

// Whether `name` is one of them: every variable starting with "OPENSSL_" (OpenSSL's configuration
// file, its include folder, engine and provider folders, debug and CPU switches), the certificate
// and CT log files OpenSSL would read, the Qt variables that name plugin folders, plugins to load,
// libraries, logging configuration or font and icon folders, and the folder glibc's iconv loads its
// converters from. Letter case is ignored on Windows, as the system does for variable names.
bool isUntrustedEnvironmentName(const std::string& name);

// Removes every such variable from this process's environment (on Windows from the system's block
// and from the C runtime's copy, which the libraries read through getenv), so that neither the
// libraries nor the programs started later see them. Returns the names removed.
std::vector<std::string> removeUntrustedEnvironment();

} // namespace platform
