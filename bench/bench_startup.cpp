// Start-up to a shown window, as whole processes, beside an empty Qt main window built the same way:
// once on an X display (our own Xvfb, the display scripts/run gives the program when there is none),
// once offscreen (Qt draws into memory and no display server takes part), and offscreen again with
// the screen drawn at 200 %, as on a 4K display.
// The clock runs from the start of the process to the moment it reports its first painted frame;
// taking the window down again is not start-up. The two probes take turns, so that a change in the
// machine's load falls on both alike.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kRuns = 21;

double msToShownWindow(const QString& probe, const QStringList& arguments, const QString& workingDir,
                       const QProcessEnvironment& environment) {
    QProcess process;
    process.setWorkingDirectory(workingDir);
    process.setProcessEnvironment(environment);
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

// Prints one row: the program's median beside the empty window's, measured in turns.
void measure(const QString& where, const QProcessEnvironment& environment, const QStringList& scale = {}) {
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_probe");
    const QStringList emptyWindow = QStringList{QStringLiteral("--empty")} + scale;
    QTemporaryDir installRoot;
    QDir(installRoot.path()).mkpath(QStringLiteral("Parameter"));
    QDir(installRoot.path()).mkpath(QStringLiteral("vpn/bin"));

    // The first starts fill the file cache and write the settings a first start writes.
    for (int i = 0; i < 2; ++i) {
        msToShownWindow(probe, scale, installRoot.path(), environment);
        msToShownWindow(probe, emptyWindow, installRoot.path(), environment);
    }
    std::vector<double> program;
    std::vector<double> empty;
    for (int i = 0; i < kRuns; ++i) {
        program.push_back(msToShownWindow(probe, scale, installRoot.path(), environment));
        empty.push_back(msToShownWindow(probe, emptyWindow, installRoot.path(), environment));
    }
    const double programMs = median(program);
    const double emptyMs = median(empty);
    QTextStream(stdout) << "BENCH\tstart-up to a shown window, " << where << " (median of " << kRuns << ")\t"
                        << QString::number(programMs, 'f', 1)
                        << "\tms\tempty Qt main window: " << QString::number(emptyMs, 'f', 1) << " ms, ratio "
                        << QString::number(programMs / emptyMs, 'f', 2) << " (target < 1.3)\n";
}

// An X server of our own for the life of this object; it picks a free display and names it.
class OwnXServer {
public:
    OwnXServer() {
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        QByteArray number;
        while (m_server.waitForReadyRead(10000)) {
            number += m_server.readAllStandardOutput();
            if (number.endsWith('\n'))
                break;
        }
        if (number.trimmed().isEmpty())
            std::fprintf(stderr, "bench_startup: Xvfb did not start: %s\n",
                         m_server.readAllStandardError().constData());
        else
            m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~OwnXServer() {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    {
        OwnXServer server;
        if (!server.display().isEmpty()) {
            QProcessEnvironment onDisplay = QProcessEnvironment::systemEnvironment();
            onDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            onDisplay.insert(QStringLiteral("DISPLAY"), server.display());
            measure(QStringLiteral("X display (Xvfb)"), onDisplay);
        }
    }
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    measure(QStringLiteral("offscreen"), offscreen);
    measure(QStringLiteral("offscreen, at 200 %"), offscreen,
            {QStringLiteral("--scale"), QStringLiteral("2")});
    return 0;
}
