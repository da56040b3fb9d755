#pragma once

// The Win32 pieces that several parts of the Windows backend use: a handle that closes itself, COM on
// the calling thread, the system's text for an error code.

#include <string>

#include <windows.h>

#include <objbase.h>

namespace platform::windows_backend {

// The system's text for an error code, as the log shows it.
std::string systemMessage(DWORD code);

// The shell calls may hand work to COM objects (shell extensions); they want COM on the calling
// thread. The GUI thread already has it, in which case this changes nothing.
class ComScope {
public:
    ComScope() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT m_result;
};

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle = nullptr) {
        if (valid())
            CloseHandle(m_handle);
        m_handle = handle;
    }
    HANDLE release() {
        HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }

private:
    HANDLE m_handle;
};

} // namespace platform::windows_backend
