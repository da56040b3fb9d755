#pragma once

// Reads an OpenVPN 2.6 configuration file the way OpenVPN itself does, so that what is checked is
// what OpenVPN will act on: a UTF-8 byte-order mark at the start, blanks (space, tab, CR, VT, FF)
// between words, "#" or ";" starting a word begins a comment (escaped or not), words in double quotes
// (backslash escapes "\\", "\"" and "\<blank>" apply) or single quotes (taken literally), an escaped
// blank between words is dropped, a quote inside an unquoted word is an ordinary character, a leading
// "--" on an option name longer than it, and inline blocks "<tag>" ... "</tag>" whose lines are data.
// Option names are not folded: OpenVPN matches them exactly.
//
// Anything OpenVPN would read differently, or that this reader cannot be sure OpenVPN reads the same
// way, is refused rather than guessed at: a line of 255 bytes or more (OpenVPN's limit, the first
// line's byte-order mark counted), a control byte, a word holding a control character (CR and the
// other blanks included: OpenVPN would write it into its log), more than 16 words on a line (OpenVPN
// ignores the rest), a bad or trailing backslash, a quote left open, a block never closed, a closing tag with
// anything after it, a closing tag outside a block. The reasons name the fact and the line, never the
// text of the configuration.

#include <QByteArray>
#include <QList>
#include <QString>

namespace service::openvpn_config {

struct Directive {
    QByteArray name;          // without a leading "--"
    QList<QByteArray> params; // after quotes and escapes
    int line = 0;             // counted from 1
};

struct InlineBlock {
    QByteArray tag;     // "ca" for "<ca>"
    QByteArray content; // the lines between the tags, each ended with LF
    int line = 0;       // of the opening tag
};

struct ReadResult {
    bool ok = false;
    QList<Directive> directives; // in file order
    QList<InlineBlock> blocks;   // in file order
    int errorLine = 0;           // when !ok
    QString error;               // when !ok: what is wrong, never the text itself
};

// Longest line, line end not counted, that OpenVPN reads as one line; the first line's byte-order
// mark counts.
inline constexpr int kMaxLineBytes = 254;

// Words OpenVPN reads on one line: the option name and 15 parameters. It drops the rest unread.
inline constexpr int kMaxWords = 16;

ReadResult read(const QByteArray& text);

} // namespace service::openvpn_config
