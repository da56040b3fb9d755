#include "tunnel_proxy.h"

#include "openvpn_config_reader.h"

#include <QDir>

namespace tunnel::via_proxy {

QString authFilePath(const QString& openvpnRoot) {
    QString root = openvpnRoot;
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(root).absoluteFilePath(QStringLiteral("config/http-proxy-auth.txt"));
}

QByteArray authFileContent(const ProxyCredentials& credentials) {
    return credentials.user.toUtf8() + '\n' + credentials.password.toUtf8() + '\n';
}

bool tunnelCanUseProxy(const QByteArray& clientConfig) {
    const openvpn_config::ReadResult read = openvpn_config::read(clientConfig);
    if (!read.ok)
        return false;
    QByteArray protocol = "udp";
    QList<QByteArray> remoteProtocols;
    for (const openvpn_config::Directive& directive : read.directives) {
        if (directive.name == "proto" && !directive.params.isEmpty())
            protocol = directive.params[0];
        if (directive.name == "remote")
            remoteProtocols.append(directive.params.value(2));
    }
    if (remoteProtocols.isEmpty())
        return false;
    for (const QByteArray& own : remoteProtocols) {
        if (!(own.isEmpty() ? protocol : own).startsWith("tcp"))
            return false;
    }
    return true;
}

QString httpProxyOptions(const ProxyServer& server, const QString& authFile) {
    if (!server.isSet())
        return QString();
    QString options = QStringLiteral("--http-proxy %1 %2").arg(server.host).arg(server.port);
    if (!authFile.isEmpty())
        options += QStringLiteral(" \"%1\" basic").arg(authFile);
    return options;
}

} // namespace tunnel::via_proxy
