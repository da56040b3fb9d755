// Start-up to a shown window, as whole processes, beside an empty Qt main window built the same way.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {
double medianMs(const QString& probe, const QStringList& arguments, const QString& workingDir, int runs) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setWorkingDirectory(workingDir);
        QElapsedTimer clock;
        clock.start();
        process.start(probe, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            qFatal("startup probe failed: %s", process.readAllStandardError().constData());
        samples.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_probe");
    QTemporaryDir installRoot;
    QDir(installRoot.path()).mkpath(QStringLiteral("Parameter"));
    QDir(installRoot.path()).mkpath(QStringLiteral("vpn/bin"));
    const int runs = 15;
    medianMs(probe, {}, installRoot.path(), 2); // warm the file cache for both
    const double program = medianMs(probe, {}, installRoot.path(), runs);
    const double empty = medianMs(probe, {QStringLiteral("--empty")}, installRoot.path(), runs);
    QTextStream out(stdout);
    out << "BENCH\tstart-up to a shown window (median of " << runs << ")\t"
        << QString::number(program, 'f', 1)
        << "\tms\tempty Qt main window: " << QString::number(empty, 'f', 1) << " ms, ratio "
        << QString::number(program / empty, 'f', 2) << " (target < 1.3)\n";
    return 0;
}
