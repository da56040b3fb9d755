#pragma once

struct AppContext;

namespace login {

// Connects the login and sign-out controls: the login button, the registration link, the path
// panel's Done button, the sign-out button and the confirmation panel's two buttons.
void connectLoginHandlers(AppContext& ctx);

} // namespace login
