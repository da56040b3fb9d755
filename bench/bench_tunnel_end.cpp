// How long the window goes on showing a tunnel that is gone: from the moment the OpenVPN this program
// started ends (killed from outside, as a crash or an administrator would end it) to the moment the
// status indicator in the real window (offscreen) shows down. The process is a real one started
// through the system backend; the heartbeat runs but its pause and the status poll are far away, so
// only the end of the process can bring the indicator down. Twenty runs.
// Prints rows "BENCH<TAB>figure<TAB>value<TAB>unit<TAB>beside it".

#include "bench_row.h"
#include "bench_window.h"
#include "openvpn.h"
#include "status_indicator.h"
#include "tunnel_watch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 20;
constexpr qint64 kGiveUpMs = 20000;

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BenchWindow bench;
    AppContext& ctx = bench.ctx;
    layout::MainWindowUi& ui = bench.ui;
    ctx.timings.afterElevatedStart = std::chrono::milliseconds(0);
    ctx.timings.afterOpenVpnEnd = std::chrono::milliseconds(0);
    ctx.timings.beforeOpenVpnStart = std::chrono::milliseconds(0);
    ctx.timings.heartbeatPause = std::chrono::minutes(10);
    ctx.timings.statusPoll = std::chrono::minutes(10);
    ctx.deployment.tunnelServerAddress = QStringLiteral("127.0.0.1");
    bench.window.show();
    QApplication::processEvents();
    tunnel::startHeartbeatAndPollOnWindow(ctx);

    // An "OpenVPN" that runs until it is ended.
    const QString root = bench.dir.filePath(QStringLiteral("vpn"));
    QDir().mkpath(root + QStringLiteral("/bin"));
    QDir().mkpath(root + QStringLiteral("/config"));
    QFile program(root + QStringLiteral("/bin/") + QString::fromStdString(platform::imageName("openvpn")));
    program.open(QIODevice::WriteOnly);
    program.write("#!/bin/sh\nexec sleep 600\n");
    program.close();
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);

    std::vector<double> delays;
    for (int run = 0; run < kRuns; ++run) {
        if (tunnel::startTunnel(ctx, root) != tunnel::TunnelStart::Started ||
            !tunnel::openVpnRunning(ctx.tunnel)) {
            std::fprintf(stderr, "bench_tunnel_end: the stand-in did not start\n");
            return 1;
        }
        ctx.tunnel.shared.tunnelUp = true;
        tunnel::showTunnelState(ctx, true);
        const QString upText = ui.userMessageLabel->text();
        QApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        ctx.tunnel.openVpn->end(); // from outside: not the program's own stop
        while (ui.userMessageLabel->text() == upText && clock.elapsed() < kGiveUpMs)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (ui.userMessageLabel->text() == upText) {
            std::fprintf(stderr, "bench_tunnel_end: the indicator stayed up\n");
            return 1;
        }
        delays.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    tunnel::waitHeartbeatAndPoll(ctx.tunnel, ctx.platform);

    std::sort(delays.begin(), delays.end());
    benchRow("tunnel end to indicator down, median", delays[delays.size() / 2], "ms",
             "goal < 1000; before: up to 15000 (next failed ping + poll)");
    benchRow("tunnel end to indicator down, worst of 20", delays.back(), "ms", "goal < 1000");
    return 0;
}
