#pragma once

// Which device view the next redraw shows, for the parts outside the devices that decide it.

struct DeviceViewState;

namespace devices {

// The next redraw of the device records shows the cards (the list view is left).
void showCardViewNext(DeviceViewState& views);

} // namespace devices
