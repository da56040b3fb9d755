#pragma once

#include "app_log.h"
#include "deployment.h"
#include "platform.h"
#include "timings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
class MainWindowUi;
class MainWindow;
class QTimer;
class QThread;
class SavedAccountsForm;

// The heartbeat's two flags, shared between the GUI thread and the heartbeat thread.
struct HeartbeatFlags {
    std::atomic<bool> lastPingAnswered{false}; // the last ping got an answer
    std::atomic<bool> stopRequested{false};    // the heartbeat thread ends after its current pause
};

// The program-wide state of one run, with the window and the services every handler reaches.
// The entry point owns it (tests build a fresh one per case); nothing here is a hidden global.
struct AppContext {
    AppContext(platform::Platform& platformRef, AppLog& logRef) : platform(platformRef), log(logRef) {}
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    platform::Platform& platform;
    AppLog& log;
    Timings timings;
    DeploymentSettings deployment;
    QString installRoot; // the executable's folder, also the working directory

    // The window, its layout object and the module objects with state of their own; owned by the
    // entry point (or the test).
    MainWindow* mainWindow = nullptr;
    MainWindowUi* ui = nullptr;
    SavedAccountsForm* savedAccounts = nullptr;

    QString serviceAddress;
    QList<QStringList> deviceRecords; // device records of the last status reply
    QStringList loginAccount;         // group, user name, password of the current login
    bool listViewShown = false;       // the list view (true) or the cards (false) is current
    QString managerToolFolder, openVpnFolder, vncViewerFolder;
    int connectProgressTicks = 0; // ticks of the connect progress
    bool sortAscending = false;   // sort direction of the device list
    bool chinese = true;          // true: Chinese
    QString openVpnLogPath;       // "openvpn.log" in the install root
    qint64 logSizeAtStart = 0;    // size of "openvpn.log" just before the last tunnel start
    bool passwordShown = true;    // the password field shows its text
    QStringList provisionedFiles{QString(), QString(), QString(), QString(),
                                 QString()}; // paths of the provisioned files

    std::atomic<bool> tunnelUp{false};     // the tunnel counts as up
    std::atomic<bool> loginRunning{false}; // a login is running
    std::atomic<bool> closing{false};      // the window is closing
    HeartbeatFlags heartbeat;

    std::unique_ptr<platform::OwnedProcess> tunnel; // the OpenVPN this program started last

    QTimer* connectProgressTimer = nullptr; // the 1-second connect-progress tick
    QTimer* statusPollTimer = nullptr;      // the pending status poll
    QThread* heartbeatThread = nullptr;     // the heartbeat thread
};
