#pragma once

// The device status query: the status command on a connection of its own, the reply turned into
// the device records of deviceRecords, and the current device view redrawn. No widget here: what the
// query shows and redraws goes through StatusQueryView, which the device views implement.

#include "messages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct AppContext;

namespace status_query {

// The message pairs of the query, in errorlabel_2.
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
    virtual int currentRegionIndex() = 0;                     // serverLocationComb
    virtual void setUserLabel(const QString& text) = 0;       // userinfolabel
    virtual void showMessage(const MessagePair& message) = 0; // errorlabel_2
    // Before the request goes out: when the list view is current, show it and clear its rows.
    virtual void prepareForReply() = 0;
    // The current view, drawn again from deviceRecords.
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
    virtual StatusChannel* open(AppContext& ctx, QString* error) = 0;
    // Closes and releases a channel that open() returned.
    virtual void close(StatusChannel* channel) = 0;
};

// Sends the status command on an open channel, reads and parses the reply into ctx.deviceRecords and
// redraws the current view. loginTime is set at a login and absent at a refresh.
bool sendStatusRequest(AppContext& ctx, StatusQueryView& view, StatusChannel& channel,
                       const QByteArray& request, const std::optional<QString>& loginTime);

// One whole status query on a connection of its own.
bool runStatusQuery(AppContext& ctx, StatusQueryView& view, StatusConnector& connector, const QString& group,
                    const QString& user, const QString& password, const std::optional<QString>& loginTime);

// The same on a TLS connection to the service at serviceAddress.
bool runStatusQuery(AppContext& ctx, StatusQueryView& view, const QString& group, const QString& user,
                    const QString& password, const std::optional<QString>& loginTime);

} // namespace status_query
