#pragma once

// The click handlers that start the manager tool against a device, or the VNC viewer.

#include "launch_core.h"

#include <QStringList>

struct AppContext;

namespace devices {

// An action button of an online device in the list: the table's current row and column give the
// device and the mode.
void launchFromList(AppContext& ctx);
// The card of an online device: the grid's current cell gives the record; always download mode.
void launchFromCard(AppContext& ctx);
// Writes "Para.dat" and starts the manager tool, showing the outcome in userMessageLabel. False, with
// nothing written, started or shown, when a part of the address is not a whole number.
bool launchManagerTool(AppContext& ctx, const QStringList& ipParts, devices::CommandFlag mode);
// The VNC button.
void launchVncViewer(AppContext& ctx);

} // namespace devices
