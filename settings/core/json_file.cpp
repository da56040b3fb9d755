#include "json_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace settings::json_file {
namespace {

void appendString(QByteArray& out, const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0x0F];
            } else {
                // Multi-byte UTF-8 sequences pass through unchanged: the files keep non-ASCII text as is.
                out += c;
            }
        }
    }
    out += '"';
}

void appendValue(QByteArray& out, const Json& value) {
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ", ";
            first = false;
            appendString(out, it.key());
            out += ": ";
            appendValue(out, it.value());
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ", ";
            first = false;
            appendValue(out, element);
        }
        out += ']';
        break;
    }
    case Json::value_t::string:
        appendString(out, value.get_ref<const std::string&>());
        break;
    default:
        // null, booleans and numbers have a single spelling.
        out += QByteArray::fromStdString(value.dump());
    }
}

bool holdsExactly(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == bytes;
}

} // namespace

QByteArray toOneLine(const Json& document) {
    QByteArray out;
    appendValue(out, document);
    return out;
}

ReadResult readFile(const QString& path) {
    ReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    try {
        result.document = Json::parse(bytes.begin(), bytes.end());
        result.ok = true;
    } catch (const Json::parse_error& e) {
        // The parser's own text quotes what it was reading, which in "UseInfo.json" can be a
        // password: only the fact and the place are told.
        result.error = QStringLiteral("not valid JSON at byte %1").arg(static_cast<qulonglong>(e.byte));
    } catch (const Json::exception&) {
        result.error = QStringLiteral("not valid JSON");
    }
    return result;
}

bool writeFileAtomically(const QString& path, const Json& document, QString* error) {
    const QByteArray bytes = toOneLine(document);
    // Every start-up saves the tool paths again, mostly unchanged: an identical file is left as it
    // is rather than replaced, which would wait for the disk each time.
    if (holdsExactly(path, bytes))
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Flushed here because commit() (Qt 5.15) only notices a failure of the writes themselves: the
    // buffered bytes reach the disk in its close(), and a partial write there (a full or failing
    // device) would still rename the truncated file over the good one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString parameterFilePath(const QString& fileName) {
    return QDir::current().filePath(QStringLiteral("Parameter/") + fileName);
}

} // namespace settings::json_file
