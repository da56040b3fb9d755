#include "quit_command.h"

#include "login_session.h"
#include "message_sink.h"
#include "service_connection.h"
#include "service_messages.h"
#include "service_protocol.h"

namespace service {

// Valid indexes run from 0 to kRegionCount - 1, so both -1 and kRegionCount are rejected.
bool isRegionIndex(int index) {
    return index >= 0 && index < DeploymentSettings::kRegionCount;
}

bool sendQuitCommand(const ServiceEndpoint& service, const LoginAccount& account, MessageSink& sink) {
    namespace msg = messages;
    ServiceConnection connection(service.limit);
    QString error;
    if (!openServiceConnection(service, connection, &error)) {
        sink.show(msg::kSocketConnectError);
        return false;
    }
    const QByteArray command = commandFor(service, QString::fromLatin1(protocol::kQuitPath),
                                          QString::fromLatin1(protocol::kUserRequestVerb), account.group,
                                          account.user, account.password);
    if (!connection.send(command, &error)) {
        sink.show(msg::kSignOutFailed);
        return false;
    }
    // Only the first receive counts; the reply's framing is not looked at.
    const ConnectionRead read = connection.readOnce(protocol::kQuitReadLimit);
    connection.close();
    switch (read.status) {
    case ConnectionRead::Status::Closed:
        sink.show(msg::kSignOutReceiveError);
        return false;
    case ConnectionRead::Status::Failed:
        sink.show(msg::kSignOutFailed);
        return false;
    case ConnectionRead::Status::Data:
        break;
    }
    if (read.data.contains(protocol::kQuitSuccessText)) {
        sink.show(msg::kSignOutSuccess);
        return true;
    }
    sink.show(msg::kSignOutFailed);
    return false;
}

} // namespace service
