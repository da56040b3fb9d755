// The end of the OpenVPN this program started reaches the tunnel state at once, not at the
// heartbeat's next unanswered ping.

#include "heartbeat.h"
#include "openvpn.h"
#include "ping_output.h"
#include "test_tunnel_fixture.h"
#include "tunnel_end_watch.h"
#include "tunnel_watch.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <thread>

using namespace tunnel;

namespace {

const QString kEndedLine = QStringLiteral("WARNING - OpenVPN ended by itself");
// It left no line in its log: the diagnosis says the cause is not known and that it saw nothing.
const QString kEndedDiagnosis = QStringLiteral(
    "WARNING - Diagnosis: OpenVPN has ended for a reason not known. Its last lines are below; send the "
    "diagnostics file to support. | openvpn.log: no line since this start");

// A context whose tunnel counts as up, with an indicator that records what it is handed.
struct UpTunnel {
    TunnelFixture f;
    QList<bool> shown;
    QList<QThread*> shownOn;

    UpTunnel() {
        f.ctx.tunnel.indicatorUpdate = [this](bool connected) {
            shown.append(connected);
            shownOn.append(QThread::currentThread());
        };
        if (tunnel::startTunnel(f.ctx, f.makeOpenVpnRoot(true, true)) == TunnelStart::ExecutableMissing)
            qFatal("no tunnel start");
        f.ctx.tunnel.shared.tunnelUp = true;
        setPingAnswered(f.ctx.tunnel.shared, true);
    }
};

} // namespace

class TestTunnelEnd final : public QObject {
    Q_OBJECT
private slots:
    // The heartbeat keeps answering (its pause far away, every ping alive), so nothing but the end
    // of the process can bring the indicator down.
    void anEndByItselfShowsDownWithinASecondWithoutAFailedPing() {
        UpTunnel t;
        t.f.platform.pingOutputs = {alivePing()};
        t.f.ctx.timings.heartbeatPause = std::chrono::minutes(10);
        t.f.ctx.timings.statusPoll = std::chrono::minutes(10);
        QVERIFY(startHeartbeatAndPoll(t.f.ctx, nullptr, nullptr));
        QTRY_COMPARE(t.f.platform.callsOf("runPing").size(), size_t(1));
        QTRY_VERIFY(pingAnswered(t.f.ctx.tunnel.shared));

        QElapsedTimer clock;
        clock.start();
        std::thread openVpn([&t] { t.f.platform.endByItself(platform::imageName("openvpn")); });
        openVpn.join();
        QTRY_VERIFY_WITH_TIMEOUT(!t.shown.isEmpty(), 1000);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(t.shown, QList<bool>{false});
        QCOMPARE(t.shownOn, QList<QThread*>{QThread::currentThread()});
        QVERIFY(!t.f.ctx.tunnel.shared.tunnelUp);
        QVERIFY(!pingAnswered(t.f.ctx.tunnel.shared)); // the next poll finds both flags equal
        QCOMPARE(t.f.platform.callsOf("runPing").size(), size_t(1));
        QVERIFY(!t.f.platform.pingFails);
        QVERIFY(!t.f.appLogRecords().join(QLatin1Char('\n')).contains(QStringLiteral("ping_Isconnect")));
        QCOMPARE(t.f.appLogRecords(), (QStringList{kEndedLine, kEndedDiagnosis}));
        waitHeartbeatAndPoll(t.f.ctx.tunnel, t.f.ctx.platform);
    }

    // Ends the program asked for, and a late end of an earlier start, are no news.
    void anEndTheProgramAskedForChangesNothing_data() {
        QTest::addColumn<bool>("restart");
        QTest::newRow("stop") << false;
        QTest::newRow("restart") << true;
    }
    void anEndTheProgramAskedForChangesNothing() {
        QFETCH(bool, restart);
        UpTunnel t;
        if (restart)
            QVERIFY(tunnel::startTunnel(t.f.ctx, t.f.path(QStringLiteral("vpn"))) !=
                    TunnelStart::ExecutableMissing);
        else
            tunnel::stopTunnel(t.f.ctx.tunnel, t.f.ctx.timings);
        QVERIFY(!t.f.platform.callsOf("endOwned").empty());
        QTest::qWait(50);
        QVERIFY(t.shown.isEmpty());
        QVERIFY(t.f.ctx.tunnel.shared.tunnelUp);
        QVERIFY(t.f.appLogRecords().isEmpty());
        QCOMPARE(tunnel::openVpnRunning(t.f.ctx.tunnel), restart);
    }

    // While a start is followed the tunnel is not up yet: the end is logged and the tick decides.
    void anEndWhileAStartIsFollowedLeavesTheFlags() {
        UpTunnel t;
        t.f.ctx.tunnel.shared.tunnelUp = false;
        setPingAnswered(t.f.ctx.tunnel.shared, false);
        QVERIFY(t.f.platform.endByItself(platform::imageName("openvpn")));
        QTRY_COMPARE(t.f.appLogRecords(), (QStringList{kEndedLine, kEndedDiagnosis}));
        QVERIFY(t.f.ctx.tunnel.diagnosisEnglish.startsWith(QStringLiteral("OpenVPN has ended")));
        QVERIFY(t.shown.isEmpty());
        QVERIFY(!t.f.ctx.tunnel.shared.tunnelUp);
    }

    // The end is handed over, never handled on the thread that waited for it.
    void theEndIsHandledOnTheGuiThreadOnly() {
        UpTunnel t;
        QVERIFY(t.f.platform.endByItself(platform::imageName("openvpn")));
        QVERIFY(t.shown.isEmpty()); // queued
        QVERIFY(t.f.ctx.tunnel.shared.tunnelUp);
        QTRY_COMPARE(t.shown, QList<bool>{false});
    }
};

QTEST_GUILESS_MAIN(TestTunnelEnd)
#include "test_tunnel_end.moc"
