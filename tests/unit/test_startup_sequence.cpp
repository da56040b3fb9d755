// The ways a start ends before any window exists: without administrator rights (relaunched, refused,
// or relaunched and still without them), and with another copy running; and where its files go.
// runPellucorViewer makes its own application object, so this test has no QtTest main; it prints "N passed, N
// failed" and exits non-zero on a failure.
#include "app_context.h"
#include "app_log.h"
#include "fake_platform.h"
#include "pellucor_viewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

using namespace app;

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

// Records what the start-up would have shown in its message box.
struct NoticeRecorder {
    QStringList texts;
    StartupNotice notice() {
        return [this](const QString&, const QString& text) {
            texts.append(text);
        };
    }
};

std::vector<char*> argumentsWith(int argc, char** argv, const char* extra) {
    std::vector<char*> args(argv, argv + argc);
    if (extra != nullptr)
        args.push_back(const_cast<char*>(extra));
    args.push_back(nullptr);
    return args;
}

void notElevatedRelaunchesAndEndsWithoutLog(int argc, char** argv) {
    inFreshRoot([&] {
        FakePlatform platform;
        platform.admin = false;
        NoticeRecorder notices;
        const int code = runPellucorViewer(argc, argv, platform, notices.notice());
        check(code == 0, "not elevated: exit code 0");
        const auto relaunches = platform.callsOf("relaunchElevated");
        check(relaunches.size() == 1, "not elevated: one elevated relaunch requested");
        if (relaunches.size() == 1)
            check(relaunches[0].arguments == std::vector<std::string>{"--elevated"},
                  "not elevated: the one argument that marks the relaunch");
        check(!QFile::exists(QStringLiteral("PLR.log")), "not elevated: no PLR.log written");
        check(notices.texts.isEmpty(), "not elevated: nothing shown");
        check(platform.callsOf("claimSingleInstance").empty(), "not elevated: no instance check");
    });
}

// Elevation that does not come: the request refused, or a relaunched copy that still lacks the
// rights. Either is shown in both languages and logged, and never leads to another request.
void elevationFailuresAreToldAndLogged(int argc, char** argv) {
    const struct {
        const char* what;
        const char* extraArgument;
        std::string refusal;
        size_t relaunches;
        QByteArray logLine;
        const char* chinese;
        const char* english;
    } rows[] = {
        {"declined", nullptr, "The operation was canceled by the user", 1,
         " - ERROR - is_admin elevation refused : The operation was canceled by the user\r\n",
         "提升权限的请求被拒绝或未被允许", "the request for them was declined or refused"},
        {"refused by policy", nullptr, "Access is denied", 1,
         " - ERROR - is_admin elevation refused : Access is denied\r\n", "提升权限的请求被拒绝或未被允许",
         "the request for them was declined or refused"},
        {"relaunched but not elevated", "--elevated", "", 0,
         " - ERROR - is_admin relaunched without administrator rights\r\n", "仍没有管理员权限",
         "still runs without them"},
    };
    for (const auto& row : rows) {
        inFreshRoot([&] {
            FakePlatform platform;
            platform.admin = false;
            platform.relaunchRefusal = row.refusal;
            NoticeRecorder notices;
            std::vector<char*> args = argumentsWith(argc, argv, row.extraArgument);
            const int code = runPellucorViewer(int(args.size()) - 1, args.data(), platform, notices.notice());
            const std::string what = row.what;
            check(code == 1, (what + ": exit code 1").c_str());
            check(platform.callsOf("relaunchElevated").size() == row.relaunches,
                  (what + ": no further relaunch").c_str());
            check(readLog().endsWith(row.logLine), (what + ": log line").c_str());
            check(notices.texts.size() == 1 && notices.texts[0].contains(QString::fromUtf8(row.chinese)) &&
                      notices.texts[0].contains(QString::fromUtf8(row.english)),
                  (what + ": one message in both languages").c_str());
            check(platform.callsOf("claimSingleInstance").empty(), (what + ": no instance check").c_str());
        });
    }
}

// A folder, or a file in it down to the plugins and settings, that others than administrators may
// change: the program neither asks for the rights nor, elevated, goes on; it says so in both
// languages and logs which path it refused.
void untrustedInstallRootIsRefused(int argc, char** argv) {
    const struct {
        const char* what;
        const char* opened; // relative to the install root, "" for the root itself
        bool admin;
    } rows[] = {
        {"the folder, before elevating", "", false},
        {"the folder, elevated", "", true},
        {"a plugin, elevated", "platforms/qwindows.dll", true},
        {"the deployment file, before elevating", "Parameter/deployment.json", false},
    };
    for (const auto& row : rows) {
        inFreshRoot([&] {
            QDir().mkpath(QStringLiteral("platforms"));
            QDir().mkpath(QStringLiteral("Parameter"));
            for (const char* file : {"platforms/qwindows.dll", "Parameter/deployment.json"}) {
                QFile f(QString::fromUtf8(file));
                f.open(QIODevice::WriteOnly);
            }
            FakePlatform platform;
            platform.admin = row.admin;
            const std::string opened =
                (*row.opened == '\0' ? QDir::currentPath()
                                     : QDir::current().filePath(QString::fromUtf8(row.opened)))
                    .toStdString();
            platform.pathsOthersMayChange = {opened};
            NoticeRecorder notices;
            const int code = runPellucorViewer(argc, argv, platform, notices.notice());
            const std::string what = row.what;
            check(code == 1, (what + ": exit code 1").c_str());
            check(platform.callsOf("relaunchElevated").empty(), (what + ": no elevation asked").c_str());
            check(platform.callsOf("claimSingleInstance").empty(), (what + ": no instance check").c_str());
            const QByteArray log = readLog();
            check(log.contains(QByteArray(" - ERROR - install folder refused : ") +
                               QByteArray::fromStdString(opened) + " may be written by others\r\n"),
                  (what + ": log line naming the path").c_str());
            check(notices.texts.size() == 1 &&
                      notices.texts[0].contains(QStringLiteral("可被管理员以外的用户修改")) &&
                      notices.texts[0].contains(
                          QStringLiteral("can be changed by users other than administrators")),
                  (what + ": one message in both languages").c_str());
        });
    }
    // The same folder, trusted: the start goes on (here to the elevation request).
    inFreshRoot([&] {
        FakePlatform platform;
        platform.admin = false;
        const int code = runPellucorViewer(argc, argv, platform);
        check(code == 0 && platform.callsOf("relaunchElevated").size() == 1,
              "trusted folder: elevation asked");
        check(!platform.callsOf("onlyAdministratorsMayChange").empty(),
              "trusted folder: the folder was checked");
    });
}

void secondInstanceLogsAndEnds(int argc, char** argv) {
    inFreshRoot([&] {
        FakePlatform platform;
        platform.anotherCopyRuns = true;
        const std::string self = platform::imageName("PellucorViewer");
        const int code = runPellucorViewer(argc, argv, platform);
        check(code == 0, "second instance: exit code 0");
        check(platform.callsOf("claimSingleInstance").size() == 1,
              "second instance: the session's claim asked");
        const QByteArray log = readLog();
        check(log.contains(QByteArray(" - ERROR - ") + self.c_str() + " has exist\r\n"),
              "second instance: error line with this platform's image name");
        // Nothing of the window's start-up ran: no settings were looked for or written.
        check(platform.callsOf("machineClassesDefaultValue").empty(), "second instance: no settings loaded");
        check(!QFile::exists(QStringLiteral("Parameter/path.json")), "second instance: nothing written");
        check(platform.callsOf("runPing").empty(), "second instance: no heartbeat");
    });
}

// Started from a command prompt in some other folder (or by a shortcut without a "Start in"), the
// program still keeps its files beside its executable.
void filesStayBesideTheExecutable(int argc, char** argv) {
    QTemporaryDir installRoot;
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    for (const bool admin : {true, false}) {
        QDir::setCurrent(elsewhere.path());
        FakePlatform platform;
        platform.executable = QDir(installRoot.path())
                                  .filePath(QString::fromStdString(platform::imageName("PellucorViewer")))
                                  .toStdString();
        platform.admin = admin;
        platform.anotherCopyRuns = true;       // elevated: ends right after the log is opened
        platform.relaunchRefusal = "declined"; // not elevated: logs the refusal
        runPellucorViewer(argc, argv, platform, [](const QString&, const QString&) {});
        const std::string what = admin ? "elevated" : "not elevated";
        check(QFile::exists(QDir(installRoot.path()).filePath(QStringLiteral("PLR.log"))),
              (what + ": PLR.log beside the executable").c_str());
        check(!QFile::exists(QDir(elsewhere.path()).filePath(QStringLiteral("PLR.log"))),
              (what + ": nothing in the folder it was started from").c_str());
        check(QDir::current() == QDir(installRoot.path()),
              (what + ": the install root is the working folder").c_str());
        QFile::remove(QDir(installRoot.path()).filePath(QStringLiteral("PLR.log")));
    }
    QDir::setCurrent(before);
}
} // namespace

int main(int argc, char** argv) {
    notElevatedRelaunchesAndEndsWithoutLog(argc, argv);
    elevationFailuresAreToldAndLogged(argc, argv);
    secondInstanceLogsAndEnds(argc, argv);
    untrustedInstallRootIsRefused(argc, argv);
    filesStayBesideTheExecutable(argc, argv);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
