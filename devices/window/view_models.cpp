#include "view_models.h"

#include "main_window_ui.h"

#include <QTableView>

namespace devices {

// The layout gives each view its model once, and nothing replaces it.
DeviceListModel& listModel(const MainWindowUi& ui) {
    return *static_cast<DeviceListModel*>(ui.deviceList->model());
}

DeviceCardModel& cardModel(const MainWindowUi& ui) {
    return *static_cast<DeviceCardModel*>(ui.deviceCards->model());
}

} // namespace devices
