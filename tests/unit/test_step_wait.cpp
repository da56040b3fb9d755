// The waits of a step: the event loop turns during them, they last what they are asked to, and the
// program's deferred work waits for the step to end, in order.

#include "step_wait.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <functional>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Runs `action` from the event loop after `delay`, so that it lands inside a wait that starts now.
void during(std::chrono::milliseconds delay, std::function<void()> action) {
    QTimer::singleShot(delay, Qt::PreciseTimer, qApp, std::move(action));
}

} // namespace

class TestStepWait : public QObject {
    Q_OBJECT
private slots:
    void pauseLastsItsDurationWithTheLoopTurning_data();
    void pauseLastsItsDurationWithTheLoopTurning();
    void untilEndsWhenDoneOrAtTheDeadline_data();
    void untilEndsWhenDoneOrAtTheDeadline();
    void workDuringAStepRunsAfterIt_data();
    void workDuringAStepRunsAfterIt();
    void workHeldByANestedStepKeepsItsPlace();
};

void TestStepWait::pauseLastsItsDurationWithTheLoopTurning_data() {
    QTest::addColumn<int>("ms");
    QTest::newRow("short") << 40;
    QTest::newRow("long") << 300;
}

void TestStepWait::pauseLastsItsDurationWithTheLoopTurning() {
    QFETCH(int, ms);
    int beats = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    connect(&heartbeat, &QTimer::timeout, [&beats] { ++beats; });
    heartbeat.start(5);

    QElapsedTimer clock;
    clock.start();
    step_wait::pause(std::chrono::milliseconds(ms));
    const qint64 took = clock.elapsed();

    QVERIFY2(took >= ms, qPrintable(QStringLiteral("ended after %1 ms").arg(took)));
    // A blocked thread would have run no timer at all; a turning loop runs one every 5 ms.
    QVERIFY2(beats >= ms / 5 / 3, qPrintable(QStringLiteral("%1 timeouts in %2 ms").arg(beats).arg(took)));
}

void TestStepWait::untilEndsWhenDoneOrAtTheDeadline_data() {
    QTest::addColumn<int>("doneAfterMs"); // -1: never
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<bool>("expected");
    QTest::newRow("done at once") << 0 << 1000 << true;
    QTest::newRow("done during the wait") << 30 << 5000 << true;
    QTest::newRow("never done") << -1 << 60 << false;
    QTest::newRow("done after the deadline") << 400 << 60 << false;
}

void TestStepWait::untilEndsWhenDoneOrAtTheDeadline() {
    QFETCH(int, doneAfterMs);
    QFETCH(int, deadlineMs);
    QFETCH(bool, expected);
    bool flag = doneAfterMs == 0;
    if (doneAfterMs > 0)
        during(std::chrono::milliseconds(doneAfterMs), [&flag] { flag = true; });

    QElapsedTimer clock;
    clock.start();
    const bool met = step_wait::until([&flag] { return flag; }, QDeadlineTimer(deadlineMs, Qt::PreciseTimer));
    const qint64 took = clock.elapsed();

    QCOMPARE(met, expected);
    if (expected)
        QVERIFY2(took < std::max(doneAfterMs, 1) + 1000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    else
        QVERIFY2(took >= deadlineMs, qPrintable(QStringLiteral("gave up after %1 ms").arg(took)));
    QTest::qWait(std::max(doneAfterMs, 0)); // let a late timer go before `flag` does
}

void TestStepWait::workDuringAStepRunsAfterIt_data() {
    QTest::addColumn<int>("waits");           // waits of the step
    QTest::addColumn<int>("requestedDuring"); // the wait (0-based) during which the work is asked for
    QTest::newRow("one wait") << 1 << 0;
    QTest::newRow("first of three waits") << 3 << 0;
    QTest::newRow("middle of three waits") << 3 << 1;
}

void TestStepWait::workDuringAStepRunsAfterIt() {
    QFETCH(int, waits);
    QFETCH(int, requestedDuring);
    QStringList done;
    QStringList seenBetweenWaits;

    // A step as a handler runs it: from the event loop, start to end.
    during(0ms, [&] {
        for (int wait = 0; wait < waits; ++wait) {
            if (wait == requestedDuring) {
                during(5ms, [&done] { step_wait::afterSteps([&done] { done << QStringLiteral("first"); }); });
                during(10ms,
                       [&done] { step_wait::afterSteps([&done] { done << QStringLiteral("second"); }); });
            }
            QVERIFY(!step_wait::waiting());
            step_wait::pause(40ms);
            seenBetweenWaits << done;
        }
        done << QStringLiteral("step ended");
    });
    QTRY_COMPARE(
        done, (QStringList{QStringLiteral("step ended"), QStringLiteral("first"), QStringLiteral("second")}));
    QCOMPARE(seenBetweenWaits, QStringList());

    // Outside a step, work runs at once.
    step_wait::afterSteps([&done] { done << QStringLiteral("at once"); });
    QCOMPARE(done.last(), QStringLiteral("at once"));
}

void TestStepWait::workHeldByANestedStepKeepsItsPlace() {
    QStringList done;
    // The first piece of held work is itself a step; work held during it runs after it, and the
    // second piece, held before, runs before that.
    during(0ms, [&] {
        during(5ms, [&] {
            step_wait::afterSteps([&] {
                during(5ms, [&done] {
                    step_wait::afterSteps([&done] { done << QStringLiteral("held by work"); });
                });
                step_wait::pause(30ms);
                done << QStringLiteral("work that waits");
            });
            step_wait::afterSteps([&done] { done << QStringLiteral("second"); });
        });
        step_wait::pause(30ms);
        done << QStringLiteral("step ended");
    });
    QTRY_COMPARE(done, (QStringList{QStringLiteral("step ended"), QStringLiteral("work that waits"),
                                    QStringLiteral("second"), QStringLiteral("held by work")}));
}

QTEST_GUILESS_MAIN(TestStepWait)
#include "test_step_wait.moc"
