#include "trusted_location.h"

#include "platform.h"

#include <QDir>

QString untrustedReason(platform::Platform& platform, const QString& path) {
    const platform::Result<bool> checked =
        platform.onlyAdministratorsMayChange(QDir::toNativeSeparators(path).toStdString());
    return checked.ok ? QString() : QString::fromStdString(checked.error);
}

QString untrustedInstallRootReason(platform::Platform& platform, const QString& installRoot) {
    QString reason = untrustedReason(platform, installRoot);
    // Two levels: the files beside the executable, and those of the plugin and Parameter folders.
    const QDir root(installRoot);
    const QDir::Filters entries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QFileInfo& entry : root.entryInfoList(entries, QDir::Name)) {
        if (reason.isEmpty())
            reason = untrustedReason(platform, entry.absoluteFilePath());
        if (!reason.isEmpty() || !entry.isDir() || entry.isSymLink())
            continue;
        for (const QFileInfo& inner : QDir(entry.absoluteFilePath()).entryInfoList(entries, QDir::Name)) {
            reason = untrustedReason(platform, inner.absoluteFilePath());
            if (!reason.isEmpty())
                break;
        }
    }
    return reason;
}
