#pragma once

// The sign-out: the confirmation panel, and the sign-out itself (the provisioned files deleted, the
// service told, the login tab back, the tunnel stopped). The close handler calls signOut
// without asking when OpenVPN runs.

struct AppContext;
namespace layout {
class MainWindowUi;
}

namespace login {

// Handler of signOutButton: opens the confirmation panel, or closes it when it is open.
void toggleSignOutPanel(const layout::MainWindowUi& ui);

// Handler of signOutCancelButton: closes the confirmation panel.
void closeSignOutPanel(const layout::MainWindowUi& ui);

// Handler of signOutConfirmButton, and the close handler's sign-out.
void signOut(AppContext& ctx);

} // namespace login
