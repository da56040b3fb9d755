#pragma once

// The program's window for a benchmark, built and wired the way the entry point builds it
// (startUpMainWindow), on the system platform, in a fresh temporary install root that is the working
// directory (PLR.log and openvpn.log go there). Not shown yet.

#include "app_context.h"
#include "app_log.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "platform.h"
#include "saved_accounts_form.h"

#include <QTemporaryDir>

#include <memory>

class BenchWindow {
public:
    BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    QTemporaryDir dir;
    const std::unique_ptr<platform::Platform> system;
    AppLog log;
    AppContext ctx;
    layout::MainWindow window;
    layout::MainWindowUi ui;
    settings::SavedAccountsForm savedAccounts;
};
