#pragma once

#include "path_choosers.h"

struct AppContext;
struct WindowParts;

namespace settings {

// The window's handlers of the three login-form combos: each starts the saved-accounts cascade
// at its own step with what the form holds now.
void onRegionChosen(const WindowParts& window);
void onGroupChosen(const WindowParts& window);
void onUserChosen(const WindowParts& window);

// Connects the five folder buttons and the three combos of the login form to their handlers. The
// folder dialog is the system's unless a test hands in its own.
void connectSettingsHandlers(AppContext& ctx, FolderDialog dialog = systemFolderDialog);

} // namespace settings
