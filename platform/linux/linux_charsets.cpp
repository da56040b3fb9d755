#include "linux_charsets.h"

#include "linux_files.h"

#include <cerrno>
#include <cstddef>
#include <memory>
#include <utility>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace platform::linux_backend {
namespace {

std::string localeCharset() {
    // A locale object of our own reads the environment's choice whether or not the program called
    // setlocale, and nl_langinfo_l on it is safe on any thread (the heartbeat decodes on its own).
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return "ANSI_X3.4-1968";
    std::string charset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return charset;
}

std::string normalisedCharset(const std::string& name) {
    std::string out;
    for (const char c : name) {
        if (c == '-' || c == '_' || c == '.' || c == ' ')
            continue;
        out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return out;
}

std::string latin1ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | b >> 6);
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

Result<std::string> iconvToUtf8(const std::string& bytes, const std::string& charset) {
    const iconv_t cd = ::iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return Result<std::string>::failure("unknown charset " + charset);
    std::unique_ptr<void, int (*)(iconv_t)> closer(cd, ::iconv_close);
    std::string input = bytes;
    char* in = input.data();
    size_t inLeft = input.size();
    std::string out(bytes.size() * 4 + 16, '\0');
    size_t produced = 0;
    // One pass over the input, then one call without input that ends any shift state.
    bool flushing = false;
    while (true) {
        char* outPtr = out.data() + produced;
        size_t outLeft = out.size() - produced;
        const size_t rc = flushing ? ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                   : ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        produced = static_cast<size_t>(outPtr - out.data());
        if (rc == static_cast<size_t>(-1)) {
            if (error == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            const size_t offset = input.size() - inLeft;
            if (error == EILSEQ)
                return Result<std::string>::failure("byte sequence not defined in " + charset +
                                                    " at offset " + std::to_string(offset));
            if (error == EINVAL)
                return Result<std::string>::failure("incomplete " + charset + " sequence at the end");
            return Result<std::string>::failure("cannot decode " + charset + ": " + errnoText(error));
        }
        if (flushing)
            break;
        if (inLeft == 0)
            flushing = true;
    }
    out.resize(produced);
    return Result<std::string>::success(std::move(out));
}

} // namespace

// On Windows this reads text in the ANSI code page, an 8-bit charset. Here the counterpart is the
// locale's charset when that is an 8-bit (or legacy multi-byte) one. A UTF-8 or plain ASCII locale
// has no legacy charset: callers that expect UTF-8 try it before calling this, so what reaches us
// is not valid UTF-8, and Latin-1, which defines every byte, turns it into readable text instead of
// an error, as code page 1252 does on an English Windows.
Result<std::string> decodeLegacyCodePage(const std::string& bytes, const std::string& legacyCharset) {
    const std::string charset = legacyCharset.empty() ? localeCharset() : legacyCharset;
    const std::string normalised = normalisedCharset(charset);
    if (normalised == "UTF8" || normalised == "ANSIX341968" || normalised == "ASCII" ||
        normalised == "USASCII" || normalised == "ISO88591" || normalised == "LATIN1")
        return Result<std::string>::success(latin1ToUtf8(bytes));
    if (bytes.empty())
        return Result<std::string>::success({});
    return iconvToUtf8(bytes, charset);
}

} // namespace platform::linux_backend
