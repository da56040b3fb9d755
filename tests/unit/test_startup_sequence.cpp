// The two ways a start ends before any window exists: without administrator rights, and with another
// instance running. runPellucorViewer makes its own application object, so this test has no QtTest
// main; it prints "N passed, N failed" and exits non-zero on a failure.
#include "app_context.h"
#include "app_log.h"
#include "fake_platform.h"
#include "pellucor_viewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
int passed = 0;
int failed = 0;

void check(bool condition, const char* what) {
    if (condition) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAIL: %s\n", what);
    }
}

QByteArray readLog() {
    QFile file(QDir::current().filePath(QStringLiteral("PLR.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each case in a fresh working directory, as each start of the program has its own.
void inFreshRoot(const std::function<void()>& body) {
    QTemporaryDir root;
    const QString before = QDir::currentPath();
    QDir::setCurrent(root.path());
    body();
    QDir::setCurrent(before);
}

void notElevatedRelaunchesAndEndsWithoutLog(int argc, char** argv) {
    inFreshRoot([&] {
        FakePlatform platform;
        platform.admin = false;
        const int code = runPellucorViewer(argc, argv, platform);
        check(code == 0, "not elevated: exit code 0");
        const auto starts = platform.callsOf("startElevated");
        check(starts.size() == 1, "not elevated: one elevated start requested");
        if (starts.size() == 1) {
            const QString program = QString::fromStdString(starts[0].arguments[0]);
            check(QFileInfo(program).fileName() == QFileInfo(QString::fromLocal8Bit(argv[0])).fileName(),
                  "not elevated: the program starts itself");
            check(starts[0].arguments[1] == "--elevated", "not elevated: one argument");
            check(starts[0].arguments[2] == "shown", "not elevated: shown normally");
        }
        check(!QFile::exists(QStringLiteral("PLR.log")), "not elevated: no PLR.log written");
        check(platform.callsOf("processImageNames").empty(), "not elevated: no instance check");
    });
}

void secondInstanceLogsAndEnds(int argc, char** argv) {
    inFreshRoot([&] {
        FakePlatform platform;
        const std::string self = platform::imageName("PellucorViewer");
        platform.setRunning({self, "openvpn", self});
        const int code = runPellucorViewer(argc, argv, platform);
        check(code == 0, "second instance: exit code 0");
        const QByteArray log = readLog();
        check(log.contains(QByteArray(" - ERROR - ") + self.c_str() + " has exist\r\n"),
              "second instance: error line with this platform's image name");
        // Nothing of the window's start-up ran: no settings were looked for or written.
        check(platform.callsOf("classesRootDefaultValue").empty(), "second instance: no settings loaded");
        check(!QFile::exists(QStringLiteral("Parameter/path.json")), "second instance: nothing written");
        check(platform.callsOf("runPing").empty(), "second instance: no heartbeat");
    });
}

void failedEnumerationCountsAsNoOtherInstance() {
    // Only the check itself is run here: a failed enumeration must not stop the start.
    inFreshRoot([&] {
        FakePlatform platform;
        platform.enumerationFails = true;
        AppLog log(QDir::current().filePath(QStringLiteral("PLR.log")));
        AppContext ctx(platform, log);
        ctx.timings.processEnumeration = std::chrono::milliseconds(0);
        check(!anotherInstanceRuns(ctx), "failed enumeration: no other instance");
        check(readLog().contains("check_exsit " + QByteArray(platform::imageName("PellucorViewer").c_str()) +
                                 "  "),
              "failed enumeration: logged with the image name");
    });
}
} // namespace

int main(int argc, char** argv) {
    notElevatedRelaunchesAndEndsWithoutLog(argc, argv);
    secondInstanceLogsAndEnds(argc, argv);
    failedEnumerationCountsAsNoOtherInstance();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
