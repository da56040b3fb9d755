#pragma once

// The models the layout puts behind the two device views.

#include "device_card_model.h"
#include "device_list_model.h"

namespace layout {
class MainWindowUi;
}

namespace devices {

device_models::DeviceListModel& listModel(const layout::MainWindowUi& ui);
device_models::DeviceCardModel& cardModel(const layout::MainWindowUi& ui);

} // namespace devices
