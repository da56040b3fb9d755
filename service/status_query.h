#pragma once

// The device status query: the status command on a connection of its own, the reply turned into
// device records, and the current device view redrawn from them. No widget here: what the
// query shows and redraws goes through StatusQueryView, which the device views implement.

#include "messages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AppLog;
struct LoginAccount;
struct ServiceEndpoint;

namespace service::status_query {

// The message pairs of the query, in userMessageLabel.
inline constexpr MessagePair kGetDeviceStateError{"获取设备状态失败!", "Get Device State Error!"};
inline constexpr MessagePair kUserChanged{"用户信息修改，请重新登陆!",
                                          "User information has been changed, please login again!"};
inline constexpr MessagePair kUpdateFailed{"刷新失败", "update failed"};

// One device record per reply line (lines end at LF) that holds a "-": the line split at every
// "-". Nothing is trimmed, so a CR before the LF stays at the end of the last field; lines without
// "-" (empty ones included) give no record.
QList<QStringList> parseStatusReply(const QString& replyText);

// Whether the service says that the account no longer exists.
bool saysUserGone(const QString& replyText);

// The user label: group, a backslash, user name, "  Login Time:" and the login time.
QString userLabelText(const QString& group, const QString& user, const QString& loginTime);

// The window as the query needs it.
class StatusQueryView {
public:
    virtual ~StatusQueryView() = default;
    virtual void setUserLabel(const QString& text) = 0;       // userInfoLabel
    virtual void showMessage(const MessagePair& message) = 0; // userMessageLabel
    // Before the request goes out: when the list view is current, show it and clear its rows.
    virtual void prepareForReply() = 0;
    // The current view, drawn again from the records just received.
    virtual void redraw() = 0;
};

// An open connection to the region's service, as the status query uses it.
class StatusChannel {
public:
    virtual ~StatusChannel() = default;
    // Sends the whole request; false with the reason when the send fails.
    virtual bool send(const QByteArray& request, QString* error) = 0;
    // The counted read: the reply body, or an empty text on any failure (which it reports itself).
    virtual QString readReply() = 0;
};

// Opens the connection of one query; null with the reason when it cannot be opened.
class StatusConnector {
public:
    virtual ~StatusConnector() = default;
    virtual StatusChannel* open(QString* error) = 0;
    // Closes and releases a channel that open() returned.
    virtual void close(StatusChannel* channel) = 0;
};

// Sends the status command on an open channel, reads and parses the reply into `records` and
// redraws the current view. loginTime is set at a login and absent at a refresh.
bool sendStatusRequest(AppLog& log, StatusQueryView& view, StatusChannel& channel, const QByteArray& request,
                       const std::optional<QString>& loginTime, QList<QStringList>& records);

// One whole status query for `account` to `service`, on a connection that `connector` opens.
bool runStatusQuery(const ServiceEndpoint& service, AppLog& log, StatusQueryView& view,
                    StatusConnector& connector, const LoginAccount& account,
                    const std::optional<QString>& loginTime, QList<QStringList>& records);

// The same on a TLS connection of its own.
bool runStatusQuery(const ServiceEndpoint& service, AppLog& log, StatusQueryView& view,
                    const LoginAccount& account, const std::optional<QString>& loginTime,
                    QList<QStringList>& records);

} // namespace service::status_query
