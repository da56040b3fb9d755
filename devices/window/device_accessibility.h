#pragma once

// What assistive technology (a screen reader, an automation client) sees of the two device views.
// Their buttons are painted, not widgets, so Qt's own description of a table would offer a screen
// reader cells without names and no button at all. Here each view describes itself:
//
// - the list as a table: a header cell per column (pressing one sorts, as its click does), a row
//   header per device that names the device and says its address, status and model, the text
//   cells, and in the three button columns a push button per device ("Upload to <device>" ...);
// - the cards as a list: a list item per card naming the device, holding one push button
//   ("Download to <device>").
//
// A button's press action does what a click on it does. The buttons of a device that is not online
// are exposed as unavailable (their click starts nothing). Every text is in the current language.
// The children keep Qt's numbering of a table's cells (header row and column included), so that the
// focus events the views send for their current cell point at the right child.

struct SavedPathSettings;
namespace layout {
class MainWindowUi;
}

namespace devices {

// Describes both views to assistive technology from now on. Call once, before the window is shown
// (an interface that Qt made for a view before stays in use).
void exposeDeviceViews(const layout::MainWindowUi& ui, const SavedPathSettings& paths);

} // namespace devices
