// The program left alone after start-up, beside an empty Qt window: how often its threads are
// switched in and out, and how much CPU time it takes, over 30 seconds. Both run at the same time
// in this process's private network namespace (scripts/bench), where the heartbeat's ping finds no
// route to the tunnel's server. Prints rows "BENCH<TAB>figure<TAB>value<TAB>unit<TAB>beside it".
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include <unistd.h>

namespace {

constexpr int kSettleSeconds = 5;
constexpr int kIdleSeconds = 30;

QByteArray readProcFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

long long statusField(const QByteArray& status, const QByteArray& name) {
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().toLongLong();
    }
    return 0;
}

struct Usage {
    long long switches = 0; // voluntary and involuntary, summed over the process's threads
    double cpuMs = 0;       // user and system time of the process
    double childCpuMs = 0;  // of its ended children (the pings)
};

Usage usageOf(qint64 pid) {
    Usage usage;
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    // /proc/<pid>/status counts the main thread alone; the heartbeat is a thread of its own.
    for (const QString& task :
         QDir(proc + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray status =
            readProcFile(proc + QStringLiteral("/task/") + task + QStringLiteral("/status"));
        usage.switches += statusField(status, "voluntary_ctxt_switches") +
                          statusField(status, "nonvoluntary_ctxt_switches");
    }
    // The fields after the command's closing parenthesis: state is field 3, utime 14 ... cstime 17.
    const QByteArray stat = readProcFile(proc + QStringLiteral("/stat"));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 14) {
        const double msPerTick = 1000.0 / double(::sysconf(_SC_CLK_TCK));
        usage.cpuMs = double(fields[11].toLongLong() + fields[12].toLongLong()) * msPerTick;
        usage.childCpuMs = double(fields[13].toLongLong() + fields[14].toLongLong()) * msPerTick;
    }
    return usage;
}

void row(const char* figure, double value, const char* unit, const QString& beside) {
    std::printf("BENCH\t%s\t%.2f\t%s\t%s\n", figure, value, unit, beside.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString here = QCoreApplication::applicationDirPath();
    // The program in an install root of its own: a copy of its pictures (it writes its settings
    // beside them), and a default OpenVPN folder.
    QTemporaryDir installRoot;
    QDir root(installRoot.path());
    root.mkpath(QStringLiteral("vpn/bin"));
    const QDir pictures(QStringLiteral(PELLUCOR_SOURCE_DIR "/Parameter"));
    QDirIterator files(pictures.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString target =
            root.filePath(QStringLiteral("Parameter/") + pictures.relativeFilePath(files.next()));
        root.mkpath(QFileInfo(target).path());
        QFile::copy(files.filePath(), target);
    }

    // The program keeps its files beside its executable: it runs from a copy in the install root.
    const QString viewer = root.filePath(QStringLiteral("PellucorViewer"));
    QFile::copy(QStringLiteral(PELLUCOR_VIEWER_EXE), viewer);
    QProcess program;
    program.setWorkingDirectory(installRoot.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(viewer, {});
    QProcess empty;
    empty.setProcessChannelMode(QProcess::ForwardedChannels);
    empty.start(here + QStringLiteral("/idle_window"), {});
    if (!program.waitForStarted(10000) || !empty.waitForStarted(10000))
        qFatal("bench_idle: the program or the empty window did not start");

    QThread::sleep(kSettleSeconds);
    const Usage programBefore = usageOf(program.processId());
    const Usage emptyBefore = usageOf(empty.processId());
    QThread::sleep(kIdleSeconds);
    const Usage programAfter = usageOf(program.processId());
    const Usage emptyAfter = usageOf(empty.processId());
    if (program.state() != QProcess::Running || empty.state() != QProcess::Running)
        qFatal("bench_idle: the program or the empty window ended early");
    program.kill();
    empty.kill();
    program.waitForFinished(5000);
    empty.waitForFinished(5000);

    const double programRate = double(programAfter.switches - programBefore.switches) / kIdleSeconds;
    const double emptyRate = double(emptyAfter.switches - emptyBefore.switches) / kIdleSeconds;
    row("idle 30 s after start-up: context switches", programRate, "/s",
        QStringLiteral("empty Qt window: %1 /s (target: at most 1 /s above it)").arg(emptyRate, 0, 'f', 2));
    row("idle 30 s after start-up: CPU time", programAfter.cpuMs - programBefore.cpuMs, "ms",
        QStringLiteral("empty Qt window: %1 ms; the pings it started: %2 ms")
            .arg(emptyAfter.cpuMs - emptyBefore.cpuMs, 0, 'f', 0)
            .arg(programAfter.childCpuMs - programBefore.childCpuMs, 0, 'f', 0));
    return 0;
}
