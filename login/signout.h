#pragma once

// The sign-out: the confirmation panel, and the sign-out itself (the provisioned files deleted, the
// service told, the login tab back, the tunnel stopped). The close handler calls confirm_signout
// without asking when OpenVPN runs.

struct AppContext;

// Handler of signoutButton: opens the confirmation panel, or closes it when it is open.
void signout(AppContext& ctx);

// Handler of cancelpushButton: closes the confirmation panel.
void cancel_signout(AppContext& ctx);

// Handler of confirmpushButton, and the close handler's sign-out.
void confirm_signout(AppContext& ctx);
