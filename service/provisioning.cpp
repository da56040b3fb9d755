#include "provisioning.h"

#include "app_log.h"
#include "client_config_policy.h"
#include "credential_file_check.h"
#include "login_session.h"
#include "message_sink.h"
#include "service_connection.h"
#include "service_diagnosis.h"
#include "service_endpoint.h"
#include "service_log_lines.h"
#include "service_messages.h"
#include "service_protocol.h"

#include "private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace service {

namespace {

namespace msg = messages;
using protocol::ActivationReply;

struct ProvisionedFile {
    const char* requestSuffix; // after "/<certificate name>"
    const char* savedName;     // "%1" stands for the certificate name
    QString ProvisionedFiles::*savedPath;
};

// In fetch order.
const ProvisionedFile kFiles[5] = {
    {"ca.crt", "ca.crt", &ProvisionedFiles::caCertificate},
    {"ta.key", "ta.key", &ProvisionedFiles::tlsAuthKey},
    {".crt", "%1.crt", &ProvisionedFiles::clientCertificate},
    {".key", "%1.key", &ProvisionedFiles::clientKey},
    {".ovpn", "client.ovpn", &ProvisionedFiles::clientConfig},
};

QString savedName(const ProvisionedFile& file, const QString& certName) {
    return QString::fromLatin1(file.savedName).replace(QStringLiteral("%1"), certName);
}

// The activation exchange; `answered` is false when a message has already been shown.
struct NameFetch {
    bool answered = false;
    QByteArray name;
};

NameFetch fetchName(AppLog& log, ServiceConnection& connection, const QByteArray& command, MessageSink& sink,
                    ServiceDiagnosis& diagnosis) {
    NameFetch fetch;
    QString error;
    if (!connection.send(command, &error)) {
        log.error(QString::fromUtf8(log_lines::kCertificateNameFailed) + error);
        sink.show(msg::kGetCertNameError);
        return fetch;
    }
    const ConnectionRead read = connection.readOnce(protocol::kActivationReadLimit);
    if (read.status == ConnectionRead::Status::Failed) {
        log.error(QString::fromUtf8(log_lines::kCertificateNameFailed) + read.error);
        sink.show(msg::kGetCertNameError);
        return fetch;
    }
    if (read.status == ConnectionRead::Status::Closed) {
        sink.show(msg::kNoReceiveData);
        return fetch;
    }
    const ActivationReply reply = protocol::parseActivationReply(read.data);
    switch (reply.kind) {
    case ActivationReply::Kind::NoHeaderEnd:
        sink.show(msg::kReceiveDataError);
        log.warning(QString::fromUtf8(log_lines::kCertificateNameWithoutHeaderEnd).arg(read.data.size()));
        return fetch;
    case ActivationReply::Kind::Refused:
        diagnosis = diagnoseAccountRefused();
        sink.show(msg::kUserInformationError);
        return fetch;
    case ActivationReply::Kind::Name:
        break;
    }
    fetch.answered = true;
    fetch.name = reply.name;
    return fetch;
}

// Every credential file is readable by administrators only: the keys are secret, and the client
// configuration may carry a key inline. OpenVPN's config folder itself usually lets every user read.
bool writeWhole(const QString& path, const QByteArray& content) {
    return platform::writePrivateFile(path.toStdString(), content.toStdString()).ok;
}

// What a credential file must hold, by the name it is saved under.
credential_files::Kind credentialKind(const QString& fileName) {
    if (fileName == QStringLiteral("ta.key"))
        return credential_files::Kind::StaticKey;
    if (fileName.endsWith(QStringLiteral(".key")))
        return credential_files::Kind::PrivateKey;
    return credential_files::Kind::Certificates;
}

// What the check of a credential file looked for, in words for the diagnosis.
QString credentialCheckName(credential_files::Kind kind) {
    switch (kind) {
    case credential_files::Kind::StaticKey:
        return QStringLiteral("not an OpenVPN static key alone");
    case credential_files::Kind::PrivateKey:
        return QStringLiteral("not a private key alone");
    case credential_files::Kind::Certificates:
        break;
    }
    return QStringLiteral("not certificates alone");
}

enum class FetchOutcome { Written, Failed, Refused };

// Fetches one file with `request` and writes it to `savedPath`, replacing an existing file; the
// client configuration (a saved name ending in ".ovpn") gets the four lines naming the files in the
// config folder of `openVpnFolder` appended. The content is checked first: the client configuration
// against the allowlist of options, the other files for being the certificate, private key or static
// key their names say; a refused content is not written.
FetchOutcome fetchFile(AppLog& log, const QString& openVpnFolder, const client_config::Options& options,
                       const QByteArray& request, const QString& savedPath, const QString& certName,
                       ServiceConnection& connection, MessageSink& sink, WrittenFile& written,
                       ServiceDiagnosis& diagnosis) {
    QString error;
    if (!connection.send(request, &error)) {
        sink.show(msg::kGetFileError);
        return FetchOutcome::Failed;
    }
    const ConnectionRead read = connection.readOnce(protocol::kFileReadLimit);
    // A closed connection or a reply that is no reply of this protocol fetched nothing: writing
    // it would leave a broken credential file in place of a good one.
    const std::optional<QByteArray> body =
        read.status == ConnectionRead::Status::Data ? protocol::replyBody(read.data) : std::nullopt;
    if (!body) {
        sink.show(msg::kGetFileError);
        return FetchOutcome::Failed;
    }
    QByteArray content = *body;
    const QString fileName = QFileInfo(savedPath).fileName();
    // OpenVPN runs with administrator rights and reads these files: what the service sends is
    // checked for what it must be before anything of it reaches the disk, and a refusal ends the
    // login as a failed fetch does.
    if (fileName.endsWith(QStringLiteral(".ovpn"))) {
        // Checked as OpenVPN will read it, the four lines included.
        content = clientConfigWithAdditions(content, openVpnFolder, certName);
        const client_config::Verdict verdict =
            client_config::check(content, credentialFilePaths(openVpnFolder, certName), options);
        if (!verdict.accepted) {
            log.error(QString::fromUtf8(log_lines::kClientConfigRefused).arg(verdict.refusal));
            diagnosis = diagnoseRefusedFile(
                fileName, QStringLiteral("the option \"%1\" is not allowed").arg(verdict.refusal));
            sink.show(msg::kGetFileError);
            return FetchOutcome::Refused;
        }
    } else if (!credential_files::holds(credentialKind(fileName), content)) {
        log.error(QString::fromUtf8(log_lines::kCredentialFileRefused).arg(fileName));
        diagnosis = diagnoseRefusedFile(fileName, credentialCheckName(credentialKind(fileName)));
        sink.show(msg::kGetFileError);
        return FetchOutcome::Refused;
    }
    if (!writeWhole(savedPath, content)) {
        sink.show(msg::kModifyPathPermissions);
        return FetchOutcome::Failed;
    }
    written = writtenFile(savedPath, content);
    return FetchOutcome::Written;
}

// Holds the messages of the file fetches until the provisioning's outcome is known, so that a failed
// provisioning has removed its files by the time the user reads why it failed.
class HeldMessages final : public MessageSink {
public:
    void show(const MessagePair& message) override { m_messages.append(message); }
    void passOn(MessageSink& sink) const {
        for (const MessagePair& message : m_messages)
            sink.show(message);
    }

private:
    QList<MessagePair> m_messages;
};

} // namespace

QString configFolderFor(const QString& openvpnRoot) {
    QString root = openvpnRoot;
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (root.isEmpty())
        return QStringLiteral("config");
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + QStringLiteral("config");
}

QStringList credentialFilePaths(const QString& openvpnRoot, const QString& certName) {
    const QString folder = configFolderFor(openvpnRoot) + QLatin1Char('/');
    return {folder + QStringLiteral("ca.crt"), folder + certName + QStringLiteral(".crt"),
            folder + certName + QStringLiteral(".key"), folder + QStringLiteral("ta.key")};
}

QByteArray clientConfigAdditions(const QString& openvpnRoot, const QString& certName) {
    const QStringList paths = credentialFilePaths(openvpnRoot, certName);
    QString lines;
    lines += QStringLiteral("ca \"%1\"\r\n").arg(paths[0]);
    lines += QStringLiteral("cert \"%1\"\r\n").arg(paths[1]);
    lines += QStringLiteral("key \"%1\"\r\n").arg(paths[2]);
    lines += QStringLiteral("tls-auth \"%1\"   1\r\n").arg(paths[3]);
    return lines.toUtf8();
}

QByteArray clientConfigWithAdditions(const QByteArray& served, const QString& openvpnRoot,
                                     const QString& certName) {
    // OpenVPN reads up to LF: without one the served last line would run into the "ca" line.
    const bool ended = served.isEmpty() || served.endsWith('\n');
    return served + (ended ? QByteArray() : QByteArrayLiteral("\r\n")) +
           clientConfigAdditions(openvpnRoot, certName);
}

bool deleteFilesAsWritten(const QList<WrittenFile>& files) {
    for (const WrittenFile& file : files) {
        if (file.path.isEmpty())
            continue;
        const QFileInfo info(file.path);
        if (!info.exists() && !info.isSymLink())
            continue;
        // Whatever stands there now with other content was put there by someone else.
        if (!holdsAsWritten(file))
            continue;
        if (!QFile::remove(file.path))
            return false;
    }
    return true;
}

bool provisionCredentials(const ServiceEndpoint& service, AppLog& log, const LoginAccount& account,
                          const QString& openVpnFolder, const QString& targetFolder, MessageSink& sink,
                          ProvisionedFiles& saved, QList<WrittenFile>* writtenFiles,
                          ServiceDiagnosis* diagnosis) {
    ServiceDiagnosis seen;
    // Whichever way the provisioning ends, the caller gets what was seen.
    struct PassOn {
        ServiceDiagnosis& seen;
        ServiceDiagnosis* to;
        ~PassOn() {
            if (to)
                *to = seen;
        }
    } passOn{seen, diagnosis};
    ServiceConnection connection(service.limit);
    QString error;
    if (!openServiceConnection(service, connection, &error)) {
        seen = connection.openFailure();
        log.error(QString::fromUtf8(log_lines::kProvisioningConnectFailed) + error);
        sink.show(msg::kSocketConnectError);
        return false;
    }

    const QByteArray command = commandFor(service, QString::fromLatin1(protocol::kActivationPath),
                                          QString::fromLatin1(protocol::kActivateVerb), account.group,
                                          account.user, account.password);
    const NameFetch fetch = fetchName(log, connection, command, sink, seen);
    if (!fetch.answered)
        return false; // the connection closes as it goes out of scope
    // The name becomes a file name here and a path on the service: anything that could reach
    // outside the config folder or break the request line is refused before it is used.
    if (!protocol::isPlainCertName(fetch.name)) {
        sink.show(msg::kReceiveDataError);
        return false;
    }
    const QString certName = QString::fromUtf8(fetch.name.constData(), fetch.name.size());

    if (!QDir().mkpath(targetFolder) || !QFileInfo(targetFolder).isDir()) {
        log.error(QString::fromUtf8(log_lines::kCredentialFolderNotCreated) + targetFolder);
        return false;
    }

    bool provisioned = true;
    QList<WrittenFile> written;
    HeldMessages held;
    const client_config::Options options{service.deployment.fullTunnel};
    for (int slot = 0; slot < 5; ++slot) {
        const ProvisionedFile& file = kFiles[slot];
        const QString path = QLatin1Char('/') + certName + QString::fromLatin1(file.requestSuffix);
        const QString savedPath = targetFolder + QLatin1Char('/') + savedName(file, certName);
        WrittenFile writtenNow;
        const FetchOutcome outcome = fetchFile(log, openVpnFolder, options, requestFor(service, path),
                                               savedPath, certName, connection, held, writtenNow, seen);
        // A slot names a file only once this login wrote it: the sign-out deletes what the slots
        // name, and a path whose fetch failed may hold another program's file.
        if (outcome != FetchOutcome::Written) {
            // OpenVPN would start on whatever client configuration stands in the folder, one this
            // login neither wrote nor checked: every one of the five files must be this login's.
            provisioned = false;
            break;
        }
        saved.*file.savedPath = savedPath;
        saved.written.insert(savedPath, writtenNow);
        written << writtenNow;
    }
    connection.close();
    // The config folder is readable by every local user: the keys of a login that ends here would
    // stay in it with no sign-out to remove them.
    if (!provisioned && !deleteFilesAsWritten(written))
        log.error(QString::fromUtf8(log_lines::kFailedProvisioningFilesKept));
    held.passOn(sink);
    if (writtenFiles)
        *writtenFiles = provisioned ? written : QList<WrittenFile>();
    return provisioned;
}

} // namespace service
