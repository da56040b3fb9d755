#include "window_assembly.h"

#include "app_context.h"
#include "init_ui.h"
#include "main_window.h"
#include "main_window_ui.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

void prepareWindowForStartUp(AppContext& ctx) {
    MainWindowUi& ui = *ctx.window.ui;
    ui.loginprogressBar->hide();
    ui.confirmframe->hide();
    ui.tableWidget->verticalHeader()->setVisible(true);
    ui.DomainCombox->setCompleter(nullptr);
    ui.NameCombox->setCompleter(nullptr);
    decorateWindow(ctx);
    ui.connect_frame->hide();
    ui.select_dir_frame->hide();
    ui.SearchButton->hide();
    ui.SearchlineEdit->hide();
}

void assembleMainWindow(AppContext& ctx, MainWindowUi& ui, MainWindow& window) {
    ctx.window.ui = &ui;
    ctx.window.main = &window;
    ui.setupUi(&window);
    prepareWindowForStartUp(ctx);
}
