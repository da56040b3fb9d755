// A login in the real window (offscreen) against the reference region service on loopback
// (127.6.9.1), from the click on the login button to the painted card view of the demo account's
// twelve devices: provisioning of the five files, the saved account, the status query, the cards
// and the tunnel start (a stand-in OpenVPN). The tunnel start's fixed waits (the pauses after the
// kill step and after the elevated start, the pause of each process enumeration) are set to zero:
// they are the program's specified waits, not its work, and are printed beside the figure.
// Prints rows "BENCH<TAB>figure<TAB>value<TAB>unit<TAB>beside it".

#include "app_context.h"
#include "login_bench_lab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <time.h>

namespace {

const QString kServiceIp = QStringLiteral("127.6.9.1");
constexpr int kRuns = 15;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void row(const char* figure, double value, const char* unit, const QString& beside) {
    std::printf("BENCH\t%s\t%.1f\t%s\t%s\n", figure, value, unit, beside.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    LoginBenchLab lab("bench_login", kServiceIp);
    AppContext& ctx = lab.ctx();
    layout::MainWindowUi& ui = lab.ui();
    ctx.timings.afterElevatedStart = std::chrono::milliseconds(0);
    ctx.timings.afterOpenVpnEnd = std::chrono::milliseconds(0);
    ctx.timings.beforeOpenVpnStart = std::chrono::milliseconds(0);
    const Timings shipped;

    std::vector<double> wall, cpu;
    for (int run = 0; run < kRuns; ++run) {
        lab.fillLoginForm();

        QElapsedTimer clock;
        const double cpu0 = threadCpuMs();
        clock.start();
        ui.loginButton->click();
        // The card view as the user first sees it: open it over the connection panel and paint it.
        ui.cardsViewButton->click();
        ui.deviceCards->viewport()->repaint();
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        const double used = threadCpuMs() - cpu0;

        if (ctx.tunnel.connectProgressTimer)
            ctx.tunnel.connectProgressTimer->stop(); // the verification's waits are not part of the login
        if (ui.tabs->currentWidget() != ui.userTab || ctx.devices.records.size() != 12 ||
            ui.deviceCards->isHidden())
            lab.fail(QStringLiteral("run %1 did not reach the card view: %2")
                         .arg(run)
                         .arg(ui.loginMessageLabel->text()));
        if (run > 0) // the first run also loads the TLS library and the pictures
            wall.push_back(elapsed), cpu.push_back(used);
    }

    // What the tunnel start waits as shipped: after the kill step, after the start, and after ending
    // the OpenVPN of the previous login.
    const double waits = double((shipped.beforeOpenVpnStart + shipped.afterElevatedStart).count());
    const double waitsAfterLogin = waits + double(shipped.afterOpenVpnEnd.count());
    row("login to painted cards, wall (median)", medianOf(wall), "ms",
        QStringLiteral(
            "target < 1000 ms; tunnel start waits excluded (as shipped %1 ms, %2 ms when OpenVPN runs)")
            .arg(waits, 0, 'f', 0)
            .arg(waitsAfterLogin, 0, 'f', 0));
    row("login to painted cards, wall (worst)", *std::max_element(wall.begin(), wall.end()), "ms",
        QStringLiteral("of %1 logins").arg(wall.size()));
    row("login to painted cards, GUI thread CPU (median)", medianOf(cpu), "ms",
        QStringLiteral("the rest is the service's time (TLS, PBKDF2) and the network"));
    return 0;
}
