#pragma once

// The models the layout puts behind the two device views.

#include "device_card_model.h"
#include "device_list_model.h"

class Ui_MainWindow;

namespace devices {

DeviceListModel& listModel(const Ui_MainWindow& ui);
DeviceCardModel& cardModel(const Ui_MainWindow& ui);

} // namespace devices
