#pragma once

// The models the layout puts behind the two device views.

#include "device_card_model.h"
#include "device_list_model.h"

class MainWindowUi;

namespace devices {

device_models::DeviceListModel& listModel(const MainWindowUi& ui);
device_models::DeviceCardModel& cardModel(const MainWindowUi& ui);

} // namespace devices
