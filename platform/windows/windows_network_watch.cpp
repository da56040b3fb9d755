#include "windows_network_watch.h"

// winsock2 before windows.h, and both before the IP helper's headers, which need them.
#include <winsock2.h>

#include <windows.h>

#include <ws2ipdef.h>

#include <iphlpapi.h>

#include <netioapi.h>

#include <system_error>
#include <thread>
#include <utility>

namespace platform::windows_backend {
namespace {

constexpr const wchar_t* kWindowClass = L"PellucorPowerWatch";

// Power broadcasts go to top-level windows only (not to message-only ones), so the watch keeps a
// hidden top-level window on a thread of its own, beside the interface notification, which the
// system's thread pool delivers.
class NetworkWatch final : public SystemWatch {
public:
    explicit NetworkWatch(std::function<void()> changed) : m_changed(std::move(changed)) {}
    ~NetworkWatch() override {
        if (m_interfaces != nullptr)
            CancelMibChangeNotify2(m_interfaces); // waits for a callback under way
        if (m_thread.joinable()) {
            PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
            m_thread.join();
        }
    }
    NetworkWatch(const NetworkWatch&) = delete;
    NetworkWatch& operator=(const NetworkWatch&) = delete;

    bool start() {
        if (NotifyIpInterfaceChange(AF_UNSPEC, &NetworkWatch::interfaceChanged, this, FALSE, &m_interfaces) !=
            NO_ERROR)
            m_interfaces = nullptr;
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (ready != nullptr) {
            try {
                m_thread = std::thread([this, ready] { watchPower(ready); });
                WaitForSingleObject(ready, INFINITE);
            } catch (const std::system_error&) {
            }
            CloseHandle(ready);
        }
        return m_interfaces != nullptr || m_window != nullptr;
    }

private:
    static void WINAPI interfaceChanged(void* self, MIB_IPINTERFACE_ROW*, MIB_NOTIFICATION_TYPE) {
        static_cast<NetworkWatch*>(self)->m_changed();
    }

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_POWERBROADCAST &&
            (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND)) {
            if (auto* self = reinterpret_cast<NetworkWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                self->m_changed();
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void watchPower(HANDLE ready) {
        m_threadId = GetCurrentThreadId();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &NetworkWatch::windowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        RegisterClassW(&windowClass); // fails harmlessly when an earlier watch registered it
        m_window = CreateWindowExW(0, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   windowClass.hInstance, nullptr);
        if (m_window != nullptr)
            SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0,
                     PM_NOREMOVE); // the thread's queue exists before it is posted to
        SetEvent(ready);
        if (m_window == nullptr)
            return;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        DestroyWindow(m_window);
    }

    const std::function<void()> m_changed;
    HANDLE m_interfaces = nullptr;
    HWND m_window = nullptr;
    DWORD m_threadId = 0;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<SystemWatch> watchNetworkChanges(std::function<void()> changed) {
    auto watch = std::make_unique<NetworkWatch>(std::move(changed));
    if (!watch->start())
        return nullptr;
    return watch;
}

} // namespace platform::windows_backend
