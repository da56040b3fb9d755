#pragma once

struct AppContext;

namespace devices {

// Connects the device views' controls: the card, list, VNC and refresh buttons, the list's header
// and selection, and the search field and button.
void connectDevicesHandlers(AppContext& ctx);

} // namespace devices
