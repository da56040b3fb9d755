#include "device_view_choice.h"

#include "app_context.h"

namespace devices {

void showCardViewNext(DeviceViewState& views) {
    views.listViewShown = false;
}

} // namespace devices
