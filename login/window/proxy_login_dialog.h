#pragma once

// The question the login asks when the proxy wants a login: user name, password and whether to
// remember them, in the window's language.

#include "app_context.h"

class QWidget;

namespace login {

// Shows the question as a modal dialog over `parent`; none when the user cancels. The object names
// of its controls: proxyUserEdit, proxyPasswordEdit, proxyRememberCheck, proxyOkButton,
// proxyCancelButton, and proxyQuestionLabel.
std::optional<ProxyLoginAnswer> askProxyLoginInDialog(QWidget* parent, bool chinese, const ProxyServer& proxy,
                                                      bool refused);

} // namespace login
