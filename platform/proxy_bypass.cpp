#include "proxy_bypass.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    const auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

std::vector<std::string> split(const std::string& text, const std::string& separators) {
    std::vector<std::string> parts;
    std::string current;
    for (const char c : text) {
        if (separators.find(c) != std::string::npos) {
            parts.push_back(trimmed(current));
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(trimmed(current));
    parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
    return parts;
}

std::optional<uint32_t> ipv4(const std::string& text) {
    uint32_t value = 0;
    int parts = 0;
    size_t at = 0;
    while (parts < 4) {
        size_t end = at;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && end - at < 4)
            ++end;
        if (end == at || end - at > 3)
            return std::nullopt;
        const int part = std::stoi(text.substr(at, end - at));
        if (part > 255)
            return std::nullopt;
        value = (value << 8) | static_cast<uint32_t>(part);
        ++parts;
        if (parts < 4) {
            if (end >= text.size() || text[end] != '.')
                return std::nullopt;
            at = end + 1;
        } else if (end != text.size()) {
            return std::nullopt;
        }
    }
    return value;
}

bool coversAddress(const std::string& entry, uint32_t address) {
    const auto slash = entry.find('/');
    const auto network = ipv4(entry.substr(0, slash));
    if (!network)
        return false;
    int bits = 32;
    if (slash != std::string::npos) {
        const std::string count = entry.substr(slash + 1);
        if (count.empty() || count.size() > 2 ||
            !std::all_of(count.begin(), count.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        bits = std::stoi(count);
        if (bits > 32)
            return false;
    }
    const uint32_t mask = bits == 0 ? 0 : ~uint32_t{0} << (32 - bits);
    return (address & mask) == (*network & mask);
}

// '*' any run, '?' one character.
bool wildcardMatch(const std::string& pattern, const std::string& text) {
    size_t p = 0, t = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool bypassedByNoProxy(const std::string& host, const std::string& noProxy) {
    const std::string name = lower(host);
    const auto address = ipv4(name);
    for (std::string entry : split(lower(noProxy), ",")) {
        if (entry == "*")
            return true;
        if (address) {
            if (coversAddress(entry, *address))
                return true;
            continue;
        }
        const auto colon = entry.rfind(':');
        if (colon != std::string::npos && entry.find(':') == colon)
            entry.erase(colon);
        while (!entry.empty() && entry.front() == '.')
            entry.erase(0, 1);
        if (entry.empty())
            continue;
        if (name == entry || (name.size() > entry.size() &&
                              name.compare(name.size() - entry.size(), entry.size(), entry) == 0 &&
                              name[name.size() - entry.size() - 1] == '.'))
            return true;
    }
    return false;
}

std::string hostOfUrl(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos)
        return {};
    const std::string protocol = lower(url.substr(0, scheme));
    if (protocol != "http" && protocol != "https")
        return {};
    const auto begin = scheme + 3;
    auto end = url.find_first_of(":/?#", begin);
    if (end == std::string::npos)
        end = url.size();
    return url.substr(begin, end - begin);
}

bool bypassedByWindowsList(const std::string& host, const std::string& bypassList) {
    const std::string name = lower(host);
    for (const std::string& entry : split(lower(bypassList), "; \t\r\n")) {
        if (entry == "<local>") {
            if (name.find('.') == std::string::npos)
                return true;
            continue;
        }
        if (wildcardMatch(entry, name))
            return true;
    }
    return false;
}

} // namespace platform
