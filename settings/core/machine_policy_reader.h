#pragma once

#include "machine_policy.h"

class AppLog;
namespace platform {
class Platform;
}

namespace settings {

// Reads the machine policy through the platform and keeps the values this program understands.
// A value it cannot use (wrong type, out of range, a relative folder, a name it does not know)
// and a source the platform could not read are logged as warnings and ignored; never fatal.
MachinePolicy loadMachinePolicy(platform::Platform& platform, AppLog& log);

} // namespace settings
