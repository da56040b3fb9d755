#include "device_views.h"

#include "app_context.h"
#include "device_delegates.h"
#include "device_records.h"
#include "devices_log_lines.h"
#include "launch.h"
#include "main_window_ui.h"
#include "pictures.h"
#include "view_models.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVariant>

#include <exception>
#include <utility>

namespace devices {

using device_models::kStatusCodeRole;
using devices::FlatButtonDelegate;

namespace {

constexpr MessagePair kNotOnline{"设备不在线.", "The device is not online."};
constexpr int kStatusColumn = 2;
constexpr int kFirstButtonColumn = 3;
constexpr int kLastButtonColumn = 5;

bool isButtonColumn(int column) {
    return column >= kFirstButtonColumn && column <= kLastButtonColumn;
}

// A click on an action cell, or Space or Enter on it: the button of that row was pressed. Only an
// online device's buttons are bound to the launch; the others do nothing.
void actionCellClicked(AppContext& ctx, const QModelIndex& index) {
    if (!isButtonColumn(index.column()))
        return;
    const QVariant statusCode = index.siblingAtColumn(0).data(kStatusCodeRole);
    if (statusCode.isValid() && device_models::launchesTools(statusCode.toString()))
        launchFromList(ctx);
}

// A click on a card, or Space or Enter on it.
void cardClicked(AppContext& ctx, const QModelIndex& index) {
    const QVariant statusCode = index.data(kStatusCodeRole);
    if (!statusCode.isValid())
        return; // an empty cell
    if (device_models::launchesTools(statusCode.toString()))
        launchFromCard(ctx);
    else
        onOfflineCardClicked(*ctx.window.ui, ctx.paths.chinese);
}

// The list's three button columns are painted; a click on one of them, or its keys, behave as a
// click on the button of that row. Installed once per table, on first use.
void ensureListButtons(AppContext& ctx) {
    QTableView* table = ctx.window.ui->deviceList;
    if (qobject_cast<FlatButtonDelegate*>(table->itemDelegateForColumn(kFirstButtonColumn)))
        return;
    const auto clicked = [&ctx](const QModelIndex& index) {
        actionCellClicked(ctx, index);
    };
    for (int column = kFirstButtonColumn; column <= kLastButtonColumn; ++column) {
        auto* delegate = new FlatButtonDelegate(table, FlatButtonDelegate::Kind::Action);
        table->setItemDelegateForColumn(column, delegate);
        QObject::connect(delegate, &FlatButtonDelegate::keyClicked, table, clicked);
    }
    QObject::connect(table, &QAbstractItemView::clicked, table, clicked);
}

FlatButtonDelegate* ensureCards(AppContext& ctx) {
    QTableView* grid = ctx.window.ui->deviceCards;
    if (auto* existing = qobject_cast<FlatButtonDelegate*>(grid->itemDelegate()))
        return existing;
    auto* delegate = new FlatButtonDelegate(grid, FlatButtonDelegate::Kind::Card);
    grid->setItemDelegate(delegate);
    const auto clicked = [&ctx](const QModelIndex& index) {
        cardClicked(ctx, index);
    };
    QObject::connect(grid, &QAbstractItemView::clicked, grid, clicked);
    QObject::connect(delegate, &FlatButtonDelegate::keyClicked, grid, clicked);
    return delegate;
}

// The height a row of the grid has when nothing sets it, which the rows below the last card keep.
int plainRowHeight(QTableView* grid) {
    static const char* const kProperty = "plainRowHeight";
    QVariant kept = grid->property(kProperty);
    if (!kept.isValid()) {
        kept = grid->verticalHeader()->defaultSectionSize();
        grid->setProperty(kProperty, kept);
    }
    return kept.toInt();
}

QIcon seriesIcon(QLatin1String fileName) {
    return layout::parameterIcon(QStringLiteral("HMI pic/") + fileName);
}

} // namespace

void showListView(AppContext& ctx) {
    layout::MainWindowUi& ui = *ctx.window.ui;
    ui.connectionPanel->hide();
    ui.deviceList->show();
    ui.searchButton->show();
    ui.searchEdit->show();
    ui.deviceCards->hide();
    ui.signOutPanel->hide();
    ctx.devices.listViewShown = true;
    ui.userMessageLabel->setText(QString());

    const QString searchText = ui.searchEdit->text();
    QTableView* table = ui.deviceList;
    device_models::ListRows rows(ctx.devices.records, ctx.paths.chinese);
    try {
        ensureListButtons(ctx);
        const char* const pictures[] = {"up.png", "down.png", "through.png"};
        for (int column = kFirstButtonColumn; column <= kLastButtonColumn; ++column) {
            auto* delegate = static_cast<FlatButtonDelegate*>(table->itemDelegateForColumn(column));
            delegate->setIcon(layout::parameterIcon(QLatin1String(pictures[column - kFirstButtonColumn])));
        }

        const device_models::ListPlan plan = device_models::planList(ctx.devices.records, searchText);
        rows.reserve(plan.records.size());
        for (const int k : plan.records)
            rows.append(k);
        if (plan.shortRecord >= 0)
            ctx.log.error(QString::fromUtf8(devices::log_lines::kListViewFailed).arg(plan.failure));
    } catch (const std::exception& e) {
        ctx.log.error(
            QString::fromUtf8(devices::log_lines::kListViewFailed).arg(QString::fromLocal8Bit(e.what())));
    }
    // The rows made before a failure are shown. Each new row gets the table's default height,
    // which is what every row of the list has.
    devices::listModel(ui).show(std::move(rows));
}

void sortList(QTableView* table, DeviceViewState& views, AppLog& log, int index) {
    QHeaderView* header = table->horizontalHeader();
    try {
        if (index == 0 || index == 1 || index == 2 || index == 6) {
            header->setSortIndicatorShown(true);
            const Qt::SortOrder order = views.sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
            header->setSortIndicator(index, order);
            views.sortAscending = !views.sortAscending;
            table->model()->sort(index, order);
        } else {
            header->setSortIndicatorShown(false);
        }
    } catch (const std::exception&) {
        log.error(QString::fromUtf8(devices::log_lines::kSortFailed));
    }
}

void onListSelectionChanged(const layout::MainWindowUi& ui, bool chinese) {
    const QModelIndex current = ui.deviceList->currentIndex();
    QString hint = QStringLiteral(" ");
    if (current.isValid() &&
        current.siblingAtColumn(kStatusColumn).data().toString() != device_models::onlineWord(chinese))
        hint = pick(kNotOnline, chinese);
    ui.userMessageLabel->setText(hint);
}

void showCardView(AppContext& ctx) {
    layout::MainWindowUi& ui = *ctx.window.ui;
    QTableView* grid = ui.deviceCards;
    ui.connectionPanel->hide();
    ctx.devices.listViewShown = false;
    ui.signOutPanel->hide();
    ui.deviceList->hide();
    ui.searchButton->hide();
    ui.searchEdit->hide();
    grid->show();

    try {
        FlatButtonDelegate* delegate = ensureCards(ctx);
        const int w = grid->width();
        const int h = grid->height();
        for (int column = 0; column < device_models::DeviceCardModel::kColumnCount; ++column)
            grid->setColumnWidth(column, device_models::cardColumnWidth(w));
        delegate->setIconSize(QSize(int(w / 6.0), device_models::cardRowHeight(h)));
        // The rows that hold a card are int(h / 5) high, the others keep the plain height. A new
        // row takes the default, so the default is the card height and the few rows below the last
        // card are set back: one row at a time would cost a relayout each.
        const int plainHeight = plainRowHeight(grid);
        grid->verticalHeader()->setDefaultSectionSize(device_models::cardRowHeight(h));

        const device_models::CardPlan plan = device_models::planCards(ctx.devices.records);
        const int cards = plan.cards;
        const int gridRows = device_models::cardGridRows(ctx.devices.records.size());
        devices::cardModel(ui).show(ctx.devices.records, cards, gridRows, ctx.paths.chinese, seriesIcon);
        for (int row = (cards + 2) / 3; row < gridRows; ++row)
            grid->setRowHeight(row, plainHeight);
        if (plan.shortRecord >= 0)
            ctx.log.error(QString::fromUtf8(devices::log_lines::kCardViewFailed) + plan.failure);
    } catch (const std::exception& e) {
        ctx.log.error(QString::fromUtf8(devices::log_lines::kCardViewFailed) +
                      QString::fromLocal8Bit(e.what()));
    }
}

void onOfflineCardClicked(const layout::MainWindowUi& ui, bool chinese) {
    ui.userMessageLabel->setText(pick(kNotOnline, chinese));
}

} // namespace devices
