#pragma once

class AppLog;
struct AppContext;
struct WindowParts;

namespace app {

// Handlers of the two language buttons: set the flag, save it with the path settings, apply the
// matching text table.
void chooseChinese(AppContext& ctx);
void chooseEnglish(AppContext& ctx);

// Start-up: checks the button of the loaded language and, for English, applies the English table.
// Saves nothing.
void applyStartupLanguage(const WindowParts& window, bool chinese, AppLog& log);

} // namespace app
