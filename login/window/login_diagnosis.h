#pragma once

// Why a login failed at the region service, on the login tab under the login's own message (which
// stays as it is) and in PLR.log.

#include "service_diagnosis.h"

class QLabel;
struct AppContext;
struct WindowParts;

namespace login {

// The login tab's diagnosis label, made once under the login's message.
QLabel* installLoginDiagnosisLabel(const WindowParts& window);

// Shows `diagnosis` in it and writes its line to PLR.log; an empty one clears the label.
void reportLoginDiagnosis(AppContext& ctx, const service::ServiceDiagnosis& diagnosis);

} // namespace login
