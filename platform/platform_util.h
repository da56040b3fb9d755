#pragma once

// Small pieces both backends share; plain C++17, no system call.

#include <optional>
#include <string>
#include <vector>

namespace platform::util {

// Standard base64 (RFC 4648, with padding).
std::string base64Encode(const std::string& bytes);
// Strict decoding: no blanks, no missing or misplaced padding, no bits set past the data.
std::optional<std::string> base64Decode(const std::string& text);

// Splits a parameter text into arguments by the rules Windows programs apply to their command line
// (the C runtime's rules since 2008): blanks and tabs separate arguments outside double quotes;
// double quotes group and are removed; 2n backslashes before a quote give n backslashes and the quote
// groups, 2n+1 give n backslashes and a literal quote; other backslashes are literal; inside quotes a
// doubled quote gives a literal quote; "" gives an empty argument.
std::vector<std::string> splitCommandLine(const std::string& parameters);

// The inverse: one command-line text that splitCommandLine (and so every Windows program's C
// runtime) takes apart into exactly `arguments`. Arguments without blanks, tabs or quotes stay bare.
std::string joinCommandLine(const std::vector<std::string>& arguments);

// Whether `address` can be handed to ping as its one argument: a host name or an IPv4/IPv6 address
// (letters, digits, '.', ':', '-', '%' for an IPv6 zone, '_'), not starting with '-' so that it can
// never read as an option, and not empty.
bool isPlainHostAddress(const std::string& address);

// Whether `url` is an absolute http or https address without control characters or blanks: the only
// kind the browser is asked to open, so that a mistyped or planted setting cannot run a local program.
bool isWebUrl(const std::string& url);

} // namespace platform::util
