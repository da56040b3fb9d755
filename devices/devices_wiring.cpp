#include "devices_wiring.h"

#include "app_context.h"
#include "device_status.h"
#include "device_views.h"
#include "launch.h"
#include "main_window.h"
#include "main_window_ui.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

void connectDevicesHandlers(AppContext& ctx) {
    MainWindowUi& ui = *ctx.window.ui;
    QObject::connect(ui.picturepushButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { showCardView(ctx); });
    QObject::connect(ui.listpushButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { showListView(ctx); });
    QObject::connect(ui.vnc_pushButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { launchVncViewer(ctx); });
    QObject::connect(ui.refresh_pushButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { refreshDevices(ctx); });
    QObject::connect(ui.tableWidget->horizontalHeader(), &QHeaderView::sectionClicked, ctx.window.main,
                     [&ctx](int index) { sortList(ctx, index); });
    // The list's item selection is its selection model's: the layout sets the model once.
    QObject::connect(ui.tableWidget->selectionModel(), &QItemSelectionModel::selectionChanged,
                     ctx.window.main, [&ctx] { onListSelectionChanged(ctx); });
    QObject::connect(ui.SearchlineEdit, &QLineEdit::returnPressed, ctx.window.main,
                     [&ctx] { showListView(ctx); });
    QObject::connect(ui.SearchButton, &QPushButton::clicked, ctx.window.main, [&ctx] { showListView(ctx); });
}
