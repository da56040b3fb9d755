// Connect and Disconnect on the real window with the real platform backend and the stand-in OpenVPN:
// the process is really started, found and ended by its image name. Runs only inside the private
// namespaces of scripts/netns-run, where ending "openvpn" by name reaches nothing but our own.

#include "app_context.h"
#include "heartbeat.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "openvpn.h"
#include "platform.h"
#include "test_tunnel_fixture.h"
#include "tunnel_wiring.h"
#include "window_assembly.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <memory>

using namespace tunnel;

namespace {

// Two plain colours that are easy to tell apart. They are painted into the indicator images and
// read back from the button, which shows which image was loaded.
const QRgb kUpColour = qRgb(0, 200, 0);
const QRgb kDownColour = qRgb(200, 0, 0);

// Returns empty bytes when the file cannot be opened, so a missing log reads as one without a
// timeout line.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, as neither the config folder nor the log is there at the
// start. A failed open is recorded as a test failure but only leaves this helper.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The member order carries the set-up: the folder exists before the log placed in it, the backend
// and the log before the context that refers to them. Destruction runs in reverse, so the folder
// is deleted last.
struct StandinWindow {
    QTemporaryDir dir;
    // Taken while the members are initialised, before the constructor body changes the directory.
    QString previousDir = QDir::currentPath();
    std::unique_ptr<platform::Platform> system = platform::createSystemPlatform();
    AppLog log{dir.filePath(QStringLiteral("PLR.log"))};
    AppContext ctx{*system, log};
    layout::MainWindowUi ui;
    layout::MainWindow window;
    QList<int> barValues;

    StandinWindow() {
        QDir::setCurrent(dir.path());
        ctx.installRoot = dir.path();
        placeOpenVpnLog(ctx.tunnel, ctx.installRoot);
        ctx.paths.openVpnFolder = dir.filePath(QStringLiteral("vpn"));
        using ms = std::chrono::milliseconds;
        ctx.timings.afterElevatedStart = ms(100);
        ctx.timings.afterOpenVpnEnd = ms(100);
        ctx.timings.beforeOpenVpnStart = ms(20);
        ctx.timings.progressTick = ms(50);
        // The stand-in is a shell script: on a loaded machine its first lines can take a second.
        ctx.timings.verificationWait = ms(200);
        ctx.timings.verificationRetry = ms(600);
        assembleMainWindow(ctx, ui, window);
        connectTunnelHandlers(ctx);
        // Records the bar's progress for the later comparison. The signal is sent only when the
        // value changes, so setting the same value twice leaves one entry.
        QObject::connect(ui.connectProgressBar, &QProgressBar::valueChanged,
                         [this](int value) { barValues.append(value); });

        QDir().mkpath(dir.filePath(QStringLiteral("Parameter")));
        // Both images must be on disk before the first connect, when the indicator is loaded from
        // them.
        for (const auto& [name, colour] :
             {std::make_pair("connect.png", kUpColour), std::make_pair("unconnect.png", kDownColour)}) {
            QImage image(30, 30, QImage::Format_RGB32);
            image.fill(colour);
            image.save(dir.filePath(QStringLiteral("Parameter/") + QLatin1String(name)));
        }
        const QString executable = dir.filePath(QStringLiteral("vpn/bin/openvpn"));
        QDir().mkpath(QFileInfo(executable).absolutePath());
        QFile::copy(QStringLiteral(STANDIN_OPENVPN), executable);
        // The copy needs the execute right to be started, whatever rights the source file came
        // with.
        QFile::setPermissions(executable, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup);
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time that is removed.
    ~StandinWindow() { QDir::setCurrent(previousDir); }
    bool openvpnRuns() { return tunnel::openVpnRunning(ctx.tunnel); }
    // Samples the middle of the 30 by 30 icon. The 0 for a missing icon equals neither colour,
    // since qRgb sets the alpha byte to 255.
    QRgb indicatorColour() const {
        const QPixmap pixmap = ui.tunnelButton->icon().pixmap(30, 30);
        return pixmap.isNull() ? 0 : pixmap.toImage().pixel(15, 15);
    }
};

} // namespace

class TestTunnelStandin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void connectThenDisconnect_data();
    void connectThenDisconnect();
};

// Called before each data row. Outside the private namespace the row is skipped before anything is
// started.
void TestTunnelStandin::init() {
    if (!inPrivateNamespace())
        QSKIP("starts a stand-in OpenVPN: run inside scripts/netns-run");
}

void TestTunnelStandin::connectThenDisconnect_data() {
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QString>("earlierLog"); // fixture file of an earlier run, or empty
    QTest::addColumn<bool>("up");
    QTest::newRow("tunnel comes up") << QByteArray("#standin-outcome success\n") << QString() << true;
    // The 0.5 s delay is longer than the 200 ms set as verificationWait, so the success has to be
    // found by a retry.
    QTest::newRow("slow handshake: up at a later check")
        << QByteArray("#standin-outcome success\n#standin-delay 0.5\n") << QString() << true;
    QTest::newRow("TLS handshake fails")
        << QByteArray("#standin-outcome tls-failure\n") << QString() << false;
    QTest::newRow("earlier run's success, this run fails")
        << QByteArray("#standin-outcome tls-failure\n") << "openvpn/openvpn-2.6-success.log" << false;
    QTest::newRow("earlier run's failure, this run comes up")
        << QByteArray("#standin-outcome success\n") << "openvpn/openvpn-2.6-tls-failure.log" << true;
}

void TestTunnelStandin::connectThenDisconnect() {
    QFETCH(QByteArray, marker);
    QFETCH(QString, earlierLog);
    QFETCH(bool, up);
    StandinWindow w;
    writeFile(w.dir.filePath(QStringLiteral("vpn/config/client.ovpn")),
              "client\ndev tun\nremote 127.0.0.1 1194\n" + marker);
    if (!earlierLog.isEmpty())
        writeFile(w.ctx.tunnel.logPath, fileBytes(QStringLiteral(TUNNEL_TEST_DATA "/") + earlierLog));
    // Both flags start as the opposite of the expected result, so the checks after the connect
    // cannot pass on a value that was never written.
    w.ctx.tunnel.shared.tunnelUp = !up;
    setPingAnswered(w.ctx.tunnel.shared, !up);
    // Another program's "openvpn", which nothing here may end.
    const QString foreignPath = w.dir.filePath(QStringLiteral("other/openvpn"));
    QDir().mkpath(QFileInfo(foreignPath).absolutePath());
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), foreignPath));
    QProcess foreign;
    foreign.start(foreignPath, {QStringLiteral("60")});
    QVERIFY(foreign.waitForStarted());

    QTest::mouseClick(w.ui.connectButton, Qt::LeftButton);
    QVERIFY(w.openvpnRuns());
    // The progress timer stops once the verification has decided either way, so its end marks the
    // end of the connect.
    QTRY_VERIFY_WITH_TIMEOUT(!w.ctx.tunnel.connectProgressTimer->isActive(), 15000);

    // Only the first four values and the last are fixed; how many lie between depends on how long
    // the verification takes. The bar ends at 99 for a failed connect too.
    QCOMPARE(w.barValues.mid(0, 4), (QList<int>{10, 20, 50, 51}));
    QCOMPARE(w.barValues.last(), 99);
    QVERIFY(w.ui.connectProgressBar->isHidden());
    QCOMPARE(bool(w.ctx.tunnel.shared.tunnelUp), up);
    QCOMPARE(pingAnswered(w.ctx.tunnel.shared), up);
    QCOMPARE(w.ui.userMessageLabel->text(), up ? QStringLiteral("在线状态") : QStringLiteral("离线状态"));
    QCOMPARE(w.indicatorColour(), up ? kUpColour : kDownColour);
    // The timeout line must be there exactly when the tunnel did not come up, so a success found
    // by a retry leaves no such line.
    QCOMPARE(fileBytes(w.log.filePath()).contains("checkvpnlog_isconnect timeout"), !up);
    QVERIFY(w.openvpnRuns()); // a failed verification leaves OpenVPN running, as a real one retries

    // Set by hand because in the failing rows both are already false, and the disconnect would
    // have nothing to clear.
    w.ctx.tunnel.shared.tunnelUp = true;
    setPingAnswered(w.ctx.tunnel.shared, true);
    QTest::mouseClick(w.ui.disconnectButton, Qt::LeftButton);
    QVERIFY(!w.openvpnRuns());
    QVERIFY(!w.ctx.tunnel.shared.tunnelUp);
    QVERIFY(!pingAnswered(w.ctx.tunnel.shared));
    QCOMPARE(w.ui.userMessageLabel->text(), QStringLiteral("离线状态"));
    QCOMPARE(w.indicatorColour(), kDownColour);
    // The disconnect ended the program's own process and not the one that shares its name.
    QCOMPARE(foreign.state(), QProcess::Running);
    // Ended and waited for here, so its executable is no longer in use when the temporary folder
    // is removed.
    foreign.kill();
    foreign.waitForFinished();
}

// Supplies main() and the QApplication; the moc include below it belongs to the Q_OBJECT class
// defined in this source.
QTEST_MAIN(TestTunnelStandin)
#include "test_tunnel_standin.moc"
