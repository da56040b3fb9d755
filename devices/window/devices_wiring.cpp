#include "devices_wiring.h"

#include "app_context.h"
#include "device_accessibility.h"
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

namespace devices {

void connectDevicesHandlers(AppContext& ctx) {
    layout::MainWindowUi& ui = *ctx.window.ui;
    exposeDeviceViews(*ctx.window.ui, ctx.paths);
    QObject::connect(ui.cardsViewButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { showCardView(ctx); });
    QObject::connect(ui.listViewButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { showListView(ctx); });
    QObject::connect(ui.vncButton, &QPushButton::clicked, ctx.window.main, [&ctx] { launchVncViewer(ctx); });
    QObject::connect(ui.refreshButton, &QPushButton::clicked, ctx.window.main,
                     [&ctx] { refreshDevices(ctx); });
    QObject::connect(ui.deviceList->horizontalHeader(), &QHeaderView::sectionClicked, ctx.window.main,
                     [&ctx](int index) { sortList(ctx.window.ui->deviceList, ctx.devices, ctx.log, index); });
    // The list's item selection is its selection model's: the layout sets the model once.
    QObject::connect(ui.deviceList->selectionModel(), &QItemSelectionModel::selectionChanged, ctx.window.main,
                     [&ctx] { onListSelectionChanged(*ctx.window.ui, ctx.paths.chinese); });
    QObject::connect(ui.searchEdit, &QLineEdit::returnPressed, ctx.window.main,
                     [&ctx] { showListView(ctx); });
    QObject::connect(ui.searchButton, &QPushButton::clicked, ctx.window.main, [&ctx] { showListView(ctx); });
}

} // namespace devices
