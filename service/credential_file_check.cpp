/*
 * Decides whether received bytes are nothing but PEM blocks of one requested kind. holds() walks
 * the content line by line, either between blocks or inside one, and passes each label to
 * labelAllowed() and each finished body to bodyValid(). After the last line it judges the number
 * and order of the labels collected. No state survives a call, and the first failed check ends it
 * with false.
 */
#include "credential_file_check.h"

#include <QList>

namespace service::credential_files {
namespace {

const QByteArray kStaticKeyLabel = QByteArrayLiteral("OpenVPN Static key V1");
// Two hex digits per byte, so 512 digits summed over the lines of the body.
constexpr int kStaticKeyHexDigits = 2 * 256;

bool isBlankLine(const QByteArray& line) {
    return line.trimmed().isEmpty();
}

bool isBase64Line(const QByteArray& line) {
    if (line.isEmpty())
        return false;
    for (const char c : line) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '+' || c == '/' || c == '=';
        if (!ok)
            return false;
    }
    return true;
}

bool isHexLine(const QByteArray& line) {
    if (line.isEmpty())
        return false;
    for (const char c : line) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// Labels are compared whole, so "ENCRYPTED PRIVATE KEY" does not pass as a private key.
bool labelAllowed(Kind kind, const QByteArray& label) {
    switch (kind) {
    case Kind::Certificates:
        return label == "CERTIFICATE";
    case Kind::PrivateKey:
        return label == "PRIVATE KEY" || label == "RSA PRIVATE KEY" || label == "EC PRIVATE KEY" ||
               label == "EC PARAMETERS";
    case Kind::StaticKey:
        return label == kStaticKeyLabel;
    }
    return false;
}

bool bodyValid(Kind kind, const QList<QByteArray>& body) {
    if (body.isEmpty())
        return false;
    if (kind == Kind::StaticKey) {
        int digits = 0;
        for (const QByteArray& line : body) {
            if (!isHexLine(line))
                return false;
            digits += line.size();
        }
        return digits == kStaticKeyHexDigits;
    }
    QByteArray joined;
    for (const QByteArray& line : body) {
        if (!isBase64Line(line))
            return false;
        joined += line;
    }
    // The lines are joined first because a group of four characters may span two of them. The
    // abort option makes bad input an error; Qt's default would skip it.
    const auto decoded = QByteArray::fromBase64Encoding(joined, QByteArray::AbortOnBase64DecodingErrors);
    return decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok && !decoded.decoded.isEmpty();
}

} // namespace

bool holds(Kind kind, const QByteArray& content) {
    QList<QByteArray> lines = content.split('\n');
    QByteArray label;         // of the block being read; empty between blocks
    QList<QByteArray> body;   // its lines so far
    QList<QByteArray> labels; // of the blocks read, in order
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (label.isEmpty()) {
            if (isBlankLine(line))
                continue;
            if (kind == Kind::StaticKey && labels.isEmpty() && line.startsWith('#'))
                continue;
            // The opening takes 11 characters and the closing dashes 5, so 16 or fewer leave no
            // label, and an empty label would read as "between blocks". "-----BEGIN
            // CERTIFICATE-----" has 27, which gives mid(11, 11).
            if (!line.startsWith("-----BEGIN ") || !line.endsWith("-----") || line.size() <= 16)
                return false;
            label = line.mid(11, line.size() - 16);
            if (!labelAllowed(kind, label))
                return false;
            body.clear();
            continue;
        }
        if (line == "-----END " + label + "-----") {
            if (!bodyValid(kind, body))
                return false;
            labels.append(label);
            label.clear();
            continue;
        }
        // A line that is not the matching end lands here, even another BEGIN line; its dashes then
        // fail the character test in bodyValid().
        body.append(line);
    }
    // Refuses a block left open, and content without a block, such as an empty file.
    if (!label.isEmpty() || labels.isEmpty())
        return false;
    switch (kind) {
    case Kind::Certificates:
        return true;
    case Kind::StaticKey:
        return labels.size() == 1;
    case Kind::PrivateKey:
        // Parameters, if any, come first; exactly one key.
        if (labels.size() == 2)
            return labels[0] == "EC PARAMETERS" && labels[1] != "EC PARAMETERS";
        return labels.size() == 1 && labels[0] != "EC PARAMETERS";
    }
    return false;
}

} // namespace service::credential_files
