#pragma once

// The two device views of the user tab: the eight-column list (deviceList) with its search, sort
// and not-online hint, and the three-column grid of cards (deviceCards).

class AppLog;
class QTableView;
struct AppContext;
struct DeviceViewState;
namespace layout {
class MainWindowUi;
}

namespace devices {

// Switches to the list view and redraws it from the device records and the search text.
void showListView(AppContext& ctx);
// Header click on the list: sorts the four text columns, alternating the direction of each sort.
void sortList(QTableView* table, DeviceViewState& views, AppLog& log, int index);
// Selection change in the list: the not-online hint for the current row.
void onListSelectionChanged(const layout::MainWindowUi& ui, bool chinese);

// Switches to the card view and redraws it from the device records.
void showCardView(AppContext& ctx);
// Click on the card of a device that is not online.
void onOfflineCardClicked(const layout::MainWindowUi& ui, bool chinese);

} // namespace devices
