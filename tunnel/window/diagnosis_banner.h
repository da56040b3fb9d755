#pragma once

// The connection panel's diagnosis: a banner over the top of the log view that says what failed and
// what to do, in the interface's language, with the evidence as its tool tip. Hidden while there is
// none. Runs on the GUI thread.

struct AppContext;
class QLabel;

namespace tunnel {

// Made once at start-up, inside the connection panel; follows ctx.tunnel's diagnosis from then on.
QLabel* installDiagnosisBanner(AppContext& ctx);

// Shows the current diagnosis (or hides the banner) in the current language.
void showTunnelDiagnosis(AppContext& ctx);

} // namespace tunnel
