#pragma once

// Provisioning of the OpenVPN credentials at login: one activation command gives the certificate
// name, then five file requests on the same connection fetch the files into the config folder and
// the client configuration gets four lines pointing OpenVPN at the other four. Messages go to the
// sink (the login tab's `loginMessageLabel`); log lines to the log. The password is never logged.

#include "service_diagnosis.h"
#include "written_file.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class AppLog;
struct LoginAccount;
struct ProvisionedFiles;
struct ServiceEndpoint;

namespace service {

class MessageSink;

// The OpenVPN root joined with "config", with forward slashes ("C:\Program Files\OpenVPN" gives
// "C:/Program Files/OpenVPN/config").
QString configFolderFor(const QString& openvpnRoot);

// The full paths of the four credential files in the config folder of `openvpnRoot`, as the added
// lines spell them: ca.crt, <certName>.crt, <certName>.key, ta.key.
QStringList credentialFilePaths(const QString& openvpnRoot, const QString& certName);

// The four lines appended to the client configuration (CR LF each), naming the files in the config
// folder of `openvpnRoot`.
QByteArray clientConfigAdditions(const QString& openvpnRoot, const QString& certName);

// The served client configuration as it is written: the served bytes, a CR LF when they do not end
// with a line break, and the four lines.
QByteArray clientConfigWithAdditions(const QByteArray& served, const QString& openvpnRoot,
                                     const QString& certName);

// Runs the whole provisioning for `account` against `service` and returns true when all five files
// were fetched, checked and written by it. `targetFolder` is created with its parents when missing;
// the login passes configFolderFor(openVpnFolder), the folder the added lines name. A file's slot in
// `saved` is set once the file is written, with what was written. A provisioning that fails deletes
// the files it wrote before its message reaches `sink`; one that succeeds gives them in `writtenFiles`.
bool provisionCredentials(const ServiceEndpoint& service, AppLog& log, const LoginAccount& account,
                          const QString& openVpnFolder, const QString& targetFolder, MessageSink& sink,
                          ProvisionedFiles& saved, QList<WrittenFile>* writtenFiles = nullptr,
                          ServiceDiagnosis* diagnosis = nullptr);

// Deletes each file that still holds what the program wrote, in order; empty paths, paths that name
// nothing and files whose content changed since (another program's) are passed over. Stops at the
// first file that cannot be deleted and returns false; the files deleted before it stay deleted.
bool deleteFilesAsWritten(const QList<WrittenFile>& files);

} // namespace service
