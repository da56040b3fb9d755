#pragma once

// The credential files the program has written and not yet deleted, listed in
// "Parameter/credentials.lst" of the install root. A copy that ends without signing out leaves them
// in OpenVPN's config folder; the uninstaller reads the list and removes them. The list is UTF-16LE
// (what the installer reads without a code page), one path with Windows separators per line, each
// ending in CR LF, and, like the files it names, readable by administrators only.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace credentials_record {

// "<install root>/Parameter/credentials.lst".
QString recordPath(const QString& installRoot);

// The list's bytes for `paths`; empty paths are left out.
QByteArray listBytes(const QStringList& paths);

// Replaces the list with the paths that hold a file written by the program; with none, removes it.
// False when the list cannot be written or removed.
bool record(const QString& installRoot, const QStringList& paths);

// Removes the list, once the files it names are deleted. False when it stays.
bool forget(const QString& installRoot);

} // namespace credentials_record
