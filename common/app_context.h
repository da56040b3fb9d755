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
    std::atomic<bool> isalive{false}; // the last ping got an answer
    std::atomic<bool> bkill{false};   // the heartbeat thread ends after its current pause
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
    DeploymentSettings deployment; // host_port is deployment.servicePort
    QString installRoot;           // the executable's folder, also the working directory

    // The window, its layout object and the module objects with state of their own; owned by the
    // entry point (or the test).
    MainWindow* mainWindow = nullptr;
    MainWindowUi* ui = nullptr;
    SavedAccountsForm* userInfo = nullptr;

    QString host_ip;
    QList<QStringList> item_list; // device records of the last status reply
    QStringList user_information; // group, user name, password of the current login
    bool show_list = false;       // the list view (true) or the cards (false) is current
    QString ornith_path, openvpn_path, vnc_path;
    int start_time = 0;        // ticks of the connect progress
    bool sort_flag = false;    // sort direction of the device list
    bool language_flag = true; // true: Chinese
    QString log_file;          // "openvpn.log" in the install root
    qint64 logSizeAtStart = 0; // size of "openvpn.log" just before the last tunnel start
    bool showpassword = true;  // the password field shows its text
    QStringList openvpnconfv{QString(), QString(), QString(), QString(),
                             QString()}; // paths of the provisioned files

    std::atomic<bool> openVPNconnect_flag{false}; // the tunnel counts as up
    std::atomic<bool> g_blogining{false};         // a login is running
    std::atomic<bool> g_bexited{false};           // the window is closing
    HeartbeatFlags heartbeat;

    std::unique_ptr<platform::OwnedProcess> tunnel; // the OpenVPN this program started last

    QTimer* timer = nullptr;    // the 1-second connect-progress tick
    QTimer* VPNtimer = nullptr; // the pending status poll
    QThread* HBThr = nullptr;   // the heartbeat thread
};
