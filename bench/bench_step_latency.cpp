// How long the GUI thread stays away from its event loop during the steps that wait: a login against
// the reference region service (127.6.9.2) answering every request 2 seconds late, a Connect to the
// stand-in OpenVPN through to the verified log, a Disconnect, a status refresh and a sign-out, each
// in the real window (offscreen) with the shipped pauses. A 1-ms timer on the GUI thread is the
// probe: the longest gap between two of its timeouts, less its interval, is the longest stretch in
// which the window could neither paint nor answer the system. Three runs; printed beside the GUI
// thread's CPU time in the worst gap and the step's total time.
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
#include <vector>

#include <time.h>

namespace {

const QString kServiceIp = QStringLiteral("127.6.9.2");
constexpr int kReplyDelayMs = 2000;
constexpr int kProbeIntervalMs = 1;
constexpr int kStepLimitMs = 120000;
constexpr int kRuns = 3;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest gap between two timeouts of a 1-ms timer on the GUI thread, while it runs, and the CPU
// time the thread used in that gap (a gap with little CPU time is the machine's, not the program's).
class LatencyProbe final {
public:
    LatencyProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { note(); });
    }
    void start() {
        m_worstMs = 0;
        m_worstCpuMs = 0;
        m_clock.start();
        m_lastMs = 0;
        m_lastCpuMs = threadCpuMs();
        m_timer.start(kProbeIntervalMs);
    }
    void stop() {
        note();
        m_timer.stop();
    }
    // Less the timer's own interval.
    double worstGapMs() const { return std::max(0.0, m_worstMs - kProbeIntervalMs); }
    double worstGapCpuMs() const { return m_worstCpuMs; }

private:
    void note() {
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs();
        if (now - m_lastMs > m_worstMs) {
            m_worstMs = now - m_lastMs;
            m_worstCpuMs = cpu - m_lastCpuMs;
        }
        m_lastMs = now;
        m_lastCpuMs = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_lastMs = 0;
    double m_lastCpuMs = 0;
    double m_worstMs = 0;
    double m_worstCpuMs = 0;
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
    double worstGapCpuMs = 0;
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
    probe.stop();
    figures.worstGapMs = probe.worstGapMs();
    figures.worstGapCpuMs = probe.worstGapCpuMs();
    return figures;
}

// One row per step: the median of the runs' worst gaps, beside the worst run and the step's time.
void report(const char* step, std::vector<StepFigures> runs, const QString& waits) {
    std::sort(runs.begin(), runs.end(),
              [](const StepFigures& a, const StepFigures& b) { return a.worstGapMs < b.worstGapMs; });
    const StepFigures& median = runs[runs.size() / 2];
    const StepFigures& worst = runs.back();
    std::vector<double> totals;
    for (const StepFigures& run : runs)
        totals.push_back(run.totalMs);
    std::sort(totals.begin(), totals.end());
    const QString beside =
        QStringLiteral("target < 50 ms; median of %1 runs, worst %2 ms (GUI thread CPU in it %3 ms); "
                       "the step took %4 ms (%5)")
            .arg(runs.size())
            .arg(worst.worstGapMs, 0, 'f', 1)
            .arg(worst.worstGapCpuMs, 0, 'f', 1)
            .arg(totals[totals.size() / 2], 0, 'f', 0)
            .arg(waits);
    std::printf("BENCH\tevent loop held off, %s\t%.1f\tms\t%s\n", step, median.worstGapMs,
                beside.toUtf8().constData());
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
    layout::MainWindowUi& ui = lab.ui();
    const Timings& t = ctx.timings; // as shipped
    const auto returned = [] {
        return true;
    };
    const auto tickStopped = [&ctx] {
        return ctx.tunnel.connectProgressTimer && !ctx.tunnel.connectProgressTimer->isActive();
    };

    std::vector<StepFigures> login, connect, disconnect, refresh, signout;
    for (int run = 0; run < kRuns; ++run) {
        lab.fillLoginForm();
        login.push_back(measure([&] { ui.loginButton->click(); }, returned));
        if (ctx.devices.records.size() != 12)
            lab.fail(QStringLiteral("the login did not list the devices: ") + ui.loginMessageLabel->text());
        if (!runLoopUntil(tickStopped, kStepLimitMs))
            lab.fail(QStringLiteral("the login's tunnel verification did not end"));

        connect.push_back(measure([&] { ui.connectButton->click(); }, tickStopped));
        if (!connect.back().ended || !ctx.tunnel.shared.tunnelUp)
            lab.fail(QStringLiteral("the Connect did not verify the tunnel"));

        disconnect.push_back(measure([&] { ui.disconnectButton->click(); }, returned));
        if (ctx.tunnel.shared.tunnelUp)
            lab.fail(QStringLiteral("the Disconnect left the tunnel up"));

        refresh.push_back(measure([&] { ui.refreshButton->click(); }, returned));

        signout.push_back(measure([&] { ui.signOutConfirmButton->click(); }, returned));
        if (ui.tabs->currentWidget() != ui.loginTab)
            lab.fail(QStringLiteral("the sign-out did not return to the login tab"));
    }

    report("login", login,
           QStringLiteral("7 replies x %1 ms, tunnel start waits %2 ms")
               .arg(kReplyDelayMs)
               .arg(ms(t.beforeOpenVpnStart + t.afterElevatedStart)));
    report("Connect to verified log", connect,
           QStringLiteral("kill step %1 ms, start %2 ms, ticks of %3 ms, verification %4 ms")
               .arg(ms(t.afterOpenVpnEnd + t.beforeOpenVpnStart))
               .arg(ms(t.afterElevatedStart))
               .arg(ms(t.progressTick))
               .arg(ms(t.verificationWait)));
    report("Disconnect", disconnect, QStringLiteral("kill step %1 ms").arg(ms(t.afterOpenVpnEnd)));
    report("status refresh", refresh, QStringLiteral("1 reply x %1 ms").arg(kReplyDelayMs));
    report("sign-out", signout, QStringLiteral("1 reply x %1 ms").arg(kReplyDelayMs));
    return 0;
}
