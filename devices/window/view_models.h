#pragma once

// The models the layout puts behind the two device views.

#include "device_card_model.h"
#include "device_list_model.h"

class MainWindowUi;

namespace devices {

DeviceListModel& listModel(const MainWindowUi& ui);
DeviceCardModel& cardModel(const MainWindowUi& ui);

} // namespace devices
