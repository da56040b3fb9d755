#pragma once

// The credential files the program has written and not yet deleted, listed in
// "Parameter/credentials.lst" of the install root. A copy that ends without signing out leaves them
// in OpenVPN's config folder; the uninstaller reads the list and removes them, but only a file that
// still is what the program wrote (another profile may have written one of the same name since).
// The list is UTF-16LE (what the installer reads without a code page), three lines per file, each
// ending in CR LF: the path with Windows separators, the size in bytes in decimal, and the SHA-256
// of the content in lower-case hexadecimal. Like the files it names, it is readable by
// administrators only.

#include "written_file.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace login::credentials_record {

// "<install root>/Parameter/credentials.lst".
QString recordPath(const QString& installRoot);

// The list's bytes for `files`; files without a path are left out.
QByteArray listBytes(const QList<WrittenFile>& files);

// Replaces the list with the files the program has written; with none, removes it. False when the
// list cannot be written or removed.
bool record(const QString& installRoot, const QList<WrittenFile>& files);

// Removes the list, once the files it names are deleted. False when it stays.
bool forget(const QString& installRoot);

} // namespace login::credentials_record
