// The device views at 100, 1,000, 10,000 and 50,000 devices, in the real window (offscreen): the list and
// the cards built and first painted, a search that redraws the list, a sort, and the peak memory
// of the process; the first drawing of each view in a new window at 50,000 devices; and both views'
// build at 10,000 devices with the screen drawn at 200 % beside 100 %. Prints rows
// "BENCH<TAB>figure<TAB>value<TAB>unit<TAB>beside it".

#include "app_context.h"
#include "app_log.h"
#include "device_views.h"
#include "devices_wiring.h"
#include "display_scale.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "platform.h"
#include "window_assembly.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <time.h>

using namespace devices;

namespace {

// The largest fleet the views are measured at.
constexpr int kLargestFleet = 50000;

// A fleet of every status and series, with names, addresses and remarks that sort differently.
QList<QStringList> makeFleet(int n) {
    static const char* const models[] = {"XA^100", "XB20", "XC^5", "XD7", "Y40", "X10", "XE^2"};
    QList<QStringList> fleet;
    fleet.reserve(n);
    for (int k = 0; k < n; ++k) {
        fleet << QStringList{QStringLiteral("press %1").arg((k * 7919) % n),
                             QStringLiteral("10.8.%1.%2").arg(k / 250).arg(k % 250 + 2),
                             QString::number(k % 3), QStringLiteral("line %1 hall %2").arg(k % 17).arg(k % 5),
                             QLatin1String(models[k % 7])};
    }
    return fleet;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The median over the runs (each after `prepare`, when given) of the time on this thread's CPU
// (what the figure reports: the machine is shared, and a busy neighbour stretches the wall time)
// and of the wall time.
struct Timing {
    double cpu = 0;
    double wall = 0;
};

Timing median(int runs, const std::function<void()>& prepare, const std::function<void()>& measured) {
    std::vector<double> cpu;
    std::vector<double> wall;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer clock;
        clock.start();
        const double start = threadCpuMs();
        measured();
        cpu.push_back(threadCpuMs() - start);
        wall.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu[cpu.size() / 2], wall[wall.size() / 2]};
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void row(const QString& figure, double value, const char* unit, const QString& beside) {
    std::printf("BENCH\t%s\t%.1f\t%s\t%s\n", figure.toUtf8().constData(), value, unit,
                beside.toUtf8().constData());
    std::fflush(stdout);
}

void row(const QString& figure, const Timing& timing, const char* target) {
    row(figure + QStringLiteral(" (CPU)"), timing.cpu, "ms",
        QStringLiteral("target %1; wall %2 ms").arg(QLatin1String(target)).arg(timing.wall, 0, 'f', 1));
}

// The window with its device views, as the program builds it at start-up, on the user tab.
struct Views {
    Views(platform::Platform& system, AppLog& log) : ctx(system, log) {
        assembleMainWindow(ctx, ui, window);
        connectDevicesHandlers(ctx);
        window.show();
        ui.tabs->setCurrentIndex(1);
        QCoreApplication::processEvents();
    }
    // A drawing is done when it is on screen: each measurement includes the first paint.
    void paint() {
        ui.deviceList->viewport()->repaint();
        ui.deviceCards->viewport()->repaint();
        QCoreApplication::processEvents();
    }

    AppContext ctx;
    layout::MainWindowUi ui;
    layout::MainWindow window; // destroyed before the context its handlers hold
};

} // namespace

int main(int argc, char** argv) {
    layout::enableDisplayScaling();
    QApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    layout::drawScreenAt(screen, 1.0);
    // The views never call the platform; the context only needs one.
    const std::unique_ptr<platform::Platform> system = platform::createSystemPlatform();
    AppLog log;
    Views views(*system, log);
    AppContext& ctx = views.ctx;
    layout::MainWindowUi& ui = views.ui;
    row(QStringLiteral("devices: peak memory, window without devices"), peakMegabytes(), "MB", QString());

    auto paint = [&] {
        views.paint();
    };
    const int runs = 5;
    for (const int n : {100, 1000, 10000, kLargestFleet}) {
        const QString devices = QStringLiteral(", %L1 devices").arg(n);
        const bool largest = n == kLargestFleet;
        const char* const buildTarget = largest ? "< 50 ms" : "< 100 ms at 10,000";
        ctx.devices.records = makeFleet(n);
        ui.searchEdit->clear();

        const Timing list = median(
            runs,
            [&] {
                showCardView(ctx);
                paint();
            },
            [&] {
                showListView(ctx);
                paint();
            });
        row(QStringLiteral("devices: list build") + devices, list, buildTarget);

        const Timing cards = median(
            runs,
            [&] {
                showListView(ctx);
                paint();
            },
            [&] {
                showCardView(ctx);
                paint();
            });
        row(QStringLiteral("devices: card build") + devices, cards, buildTarget);

        // "hall 3" matches one device in five; each search redraws the list from the device records.
        const Timing search = median(
            runs,
            [&] {
                showListView(ctx);
                paint();
                ui.searchEdit->setText(QStringLiteral("hall 3"));
            },
            [&] {
                showListView(ctx);
                paint();
            });
        row(QStringLiteral("devices: search redraw") + devices, search, "< 50 ms");
        ui.searchEdit->clear();

        showListView(ctx);
        paint();
        int column = 0;
        const Timing sort = median(
            runs, [&] { column = column == 0 ? 6 : 0; },
            [&] {
                sortList(ctx.window.ui->deviceList, ctx.devices, ctx.log, column);
                paint();
            });
        row(QStringLiteral("devices: sort") + devices, sort, "< 50 ms");

        row(QStringLiteral("devices: peak memory after") + devices, peakMegabytes(), "MB",
            largest ? QStringLiteral("target < 150 MB") : QStringLiteral("target < 80 MB"));
    }
    {
        // The first drawing of each view after a login fills a view with no rows yet: measured once
        // each, in a window of its own, at the largest fleet (after the memory figures).
        Views fresh(*system, log);
        fresh.ctx.devices.records = makeFleet(kLargestFleet);
        const QString devices = QStringLiteral(", first drawing, %L1 devices").arg(kLargestFleet);
        const std::pair<const char*, void (*)(AppContext&)> views[] = {{"card build", showCardView},
                                                                       {"list build", showListView}};
        for (const auto& [figure, draw] : views) {
            const auto drawAndPaint = [&fresh, draw = draw] {
                draw(fresh.ctx);
                fresh.paint();
            };
            const Timing once = median(1, nullptr, drawAndPaint);
            row(QStringLiteral("devices: ") + QLatin1String(figure) + devices, once, "< 50 ms");
        }
    }

    {
        // The cards and the list drawn for a 200 % display: four times the pixels, the pictures'
        // larger drawings.
        constexpr int kFleet = 10000;
        const QString devices = QStringLiteral(", %L1 devices").arg(kFleet);
        QString atOneHundred[2];
        for (const double scale : {1.0, 2.0}) {
            layout::drawScreenAt(screen, scale);
            Views scaled(*system, log);
            scaled.ctx.devices.records = makeFleet(kFleet);
            const std::pair<const char*, void (*)(AppContext&)> views[] = {{"card build", showCardView},
                                                                           {"list build", showListView}};
            for (int v = 0; v < 2; ++v) {
                const auto [figure, draw] = views[v];
                const auto other = views[1 - v].second;
                const Timing timing = median(
                    runs,
                    [&scaled, other = other] {
                        other(scaled.ctx);
                        scaled.paint();
                    },
                    [&scaled, draw = draw] {
                        draw(scaled.ctx);
                        scaled.paint();
                    });
                if (scale == 1.0) {
                    atOneHundred[v] = QStringLiteral("at 100 %: %1 ms (wall %2 ms)")
                                          .arg(timing.cpu, 0, 'f', 1)
                                          .arg(timing.wall, 0, 'f', 1);
                    continue;
                }
                row(QStringLiteral("devices: ") + QLatin1String(figure) + devices +
                        QStringLiteral(", at 200 % (CPU)"),
                    timing.cpu, "ms",
                    atOneHundred[v] + QStringLiteral("; wall %1 ms").arg(timing.wall, 0, 'f', 1));
            }
        }
    }

    return 0;
}
