#include "view_models.h"

#include "main_window_ui.h"

#include <QTableView>

namespace devices {

// The layout gives each view its model once, and nothing replaces it.
device_models::DeviceListModel& listModel(const layout::MainWindowUi& ui) {
    return *static_cast<device_models::DeviceListModel*>(ui.deviceList->model());
}

device_models::DeviceCardModel& cardModel(const layout::MainWindowUi& ui) {
    return *static_cast<device_models::DeviceCardModel*>(ui.deviceCards->model());
}

} // namespace devices
