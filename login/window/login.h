#pragma once

// The login: from the login form to provisioned credentials, a saved account, the device cards and
// a starting tunnel; the path panel's Done button and the registration link.

#include <QString>

struct AppContext;
struct DeploymentSettings;
struct WindowParts;
class QLabel;
namespace platform {
class Platform;
}

namespace login {

// Handler of loginButton. Runs to its end with no other control handler in between: its waits turn
// the event loop with the user's input held (step_wait.h).
void login(AppContext& ctx);

// True when `text` is not empty; otherwise shows `message` in `messageLabel`.
bool requireFilled(QLabel* messageLabel, const QString& text, const QString& message);

// Saves the login form as the newest account and returns the login time text.
QString saveLoginAccount(const WindowParts& window);

// Loads the saved accounts into the login form; false when there is none to show.
bool fillFormFromSavedAccounts(const WindowParts& window);

// Handler of portalLinkButton: opens the selected region's registration portal in the browser.
void openRegistrationPortal(const DeploymentSettings& deployment, int regionIndex,
                            platform::Platform& platform);

// Handler of the path panel's Done button: with a usable OpenVPN root, hides the panel and logs in.
void closePathPanelAndLogIn(AppContext& ctx);

} // namespace login
