// Start-up to a shown window, as whole processes, beside an empty Qt main window built the same way.
// The clock runs from the start of the process to the moment it reports its first painted frame;
// taking the window down again is not start-up. The two probes take turns, so that a change in the
// machine's load falls on both alike.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

double msToShownWindow(const QString& probe, const QStringList& arguments, const QString& workingDir) {
    QProcess process;
    process.setWorkingDirectory(workingDir);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(probe, arguments);
    QByteArray output;
    while (!output.contains("shown\n")) {
        if (!process.waitForReadyRead(60000))
            qFatal("startup probe did not report a shown window");
        output += process.readAllStandardOutput();
    }
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("startup probe failed");
    return elapsed;
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_probe");
    const QStringList emptyWindow{QStringLiteral("--empty")};
    QTemporaryDir installRoot;
    QDir(installRoot.path()).mkpath(QStringLiteral("Parameter"));
    QDir(installRoot.path()).mkpath(QStringLiteral("vpn/bin"));

    // The first starts fill the file cache and write the settings a first start writes.
    for (int i = 0; i < 2; ++i) {
        msToShownWindow(probe, {}, installRoot.path());
        msToShownWindow(probe, emptyWindow, installRoot.path());
    }
    const int runs = 21;
    std::vector<double> program;
    std::vector<double> empty;
    for (int i = 0; i < runs; ++i) {
        program.push_back(msToShownWindow(probe, {}, installRoot.path()));
        empty.push_back(msToShownWindow(probe, emptyWindow, installRoot.path()));
    }
    const double programMs = median(program);
    const double emptyMs = median(empty);
    QTextStream out(stdout);
    out << "BENCH\tstart-up to a shown window (median of " << runs << ")\t"
        << QString::number(programMs, 'f', 1)
        << "\tms\tempty Qt main window: " << QString::number(emptyMs, 'f', 1) << " ms, ratio "
        << QString::number(programMs / emptyMs, 'f', 2) << " (target < 1.3)\n";
    return 0;
}
