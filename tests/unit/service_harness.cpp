/*
 * Builds the surroundings for tests that talk to a region service: data folder, accounts, service
 * process and client context. An external script fills the folder, writeAccounts puts a test's own
 * accounts there, and RegionService::start launches the service on it with the certificate pair
 * named by identity. The service's request log is read back by entries() as one JSON object per
 * line. ClientFixture points a context at the service address and moves the whole process into a
 * temporary folder, so nested fixtures have to end in reverse order.
 */
#include "service_harness.h"

#include "region_data.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTextCodec>

namespace service_test {

QString sourceDir() {
    // Unset and empty both read as empty here, so either falls back to the compiled-in path.
    const QByteArray fromEnv = qgetenv("PELLUCOR_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(PELLUCOR_SOURCE_DIR) : QString::fromLocal8Bit(fromEnv);
}

bool makeDemoData(const QString& folder, const QString& listenIp, QString* error) {
    QProcess process;
    // Merged so that readAll() below puts the script's error output into the failure text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QDir(sourceDir()).filePath(QStringLiteral("scripts/make-demo-data")),
                  {folder, listenIp, QStringLiteral("--test-certs")});
    // waitForFinished also returns false when the script cannot be started. After a timeout the
    // QProcess destructor kills the script as the function returns.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("make-demo-data failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

QJsonObject device(const QString& name, const QString& ip, const QString& status, const QString& remark,
                   const QString& model) {
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("ip"), ip},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("remark"), remark},
                       {QStringLiteral("model"), model}};
}

bool writeAccounts(const QString& folder, const QList<TestAccount>& accounts) {
    QJsonArray list;
    for (const TestAccount& a : accounts) {
        list.append(QJsonObject{{QStringLiteral("group"), a.group},
                                {QStringLiteral("user"), a.user},
                                {QStringLiteral("password"), region::hashPassword(a.password, 100)},
                                {QStringLiteral("certName"), a.certName},
                                {QStringLiteral("allowed"), a.allowed},
                                {QStringLiteral("devices"), a.devices},
                                {QStringLiteral("faults"), a.faults}});
    }
    const QJsonDocument document(QJsonObject{{QStringLiteral("accounts"), list}});
    return writeFile(QDir(folder).filePath(QStringLiteral("accounts.json")), document.toJson());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing file reads as empty, so entries() finds no entries when there is no log yet.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncate keeps the tail of longer, older content from following the new bytes.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

RegionService::~RegionService() {
    stop();
}

bool RegionService::start(const QString& ip, const QString& dataFolder, const QString& identity,
                          QString* error) {
    const QDir data(dataFolder);
    // Services sharing a data folder keep separate logs as long as their address or identity
    // differs.
    m_logPath = data.filePath(QStringLiteral("requests-%1-%2.log").arg(ip, identity));
    // Entries of an earlier run would otherwise mix with those of this one.
    QFile::remove(m_logPath);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(PELLUCOR_REGION_SERVICE),
                    {QStringLiteral("--listen"), ip, QStringLiteral("--data"), dataFolder,
                     QStringLiteral("--cert"), data.filePath(QStringLiteral("tls/%1.crt").arg(identity)),
                     QStringLiteral("--key"), data.filePath(QStringLiteral("tls/%1.key").arg(identity)),
                     QStringLiteral("--log"), m_logPath});
    QByteArray output;
    while (!output.contains('\n')) {
        // Output may arrive in pieces, so it is gathered until a whole line is there. The 20
        // seconds apply to each wait, and the wait also fails when the process ends early.
        if (!m_process.waitForReadyRead(20000)) {
            if (error)
                *error = QStringLiteral("region-service did not start: ") +
                         QString::fromLocal8Bit(m_process.readAllStandardError());
            stop();
            return false;
        }
        output += m_process.readAllStandardOutput();
    }
    if (!output.contains("listening on")) {
        if (error)
            *error = QString::fromLocal8Bit(output);
        stop();
        return false;
    }
    return true;
}

void RegionService::stop() {
    // The destructor calls this again after an explicit stop or a failed start.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        // Waits for the killed process to be gone before m_process is destroyed or started anew.
        m_process.waitForFinished(5000);
    }
}

QList<QJsonObject> RegionService::entries(const QString& event) const {
    QList<QJsonObject> result;
    const QList<QByteArray> lines = readFile(m_logPath).split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        // A line that is not JSON becomes an empty object, which a request for one event leaves
        // out.
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (event.isEmpty() || entry.value(QStringLiteral("event")).toString() == event)
            result.append(entry);
    }
    return result;
}

void RecordingSink::show(const MessagePair& message) {
    // Both lists grow together, so the same index means the same message.
    english << pick(message, false);
    chinese << pick(message, true);
}

// Members are built in class order (root, platform, log, ctx), so each one finds what it needs
// ready. The old working directory is read before the body changes it.
ClientFixture::ClientFixture(const QString& serviceIp, const QString& caFile,
                             std::chrono::milliseconds network)
    : log(QDir(root.path()).filePath(QStringLiteral("PLR.log"))), ctx(platform, log),
      m_previousDir(QDir::currentPath()) {
    QDir::setCurrent(root.path());
    ctx.installRoot = root.path();
    ctx.timings.network = network;
    for (RegionEndpoint& region : ctx.deployment.regions)
        region = RegionEndpoint{serviceIp, QStringLiteral("portal.pellucor.test"), caFile, kServerName};
    ctx.session.serviceAddress = serviceIp;
}

ServiceEndpoint ClientFixture::service() const {
    return ctx.session.service(ctx.deployment, ctx.installRoot, ctx.timings.network);
}

ClientFixture::~ClientFixture() {
    // Runs before the members are destroyed, so the process has left the folder when root removes
    // it.
    QDir::setCurrent(m_previousDir);
}

QString ClientFixture::path(const QString& relative) const {
    return QDir(root.path()).filePath(relative);
}

QStringList ClientFixture::logLines() const {
    const QString text = QTextCodec::codecForLocale()->toUnicode(readFile(log.filePath()));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The text after the last line ending is an empty string and must not count as a line.
    lines.removeAll(QString());
    return lines;
}

QString ClientFixture::asLogged(const QString& text) {
    QTextCodec* codec = QTextCodec::codecForLocale();
    return codec->toUnicode(codec->fromUnicode(text));
}

} // namespace service_test
