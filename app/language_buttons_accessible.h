#pragma once

// The language buttons switch the language on their click, not on a change of their check state
// (the start-up checks one without switching anything). Qt's accessible radio button offers only a
// toggle, which changes the state without a click, so a screen reader's user could not switch the
// language. Their description here offers the same action, and doing it clicks the button.

class QRadioButton;

namespace app {

// From now on, assistive technology's toggle of `button` is a click on it.
void makeAccessibleToggleAClick(QRadioButton* button);

} // namespace app
