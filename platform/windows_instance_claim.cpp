#include "windows_instance_claim.h"

#include "windows_system.h"

#include <functional>
#include <thread>
#include <utility>

#include <windows.h>

namespace platform::windows_backend {
namespace {

// Named objects of the one running copy, in the session's own namespace.
constexpr const wchar_t* kInstanceMutexName = L"Local\\PellucorViewer.Instance";
constexpr const wchar_t* kRaiseEventName = L"Local\\PellucorViewer.Raise";

// Holds the mutex; a thread waits for the event that a copy giving way sets.
class WindowsInstanceClaim final : public InstanceClaim {
public:
    WindowsInstanceClaim(HANDLE mutex, HANDLE raiseEvent)
        : m_mutex(mutex), m_raise(raiseEvent), m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~WindowsInstanceClaim() override {
        if (m_stop.valid())
            SetEvent(m_stop.get());
        if (m_thread.joinable())
            m_thread.join();
    }
    WindowsInstanceClaim(const WindowsInstanceClaim&) = delete;
    WindowsInstanceClaim& operator=(const WindowsInstanceClaim&) = delete;

    void onAnotherStart(std::function<void()> raise) override {
        if (!m_raise.valid() || !m_stop.valid() || m_thread.joinable())
            return;
        m_thread = std::thread([this, raise = std::move(raise)] {
            const HANDLE events[] = {m_stop.get(), m_raise.get()};
            while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
                raise();
        });
    }

private:
    Handle m_mutex;
    Handle m_raise;
    Handle m_stop;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<InstanceClaim> claimSingleInstance() {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
    const DWORD error = GetLastError();
    // Another copy made it (an elevated one's object may also be closed to us: access denied).
    if ((mutex != nullptr && error == ERROR_ALREADY_EXISTS) ||
        (mutex == nullptr && error == ERROR_ACCESS_DENIED)) {
        if (mutex != nullptr)
            CloseHandle(mutex);
        // This copy was started by the user and may hand the foreground on to the one that stays.
        AllowSetForegroundWindow(ASFW_ANY);
        Handle raise(OpenEventW(EVENT_MODIFY_STATE, FALSE, kRaiseEventName));
        if (raise.valid())
            SetEvent(raise.get());
        return nullptr;
    }
    HANDLE raise = CreateEventW(nullptr, FALSE, FALSE, kRaiseEventName);
    return std::make_unique<WindowsInstanceClaim>(mutex, raise);
}

} // namespace platform::windows_backend
