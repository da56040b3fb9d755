#pragma once

// The main window as start-up leaves it before the settings are loaded: built, the start-up panels
// hidden, the completers removed, the decoration applied and a language chosen. Shared by the
// layout tests and the screenshot program; the handlers are not connected.

#include "app_context.h"
#include "app_log.h"
#include "fake_platform.h"
#include "language.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "window_assembly.h"

#include <QDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableView>

struct LayoutWindow {
    FakePlatform platform;
    AppLog log{QDir::current().filePath(QStringLiteral("PLR.log"))};
    AppContext ctx{platform, log};
    layout::MainWindowUi ui;
    layout::MainWindow window; // destroyed before ui, which only points into it

    LayoutWindow() {
        ctx.installRoot = QDir::currentPath();
        ctx.window.ui = &ui;
        ctx.window.main = &window;
        ui.setupUi(&window);
    }

    // What start-up does to the window between building it and showing it, the language being the
    // one the settings loaded.
    void startUp(bool chinese = true) {
        layout::prepareWindowForStartUp(ctx.window, ctx.paths, ctx.log);
        ctx.paths.chinese = chinese;
        app::applyStartupLanguage(ctx.window, chinese, ctx.log);
    }
};
