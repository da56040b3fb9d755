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
    MainWindowUi& ui = *ctx.ui;
    QObject::connect(ui.picturepushButton, &QPushButton::clicked, ctx.mainWindow,
                     [&ctx] { showCardView(ctx); });
    QObject::connect(ui.listpushButton, &QPushButton::clicked, ctx.mainWindow, [&ctx] { showListView(ctx); });
    QObject::connect(ui.vnc_pushButton, &QPushButton::clicked, ctx.mainWindow,
                     [&ctx] { launchVncViewer(ctx); });
    QObject::connect(ui.refresh_pushButton, &QPushButton::clicked, ctx.mainWindow,
                     [&ctx] { refreshDevices(ctx); });
    QObject::connect(ui.tableWidget->horizontalHeader(), &QHeaderView::sectionClicked, ctx.mainWindow,
                     [&ctx](int index) { sortList(ctx, index); });
    // The list's item selection is its selection model's: the layout sets the model once.
    QObject::connect(ui.tableWidget->selectionModel(), &QItemSelectionModel::selectionChanged, ctx.mainWindow,
                     [&ctx] { onListSelectionChanged(ctx); });
    QObject::connect(ui.SearchlineEdit, &QLineEdit::returnPressed, ctx.mainWindow,
                     [&ctx] { showListView(ctx); });
    QObject::connect(ui.SearchButton, &QPushButton::clicked, ctx.mainWindow, [&ctx] { showListView(ctx); });
}
