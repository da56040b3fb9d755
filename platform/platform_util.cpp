/*
 * Stateless text helpers: base64 in both directions, a command line split into arguments and
 * joined back, and checks that accept or refuse a host address or a web address. The base64 pair
 * shares one alphabet, which the encoder indexes and the decoder maps back by character ranges.
 * The two command-line functions must change together, because joinCommandLine writes quotes and
 * backslashes for exactly the rules by which splitCommandLine removes them.
 */
#include "platform_util.h"

#include <cctype>

namespace platform::util {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives the position of a character in kAlphabet, or -1 for one outside it. '=' gives -1 too, so
// base64Decode has to deal with padding before it asks.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Only `text` is lowered, so `prefix` must be written in lower case: a capital in it could not
// match.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}
} // namespace

std::string base64Encode(const std::string& bytes) {
    std::string out;
    // Each started group of three bytes becomes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    // One byte fills 8 of the 24 bits, so two characters carry it: "A" is 0x410000, giving indexes
    // 16 and 16 and the text "QQ==".
    if (rest == 1) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += "==";
    } else if (rest == 2) {
        const unsigned v =
            static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(const std::string& text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only in the last two places of the last group. Anywhere else '='
            // reaches base64Value and the text is refused.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) // data after padding
                return std::nullopt;
            v[k] = base64Value(c);
            if (v[k] < 0)
                return std::nullopt;
        }
        // "QQ==" gives 0x410000, the byte "A" followed by sixteen zero bits. "QR==" gives 0x411000
        // and is refused by the check below, so two texts cannot decode to the same bytes.
        const unsigned bits = static_cast<unsigned>(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
        out += static_cast<char>(bits >> 16 & 0xFF);
        if (padding < 2)
            out += static_cast<char>(bits >> 8 & 0xFF);
        if (padding < 1)
            out += static_cast<char>(bits & 0xFF);
        // Canonical form only: the bits the padding stands for must be zero.
        if ((padding == 1 && (bits & 0xFF) != 0) || (padding == 2 && (bits & 0xFFFF) != 0))
            return std::nullopt;
    }
    return out;
}

std::vector<std::string> splitCommandLine(const std::string& parameters) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false; // something (possibly an empty "") has started an argument
    bool quoted = false;
    size_t i = 0;
    const size_t n = parameters.size();
    while (i < n) {
        const char c = parameters[i];
        // The whole run is counted first, because its meaning depends on what follows: three
        // backslashes before a quote give one backslash and a literal quote, three before a letter
        // stay three.
        if (c == '\\') {
            size_t slashes = 0;
            while (i < n && parameters[i] == '\\') {
                ++slashes;
                ++i;
            }
            inArgument = true;
            if (i < n && parameters[i] == '"') {
                current.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    current += '"';
                    ++i;
                }
                // With an even count the quote is handled as a quote on the next round.
            } else {
                current.append(slashes, '\\');
            }
            continue;
        }
        if (c == '"') {
            inArgument = true;
            // A doubled quote inside quotes adds one quote and leaves the quoting on, so both
            // characters are consumed here.
            if (quoted && i + 1 < n && parameters[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                args.push_back(current);
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        current += c;
        inArgument = true;
        ++i;
    }
    // The last argument has no blank after it to end it. A quote left open simply runs to the end
    // of the text.
    if (inArgument)
        args.push_back(current);
    return args;
}

std::string joinCommandLine(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty())
            text += ' ';
        // An empty argument needs quotes or it would vanish when split. Backslashes alone need
        // none, since a bare argument is followed by a blank or the end, not by a quote.
        if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
            text += argument;
            continue;
        }
        text += '"';
        size_t slashes = 0;
        for (const char c : argument) {
            if (c == '\\') {
                ++slashes;
                continue;
            }
            // Backslashes count only before a quote: there each is doubled, and the quote escaped.
            text.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
            slashes = 0;
            text += c;
        }
        // Undoubled, these would escape the closing quote: `a b\` has to become `"a b\\"`.
        text.append(slashes * 2, '\\'); // before the closing quote
        text += '"';
    }
    return text;
}

// Looks at length and characters only, so "1.2.3.4.5" passes; whether the address exists is not
// tested here.
bool isPlainHostAddress(const std::string& address) {
    if (address.empty() || address.size() > 253 || address.front() == '-')
        return false;
    for (const char c : address) {
        const bool allowed = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' ||
                             c == '-' || c == '%' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

bool isWebUrl(const std::string& url) {
    const size_t schemeLength = startsWithNoCase(url, "https://")  ? 8
                                : startsWithNoCase(url, "http://") ? 7
                                                                   : 0;
    if (schemeLength == 0 || url.size() == schemeLength)
        return false;
    for (const char c : url) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and fail the
        // test for blanks.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '"')
            return false;
    }
    return true;
}

} // namespace platform::util
