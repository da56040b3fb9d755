// The launch of the manager tool and the VNC viewer: "Para.dat", the mode words and every failure
// row, against stand-in tools that record how they were started.

#include "app_log.h"
#include "launch_core.h"
#include "platform.h"
#include "standin_calls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace devices;

using namespace devices;

namespace {

const QString kToolName = QString::fromStdString(platform::imageName("RORuzadiz"));
const QString kViewerName = QString::fromStdString(platform::imageName("vncviewer"));

// PELLUCOR_STANDINS_DIR has to be defined by the build as a quoted string, because it is joined to
// "/" as adjacent literals before QStringLiteral sees it.
QString standIn(const QString& baseName) {
    return QStringLiteral(PELLUCOR_STANDINS_DIR "/") + baseName;
}

// Copies a stand-in into `folder` under the tool's name on this system.
void placeStandIn(const QString& baseName, const QString& folder, const QString& name,
                  bool executable = true) {
    // A failing QVERIFY here marks the running test as failed but returns only from this helper.
    // The caller carries on, so later failures in the same test may just follow from this one.
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QLatin1Char('/') + name;
    // QFile::copy refuses to overwrite, so an older copy has to go first. The result is ignored
    // because usually there is nothing to remove.
    QFile::remove(target);
    QVERIFY(QFile::copy(standIn(baseName), target));
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(target, permissions));
}

// A file that is missing or cannot be opened reads as empty, so callers can compare size() with 0
// to show that nothing was written, without a separate existence check.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Answers the presence test from a script; every start succeeds.
class ScriptedLauncher final : public ProcessLauncher {
public:
    QList<bool> presence; // one answer per exists() call, the last one repeats
    int starts = 0;

    // These two fixed answers let a launch get past the folder and permission checks, so that
    // exists() alone decides how it ends.
    bool isFolder(const QString&) override { return true; }
    QString untrustedReason(const QString&) override { return QString(); }
    bool exists(const QString&) override {
        // With {true, false} the first call takes true and leaves one entry, and from then on each
        // call returns false without removing it. An empty list answers true.
        const bool answer = presence.size() > 1 ? presence.takeFirst() : presence.value(0, true);
        return answer;
    }
    // Nothing is really started. The count lets a test show that the launch gave up before
    // reaching this call.
    bool startDetached(const QString&, const QStringList&, const QString&) override {
        ++starts;
        return true;
    }
    platform::StartFailure lastStartFailure() const override { return {}; }
};

} // namespace

class TestLaunch final : public QObject {
    Q_OBJECT

private:
    // Owns the install root on disk and deletes it with its contents when reset. The log and the
    // suite folder lie inside it, so it has to outlive their use.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<AppLog> m_log;
    QString m_suite;
    // Must stay declared before m_launcher, which is initialised from *m_system: members are
    // constructed in declaration order and destroyed in reverse. Both are made once and shared by
    // all tests of the class.
    const std::unique_ptr<platform::Platform> m_system = platform::createSystemPlatform();
    PlatformLauncher m_launcher{*m_system};

    // Reads the file afresh on each call, so a test sees the lines added since its last look.
    QString logText() const {
        return QString::fromLocal8Bit(readFile(m_root->filePath(QStringLiteral("PLR.log"))));
    }
    QString paraDatPath() const { return m_suite + QStringLiteral("/Para.dat"); }
    QString callsPath() const { return m_suite + QStringLiteral("/RORuzadiz.calls"); }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the Para.dat, calls or log of another.
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        // The install root is also made the current folder, so a Para.dat written to a bare
        // relative path would land there. failureRows looks for exactly that.
        QVERIFY(QDir::setCurrent(m_root->path()));
        m_log = std::make_unique<AppLog>(m_root->filePath(QStringLiteral("PLR.log")));
        m_suite = m_root->filePath(QStringLiteral("suite"));
        placeStandIn(QStringLiteral("RORuzadiz"), m_suite, kToolName);
    }

    // The order matters: the process leaves the folder and the log object is gone before the
    // folder is deleted, since some systems refuse to remove a current folder or an open file.
    void cleanup() {
        QDir::setCurrent(QDir::tempPath());
        m_log.reset();
        m_root.reset();
    }

    void paraDatLayout_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("10.8.0.5") << "10.8.0.5" << QByteArray("010000000a0800055555010000c20100");
        QTest::newRow("0.0.0.0") << "0.0.0.0" << QByteArray("01000000000000005555010000c20100");
        QTest::newRow("255.255.255.255")
            << "255.255.255.255" << QByteArray("01000000ffffffff5555010000c20100");
        QTest::newRow("five parts use the first four")
            << "10.8.1.2.99" << QByteArray("010000000a0801025555010000c20100");
        // The parts are not range-tested: 300 in the third place still gives a 32-bit address.
        QTest::newRow("a part above 255 that still fits")
            << "10.8.300.1" << QByteArray("010000000a082c025555010000c20100");
        // A leading zero does not mean octal: "010" is ten and gives 0a, where octal would give
        // 08.
        QTest::newRow("leading zeros and a plus sign")
            << "010.+8.00.5" << QByteArray("010000000a0800055555010000c20100");
    }
    void paraDatLayout() {
        QFETCH(QString, ip);
        QFETCH(QByteArray, hex);
        const DeviceAddress address = formDeviceAddress(ip.split(QLatin1Char('.')));
        // Both flags are checked before the value is used, because an address can be numeric and
        // still not fit.
        QVERIFY(address.numeric);
        QVERIFY(address.fits);
        QCOMPARE(paraDatBytes(address.value).toHex(), hex);
    }

    // A link planted in the suite folder in Para.dat's place must not send the bytes (written with
    // this program's rights) into the file it points at: the link is replaced by the file.
    void paraDatNeverWrittenThroughALink() {
        const QString victim = m_root->filePath(QStringLiteral("victim.txt"));
        QVERIFY(writeFileBytes(victim, "not the program's\n"));
        QVERIFY(QFile::link(victim, paraDatPath()));
        QString error;
        QVERIFY2(writeParaDat(m_suite, paraDatBytes(0x0500080a), &error), qPrintable(error));
        QCOMPARE(readFile(victim), QByteArray("not the program's\n"));
        QVERIFY(!QFileInfo(paraDatPath()).isSymLink());
        QCOMPARE(readFile(paraDatPath()).toHex(), QByteArray("010000000a0800055555010000c20100"));
        // Readable by the tool whatever account runs it, as a file the program writes plainly is.
        QVERIFY(QFileInfo(paraDatPath()).permissions() & QFileDevice::ReadOther);
        // Hidden files are listed too, so a leftover temporary file with "Para" in its name is
        // caught even if it starts with a dot.
        QCOMPARE(QDir(m_suite).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("Para")),
                 QStringList{QStringLiteral("Para.dat")});
    }

    void addressThatIsNoAddress_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("empty part") << "10..0.5" << false;
        QTest::newRow("letters") << "10.8.0.x5" << false;
        QTest::newRow("blank inside") << "10.8.0. 5" << false;
        QTest::newRow("sign alone") << "10.8.-.5" << false;
        QTest::newRow("beyond 32 bits") << "10.8.0.300" << true;
        QTest::newRow("negative") << "10.8.0.-1" << true;
        // The first part is too large even for 64 bits, yet it must count as a number out of
        // range. A parser that reports overflow as "not a number" would fail this row.
        QTest::newRow("huge part") << "99999999999999999999999.0.0.0" << true;
    }
    void addressThatIsNoAddress() {
        QFETCH(QString, ip);
        QFETCH(bool, numeric);
        const DeviceAddress address = formDeviceAddress(ip.split(QLatin1Char('.')));
        QCOMPARE(address.numeric, numeric);
        // Holds for the non-numeric rows as well, so a caller that tests only `fits` never takes a
        // value from them.
        QVERIFY(!address.fits);
    }

    void startsToolPerMode_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("word");
        QTest::newRow("upload") << int(kUpload) << "UPLOAD";
        QTest::newRow("download") << int(kDownload) << "DOWNLOAD";
        QTest::newRow("pass-through") << int(kNetworkPort) << "NETWORKPORT";
    }
    void startsToolPerMode() {
        QFETCH(int, flag);
        QFETCH(QString, word);
        const LaunchOutcome outcome = startManagerTool(
            {QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("0"), QStringLiteral("5")},
            CommandFlag(flag), m_suite, m_root->path(), *m_log, m_launcher);
        QCOMPARE(outcome, LaunchOutcome::Started);
        QCOMPARE(launchMessage(outcome, true), QString());
        // The tool runs on its own after startManagerTool() returns, so its record has to be
        // waited for before it can be compared.
        const QStringList calls = waitForCalls(callsPath());
        QCOMPARE(calls.size(), 1);
        // argc leaves out the program name, so the mode word is the single argument. The para
        // field is what the tool itself found, which shows that Para.dat was complete before the
        // start. The working folder is compared in canonical form because the temporary path may
        // contain links.
        QCOMPARE(calls.at(0), QStringLiteral("argc=1 argv=[%1] cwd=%2 para=010000000a0800055555010000c20100")
                                  .arg(word, QDir(m_root->path()).canonicalPath()));
        QCOMPARE(readFile(paraDatPath()).size(), 16);
        QCOMPARE(logText(), QString());
    }

    // Columns 3 to 5 each have a mode of their own. 0 and 7, on either side of them, show the
    // fallback to DOWNLOAD.
    void columnsGiveModes_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("word");
        QTest::newRow("3") << 3 << "UPLOAD";
        QTest::newRow("4") << 4 << "DOWNLOAD";
        QTest::newRow("5") << 5 << "NETWORKPORT";
        QTest::newRow("0") << 0 << "DOWNLOAD";
        QTest::newRow("7") << 7 << "DOWNLOAD";
    }
    void columnsGiveModes() {
        QFETCH(int, column);
        QFETCH(QString, word);
        QCOMPARE(modeWord(commandFlagForColumn(column)), word);
    }

    void rewritesParaDatOnEachLaunch() {
        QVERIFY(startManagerTool(QStringLiteral("10.8.0.5").split(QLatin1Char('.')), kDownload, m_suite,
                                 m_root->path(), *m_log, m_launcher) == LaunchOutcome::Started);
        QVERIFY(startManagerTool(QStringLiteral("10.8.0.77").split(QLatin1Char('.')), kUpload, m_suite,
                                 m_root->path(), *m_log, m_launcher) == LaunchOutcome::Started);
        // Waiting for both records also makes sure the calls file exists before the folder is
        // counted: the three files expected below are the tool, Para.dat and RORuzadiz.calls. The
        // para fields are not compared, as the first tool may read the file only after the second
        // launch has replaced it.
        const QStringList calls = waitForCalls(callsPath(), 2);
        QCOMPARE(calls.size(), 2);
        // The file holds the second address: 77 is 4d in the last address byte.
        QCOMPARE(readFile(paraDatPath()).toHex(), QByteArray("010000000a08004d5555010000c20100"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(m_suite).entryList(QDir::Files).size(), 3);
    }

    // Each failure row: the outcome, whether the file was written, the log.
    void failureRows_data() {
        // Together the rows fix the order of the steps. The address is checked first, so a bad
        // part neither writes nor logs. Para.dat is written next, which fails with a log line when
        // the folder is unset or missing. Only then is the tool looked for and started, so "empty"
        // and "broken" end with a written file. FolderNotSet therefore occurs both with and
        // without a Para.dat on disk.
        QTest::addColumn<QString>("suite"); // relative to the install root, "" for no setting
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("paraDatWritten");
        QTest::addColumn<bool>("openParaDatLogged");
        QTest::newRow("suite folder not set")
            << ""
            << "10.8.0.5" << int(LaunchOutcome::FolderNotSet) << false << true;
        QTest::newRow("suite folder missing")
            << "gone"
            << "10.8.0.5" << int(LaunchOutcome::FolderNotSet) << false << true;
        QTest::newRow("suite folder without the tool")
            << "empty"
            << "10.8.0.5" << int(LaunchOutcome::FolderNotSet) << true << false;
        QTest::newRow("tool cannot be started")
            << "broken"
            << "10.8.0.5" << int(LaunchOutcome::ToolFailed) << true << false;
        QTest::newRow("part not a number") << "suite"
                                           << "10..0.5" << int(LaunchOutcome::BadAddress) << false << false;
    }
    void failureRows() {
        QFETCH(QString, suite);
        QFETCH(QString, ip);
        QFETCH(int, outcome);
        QFETCH(bool, paraDatWritten);
        QFETCH(bool, openParaDatLogged);
        // "empty" and "broken" are made for each row, whichever one it uses. "gone" is
        // deliberately never created.
        QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("empty"))));
        placeStandIn(QStringLiteral("RORuzadiz"), m_root->filePath(QStringLiteral("broken")), kToolName,
                     false);
        const QString folder = suite.isEmpty() ? QString() : m_root->filePath(suite);

        const LaunchOutcome result = startManagerTool(ip.split(QLatin1Char('.')), kDownload, folder,
                                                      m_root->path(), *m_log, m_launcher);
        QCOMPARE(int(result), outcome);
        // A missing file reads as 0 bytes. For the unset folder the path becomes "/Para.dat",
        // which is expected not to exist.
        QCOMPARE(readFile(folder + QStringLiteral("/Para.dat")).size(), paraDatWritten ? 16 : 0);
        QCOMPARE(logText().contains(QStringLiteral(" - ERROR - Open Para.dat error\r\n")), openParaDatLogged);
        // Only a refused start has a system reason to log.
        QCOMPARE(logText().contains(QStringLiteral(" - ERROR - Cannot start ")),
                 outcome == int(LaunchOutcome::ToolFailed));
        QVERIFY(!QFile::exists(m_root->filePath(QStringLiteral("Para.dat"))));
        // Gives a tool started by mistake time to leave its record. Without the pause the check
        // could pass simply by looking too early.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(callsPath()));
    }

    // An address outside 32 bits cannot be written; the tool still starts, but never with the file
    // of an earlier launch, which names another device.
    void addressOutside32BitsStartsWithoutStaleFile() {
        QFile stale(paraDatPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(paraDatBytes(0x0500080a));
        stale.close();

        const LaunchOutcome outcome = startManagerTool(QStringLiteral("10.8.0.300").split(QLatin1Char('.')),
                                                       kUpload, m_suite, m_root->path(), *m_log, m_launcher);
        // Unlike a part that is no number, an address out of range does not stop the launch. It
        // logs the same line as a file that cannot be opened.
        QCOMPARE(outcome, LaunchOutcome::Started);
        QVERIFY(logText().contains(QStringLiteral(" - ERROR - Open Para.dat error\r\n")));
        const QStringList calls = waitForCalls(callsPath());
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls.at(0).startsWith(QStringLiteral("argc=1 argv=[UPLOAD] ")), qPrintable(calls.at(0)));
        // "missing" is the tool's own finding, so the old file was already gone when it started,
        // not removed afterwards.
        QVERIFY2(calls.at(0).endsWith(QStringLiteral(" para=missing")), qPrintable(calls.at(0)));
    }

    // The program runs elevated: a suite folder, a tool or a viewer that others may change is neither
    // written to nor started, with a log line naming the path and the message in the label. Made
    // untrusted through the system's own permissions, as the platform reads them.
    void untrustedToolsAreNotStarted_data() {
        // The suite folder is checked before Para.dat is written and the tool only after it, so
        // opening up just the tool still leaves a written file. The viewer rows never involve
        // Para.dat.
        QTest::addColumn<QString>("opened"); // relative to the install root, made writable by all
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<bool>("paraDatWritten");
        QTest::newRow("suite folder") << "suite" << false << false;
        QTest::newRow("manager tool") << QStringLiteral("suite/") + kToolName << false << true;
        QTest::newRow("viewer folder") << "vnc" << true << false;
        QTest::newRow("viewer") << QStringLiteral("vnc/") + kViewerName << true << false;
    }
    void untrustedToolsAreNotStarted() {
        QFETCH(QString, opened);
        QFETCH(bool, viewer);
        QFETCH(bool, paraDatWritten);
        placeStandIn(QStringLiteral("vncviewer"), m_root->filePath(QStringLiteral("vnc")), kViewerName);
        const QString path = m_root->filePath(opened);
        // Adds the right to the existing ones instead of replacing them, so the folder can still
        // be entered and the program could still run. The refusal can then only come from the
        // write permission for others.
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOther));
        QString message;
        if (viewer) {
            const VncOutcome outcome =
                startVncViewer(m_root->filePath(QStringLiteral("vnc")), m_root->path(), *m_log, m_launcher);
            QCOMPARE(outcome, VncOutcome::Untrusted);
            message = vncMessage(outcome, false);
            // The viewer and the manager tool share one Chinese text for this outcome. The English
            // one is checked by its opening words below.
            QCOMPARE(vncMessage(outcome, true), launchMessage(LaunchOutcome::Untrusted, true));
        } else {
            const LaunchOutcome outcome =
                startManagerTool(QStringLiteral("10.8.0.5").split(QLatin1Char('.')), kDownload, m_suite,
                                 m_root->path(), *m_log, m_launcher);
            QCOMPARE(outcome, LaunchOutcome::Untrusted);
            message = launchMessage(outcome, false);
        }
        QVERIFY2(
            message.startsWith(QStringLiteral("The program's folder can be changed by users other than")),
            qPrintable(message));
        QCOMPARE(QFile::exists(paraDatPath()), paraDatWritten);
        // The log names the path with links resolved, so the expected path is resolved too. The
        // two would differ where the temporary folder is reached through a link.
        QVERIFY2(logText().contains(QStringLiteral(" - ERROR - tool refused : ") +
                                    QFileInfo(path).canonicalFilePath()),
                 qPrintable(logText()));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(callsPath()));
        QVERIFY(!QFile::exists(m_root->filePath(QStringLiteral("vnc/vncviewer.calls"))));
    }

    void toolVanishedBeforeStart() {
        ScriptedLauncher launcher;
        launcher.presence = {true, false};
        const LaunchOutcome outcome = startManagerTool(QStringLiteral("10.8.0.5").split(QLatin1Char('.')),
                                                       kDownload, m_suite, m_root->path(), *m_log, launcher);
        QCOMPARE(outcome, LaunchOutcome::ToolVanished);
        QCOMPARE(launcher.starts, 0);
    }

    // The system's own reason for a refused start reaches PLR.log: a program without the right to
    // run is refused by the kernel with EACCES.
    void refusedStartLogsTheSystemsReason() {
        const QString folder = m_root->filePath(QStringLiteral("broken"));
        // With no execute bit set for anyone, Linux refuses the start even for root, so the test
        // does not depend on the account running it.
        placeStandIn(QStringLiteral("RORuzadiz"), folder, kToolName, false);
        placeStandIn(QStringLiteral("vncviewer"), folder, kViewerName, false);
        QCOMPARE(startManagerTool(QStringLiteral("10.8.0.5").split(QLatin1Char('.')), kDownload, folder,
                                  m_root->path(), *m_log, m_launcher),
                 LaunchOutcome::ToolFailed);
        QCOMPARE(startVncViewer(folder, m_root->path(), *m_log, m_launcher), VncOutcome::StartFailed);
        // Both starts log to the same file, so the two lines can be looked for after both have
        // failed. Here the folder appears as it was passed in, not in canonical form.
        for (const QString& name : {kToolName, kViewerName}) {
            const QString line =
                QStringLiteral(" - ERROR - Cannot start %1/%2: error 13: Permission denied\r\n")
                    .arg(folder, name);
            QVERIFY2(logText().contains(line), qPrintable(logText()));
        }
    }

    // ToolVanished and ToolFailed texts differ only in the space after the tool's name. The
    // comparison is exact, so tidying that space away breaks a row.
    void messages_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("text");
        QTest::newRow("started") << int(LaunchOutcome::Started) << true << QString();
        QTest::newRow("folder zh") << int(LaunchOutcome::FolderNotSet) << true
                                   << QStringLiteral("请设置Ornith路径");
        QTest::newRow("folder en") << int(LaunchOutcome::FolderNotSet) << false
                                   << QStringLiteral("Please set Ornith path");
        QTest::newRow("vanished zh") << int(LaunchOutcome::ToolVanished) << true
                                     << kToolName + QStringLiteral(" 不存在");
        QTest::newRow("vanished en") << int(LaunchOutcome::ToolVanished) << false
                                     << kToolName + QStringLiteral(" Is not Exist");
        QTest::newRow("failed zh") << int(LaunchOutcome::ToolFailed) << true
                                   << kToolName + QStringLiteral("不存在");
        QTest::newRow("failed en") << int(LaunchOutcome::ToolFailed) << false
                                   << kToolName + QStringLiteral("Is not Exist");
    }
    void messages() {
        QFETCH(int, outcome);
        QFETCH(bool, chinese);
        QFETCH(QString, text);
        QCOMPARE(launchMessage(LaunchOutcome(outcome), chinese), text);
    }

    // An unset folder and a missing one give the same outcome and text. The StartFailed text names
    // Vncviewer.exe literally, whatever kViewerName is on this system.
    void vncViewer_data() {
        QTest::addColumn<QString>("folder"); // relative to the install root, "" for no setting
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::newRow("started") << "vnc" << int(VncOutcome::Started) << QString() << QString();
        QTest::newRow("not set") << "" << int(VncOutcome::NotFound) << QStringLiteral("请设置VNC Viewer路径")
                                 << QStringLiteral("Please set the VNC Viewer path");
        QTest::newRow("missing folder")
            << "elsewhere" << int(VncOutcome::NotFound) << QStringLiteral("请设置VNC Viewer路径")
            << QStringLiteral("Please set the VNC Viewer path");
        QTest::newRow("cannot start")
            << "broken" << int(VncOutcome::StartFailed) << QStringLiteral("未找到 Vncviewer.exe")
            << QStringLiteral("Vncviewer.exe is not found");
    }
    void vncViewer() {
        QFETCH(QString, folder);
        QFETCH(int, outcome);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        // Both folders are filled for each row. They differ only in the execute right, so "broken"
        // passes the presence test and fails at the start itself.
        placeStandIn(QStringLiteral("vncviewer"), m_root->filePath(QStringLiteral("vnc")), kViewerName);
        placeStandIn(QStringLiteral("vncviewer"), m_root->filePath(QStringLiteral("broken")), kViewerName,
                     false);
        const QString path = folder.isEmpty() ? QString() : m_root->filePath(folder);

        const VncOutcome result = startVncViewer(path, m_root->path(), *m_log, m_launcher);
        QCOMPARE(int(result), outcome);
        QCOMPARE(vncMessage(result, true), chinese);
        QCOMPARE(vncMessage(result, false), english);
        // NotFound leaves no such line, because the system was never asked to start anything.
        QCOMPARE(logText().contains(QStringLiteral(" - ERROR - Cannot start ")),
                 result == VncOutcome::StartFailed);
        if (result == VncOutcome::Started) {
            const QStringList calls =
                waitForCalls(m_root->filePath(QStringLiteral("vnc/vncviewer.calls")), 1);
            // Comparing the whole list also proves there was exactly one start. The viewer gets no
            // arguments and its record has no para field.
            QCOMPARE(
                calls,
                QStringList{QStringLiteral("argc=0 argv= cwd=%1").arg(QDir(m_root->path()).canonicalPath())});
        }
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestLaunch)
#include "test_launch.moc"
