#include "bench_window.h"

#include "pellucor_viewer.h"

#include <QDir>

namespace {

// The install root is the working directory before anything is built, as the entry point has it.
QString enterTemporaryRoot(const QTemporaryDir& dir) {
    QDir::setCurrent(dir.path());
    return QDir(dir.path()).filePath(QStringLiteral("PLR.log"));
}

} // namespace

BenchWindow::BenchWindow()
    : system(platform::createSystemPlatform()), log(enterTemporaryRoot(dir)), ctx(*system, log),
      savedAccounts(*system, log) {
    ctx.window.main = &window;
    ctx.window.ui = &ui;
    ctx.window.savedAccounts = &savedAccounts;
    app::startUpMainWindow(ctx);
}
