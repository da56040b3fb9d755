#pragma once

// Provisioning of the OpenVPN credentials at login: one activation command gives the certificate
// name, then five file requests on the same connection fetch the files into the config folder and
// the client configuration gets four lines pointing OpenVPN at the other four. Messages go to the
// sink (the login tab's `errorlabel`); log lines to ctx.log. The password is never logged.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct AppContext;
class MessageSink;
class ServiceConnection;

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

// Runs the whole provisioning against the service at serviceAddress and returns true when the first four
// files were fetched and written and the client configuration was not refused. `targetFolder` is created with
// its parents when missing; the login passes configFolderFor(ctx.openVpnFolder), the folder the added lines
// name. A provisioning that fails deletes the files it wrote before its message reaches `sink`; one
// that succeeds gives their paths in `writtenFiles`.
bool getcert(AppContext& ctx, const QString& group, const QString& user, const QString& password,
             const QString& targetFolder, MessageSink& sink, QStringList* writtenFiles = nullptr);

// Deletes each provisioned file that exists, in order; empty paths and paths that name nothing are
// passed over. Stops at the first file that cannot be deleted and returns false; the files deleted
// before it stay deleted.
bool deleteProvisionedFiles(const QStringList& paths);

// Sends the activation command on `connection` and returns the certificate name as the service
// sent it, or an empty text on any failure or refusal (its message already shown). The name is
// not checked here.
QString getname(AppContext& ctx, ServiceConnection& connection, const QByteArray& command, MessageSink& sink);

// Fetches one file with `request` and writes it to `savedPath`, replacing an existing file; the
// client configuration (a saved name ending in ".ovpn") gets the four lines appended. The content is
// checked first: the client configuration against the allowlist of options, the other files for
// being the certificate, private key or static key their names say; a refused content is not
// written and fails like a fetch ("Get File Error!"). True on success.
bool getfile(AppContext& ctx, const QByteArray& request, const QString& savedPath, const QString& certName,
             ServiceConnection& connection, MessageSink& sink);
