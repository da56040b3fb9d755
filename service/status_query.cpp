#include "status_query.h"

#include "app_log.h"
#include "login_session.h"
#include "message_sink.h"
#include "service_connection.h"
#include "service_endpoint.h"
#include "service_log_lines.h"
#include "service_messages.h"
#include "service_protocol.h"

#include <exception>
#include <memory>

namespace service::status_query {

namespace {

enum class SendOutcome {
    Done,     // records in place, view redrawn
    Failed,   // the reply was missing or refused; the query already said what it had to
    OwnError, // the query itself failed (the request could not be sent): the caller reports it
};

SendOutcome sendAndRead(AppLog& log, StatusQueryView& view, StatusChannel& channel, const QByteArray& request,
                        const std::optional<QString>& loginTime, QList<QStringList>& records) {
    records.clear();
    view.prepareForReply();

    QString sendError;
    if (!channel.send(request, &sendError)) {
        log.error(QString::fromUtf8(log_lines::kStatusSendFailed) + sendError);
        // Nothing reached the service, so there is no device list to show: reporting an empty
        // list as a successful query would tell the user that the account has no devices.
        return SendOutcome::OwnError;
    }
    const QString reply = channel.readReply();
    if (reply.isEmpty())
        return SendOutcome::Failed;

    try {
        if (saysUserGone(reply)) {
            view.showMessage(kUserChanged);
            if (!loginTime)
                log.error(QString::fromUtf8(log_lines::kStatusTimeUnreadable));
            return SendOutcome::Failed;
        }
        records = parseStatusReply(reply);
        view.redraw();
    } catch (const std::exception& e) {
        log.error(QString::fromUtf8(log_lines::kStatusReplyUnreadable));
        view.showMessage(messages::kReceiveDataError);
        log.warning(QString::fromUtf8(log_lines::kStatusRequestFailed) + QString::fromLocal8Bit(e.what()));
        return SendOutcome::Failed;
    }
    return SendOutcome::Done;
}

} // namespace

// "pc-on-3\r\n\n" gives one record with the fields "pc", "on" and "3\r". Two dashes in a row give
// an empty field, so the positions of the later fields shift with each extra dash.
QList<QStringList> parseStatusReply(const QString& replyText) {
    QList<QStringList> records;
    const QStringList lines = replyText.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('-')))
            records.append(line.split(QLatin1Char('-')));
    }
    return records;
}

bool saysUserGone(const QString& replyText) {
    return replyText.contains(QLatin1String(protocol::kUnknownUserText));
}

QString userLabelText(const QString& group, const QString& user, const QString& loginTime) {
    return group + QLatin1Char('\\') + user + QStringLiteral("  Login Time:") + loginTime;
}

// Reduces the outcome to success or not. When the send fails, only the log is written; unlike
// runStatusQuery, this shows no message for it.
bool sendStatusRequest(AppLog& log, StatusQueryView& view, StatusChannel& channel, const QByteArray& request,
                       const std::optional<QString>& loginTime, QList<QStringList>& records) {
    return sendAndRead(log, view, channel, request, loginTime, records) == SendOutcome::Done;
}

bool runStatusQuery(const ServiceEndpoint& service, AppLog& log, StatusQueryView& view,
                    StatusConnector& connector, const LoginAccount& account,
                    const std::optional<QString>& loginTime, QList<QStringList>& records) {
    if (loginTime)
        view.setUserLabel(userLabelText(account.group, account.user, *loginTime));

    QString error;
    StatusChannel* channel = connector.open(&error);
    if (!channel) {
        log.error(QString::fromUtf8(log_lines::kStatusReplyFailed) + error);
        view.showMessage(messages::kSocketConnectError);
        return false;
    }

    SendOutcome outcome = SendOutcome::OwnError;
    try {
        const QByteArray request = commandFor(service, QLatin1String(protocol::kStatusPath),
                                              QLatin1String(protocol::kUserRequestVerb), account.group,
                                              account.user, account.password);
        outcome = sendAndRead(log, view, *channel, request, loginTime, records);
    } catch (const std::exception&) {
        outcome = SendOutcome::OwnError;
    }
    if (outcome == SendOutcome::OwnError) {
        log.error(QString::fromUtf8(log_lines::kDeviceStateFailed));
        view.showMessage(kGetDeviceStateError);
    }
    connector.close(channel);
    return outcome == SendOutcome::Done;
}

namespace {
// A status channel over a real service connection; the counted read's receive error goes to the
// view's label.
class ServiceStatusChannel final : public StatusChannel {
public:
    // The sink's lambda holds the view by reference, as the members hold service and log, so all
    // three must outlive the channel.
    ServiceStatusChannel(const ServiceEndpoint& service, AppLog& log, StatusQueryView& view)
        : m_service(service), m_log(log),
          m_sink([&view](const MessagePair& message) { view.showMessage(message); }),
          m_connection(service.limit) {}

    bool open(QString* error) { return openServiceConnection(m_service, m_connection, error); }
    bool send(const QByteArray& request, QString* error) override {
        return m_connection.send(request, error);
    }
    QString readReply() override { return service::receiveReply(m_log, m_connection, m_sink); }
    void close() { m_connection.close(); }

private:
    const ServiceEndpoint& m_service;
    AppLog& m_log;
    FunctionMessageSink m_sink;
    ServiceConnection m_connection;
};

// Owns at most one channel and lends it out as a plain pointer. That pointer is valid until close,
// the next open or the connector's end.
class ServiceStatusConnector final : public StatusConnector {
public:
    ServiceStatusConnector(const ServiceEndpoint& service, AppLog& log, StatusQueryView& view)
        : m_service(service), m_log(log), m_view(view) {}
    StatusChannel* open(QString* error) override {
        m_channel = std::make_unique<ServiceStatusChannel>(m_service, m_log, m_view);
        if (!m_channel->open(error)) {
            // Dropped at once, so that a later close finds no half-opened channel.
            m_channel.reset();
            return nullptr;
        }
        return m_channel.get();
    }
    // The argument is not needed, as the connector knows its single channel. Calling this without
    // an open channel does nothing.
    void close(StatusChannel*) override {
        if (m_channel)
            m_channel->close();
        m_channel.reset();
    }

private:
    const ServiceEndpoint& m_service;
    AppLog& m_log;
    StatusQueryView& m_view;
    std::unique_ptr<ServiceStatusChannel> m_channel;
};
} // namespace

bool runStatusQuery(const ServiceEndpoint& service, AppLog& log, StatusQueryView& view,
                    const LoginAccount& account, const std::optional<QString>& loginTime,
                    QList<QStringList>& records) {
    // Lives until the query returns, which covers every use of the channel it lends out.
    ServiceStatusConnector connector(service, log, view);
    return runStatusQuery(service, log, view, connector, account, loginTime, records);
}

} // namespace service::status_query
