#include "step_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace step_wait {
namespace {

// The state of the application thread's steps. Like the event loop it belongs to, there is one per
// process, and only the application's thread touches it.
int g_waitDepth = 0;
std::vector<std::function<void()>> g_held;

bool onApplicationThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// Posted when a wait ends with work held; the main event loop delivers it once the step has returned.
// Delivered inside a later wait of the same step, it leaves the work held: that wait posts it again.
void runHeldWork() {
    if (g_waitDepth > 0 || g_held.empty())
        return;
    std::vector<std::function<void()>> batch;
    batch.swap(g_held);
    for (const auto& work : batch)
        work();
}

// Counts a wait of a step for as long as it runs.
class StepWaitScope final {
public:
    StepWaitScope() { ++g_waitDepth; }
    ~StepWaitScope() {
        if (--g_waitDepth > 0)
            return;
        // Input that the window system layer set aside during the wait (on X, in its own queue) is
        // taken up only once the loop is woken: without this a click or a close request made during
        // a step's last wait would sit there until some other event came.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
        if (!g_held.empty())
            QMetaObject::invokeMethod(QCoreApplication::instance(), &runHeldWork, Qt::QueuedConnection);
    }
    StepWaitScope(const StepWaitScope&) = delete;
    StepWaitScope& operator=(const StepWaitScope&) = delete;
};

bool turnLoopUntil(const std::function<bool()>& done, QDeadlineTimer deadline) {
    QEventLoop loop; // gives this thread its event dispatcher if it has none yet
    // Wakes the loop at the deadline; precise, so that a pause neither ends early nor runs long.
    QTimer alarm;
    alarm.setSingleShot(true);
    alarm.setTimerType(Qt::PreciseTimer);
    for (;;) {
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        if (!deadline.isForever() && !alarm.isActive())
            alarm.start(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
        loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

bool until(const std::function<bool()>& done, QDeadlineTimer deadline) {
    Q_ASSERT_X(QCoreApplication::instance(), "step_wait::until", "needs an application object");
    if (!onApplicationThread())
        return turnLoopUntil(done, deadline);
    StepWaitScope scope;
    return turnLoopUntil(done, deadline);
}

void pause(std::chrono::milliseconds duration) {
    if (duration.count() <= 0)
        return;
    // Before the application object exists (the start-up's instance check) there is no window and no
    // event loop to keep turning.
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(duration);
        return;
    }
    until([] { return false; }, QDeadlineTimer(duration, Qt::PreciseTimer));
}

bool waiting() {
    return onApplicationThread() && g_waitDepth > 0;
}

void afterSteps(std::function<void()> work) {
    // While earlier work is still held, this waits its turn behind it.
    if (!waiting() && g_held.empty()) {
        work();
        return;
    }
    g_held.push_back(std::move(work));
}

} // namespace step_wait
