#include "start_failure.h"

#include <utility>

namespace platform {
namespace {

thread_local StartFailure t_lastStartFailure;

} // namespace

std::string StartFailure::describe() const {
    if (code == 0)
        return systemText;
    return "error " + std::to_string(code) + ": " + systemText;
}

StartFailure lastStartFailure() {
    return t_lastStartFailure;
}

void setLastStartFailure(StartFailure failure) {
    t_lastStartFailure = std::move(failure);
}

void clearLastStartFailure() {
    t_lastStartFailure = StartFailure{};
}

} // namespace platform
