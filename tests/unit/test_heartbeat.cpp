// The heartbeat thread, its stop flag, and the status poll with its re-arming.

#include "forwarding_platform.h"
#include "heartbeat.h"
#include "ping_output.h"
#include "test_tunnel_fixture.h"
#include "tunnel_watch.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace tunnel;

namespace {

// Records the indicator updates the status poll hands over, with the thread each one ran on.
struct IndicatorRecorder {
    QObject receiver; // lives on the test's (GUI) thread
    QList<bool> states;
    QList<QThread*> threads;
    // The returned function keeps a pointer to this recorder, so the recorder has to outlive
    // whatever may still call it.
    IndicatorUpdate update() {
        return [this](bool connected) {
            states.append(connected);
            threads.append(QThread::currentThread());
        };
    }
};

// The fake platform with a ping that hangs, as one that gets no answer does, until "ping" is
// ended.
class HangingPingPlatform final : public ForwardingPlatform {
public:
    using ForwardingPlatform::ForwardingPlatform;
    // Raised on the heartbeat thread and read by the test's thread, hence atomic.
    std::atomic<int> pingsStarted{0};

    // Passes the call to the fake first, so that it is counted there, then sleeps until
    // cancelPing. The 20 seconds only bound a test that goes wrong. The predicate catches a cancel
    // that came before the wait, and clearing the flag afterwards lets the next ping hang again.
    platform::Result<std::string> runPing(const std::string& address) override {
        fake().runPing(address);
        std::unique_lock<std::mutex> lock(m_mutex);
        ++pingsStarted;
        m_ended.wait_for(lock, std::chrono::seconds(20), [this] { return m_pingEnded; });
        m_pingEnded = false;
        return platform::Result<std::string>::success("");
    }
    // The flag is set under the mutex, so the wake-up cannot slip in between the waiter's check
    // and its sleep.
    void cancelPing() override {
        fake().cancelPing();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pingEnded = true;
        m_ended.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_pingEnded = false;
};

struct StartedHeartbeat {
    AppContext& ctx;
    ~StartedHeartbeat() { waitHeartbeatAndPoll(ctx.tunnel, ctx.platform); }
};

} // namespace

class TestHeartbeat : public QObject {
    Q_OBJECT
private slots:
    void newThreadIsNotStarted();
    void heartbeatKeepsTheFlagFromEachPing();
    void stopFlagEndsThePauseAtOnce();
    void pauseWakesOnlyWhenWoken();
    void pollCopiesAChangedFlag_data();
    void pollCopiesAChangedFlag();
    void startedActivitiesCarryThePingToTheIndicator();
    void aNetworkChangePingsAtOnce();
    void waitReturnsPromptlyAndForgetsBoth();
    void waitEndsAPingThatHangs();
};

void TestHeartbeat::newThreadIsNotStarted() {
    TunnelFixture f;
    auto thread =
        std::make_unique<HeartbeatThread>(heartbeatLinks(f.ctx), f.ctx.deployment.tunnelServerAddress,
                                          QStringLiteral("VPNHeartping"), std::chrono::seconds(10));
    QCOMPARE(thread->name, QStringLiteral("VPNHeartping"));
    QCOMPARE(thread->objectName(), QStringLiteral("VPNHeartping"));
    QCOMPARE(thread->pingPause, std::chrono::milliseconds(10000));
    QVERIFY(!thread->isRunning());
    QVERIFY(f.platform.callsOf("runPing").empty());
}

void TestHeartbeat::heartbeatKeepsTheFlagFromEachPing() {
    TunnelFixture f;
    f.ctx.deployment.tunnelServerAddress = QStringLiteral("127.0.0.9");
    f.platform.pingOutputs = {alivePing()};
    std::unique_ptr<HeartbeatThread> thread(
        new HeartbeatThread(heartbeatLinks(f.ctx), f.ctx.deployment.tunnelServerAddress,
                            QStringLiteral("VPNHeartping"), std::chrono::milliseconds(1)));
    thread->start();
    QTRY_VERIFY(pingAnswered(f.ctx.tunnel.shared));
    QTRY_VERIFY(f.platform.callsOf("runPing").size() >= 3); // it goes on pinging

    // The flag follows the pings, also when another writer set it meanwhile.
    setPingAnswered(f.ctx.tunnel.shared, false);
    QTRY_VERIFY(pingAnswered(f.ctx.tunnel.shared));
    requestHeartbeatStop(f.ctx.tunnel);
    QVERIFY(thread->wait(2000));
    QCOMPARE(f.platform.callsOf("runPing").at(0).arguments, std::vector<std::string>{"127.0.0.9"});
}

void TestHeartbeat::stopFlagEndsThePauseAtOnce() {
    TunnelFixture f;
    f.platform.pingOutputs = {alivePing()};
    // A pause far longer than the test may take.
    auto* thread = new HeartbeatThread(heartbeatLinks(f.ctx), f.ctx.deployment.tunnelServerAddress,
                                       QStringLiteral("VPNHeartping"), std::chrono::minutes(10));
    f.ctx.tunnel.heartbeatThread = thread;
    std::unique_ptr<HeartbeatThread> owner(thread);
    thread->start();
    QTRY_VERIFY(pingAnswered(f.ctx.tunnel.shared)); // the first ping is done: the thread is in its pause

    QElapsedTimer clock;
    clock.start();
    requestHeartbeatStop(f.ctx.tunnel);
    QVERIFY(thread->wait(1000));
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(f.platform.callsOf("runPing").size(), size_t(1)); // no ping after the stop
    f.ctx.tunnel.heartbeatThread = nullptr;
}

// The pause sleeps on its condition alone: nothing but a wake-up or its end makes it look at the
// stop flag (a pause that polled the flag would be an idle program's steady stream of wake-ups).
void TestHeartbeat::pauseWakesOnlyWhenWoken() {
    TunnelFixture f;
    f.platform.pingOutputs = {alivePing()};
    auto* thread = new HeartbeatThread(heartbeatLinks(f.ctx), f.ctx.deployment.tunnelServerAddress,
                                       QStringLiteral("VPNHeartping"), std::chrono::minutes(10));
    std::unique_ptr<HeartbeatThread> owner(thread);
    thread->start();
    QTRY_VERIFY(pingAnswered(f.ctx.tunnel.shared));

    f.ctx.tunnel.shared.heartbeatStopRequested = true; // set without waking the thread
    QVERIFY(!thread->wait(400));
    QVERIFY(thread->isRunning());

    QElapsedTimer clock;
    clock.start();
    thread->wake();
    QVERIFY(thread->wait(1000));
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(f.platform.callsOf("runPing").size(), size_t(1));
}

void TestHeartbeat::pollCopiesAChangedFlag_data() {
    QTest::addColumn<bool>("loggingIn");
    QTest::addColumn<bool>("tunnel");
    QTest::addColumn<bool>("heartbeat");
    QTest::addColumn<bool>("tunnelAfter");
    QTest::addColumn<QList<bool>>("updates");
    QTest::newRow("came up") << false << false << true << true << QList<bool>{true};
    QTest::newRow("went down") << false << true << false << false << QList<bool>{false};
    QTest::newRow("equal flags: window left alone") << false << true << true << true << QList<bool>{};
    // The heartbeat says true and the tunnel false, which would be a change, but a running login
    // keeps the poll from touching either the flag or the window.
    QTest::newRow("login running: nothing changes") << true << false << true << false << QList<bool>{};
}

void TestHeartbeat::pollCopiesAChangedFlag() {
    QFETCH(bool, loggingIn);
    QFETCH(bool, tunnel);
    QFETCH(bool, heartbeat);
    QFETCH(bool, tunnelAfter);
    QFETCH(QList<bool>, updates);
    TunnelFixture f;
    IndicatorRecorder indicator;
    f.ctx.tunnel.shared.loginRunning = loggingIn;
    f.ctx.tunnel.shared.tunnelUp = tunnel;
    setPingAnswered(f.ctx.tunnel.shared, heartbeat);

    pollTunnelStatus(f.ctx.tunnel.shared, &indicator.receiver, indicator.update());
    QCOMPARE(bool(f.ctx.tunnel.shared.tunnelUp), tunnelAfter);
    QVERIFY(indicator.states.isEmpty()); // queued, never applied inside the poll
    QCoreApplication::processEvents();
    QCOMPARE(indicator.states, updates);
}

void TestHeartbeat::startedActivitiesCarryThePingToTheIndicator() {
    TunnelFixture f;
    IndicatorRecorder indicator;
    f.platform.pingOutputs = {alivePing()};
    QVERIFY(startHeartbeatAndPoll(f.ctx, &indicator.receiver, indicator.update()));
    StartedHeartbeat stop{f.ctx};
    QVERIFY(f.ctx.tunnel.heartbeatThread && f.ctx.tunnel.statusPollTimer);
    QCOMPARE(f.ctx.tunnel.heartbeatThread->objectName(), QStringLiteral("VPNHeartping"));
    QVERIFY(f.ctx.tunnel.statusPollTimer->thread() != QThread::currentThread());

    QTRY_COMPARE(indicator.states, QList<bool>{true});
    QVERIFY(f.ctx.tunnel.shared.tunnelUp);
    QCOMPARE(indicator.threads, QList<QThread*>{QThread::currentThread()});

    // A login in progress holds the change back until it has ended.
    f.ctx.tunnel.shared.loginRunning = true;
    f.platform.pingFails = true;
    QTRY_VERIFY(!pingAnswered(f.ctx.tunnel.shared));
    QTest::qWait(50); // several runs of the poll
    QVERIFY(f.ctx.tunnel.shared.tunnelUp);
    f.ctx.tunnel.shared.loginRunning = false;
    QTRY_COMPARE(indicator.states, (QList<bool>{true, false}));
    QVERIFY(!f.ctx.tunnel.shared.tunnelUp);
}

// After a network change (or a wake) the heartbeat pings at once, not at the end of its pause.
void TestHeartbeat::aNetworkChangePingsAtOnce() {
    TunnelFixture f;
    f.ctx.timings.heartbeatPause = std::chrono::minutes(10);
    f.ctx.timings.statusPoll = std::chrono::minutes(10);
    f.platform.pingOutputs = {alivePing()};
    IndicatorRecorder indicator;
    QVERIFY(startHeartbeatAndPoll(f.ctx, &indicator.receiver, indicator.update()));
    QTRY_COMPARE(f.platform.callsOf("runPing").size(), size_t(1));
    QTest::qWait(50);
    QCOMPARE(f.platform.callsOf("runPing").size(), size_t(1)); // in its long pause

    QElapsedTimer clock;
    clock.start();
    QVERIFY(f.platform.networkChanges());
    QTRY_COMPARE_WITH_TIMEOUT(f.platform.callsOf("runPing").size(), size_t(2), 1000);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QTest::qWait(50);
    QCOMPARE(f.platform.callsOf("runPing").size(), size_t(2)); // one ping per change, then the pause again

    waitHeartbeatAndPoll(f.ctx.tunnel, f.ctx.platform);
    QCOMPARE(f.platform.callsOf("stopNetworkWatch").size(), size_t(1));
    QVERIFY(!f.platform.networkChanges()); // the watch has gone with the heartbeat
}

void TestHeartbeat::waitReturnsPromptlyAndForgetsBoth() {
    TunnelFixture f;
    f.ctx.timings.heartbeatPause = std::chrono::minutes(10);
    f.ctx.timings.statusPoll = std::chrono::minutes(10);
    f.platform.pingOutputs = {alivePing()};
    IndicatorRecorder indicator;
    QVERIFY(startHeartbeatAndPoll(f.ctx, &indicator.receiver, indicator.update()));
    QTRY_VERIFY(pingAnswered(f.ctx.tunnel.shared));

    QElapsedTimer clock;
    clock.start();
    waitHeartbeatAndPoll(f.ctx.tunnel, f.ctx.platform);
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(f.ctx.tunnel.heartbeatThread == nullptr && f.ctx.tunnel.statusPollTimer == nullptr);
    QVERIFY(f.ctx.tunnel.shared.heartbeatStopRequested && f.ctx.tunnel.shared.closing);
    QCOMPARE(f.platform.callsOf("runPing").size(), size_t(1));
}

void TestHeartbeat::waitEndsAPingThatHangs() {
    TunnelFixture f;
    HangingPingPlatform hanging(f.platform);
    AppContext ctx(hanging, f.log);
    ctx.timings = TunnelFixture::shrunkTimings();
    ctx.timings.heartbeatPause = std::chrono::minutes(10);
    IndicatorRecorder indicator;
    QVERIFY(startHeartbeatAndPoll(ctx, &indicator.receiver, indicator.update()));
    QTRY_COMPARE(hanging.pingsStarted.load(), 1); // inside a ping that gets no answer

    QElapsedTimer clock;
    clock.start();
    waitHeartbeatAndPoll(ctx.tunnel, ctx.platform);
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(f.platform.callsOf("cancelPing").size(), size_t(1));
    QCOMPARE(hanging.pingsStarted.load(), 1);
}

QTEST_GUILESS_MAIN(TestHeartbeat)
#include "test_heartbeat.moc"
