#pragma once

#include <QString>

// A user-facing text in both languages; the language flag picks one at the moment it is shown.
struct MessagePair {
    const char* chinese; // UTF-8
    const char* english;
};

inline QString pick(const MessagePair& pair, bool chinese) {
    return QString::fromUtf8(chinese ? pair.chinese : pair.english);
}
