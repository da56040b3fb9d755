#include "device_views.h"

#include "app_context.h"
#include "card_cells.h"
#include "device_delegates.h"
#include "device_records.h"
#include "launch.h"
#include "list_cells.h"
#include "pictures.h"
#include "row_sort.h"
#include "vpngui.h"

#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <exception>
#include <memory>
#include <utility>

using devices::CardCell;
using devices::FlatButtonDelegate;
using devices::kStatusCodeRole;
using devices::ListCell;
using devices::ListRow;
using devices::ListRows;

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
    const QTableWidgetItem* ipCell = ctx.ui->tableWidget->item(index.row(), 0);
    if (ipCell && devices::launchesTools(ipCell->data(kStatusCodeRole).toString()))
        list_load(ctx);
}

// A click on a card, or Space or Enter on it.
void cardClicked(AppContext& ctx, const QModelIndex& index) {
    const QTableWidgetItem* card = ctx.ui->view_tableWidget->item(index.row(), index.column());
    if (!card)
        return; // an empty cell
    if (devices::launchesTools(card->data(kStatusCodeRole).toString()))
        view_load(ctx);
    else
        unsupport(ctx);
}

// The list's three button columns are painted; a click on one of them, or its keys, behave as a
// click on the button of that row. Installed once per table, on first use.
void ensureListButtons(AppContext& ctx) {
    QTableWidget* table = ctx.ui->tableWidget;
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
    QTableWidget* grid = ctx.ui->view_tableWidget;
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

// Fills many cells of a table at once: the view is told once at the end instead of once per cell,
// which for fifty thousand cells is most of the time of a drawing.
class BulkFill {
public:
    explicit BulkFill(QTableWidget* table) : m_table(table), m_blocker(table->model()) {}
    ~BulkFill() {
        m_blocker.unblock();
        m_table->viewport()->update();
    }
    BulkFill(const BulkFill&) = delete;
    BulkFill& operator=(const BulkFill&) = delete;

private:
    QTableWidget* m_table;
    QSignalBlocker m_blocker;
};

} // namespace

void openlist(AppContext& ctx) {
    Ui_MainWindow& ui = *ctx.ui;
    ui.connect_frame->hide();
    ui.tableWidget->show();
    ui.SearchButton->show();
    ui.SearchlineEdit->show();
    ui.view_tableWidget->hide();
    ui.confirmframe->hide();
    ctx.show_list = true;
    ui.errorlabel_2->setText(QString());

    const QString searchText = ui.SearchlineEdit->text();
    QTableWidget* table = ui.tableWidget;
    table->setRowCount(0);

    int drawn = 0;
    try {
        ensureListButtons(ctx);
        const char* const pictures[] = {"up.png", "down.png", "through.png"};
        for (int column = kFirstButtonColumn; column <= kLastButtonColumn; ++column) {
            auto* delegate = static_cast<FlatButtonDelegate*>(table->itemDelegateForColumn(column));
            delegate->setIcon(QIcon(parameterPicture(QLatin1String(pictures[column - kFirstButtonColumn]))));
        }

        // The rows are counted first and made at once: one row at a time costs a relayout each.
        // A new row has the table's default height, which is what every row is given.
        const devices::ListPlan plan = devices::planList(ctx.item_list, searchText);
        table->setRowCount(plan.records.size());

        auto rows = std::make_shared<ListRows>(ctx.item_list, ctx.language_flag);
        rows->reserve(plan.records.size());
        const BulkFill fill(table);
        for (const int k : plan.records) {
            rows->append(k);
            for (int field = 0; field < ListRow::kFieldCount; ++field) {
                table->setItem(drawn, devices::kListColumnOf[field],
                               new ListCell(rows, drawn, ListRow::Field(field)));
            }
            ++drawn;
        }
        if (plan.shortRecord >= 0)
            ctx.log.error(QStringLiteral("openlist %1 ").arg(plan.failure));
    } catch (const std::exception& e) {
        table->setRowCount(drawn);
        ctx.log.error(QStringLiteral("openlist %1 ").arg(QString::fromLocal8Bit(e.what())));
    }
}

void sort_item(AppContext& ctx, int index) {
    QTableWidget* table = ctx.ui->tableWidget;
    QHeaderView* header = table->horizontalHeader();
    try {
        if (index == 0 || index == 1 || index == 2 || index == 6) {
            header->setSortIndicatorShown(true);
            const Qt::SortOrder order = ctx.sort_flag ? Qt::AscendingOrder : Qt::DescendingOrder;
            header->setSortIndicator(index, order);
            ctx.sort_flag = !ctx.sort_flag;
            devices::sortRows(table, index, order);
        } else {
            header->setSortIndicatorShown(false);
        }
    } catch (const std::exception&) {
        ctx.log.error(QStringLiteral("sort_item except"));
    }
}

void tableWidget_itemSelectionChanged(AppContext& ctx) {
    QTableWidget* table = ctx.ui->tableWidget;
    const int row = table->currentRow();
    QString hint = QStringLiteral(" ");
    if (row >= 0) {
        const QTableWidgetItem* status = table->item(row, kStatusColumn);
        if (!status || status->text() != devices::onlineWord(ctx.language_flag))
            hint = pick(kNotOnline, ctx.language_flag);
    }
    ctx.ui->errorlabel_2->setText(hint);
}

void openviewer(AppContext& ctx) {
    Ui_MainWindow& ui = *ctx.ui;
    QTableWidget* grid = ui.view_tableWidget;
    ui.connect_frame->hide();
    ctx.show_list = false;
    grid->clearContents();
    ui.confirmframe->hide();
    ui.tableWidget->hide();
    ui.SearchButton->hide();
    ui.SearchlineEdit->hide();
    grid->show();
    grid->setColumnCount(3);

    try {
        FlatButtonDelegate* delegate = ensureCards(ctx);
        const int w = grid->width();
        const int h = grid->height();
        for (int column = 0; column < 3; ++column)
            grid->setColumnWidth(column, devices::cardColumnWidth(w));
        grid->setRowCount(devices::cardGridRows(ctx.item_list.size()));
        delegate->setIconSize(QSize(int(w / 6.0), devices::cardRowHeight(h)));

        // Each series picture is read once per drawing and shared by its cards; the names are
        // fixed texts, known by where they are kept.
        QHash<const char*, QIcon> seriesIcons;
        const devices::CardPlan plan = devices::planCards(ctx.item_list);
        const devices::StatusWords words(ctx.language_flag);
        const BulkFill fill(grid);
        for (int k = 0; k < plan.cards; ++k) {
            const QStringList& record = ctx.item_list.at(k);
            const QString model = devices::displayModel(record.at(devices::kModel));
            const QLatin1String picture = devices::seriesPicture(model);
            auto icon = seriesIcons.find(picture.data());
            if (icon == seriesIcons.end())
                icon = seriesIcons.insert(picture.data(),
                                          QIcon(parameterPicture(QStringLiteral("HMI pic/") + picture)));

            const QString& code = record.at(devices::kStatus);
            const devices::StatusKind kind = devices::statusKind(code);
            auto* card = new CardCell(
                devices::cardText(model, words.of(kind), record.at(devices::kVirtualIp)), kind, code, *icon);
            grid->setItem(k / 3, k % 3, card);
            if (k % 3 == 0)
                grid->setRowHeight(k / 3, devices::cardRowHeight(h));
        }
        if (plan.shortRecord >= 0)
            ctx.log.error(QStringLiteral("openviewer ") + plan.failure);
    } catch (const std::exception& e) {
        ctx.log.error(QStringLiteral("openviewer ") + QString::fromLocal8Bit(e.what()));
    }
}

void unsupport(AppContext& ctx) {
    ctx.ui->errorlabel_2->setText(pick(kNotOnline, ctx.language_flag));
}
