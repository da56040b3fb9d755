#include "proxy_login_store.h"

#include "app_log.h"
#include "json_file.h"
#include "platform.h"
#include "settings_log_lines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace settings::proxy_login_store {
namespace {

constexpr const char* kProxyKey = "Proxy";
constexpr const char* kUserKey = "User Name";
constexpr const char* kPasswordKey = "Password";

} // namespace

QString filePath(const QString& installRoot) {
    return QDir(installRoot.isEmpty() ? QDir::currentPath() : installRoot)
        .filePath(QStringLiteral("Parameter/proxy.json"));
}

std::optional<ProxyCredentials> load(platform::Platform& platform, AppLog& log, const QString& installRoot,
                                     const ProxyServer& server) {
    const QString path = filePath(installRoot);
    if (!QFile::exists(path))
        return std::nullopt;
    const settings::json_file::ReadResult read = settings::json_file::readFile(path);
    const settings::json_file::Json& document = read.document;
    if (!read.ok || !document.is_object() || !document.contains(kProxyKey) || !document.contains(kUserKey) ||
        !document.contains(kPasswordKey) || !document[kProxyKey].is_string() ||
        !document[kUserKey].is_string() || !document[kPasswordKey].is_string()) {
        log.warning(
            QString::fromUtf8(settings::log_lines::kProxyLoginUnreadable)
                .arg(read.ok ? QString::fromUtf8(settings::log_lines::kProxyLoginNotALogin) : read.error));
        return std::nullopt;
    }
    if (QString::fromStdString(document[kProxyKey].get<std::string>()) != server.hostAndPort())
        return std::nullopt;
    const std::string stored = document[kPasswordKey].get<std::string>();
    // Never a password kept in clear: only a protected one is taken.
    if (!platform::isProtectedText(stored)) {
        log.warning(QString::fromUtf8(settings::log_lines::kProxyLoginInClear));
        return std::nullopt;
    }
    const auto plain = platform.unprotectSecret(stored);
    if (!plain.ok) {
        log.warning(QString::fromUtf8(settings::log_lines::kProxyLoginNotUnprotected)
                        .arg(QString::fromStdString(plain.error)));
        return std::nullopt;
    }
    return ProxyCredentials{QString::fromStdString(document[kUserKey].get<std::string>()),
                            QString::fromStdString(plain.value)};
}

bool save(platform::Platform& platform, const QString& installRoot, const ProxyServer& server,
          const ProxyCredentials& credentials, QString* error) {
    const auto protectedText = platform.protectSecret(credentials.password.toStdString());
    if (!protectedText.ok) {
        if (error)
            *error = QString::fromStdString(protectedText.error);
        return false;
    }
    settings::json_file::Json document = settings::json_file::Json::object();
    document[kProxyKey] = server.hostAndPort().toStdString();
    document[kUserKey] = credentials.user.toStdString();
    document[kPasswordKey] = protectedText.value;
    const QString path = filePath(installRoot);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return settings::json_file::writeFileAtomically(path, document, error);
}

bool forget(const QString& installRoot) {
    const QString path = filePath(installRoot);
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace settings::proxy_login_store
