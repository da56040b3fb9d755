#include "device_accessibility.h"

#include "app_context.h"
#include "device_delegates.h"
#include "device_records.h"
#include "main_window_ui.h"
#include "messages.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QWindow>

#include <utility>

namespace devices {

namespace {

using devices::FlatButtonDelegate;

// The names of the list's three buttons, by column from the first button column; a card's press
// downloads.
constexpr MessagePair kActionTo[] = {
    {"上传到 %1", "Upload to %1"},
    {"下载到 %1", "Download to %1"},
    {"透传到 %1", "Pass through to %1"},
};
constexpr int kDownloadAction = 1;
constexpr int kFirstButtonColumn = 3;
constexpr int kLastButtonColumn = 5;
// A device's summary: its virtual IP, status word and model (as shown).
constexpr MessagePair kSummary{"%1，%2，%3", "%1, %2, %3"};
constexpr MessagePair kNoDevice{"（无设备）", "(no device)"};
// The corner heads the column of row headers, each of which names a device.
constexpr MessagePair kDeviceColumn{"设备", "Device"};

enum class ViewKind { List, Cards };

// What one child of a view's interface stands for.
enum class Part {
    Hidden,       // a header part of the card grid, which hides its headers; a cell without a card
    Corner,       // the list's blank corner between its two headers
    ColumnHeader, // the list's header section of a column
    Device,       // the list's row header: the device of that row
    TextCell,     // a text cell of the list
    ActionButton, // a painted button of the list
    Card,         // a card: the device
    CardButton,   // the card as the button it is
};

// One view's side of the description: what it shows, its children (made when asked for and kept
// until the rows change, as Qt keeps a table's cells), and the texts.
class DeviceViewSource final : public QObject {
    Q_OBJECT
public:
    DeviceViewSource(const SavedPathSettings& paths, QTableView* view, ViewKind kind);
    ~DeviceViewSource() override { forgetChildren(); }

    QTableView* view() const { return m_view; }
    ViewKind kind() const { return m_kind; }
    bool chinese() const { return m_paths.chinese; }
    int columns() const { return m_view->model()->columnCount(); }
    int rows() const { return m_view->model()->rowCount(); }
    // Qt's number of the child for a cell (row and column -1 for the header row and column).
    int childNumber(int row, int column) const { return (row + 1) * (columns() + 1) + column + 1; }

    // Child `number` of the view's interface, or the button of a card (`cardButton`).
    QAccessibleInterface* child(int number, bool cardButton = false);
    QAccessibleInterface* viewInterface() const { return QAccessible::queryAccessibleInterface(m_view); }

private:
    void forgetChildren();
    Part partAt(int row, int column) const;

    const SavedPathSettings& m_paths; // the language, read when a screen reader asks
    QTableView* m_view;
    ViewKind m_kind;
    QHash<int, QAccessible::Id> m_children; // card buttons under the negated number, minus one
};

// A child of a view: a header part, a device, a cell or a button.
class DeviceViewPart final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DeviceViewPart(DeviceViewSource* source, Part part, int number, int row, int column)
        : m_source(source), m_part(part), m_number(number), m_row(row), m_column(column) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return m_part == Part::Card ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int number() const { return m_number; }

private:
    QModelIndex index() const { return m_source->view()->model()->index(m_row, m_column); }
    QStringList record() const;
    bool online() const;
    QString deviceName() const;
    QString summary() const;
    bool pressable() const;

    QPointer<DeviceViewSource> m_source;
    Part m_part;
    int m_number;
    int m_row;
    int m_column;
};

// The view itself: a table (the list) or a list (the cards) of the parts above. Its own name and
// state are the widget's.
class DeviceViewInterface final : public QAccessibleWidget {
public:
    DeviceViewInterface(QTableView* view, DeviceViewSource* source)
        : QAccessibleWidget(view, source->kind() == ViewKind::List ? QAccessible::Table : QAccessible::List),
          m_source(source) {}

    int childCount() const override {
        return m_source ? (m_source->rows() + 1) * (m_source->columns() + 1) : 0;
    }
    QAccessibleInterface* child(int index) const override {
        return m_source && index >= 0 && index < childCount() ? m_source->child(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* part = dynamic_cast<const DeviceViewPart*>(child);
        return part && part->parent() == this ? part->number() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!m_source)
            return nullptr;
        QTableView* view = m_source->view();
        const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? m_source->child(m_source->childNumber(index.row(), index.column()))
                               : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (!m_source || !m_source->view()->hasFocus())
            return nullptr;
        const QModelIndex current = m_source->view()->currentIndex();
        return current.isValid() ? m_source->child(m_source->childNumber(current.row(), current.column()))
                                 : nullptr;
    }

private:
    QPointer<DeviceViewSource> m_source;
};

DeviceViewSource::DeviceViewSource(const SavedPathSettings& paths, QTableView* view, ViewKind kind)
    : QObject(view), m_paths(paths), m_view(view), m_kind(kind) {
    QAbstractItemModel* model = view->model();
    // Rows that come, go, move or are redrawn take their children's meaning with them (a cell of
    // the grid may hold a card or none).
    connect(model, &QAbstractItemModel::modelReset, this, &DeviceViewSource::forgetChildren);
    connect(model, &QAbstractItemModel::rowsInserted, this, &DeviceViewSource::forgetChildren);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DeviceViewSource::forgetChildren);
    connect(model, &QAbstractItemModel::layoutChanged, this, &DeviceViewSource::forgetChildren);
    connect(model, &QAbstractItemModel::dataChanged, this, &DeviceViewSource::forgetChildren);
}

void DeviceViewSource::forgetChildren() {
    for (const QAccessible::Id id : qAsConst(m_children))
        QAccessible::deleteAccessibleInterface(id);
    m_children.clear();
}

Part DeviceViewSource::partAt(int row, int column) const {
    if (m_kind == ViewKind::Cards) {
        if (row < 0 || column < 0 ||
            !m_view->model()->index(row, column).data(device_models::kRecordRole).isValid())
            return Part::Hidden;
        return Part::Card;
    }
    if (row < 0)
        return column < 0 ? Part::Corner : Part::ColumnHeader;
    if (column < 0)
        return Part::Device;
    return column >= kFirstButtonColumn && column <= kLastButtonColumn ? Part::ActionButton : Part::TextCell;
}

QAccessibleInterface* DeviceViewSource::child(int number, bool cardButton) {
    const int key = cardButton ? -number - 1 : number;
    if (const auto kept = m_children.constFind(key); kept != m_children.constEnd())
        return QAccessible::accessibleInterface(*kept);
    const int row = number / (columns() + 1) - 1;
    const int column = number % (columns() + 1) - 1;
    const Part part = cardButton ? Part::CardButton : partAt(row, column);
    auto* made = new DeviceViewPart(this, part, number, row, column);
    m_children.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

bool DeviceViewPart::isValid() const {
    return m_source && m_row < m_source->rows() && m_column < m_source->columns();
}

QWindow* DeviceViewPart::window() const {
    return m_source ? m_source->view()->window()->windowHandle() : nullptr;
}

QAccessibleInterface* DeviceViewPart::parent() const {
    if (!m_source)
        return nullptr;
    return m_part == Part::CardButton ? m_source->child(m_number) : m_source->viewInterface();
}

QAccessibleInterface* DeviceViewPart::child(int index) const {
    return m_part == Part::Card && index == 0 && m_source ? m_source->child(m_number, true) : nullptr;
}

int DeviceViewPart::indexOfChild(const QAccessibleInterface* child) const {
    return m_part == Part::Card && child == this->child(0) ? 0 : -1;
}

QStringList DeviceViewPart::record() const {
    if (!m_source || m_row < 0)
        return QStringList();
    // A row header stands for the row, whose every cell carries the record.
    return m_source->view()
        ->model()
        ->index(m_row, qMax(m_column, 0))
        .data(device_models::kRecordRole)
        .toStringList();
}

bool DeviceViewPart::online() const {
    const QStringList fields = record();
    return fields.size() > device_models::kStatus &&
           device_models::launchesTools(fields.at(device_models::kStatus));
}

QString DeviceViewPart::deviceName() const {
    const QStringList fields = record();
    return fields.size() > device_models::kName ? fields.at(device_models::kName) : QString();
}

QString DeviceViewPart::summary() const {
    const QStringList fields = record();
    if (fields.size() < device_models::kRecordFieldCount)
        return QString();
    const bool chinese = m_source->chinese();
    return pick(kSummary, chinese)
        .arg(fields.at(device_models::kVirtualIp),
             pick(device_models::statusWord(device_models::statusKind(fields.at(device_models::kStatus))),
                  chinese),
             device_models::displayModel(fields.at(device_models::kModel)));
}

QString DeviceViewPart::text(QAccessible::Text t) const {
    if (!isValid())
        return QString();
    const bool chinese = m_source->chinese();
    const bool name = t == QAccessible::Name;
    if (!name && t != QAccessible::Description)
        return QString();
    switch (m_part) {
    case Part::Hidden:
        return QString();
    case Part::Corner:
        return name ? pick(kDeviceColumn, chinese) : QString();
    case Part::ColumnHeader:
        return name ? m_source->view()->model()->headerData(m_column, Qt::Horizontal).toString().trimmed()
                    : QString();
    case Part::Device:
    case Part::Card: {
        if (!name)
            return summary();
        const QString device = deviceName();
        return device.isEmpty() ? pick(kNoDevice, chinese) : device;
    }
    case Part::TextCell:
        return name ? index().data(Qt::DisplayRole).toString() : QString();
    case Part::ActionButton:
    case Part::CardButton: {
        if (!name)
            return summary();
        const int action = m_part == Part::CardButton ? kDownloadAction : m_column - kFirstButtonColumn;
        const QString device = deviceName();
        return pick(kActionTo[action], chinese).arg(device.isEmpty() ? pick(kNoDevice, chinese) : device);
    }
    }
    return QString();
}

QRect DeviceViewPart::rect() const {
    if (!isValid())
        return QRect();
    QTableView* view = m_source->view();
    QHeaderView* columns = view->horizontalHeader();
    QHeaderView* rows = view->verticalHeader();
    switch (m_part) {
    case Part::Hidden:
        return QRect();
    case Part::Corner:
        return QRect(view->mapToGlobal(QPoint(view->frameWidth(), view->frameWidth())),
                     QSize(rows->width(), columns->height()));
    case Part::ColumnHeader:
        return QRect(columns->mapToGlobal(QPoint(columns->sectionViewportPosition(m_column), 0)),
                     QSize(columns->sectionSize(m_column), columns->height()));
    case Part::Device:
        return QRect(rows->mapToGlobal(QPoint(0, rows->sectionViewportPosition(m_row))),
                     QSize(rows->width(), rows->sectionSize(m_row)));
    default: {
        const QRect cell = view->visualRect(index());
        return QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    }
}

QAccessible::Role DeviceViewPart::role() const {
    switch (m_part) {
    case Part::Hidden:
    case Part::TextCell:
        return QAccessible::Cell;
    case Part::Corner:
    case Part::ColumnHeader:
        return QAccessible::ColumnHeader;
    case Part::Device:
        return QAccessible::RowHeader;
    case Part::ActionButton:
    case Part::CardButton:
        return QAccessible::Button;
    case Part::Card:
        return QAccessible::ListItem;
    }
    return QAccessible::NoRole;
}

QAccessible::State DeviceViewPart::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    QTableView* view = m_source->view();
    const bool shown = view->isVisible() && m_part != Part::Hidden &&
                       (m_part != Part::Corner || view->verticalHeader()->isVisible());
    if (!shown) {
        state.invisible = true;
        return state;
    }
    // Scrolled out of the view (the headers included, which lie beside the cells).
    const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
    state.offscreen = !rect().intersects(area);
    if (m_part == Part::TextCell || m_part == Part::ActionButton || m_part == Part::Card ||
        m_part == Part::CardButton) {
        const QModelIndex cell = index();
        state.focusable = true;
        state.selectable = true;
        state.focused = view->hasFocus() && view->currentIndex() == cell && m_part != Part::CardButton;
        state.selected = view->selectionModel() && view->selectionModel()->isSelected(cell);
    }
    if ((m_part == Part::ActionButton || m_part == Part::CardButton) && !online())
        state.disabled = true;
    return state;
}

void* DeviceViewPart::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface && pressable())
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

bool DeviceViewPart::pressable() const {
    return m_part == Part::ColumnHeader || m_part == Part::ActionButton || m_part == Part::Card ||
           m_part == Part::CardButton;
}

QStringList DeviceViewPart::actionNames() const {
    return pressable() && isValid() ? QStringList{pressAction()} : QStringList();
}

void DeviceViewPart::doAction(const QString& actionName) {
    if (actionName != pressAction() || !pressable() || !isValid())
        return;
    QTableView* view = m_source->view();
    if (m_part == Part::ColumnHeader) {
        emit view->horizontalHeader()->sectionClicked(m_column); // what a click on the section reports
        return;
    }
    const QModelIndex cell = index();
    if (auto* delegate = qobject_cast<FlatButtonDelegate*>(view->itemDelegate(cell)))
        delegate->press(cell);
}

QAccessibleInterface* deviceViewFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QTableView"))
        return nullptr;
    auto* view = qobject_cast<QTableView*>(object);
    auto* source = view ? view->findChild<DeviceViewSource*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return source ? new DeviceViewInterface(view, source) : nullptr;
}

} // namespace

void exposeDeviceViews(const layout::MainWindowUi& ui, const SavedPathSettings& paths) {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(deviceViewFactory);
        installed = true;
    }
    for (const auto& [view, kind] :
         {std::pair{ui.deviceList, ViewKind::List}, std::pair{ui.deviceCards, ViewKind::Cards}}) {
        new DeviceViewSource(paths, view, kind);
        // Building the window may have made Qt describe the view its own way already (a name
        // given to it, with assistive technology listening); that description gives way.
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(view);
        if (made && !dynamic_cast<DeviceViewInterface*>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

#include "device_accessibility.moc"

} // namespace devices
