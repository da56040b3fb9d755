// Opening the connection panel with a log at the size limit of the log view (1000000 bytes, about
// 12000 lines of OpenVPN's log): the read, the decoding and the list fill, as the user waits on it.
// Prints "BENCH<TAB>figure<TAB>value<TAB>unit<TAB>beside it" rows.

#include "bench_row.h"
#include "bench_window.h"
#include "connection_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QtWidgets/QFrame>
#include <QtWidgets/QListWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// OpenVPN's own lines, repeated with rising time stamps up to exactly `size` bytes (not over the
// limit, so that the file survives each opening).
QByteArray realisticLog(int size) {
    const char* lines[] = {
        "TLS: soft reset sec=3600/3600 bytes=0/-1 pkts=0/0",
        "VERIFY OK: depth=1, CN=Pellucor Test CA",
        "VERIFY OK: depth=0, CN=server",
        "Control Channel: TLSv1.3, cipher TLSv1.3 TLS_AES_256_GCM_SHA384, peer certificate: 2048 bits RSA",
        "Outgoing Data Channel: Cipher 'AES-256-GCM' initialized with 256 bit key",
        "Incoming Data Channel: Cipher 'AES-256-GCM' initialized with 256 bit key",
        "Data Channel: cipher 'AES-256-GCM', peer-id: 0",
    };
    QByteArray log;
    int n = 0;
    while (true) {
        const QByteArray line = QByteArray("2026-12-14 ") + QByteArray::number(10 + n / 3600 % 14) + ':' +
                                QByteArray::number(10 + n / 60 % 50) + ':' + QByteArray::number(10 + n % 50) +
                                ' ' + lines[n % 7] + '\n';
        if (log.size() + line.size() > size)
            break;
        log += line;
        ++n;
    }
    log += QByteArray(size - log.size() - 1, '.') + '\n';
    return log;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BenchWindow bench;
    AppContext& ctx = bench.ctx;
    layout::MainWindowUi& ui = bench.ui;
    bench.window.resize(1000, 700);
    bench.window.show();
    QApplication::processEvents();

    const QByteArray bytes = realisticLog(1000000);
    {
        QFile file(ctx.tunnel.logPath);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    const int lineCount = bytes.count('\n');

    constexpr int kRuns = 9;
    std::vector<double> open;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        tunnel::toggleConnectionPanel(ctx); // opens: fills the log view
        QApplication::processEvents();      // and lays it out and paints it
        open.push_back(clock.nsecsElapsed() / 1e6);
        tunnel::toggleConnectionPanel(ctx); // closes
        QApplication::processEvents();
    }
    if (ui.openVpnLogView->count() != lineCount) {
        std::fprintf(stderr, "bench_log_panel: %d items for %d lines\n", ui.openVpnLogView->count(),
                     lineCount);
        return 1;
    }

    // Beside it: the same lines added one item at a time, without uniform item sizes.
    std::vector<double> oneByOne;
    const QStringList items = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (int i = 0; i < 3; ++i) {
        QListWidget list;
        list.resize(800, 400);
        list.show();
        QElapsedTimer clock;
        clock.start();
        for (const QString& item : items)
            list.addItem(item);
        list.scrollToBottom();
        QApplication::processEvents();
        oneByOne.push_back(clock.nsecsElapsed() / 1e6);
    }

    benchRow("connection panel open, 1000000-byte log (median of 9)", median(open), "ms", "target < 50");
    benchRow("same lines, one addItem each, no uniform sizes (median of 3)", median(oneByOne), "ms",
             "baseline");
    benchRow("connection panel log lines", lineCount, "lines", "about 12000");
    return 0;
}
