#pragma once

// What the service tests share (and what other subsystems' tests may use to talk to a real
// service): a demo data folder, the reference region service as a child process on a loopback
// address of the test's own, a fresh client context per case, and a sink that records messages.

#include "app_context.h"
#include "app_log.h"
#include "fake_platform.h"
#include "message_sink.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>

namespace service_test {

// The name the demo certificates carry and the demo certificate name (scripts/make-demo-data).
inline const QString kServerName = QStringLiteral("region.pellucor.test");
inline const QString kDemoCertName = QStringLiteral("demo-client");

// The source tree (PELLUCOR_SOURCE_DIR from the environment, else the one this was built from).
QString sourceDir();

// Runs scripts/make-demo-data into `folder` for a service at `listenIp`, with the certificates a
// client must refuse (tls/other-ca-server.*, tls/expired.*, tls/wrong-name.*).
bool makeDemoData(const QString& folder, const QString& listenIp, QString* error);

struct TestAccount {
    QString group;
    QString user;
    QString password;
    QString certName = kDemoCertName;
    bool allowed = true;
    QJsonArray devices;
    QJsonObject faults;
};

// One device object for TestAccount::devices.
QJsonObject device(const QString& name, const QString& ip, const QString& status, const QString& remark,
                   const QString& model);

// Replaces accounts.json of `folder` (fast PBKDF2 parameters: these are test passwords).
bool writeAccounts(const QString& folder, const QList<TestAccount>& accounts);

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// A region-service process; stopped when destroyed.
class RegionService {
public:
    RegionService() = default;
    ~RegionService();
    RegionService(const RegionService&) = delete;
    RegionService& operator=(const RegionService&) = delete;

    // Listens on ip:8092 with tls/<identity>.crt and .key of the data folder; waits until ready.
    bool start(const QString& ip, const QString& dataFolder, const QString& identity, QString* error);
    void stop();

    // The request log's entries, all of them or those of one event ("request", "accepted", ...).
    QList<QJsonObject> entries(const QString& event = QString()) const;
    QString logPath() const { return m_logPath; }

private:
    QProcess m_process;
    QString m_logPath;
};

class RecordingSink final : public service::MessageSink {
public:
    void show(const MessagePair& message) override;
    QStringList english; // in the order shown
    QStringList chinese;
};

// A client context in a fresh temporary install root (made the working directory while the
// fixture lives), with every region pointing at `serviceIp`, trusting `caFile` and expecting the
// demo server name; the session's service already set to region 0.
class ClientFixture {
public:
    ClientFixture(const QString& serviceIp, const QString& caFile,
                  std::chrono::milliseconds network = std::chrono::milliseconds(5000));
    ~ClientFixture();
    ClientFixture(const ClientFixture&) = delete;
    ClientFixture& operator=(const ClientFixture&) = delete;

    QString path(const QString& relative) const;
    // The session's service, as the program hands it to an exchange.
    ServiceEndpoint service() const;
    // The warning and error lines of PLR.log, as the log wrote them.
    QStringList logLines() const;
    // `text` as it reads back from PLR.log (the log writes in the locale's code page).
    static QString asLogged(const QString& text);

    QTemporaryDir root;
    FakePlatform platform;
    AppLog log;
    AppContext ctx;

private:
    QString m_previousDir;
};

} // namespace service_test
