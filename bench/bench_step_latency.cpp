// How long the GUI thread stays away from its event loop during the steps that wait: a login against
// the reference region service (127.6.9.2) answering every request 2 seconds late, a Connect to the
// stand-in OpenVPN through to the verified log, a Disconnect, a status refresh and a sign-out, each
// in the real window (offscreen) with the shipped pauses. A 1-ms timer on the GUI thread is the
// probe: the longest gap between two of its timeouts, less its interval, is the longest stretch in
// which the window could neither paint nor answer the system. Printed beside the step's total time.
// Prints rows "BENCH<TAB>figure<TAB>value<TAB>unit<TAB>beside it".

#include "app_context.h"
#include "login_bench_lab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QString kServiceIp = QStringLiteral("127.6.9.2");
constexpr int kReplyDelayMs = 2000;
constexpr int kProbeIntervalMs = 1;
constexpr int kStepLimitMs = 120000;

// The longest time between two timeouts of a 1-ms timer on the GUI thread, while it runs.
class LatencyProbe final {
public:
    LatencyProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { note(); });
    }
    void start() {
        m_worst = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start(kProbeIntervalMs);
    }
    // The worst gap, less the timer's own interval, in ms.
    double stop() {
        note();
        m_timer.stop();
        return std::max(0.0, double(m_worst) / 1e6 - kProbeIntervalMs);
    }

private:
    void note() {
        const qint64 now = m_clock.nsecsElapsed();
        m_worst = std::max(m_worst, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

// Runs the event loop until `done()` holds; false after `limitMs`.
bool runLoopUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

struct StepFigures {
    bool ended = false;
    double worstGapMs = 0;
    double totalMs = 0;
};

// `act` starts the step from the event loop, as a click does; the step has ended when `ended()`
// holds once `act` has returned.
StepFigures measure(const std::function<void()>& act, const std::function<bool()>& ended) {
    LatencyProbe probe;
    QElapsedTimer clock;
    bool acted = false;
    QTimer::singleShot(0, [&] {
        probe.start();
        clock.start();
        act();
        acted = true;
    });
    StepFigures figures;
    figures.ended = runLoopUntil([&] { return acted && ended(); }, kStepLimitMs);
    figures.totalMs = double(clock.nsecsElapsed()) / 1e6;
    figures.worstGapMs = probe.stop();
    return figures;
}

void report(const char* step, const StepFigures& figures, const QString& waits) {
    std::printf(
        "BENCH\tevent loop held off, %s (worst)\t%.1f\tms\ttarget < 50 ms; the step took %.0f ms (%s)\n",
        step, figures.worstGapMs, figures.totalMs, waits.toUtf8().constData());
}

qint64 ms(std::chrono::milliseconds duration) {
    return qint64(duration.count());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QJsonObject everyReplyLate{
        {QStringLiteral("delay"), QJsonObject{{QStringLiteral("ms"), kReplyDelayMs},
                                              {QStringLiteral("on"), QJsonArray{QStringLiteral("*")}}}}};
    LoginBenchLab lab("bench_step_latency", kServiceIp, everyReplyLate);
    AppContext& ctx = lab.ctx();
    Ui_MainWindow& ui = lab.ui();
    const Timings& t = ctx.timings; // as shipped
    lab.fillLoginForm();
    const auto returned = [] {
        return true;
    };
    const auto tickStopped = [&ctx] {
        return ctx.timer && !ctx.timer->isActive();
    };

    const StepFigures login = measure([&] { ui.loginButton->click(); }, returned);
    if (ctx.item_list.size() != 12)
        lab.fail(QStringLiteral("the login did not list the devices: ") + ui.errorlabel->text());
    report("login", login,
           QStringLiteral("7 replies x %1 ms, tunnel start waits %2 ms")
               .arg(kReplyDelayMs)
               .arg(ms(t.afterKillStep + t.afterElevatedStart)));
    if (!runLoopUntil(tickStopped, kStepLimitMs))
        lab.fail(QStringLiteral("the login's tunnel verification did not end"));

    const StepFigures connect = measure([&] { ui.connect_pushButton->click(); }, tickStopped);
    if (!connect.ended || !ctx.openVPNconnect_flag)
        lab.fail(QStringLiteral("the Connect did not verify the tunnel"));
    report("Connect to verified log", connect,
           QStringLiteral("kill step %1 ms, start %2 ms, ticks of %3 ms, verification %4 ms")
               .arg(ms(t.afterElevatedStart + t.afterKillStep))
               .arg(ms(t.afterElevatedStart))
               .arg(ms(t.progressTick))
               .arg(ms(t.verificationWait)));

    const StepFigures disconnect = measure([&] { ui.disconnect_pushButton->click(); }, returned);
    if (ctx.openVPNconnect_flag)
        lab.fail(QStringLiteral("the Disconnect left the tunnel up"));
    report("Disconnect", disconnect,
           QStringLiteral("kill step %1 ms, checks of %2 ms")
               .arg(ms(t.afterElevatedStart))
               .arg(ms(t.processEnumeration)));

    const StepFigures refresh = measure([&] { ui.refresh_pushButton->click(); }, returned);
    report("status refresh", refresh, QStringLiteral("1 reply x %1 ms").arg(kReplyDelayMs));

    const StepFigures signout = measure([&] { ui.confirmpushButton->click(); }, returned);
    if (ui.tabWidget->currentWidget() != ui.tab)
        lab.fail(QStringLiteral("the sign-out did not return to the login tab"));
    report("sign-out", signout, QStringLiteral("1 reply x %1 ms").arg(kReplyDelayMs));
    return 0;
}
