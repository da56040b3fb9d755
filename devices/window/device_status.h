#pragma once

// The status query as the window runs it: at login (with the login time) and from the refresh
// button. Messages go to userMessageLabel, the user label to userInfoLabel, the records to the current
// device view.

#include <QString>
#include <optional>

struct AppContext;
struct LoginAccount;

namespace devices {

// One status query against the region selected in regionCombo; true on success.
bool queryDeviceStatus(AppContext& ctx, const LoginAccount& account, const std::optional<QString>& loginTime);

// The refresh button: the query again with the credentials of the last successful login.
void refreshDevices(AppContext& ctx);

} // namespace devices
