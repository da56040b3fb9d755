#include "window_assembly.h"

#include "app_context.h"
#include "main_window.h"
#include "main_window_ui.h"
#include "window_decoration.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

namespace layout {

void prepareWindowForStartUp(WindowParts& window, const SavedPathSettings& paths, AppLog& log) {
    MainWindowUi& ui = *window.ui;
    ui.loginProgressBar->hide();
    ui.signOutPanel->hide();
    ui.deviceList->verticalHeader()->setVisible(true);
    ui.groupCombo->setCompleter(nullptr);
    ui.userCombo->setCompleter(nullptr);
    decorateWindow(window, paths, log);
    ui.connectionPanel->hide();
    ui.folderPanel->hide();
    ui.searchButton->hide();
    ui.searchEdit->hide();
}

void assembleMainWindow(AppContext& ctx, MainWindowUi& ui, MainWindow& window) {
    ctx.window.ui = &ui;
    ctx.window.main = &window;
    ui.setupUi(&window);
    prepareWindowForStartUp(ctx.window, ctx.paths, ctx.log);
}

} // namespace layout
