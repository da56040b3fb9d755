#pragma once

// The main window wired by the program's own wiring (every handler, the folder dialog answered empty), in a
// fresh temporary install root that is the working directory while the fixture lives, with a fake
// platform and every region pointing at a reference region service on loopback. Shared by the login
// and sign-out tests.

#include "app_context.h"
#include "app_log.h"
#include "app_wiring.h"
#include "fake_platform.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "saved_accounts_form.h"
#include "service_harness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

namespace login_test {

inline const QString kGroup = QStringLiteral("PellucorDemo");
inline const QString kUser = QStringLiteral("demo@example.com");
// Not a palindrome: the fake platform "protects" a secret by reversing it.
inline const QString kPassword = QStringLiteral("Secr3t-Demo!42");

// The demo data and a region service on `ip`, with the accounts the tests need.
struct ServiceLab {
    // Declared before the service so that it is destroyed after it: the folder still exists while
    // the service shuts down.
    QTemporaryDir data;
    service_test::RegionService service;

    // The order matters, because the service is started on the folder that the first two steps
    // fill. The first step that fails ends the chain and gives false.
    bool start(const QString& ip, const QList<service_test::TestAccount>& accounts, QString* error) {
        return service_test::makeDemoData(data.path(), ip, error) &&
               service_test::writeAccounts(data.path(), accounts) &&
               service.start(ip, data.path(), QStringLiteral("server"), error);
    }
    QString caFile() const { return QDir(data.path()).filePath(QStringLiteral("tls/ca.crt")); }
    // The requests of one kind the service received ("activation", "status", "quit", "file1" ...).
    QList<QJsonObject> requests(const QString& target) const {
        // The matches keep the order of the service's entries; the list is empty if no request had
        // this target.
        QList<QJsonObject> result;
        for (const QJsonObject& e : service.entries(QStringLiteral("request")))
            if (e.value(QStringLiteral("target")).toString() == target)
                result.append(e);
        return result;
    }
    int connections() const { return service.entries(QStringLiteral("accepted")).size(); }
};

// Group, password and devices are the same for every account made here, so two accounts differ
// only in user name and faults.
inline service_test::TestAccount account(const QString& user, QJsonObject faults = {}) {
    service_test::TestAccount a;
    a.group = kGroup;
    a.user = user;
    a.password = kPassword;
    a.devices = QJsonArray{
        service_test::device(QStringLiteral("PressLine1"), QStringLiteral("10.8.0.11"), QStringLiteral("1"),
                             QStringLiteral("Hall A"), QStringLiteral("XA^070")),
        service_test::device(QStringLiteral("Packer"), QStringLiteral("10.8.0.13"), QStringLiteral("0"),
                             QStringLiteral("Hall B"), QStringLiteral("XB^070W")),
        service_test::device(QStringLiteral("Oven"), QStringLiteral("10.8.0.15"), QStringLiteral("2"),
                             QStringLiteral("Bakery"), QStringLiteral("XC^150")),
        service_test::device(QStringLiteral("Boiler"), QStringLiteral("10.8.0.17"), QStringLiteral("1"),
                             QStringLiteral("Utilities"), QStringLiteral("XD^100Pro")),
    };
    a.faults = std::move(faults);
    return a;
}

class LoginWindow {
public:
    QTemporaryDir root;
    FakePlatform platform;
    AppLog log;
    AppContext ctx;
    settings::SavedAccountsForm savedAccounts;
    layout::MainWindowUi ui;
    layout::MainWindow window; // destroyed before ui, which only points into it

    LoginWindow(const QString& serviceIp, const QString& caFile)
        : log(QDir(root.path()).filePath(QStringLiteral("PLR.log"))), ctx(platform, log),
          savedAccounts(platform, log), m_previousDir(QDir::currentPath()) {
        QDir::setCurrent(root.path());
        ctx.installRoot = root.path();
        ctx.tunnel.logPath = QDir(root.path()).filePath(QStringLiteral("openvpn.log"));
        shrinkTimings(ctx.timings);
        for (RegionEndpoint& region : ctx.deployment.regions)
            region = RegionEndpoint{serviceIp, QString(), caFile, service_test::kServerName};
        ctx.deployment.regions[0].portalHost = QStringLiteral("portal-cn.pellucor.test");
        ctx.deployment.regions[1].portalHost = QStringLiteral("portal-eu.pellucor.test");
        ctx.deployment.regions[2].portalHost = QStringLiteral("portal-sea.pellucor.test");

        ctx.window.savedAccounts = &savedAccounts;
        app::wireMainWindow(ctx, ui, window,
                            [](QWidget*, const QString&, const QString&) { return QString(); });

        QDir(root.path()).mkpath(QStringLiteral("Parameter"));
        ctx.paths.openVpnFolder = installOpenVpn(QStringLiteral("vpn"));
        window.show();
    }
    ~LoginWindow() {
        if (ctx.tunnel.connectProgressTimer)
            ctx.tunnel.connectProgressTimer->stop();
        QDir::setCurrent(m_previousDir);
    }
    LoginWindow(const LoginWindow&) = delete;
    LoginWindow& operator=(const LoginWindow&) = delete;

    QString path(const QString& relative) const { return QDir(root.path()).filePath(relative); }

    // An OpenVPN root under the install root holding bin/openvpn (the fake platform never runs it).
    QString installOpenVpn(const QString& folder) {
        // For "vpn" this makes vpn/bin/openvpn under the root and returns the path of vpn. Opening
        // the file for writing creates it empty, which is enough for a check that only asks
        // whether it exists.
        const QString bin = path(folder + QStringLiteral("/bin"));
        QDir().mkpath(bin);
        QFile executable(bin + QStringLiteral("/openvpn"));
        executable.open(QIODevice::WriteOnly);
        return path(folder);
    }

    void fillForm(int region, const QString& group, const QString& user, const QString& password,
                  bool remember = true) {
        // The region must come first: a changed index runs the cascade, which empties the group,
        // user and password fields. The texts are then set through the line edits, which changes
        // no index, so the settings handlers do not run again and overwrite them.
        ui.regionCombo->setCurrentIndex(region);
        ui.groupCombo->lineEdit()->setText(group);
        ui.userCombo->lineEdit()->setText(user);
        ui.passwordEdit->setText(password);
        ui.rememberPasswordCheck->setChecked(remember);
    }

    // The starts of the OpenVPN client the tunnel start asked for.
    int openVpnStarts() const {
        // A start counts when its first argument ends in "/bin/openvpn", the path installOpenVpn()
        // lays out. Calls without arguments are skipped, as front() needs at least one.
        int starts = 0;
        for (const FakePlatform::Call& call : platform.callsOf("startOwned"))
            if (!call.arguments.empty() &&
                QString::fromStdString(call.arguments.front()).endsWith(QStringLiteral("/bin/openvpn")))
                ++starts;
        return starts;
    }

    QStringList logLines() const {
        // Splitting "a\r\nb\r\n" gives "a", "b" and an empty text after the last line end;
        // removing empty texts leaves the two lines. Blank lines in the log are dropped the same
        // way.
        QStringList lines =
            QString::fromLocal8Bit(service_test::readFile(log.filePath())).split(QStringLiteral("\r\n"));
        lines.removeAll(QString());
        return lines;
    }

    static void shrinkTimings(Timings& t) {
        using std::chrono::milliseconds;
        t.afterElevatedStart = milliseconds(0);
        t.afterOpenVpnEnd = milliseconds(0);
        t.beforeOpenVpnStart = milliseconds(0);
        t.progressTick = milliseconds(20);
        t.verificationWait = milliseconds(0);
        t.verificationRetry = milliseconds(0);
        t.disconnectWaitLimit = milliseconds(50);
        t.heartbeatPause = milliseconds(20);
        t.statusPoll = milliseconds(20);
        t.network = milliseconds(5000);
    }

private:
    // Filled in the initializer list, before the constructor's body switches the directory, so it
    // holds the directory the test was in.
    QString m_previousDir;
};

} // namespace login_test
