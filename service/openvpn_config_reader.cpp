#include "openvpn_config_reader.h"

#include <algorithm>

namespace service::openvpn_config {
namespace {

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// OpenVPN separates words with what C's isspace() accepts.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Why a line cannot be read safely; empty when it can. `counted` is the line as OpenVPN measures it
// (the first line with its byte-order mark).
QString lineProblem(const QByteArray& line, int counted) {
    if (counted > kMaxLineBytes)
        return QStringLiteral("a line longer than %1 bytes").arg(kMaxLineBytes);
    for (const char c : line) {
        if (isControl(c) && !isBlank(c))
            return QStringLiteral("a control character");
    }
    return {};
}

// OpenVPN writes parameters into its log as they are: a CR or LF in one would start a line of the
// parameter's own making in the log the program reads.
bool holdsControl(const QByteArray& word) {
    return std::any_of(word.cbegin(), word.cend(), isControl);
}

struct Words {
    QList<QByteArray> words;
    QString error;
};

// Splits one line into words with OpenVPN's quoting and escapes; stops at a comment.
Words splitWords(const QByteArray& line) {
    enum class State { Between, Unquoted, DoubleQuoted, SingleQuoted };
    Words result;
    State state = State::Between;
    bool escaped = false;
    QByteArray word;
    for (const char c : line) {
        if (!escaped && c == '\\' && state != State::SingleQuoted) {
            escaped = true;
            continue;
        }
        bool keep = false;
        bool ends = false;
        switch (state) {
        case State::Between:
            // An escaped blank between words is dropped, not the start of a word; "#" and ";"
            // begin a comment even when escaped.
            if (!isBlank(c)) {
                if (c == '#' || c == ';')
                    return result;
                if (!escaped && c == '"') {
                    state = State::DoubleQuoted;
                } else if (!escaped && c == '\'') {
                    state = State::SingleQuoted;
                } else {
                    state = State::Unquoted;
                    keep = true;
                }
            }
            break;
        case State::Unquoted:
            ends = !escaped && isBlank(c);
            keep = !ends;
            break;
        case State::DoubleQuoted:
            ends = !escaped && c == '"';
            keep = !ends;
            break;
        case State::SingleQuoted:
            ends = c == '\'';
            keep = !ends;
            break;
        }
        if (keep) {
            // OpenVPN refuses any other escape.
            if (escaped && c != '\\' && c != '"' && !isBlank(c)) {
                result.error = QStringLiteral("a backslash before a character it does not escape");
                return result;
            }
            word += c;
        }
        if (ends) {
            result.words.append(word);
            word.clear();
            state = State::Between;
        }
        escaped = false;
    }
    if (escaped)
        result.error = QStringLiteral("a backslash at the end of a line");
    else if (state == State::DoubleQuoted || state == State::SingleQuoted)
        result.error = QStringLiteral("a quotation left open");
    else if (state == State::Unquoted)
        result.words.append(word);
    return result;
}

bool isTag(const QByteArray& word) {
    return word.size() >= 2 && word.startsWith('<') && word.endsWith('>');
}

int firstNonBlank(const QByteArray& line) {
    int at = 0;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    return at;
}

} // namespace

ReadResult read(const QByteArray& text) {
    ReadResult result;
    const bool marked = text.startsWith(kByteOrderMark);
    const QByteArray body = marked ? text.mid(kByteOrderMark.size()) : text;
    QList<QByteArray> lines = body.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the final line end ends the last line, it does not start another

    auto fail = [&result](int line, const QString& why) {
        result.errorLine = line;
        result.error = why;
        result.directives.clear();
        result.blocks.clear();
        return result;
    };

    InlineBlock* open = nullptr;
    for (int index = 0; index < lines.size(); ++index) {
        const QByteArray& line = lines[index];
        const int number = index + 1;
        // OpenVPN measures the first line before it skips the mark.
        const int counted = line.size() + (index == 0 && marked ? kByteOrderMark.size() : 0);
        const QString problem = lineProblem(line, counted);
        if (!problem.isEmpty())
            return fail(number, problem);

        if (open) {
            // OpenVPN ends a block at the first line that starts, after blanks, with its closing tag.
            const QByteArray closing = "</" + open->tag + '>';
            const int start = firstNonBlank(line);
            if (line.mid(start, closing.size()) != closing) {
                open->content += line + '\n';
                continue;
            }
            const QByteArray rest = line.mid(start + closing.size());
            if (firstNonBlank(rest) != rest.size())
                return fail(number, QStringLiteral("words after a closing tag"));
            open = nullptr;
            continue;
        }

        const Words split = splitWords(line);
        if (!split.error.isEmpty())
            return fail(number, split.error);
        if (split.words.isEmpty())
            continue;
        if (split.words.size() > kMaxWords)
            return fail(number, QStringLiteral("more words on a line than OpenVPN reads"));
        if (std::any_of(split.words.cbegin(), split.words.cend(), holdsControl))
            return fail(number, QStringLiteral("a control character in a word"));
        const QByteArray& first = split.words.first();
        if (isTag(first)) {
            if (first.startsWith("</"))
                return fail(number, QStringLiteral("a closing tag outside a block"));
            if (split.words.size() > 1)
                return fail(number, QStringLiteral("words after an opening tag"));
            result.blocks.append(InlineBlock{first.mid(1, first.size() - 2), QByteArray(), number});
            open = &result.blocks.last();
            continue;
        }
        Directive directive;
        // OpenVPN drops the dashes only from a name longer than them.
        directive.name = first.startsWith("--") && first.size() > 2 ? first.mid(2) : first;
        directive.params = split.words.mid(1);
        directive.line = number;
        result.directives.append(directive);
    }
    if (open)
        return fail(open->line, QStringLiteral("a block never closed"));
    result.ok = true;
    return result;
}

} // namespace service::openvpn_config
