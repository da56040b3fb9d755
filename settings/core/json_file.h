#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

// The two settings files ("UseInfo.json" and "path.json") share one on-disk form: the whole document
// on one line, ", " between elements and members, ": " after a key, non-ASCII characters written as
// UTF-8 rather than escaped, keys in the order they were read or built, and no final line break.
// nlohmann's own dump() cannot produce those separators, so this writer does it.
namespace settings::json_file {

using Json = nlohmann::ordered_json;

// The document in the on-disk form.
QByteArray toOneLine(const Json& document);

struct ReadResult {
    bool ok = false;
    Json document;
    QString error; // why the file could not be read or parsed (never its content); set when !ok
};

// Reads and parses a UTF-8 JSON file, keeping the order of keys.
ReadResult readFile(const QString& path);

// Replaces the file with the document in the on-disk form. The new content goes to a temporary file
// that is renamed over the old one only when completely written, so a failed write (full disk,
// unwritable folder, a crash) leaves the previous file as it was. A file that already holds exactly
// these bytes is left untouched.
bool writeFileAtomically(const QString& path, const Json& document, QString* error = nullptr);

// The path of a settings file in the "Parameter" folder of the current working directory.
QString parameterFilePath(const QString& fileName);

} // namespace settings::json_file
