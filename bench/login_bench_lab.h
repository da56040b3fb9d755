#pragma once

// What the login benchmarks share: the reference region service on a loopback address of the
// benchmark's own, serving the demo data (a real PKI, the demo account and its twelve devices), an
// install root with a stand-in OpenVPN, and the real window (offscreen) wired as start-up wires it,
// with the login form filled with the demo account.

#include "app_context.h"
#include "app_log.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "platform.h"
#include "saved_accounts_form.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class LoginBenchLab final {
public:
    // Makes the demo data for `serviceIp`, gives every account `faults` (tools/region-service) and
    // starts the service; the QApplication must exist. Exits the process with a message on failure.
    LoginBenchLab(const char* benchName, const QString& serviceIp, const QJsonObject& faults = QJsonObject());
    ~LoginBenchLab();
    LoginBenchLab(const LoginBenchLab&) = delete;
    LoginBenchLab& operator=(const LoginBenchLab&) = delete;

    // Ends the process with "<bench>: <why>" on standard error.
    [[noreturn]] void fail(const QString& why) const;

    // Back on the login tab with the form filled with the demo account, as after a sign-out.
    void fillLoginForm();

    AppContext& ctx() { return *m_ctx; }
    layout::MainWindowUi& ui() { return m_ui; }

private:
    const char* m_benchName;
    QTemporaryDir m_scratch;
    QString m_group, m_user, m_password;
    QProcess m_service;
    std::unique_ptr<platform::Platform> m_platform;
    std::unique_ptr<AppLog> m_log;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<settings::SavedAccountsForm> m_savedAccounts;
    layout::MainWindowUi m_ui;
    std::unique_ptr<layout::MainWindow> m_window; // destroyed before m_ui, which only points into it
};
