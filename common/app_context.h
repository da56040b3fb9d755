#pragma once

#include "app_log.h"
#include "deployment.h"
#include "login_session.h"
#include "machine_policy.h"
#include "platform.h"
#include "start_failure.h"
#include "timings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
namespace layout {
class MainWindow;
class MainWindowUi;
} // namespace layout
class QTimer;
class QThread;
namespace settings {
class SavedAccountsForm;
}

// What the user answered when the proxy asked for a login.
struct ProxyLoginAnswer {
    ProxyCredentials credentials;
    bool remember = false; // keep it, protected, for the next runs
};

// The window and what the GUI thread keeps beside it. Owned by the entry point (or the test).
struct WindowParts {
    layout::MainWindow* main = nullptr;
    layout::MainWindowUi* ui = nullptr;                   // the layout object: every control by name
    settings::SavedAccountsForm* savedAccounts = nullptr; // the remembered accounts behind the login form
    bool passwordShown = true;                            // the password field shows its text
    // Asks the user for the login of `proxy` (`refused`: the one given before was refused); none
    // when the user declined. Unset: nobody is asked.
    std::function<std::optional<ProxyLoginAnswer>(const ProxyServer& proxy, bool refused)> askProxyLogin;
};

// What "path.json" keeps: where the three outside tools are installed, as the user set them or the
// start-up found them, and the language of the captions. Written by the settings alone.
struct SavedPathSettings {
    QString managerToolFolder;
    QString openVpnFolder; // holds "bin/" with the OpenVPN client, and "config/"
    QString vncViewerFolder;
    bool chinese = true; // the captions are Chinese (false: English)
};

// What the device views draw and how.
struct DeviceViewState {
    QList<QStringList> records; // device records of the last status reply
    bool listViewShown = false; // the list view (true) or the cards (false) is current
    bool sortAscending = false; // sort direction of the device list
};

// The only state that threads other than the GUI thread touch: the heartbeat thread and the status
// poll read and write these, so each is atomic. What else those threads reach is in their types:
// the heartbeat gets these flags, the platform's ping and the log (tunnel::HeartbeatLinks); the
// poll gets these flags, its own timer and the indicator update it queues to the GUI thread.
struct CrossThreadFlags {
    std::atomic<bool> tunnelUp{false};               // the tunnel counts as up
    std::atomic<bool> loginRunning{false};           // a login is running
    std::atomic<bool> closing{false};                // the window is closing
    std::atomic<bool> pingAnswered{false};           // the heartbeat's last ping got an answer
    std::atomic<bool> heartbeatStopRequested{false}; // the heartbeat ends after its current pause
};

// The tunnel: the OpenVPN this program started, the watch over its log, and the threads and timers
// that follow it. Written only by tunnel code (others ask its functions). Everything but `shared`
// belongs to the GUI thread; the two timers and the heartbeat thread are set before those threads
// start and cleared after they end.
struct TunnelState {
    CrossThreadFlags shared;
    // Receives the end of the OpenVPN below on the GUI thread; outlives it, so declared before it.
    std::unique_ptr<QObject> endReceiver;
    std::unique_ptr<platform::OwnedProcess> openVpn; // the OpenVPN this program started last
    quint64 openVpnStarts = 0;        // starts so far: tells a late end of an earlier one apart
    bool openVpnEndRequested = false; // this program ended it: not an end by itself
    // Shows a tunnel state on the status indicator, held until a running step has ended; set with
    // the heartbeat at start-up.
    std::function<void(bool connected)> indicatorUpdate;
    platform::StartFailure lastStartFailure; // why the last start of OpenVPN failed, if it did
    QString logPath;                         // "openvpn.log" in the install root
    qint64 logSizeAtStart = 0;               // size of "openvpn.log" just before the last tunnel start
    int connectProgressTicks = 0;            // ticks of the connect progress
    QTimer* connectProgressTimer = nullptr;  // the 1-second connect-progress tick
    QTimer* statusPollTimer = nullptr;       // the status poll's timer (lives on the poll thread; the
                                             // GUI thread only ends that thread through it)
    QThread* heartbeatThread = nullptr;
    // The last diagnosis of a failed start or a lost tunnel, in both languages with its evidence
    // (empty texts: none), and the window's view of it, told when it changes.
    QString diagnosisChinese;
    QString diagnosisEnglish;
    QStringList diagnosisEvidence;
    QStringList recentDiagnoses; // their PLR.log lines, newest last, for the diagnostics file
    std::function<void()> diagnosisChanged;
    // Makes the heartbeat ping at once after a network change or a wake; set and dropped with it.
    std::unique_ptr<platform::SystemWatch> networkWatch;
    std::optional<bool> tunnelShownUp; // what the status indicator last showed, if anything
    // The last start went direct because its profile is UDP, while the service is reached through a
    // proxy: a start that fails says that UDP cannot pass the proxy.
    bool udpBesideProxy = false;
};

// The state of one run, grouped by the part of the program that writes it, with the services every
// handler reaches. The entry point owns it (tests build a fresh one per case); nothing here is a
// hidden global.
struct AppContext {
    AppContext(platform::Platform& platformRef, AppLog& logRef) : platform(platformRef), log(logRef) {}
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    platform::Platform& platform;
    AppLog& log;
    Timings timings;
    DeploymentSettings deployment;
    MachinePolicy policy; // read once at start-up
    QString installRoot;  // the executable's folder, also the working directory

    WindowParts window;
    SavedPathSettings paths;
    LoginSession session;
    DeviceViewState devices;
    TunnelState tunnel;
};
