#include "proxy_choice.h"

#include "deployment_settings.h"
#include "platform.h"
#include "step_wait.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace service::proxy_choice {
namespace {

constexpr qint64 kLookupPollMs = 20;

bool failed(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

bool isHostName(const QString& host) {
    static const QRegularExpression name(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-"
                       "z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return name.match(host).hasMatch();
}

// One entry's value: "host:port" or an address with a scheme.
bool parseEntry(QString value, ProxyServer& server, std::optional<ProxyCredentials>& credentials,
                QString* error) {
    if (!value.contains(QLatin1String("://")))
        value.prepend(QLatin1String("http://"));
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid())
        return failed(error, QStringLiteral("the proxy address cannot be read"));
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http"))
        return failed(error,
                      QStringLiteral("a %1 proxy is not supported; only HTTP proxies are").arg(scheme));
    const QString host = url.host();
    if (!isHostName(host) && !isDottedIpv4(host))
        return failed(error, QStringLiteral("the proxy host cannot be read"));
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        return failed(error, QStringLiteral("the proxy address has a path"));
    const int port = url.port(80);
    if (port < 1 || port > 65535)
        return failed(error, QStringLiteral("the proxy port is out of range"));
    server = ProxyServer{host, static_cast<quint16>(port)};
    credentials.reset();
    if (!url.userName().isEmpty())
        credentials = ProxyCredentials{url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded)};
    return true;
}

} // namespace

bool parseProxyText(const QString& text, ProxyServer& server, std::optional<ProxyCredentials>& credentials,
                    QString* error) {
    server = ProxyServer{};
    credentials.reset();
    QString https;
    QString http;
    QString plain;
    QString other;
    const QStringList entries = text.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (entry.compare(QLatin1String("DIRECT"), Qt::CaseInsensitive) == 0)
            continue;
        const int equals = entry.indexOf(QLatin1Char('='));
        const int scheme = entry.indexOf(QLatin1String("://"));
        if (equals < 0 || (scheme >= 0 && scheme < equals)) {
            if (plain.isEmpty())
                plain = entry;
            continue;
        }
        const QString kind = entry.left(equals).toLower();
        const QString value = entry.mid(equals + 1);
        if (kind == QLatin1String("https") && https.isEmpty())
            https = value;
        else if (kind == QLatin1String("http") && http.isEmpty())
            http = value;
        else if (other.isEmpty())
            other = kind;
    }
    const QString chosen = !https.isEmpty() ? https : !http.isEmpty() ? http : plain;
    if (chosen.isEmpty()) {
        if (!other.isEmpty())
            return failed(error,
                          QStringLiteral("a %1 proxy is not supported; only HTTP proxies are").arg(other));
        return true; // direct
    }
    return parseEntry(chosen, server, credentials, error);
}

bool parseProxySetting(const QString& text, ProxySetting& setting, QString* error) {
    if (text == QLatin1String("system")) {
        setting = ProxySetting{};
        return true;
    }
    if (text == QLatin1String("none")) {
        setting = ProxySetting{ProxySetting::Mode::None, {}};
        return true;
    }
    static const QRegularExpression hostPort(QStringLiteral("^([^:/@\\s]+):(\\d{1,5})$"));
    const QRegularExpressionMatch match = hostPort.match(text);
    if (!match.hasMatch())
        return failed(error, QStringLiteral("\"proxy\" must be \"system\", \"none\" or \"host:port\""));
    const QString host = match.captured(1);
    const int port = match.captured(2).toInt();
    if (!isHostName(host) && !isDottedIpv4(host))
        return failed(
            error, QStringLiteral("the proxy host \"%1\" is not a host name or an IPv4 address").arg(host));
    if (port < 1 || port > 65535)
        return failed(error, QStringLiteral("the proxy port %1 is out of range").arg(port));
    setting = ProxySetting{ProxySetting::Mode::Named, ProxyServer{host, static_cast<quint16>(port)}};
    return true;
}

QString serviceUrl(const QString& address, quint16 port) {
    return QStringLiteral("https://%1:%2/").arg(address).arg(port);
}

Choice choose(const ProxySetting& setting, platform::Platform& platform, const QString& url,
              std::chrono::milliseconds limit) {
    Choice choice;
    switch (setting.mode) {
    case ProxySetting::Mode::None:
        return choice;
    case ProxySetting::Mode::Named:
        choice.server = setting.named;
        choice.from = QStringLiteral("deployment");
        return choice;
    case ProxySetting::Mode::System:
        break;
    }

    // The lookup may fetch and run a configuration script: it runs beside the step, which waits for
    // it as for any network step. A lookup that outlasts the wait finishes into state nobody reads.
    struct Lookup {
        std::atomic<bool> done{false};
        platform::Result<std::string> result;
    };
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, &platform, address = url.toStdString()] {
        lookup->result = platform.systemProxyFor(address);
        lookup->done = true;
    }).detach();
    // Nothing wakes the waiting loop when the lookup ends, so the wait looks again every few
    // milliseconds.
    const QDeadlineTimer deadline(limit);
    const auto finished = [&lookup] {
        return lookup->done.load();
    };
    while (!finished() && !deadline.hasExpired())
        step_wait::until(finished, QDeadlineTimer(std::min<qint64>(kLookupPollMs, deadline.remainingTime())));
    if (!finished()) {
        choice.error = QStringLiteral("the system's proxy setting did not come in time");
        return choice;
    }
    if (!lookup->result.ok) {
        choice.error = QString::fromStdString(lookup->result.error);
        return choice;
    }
    ProxyServer server;
    std::optional<ProxyCredentials> credentials;
    QString why;
    if (!parseProxyText(QString::fromStdString(lookup->result.value), server, credentials, &why)) {
        choice.error = why;
        return choice;
    }
    choice.server = server;
    choice.credentials = credentials;
    if (server.isSet())
        choice.from = QStringLiteral("system");
    return choice;
}

} // namespace service::proxy_choice
