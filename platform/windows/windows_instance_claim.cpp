#include "windows_instance_claim.h"

#include "windows_system.h"

#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace platform::windows_backend {
namespace {

// The named objects of the one running copy live in a private namespace bound to the
// Administrators group, one per session: only an elevated program can create it or anything in it,
// so no other program of the session can take the names first. Where the system has no private
// namespaces (Wine), they live under Local\ names, and an object there counts as a running copy's
// only when its owner is the Administrators group, as the copy sets it.
constexpr const wchar_t* kBoundaryName = L"PellucorViewer";
constexpr const wchar_t* kLocalPrefix = L"Local\\PellucorViewer.";
constexpr const wchar_t* kInstanceName = L"Instance";
constexpr const wchar_t* kRaiseName = L"Raise";
// Owned by Administrators; SYSTEM and Administrators may use them, nobody else.
constexpr const wchar_t* kObjectSddl = L"O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)";
constexpr const wchar_t* kNamespaceSddl = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";

// A security descriptor made from SDDL, released with the object.
class Descriptor {
public:
    explicit Descriptor(const wchar_t* sddl) {
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &m_descriptor, nullptr);
        m_attributes.lpSecurityDescriptor = m_descriptor;
    }
    ~Descriptor() { LocalFree(m_descriptor); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    SECURITY_ATTRIBUTES* attributes() { return m_descriptor != nullptr ? &m_attributes : nullptr; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// The namespace the objects are named in; closed with the object.
class ObjectNamespace {
public:
    ObjectNamespace() {
        PSID administrators = nullptr;
        HANDLE boundary = CreateBoundaryDescriptorW(kBoundaryName, 0);
        if (boundary != nullptr && ConvertStringSidToSidW(L"S-1-5-32-544", &administrators) &&
            AddSIDToBoundaryDescriptor(&boundary, administrators)) {
            DWORD session = 0;
            ProcessIdToSessionId(GetCurrentProcessId(), &session);
            const std::wstring alias = std::wstring(kBoundaryName) + L"-" + std::to_wstring(session);
            Descriptor descriptor(kNamespaceSddl);
            m_namespace = CreatePrivateNamespaceW(descriptor.attributes(), boundary, alias.c_str());
            if (m_namespace == nullptr && GetLastError() == ERROR_ALREADY_EXISTS)
                m_namespace = OpenPrivateNamespaceW(boundary, alias.c_str());
            if (m_namespace != nullptr)
                m_prefix = alias + L"\\";
        }
        if (administrators != nullptr)
            LocalFree(administrators);
        if (boundary != nullptr)
            DeleteBoundaryDescriptor(boundary);
        if (m_prefix.empty())
            m_prefix = kLocalPrefix;
    }
    ~ObjectNamespace() {
        if (m_namespace != nullptr)
            ClosePrivateNamespace(m_namespace, 0);
    }
    ObjectNamespace(const ObjectNamespace&) = delete;
    ObjectNamespace& operator=(const ObjectNamespace&) = delete;
    std::wstring name(const wchar_t* object) const { return m_prefix + object; }

private:
    HANDLE m_namespace = nullptr;
    std::wstring m_prefix;
};

// Whether a named object is one a running copy made: its owner is the Administrators group.
bool madeByAnotherCopy(HANDLE object) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool administrators = false;
    if (owner != nullptr && IsValidSid(owner))
        administrators = IsWellKnownSid(owner, WinBuiltinAdministratorsSid) != FALSE;
    LocalFree(descriptor);
    return administrators;
}

// Holds the mutex; a thread waits for the event that a copy giving way sets.
class WindowsInstanceClaim final : public InstanceClaim {
public:
    WindowsInstanceClaim(std::unique_ptr<ObjectNamespace> names, HANDLE mutex, HANDLE raiseEvent)
        : m_names(std::move(names)), m_mutex(mutex), m_raise(raiseEvent),
          m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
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
    std::unique_ptr<ObjectNamespace> m_names; // closed last: the objects are named in it
    Handle m_mutex;
    Handle m_raise;
    Handle m_stop;
    std::thread m_thread;
};

// Asks the copy that holds the claim to come to the front.
void raiseRunningCopy(const ObjectNamespace& names) {
    // This copy was started by the user and may hand the foreground on to the one that stays.
    AllowSetForegroundWindow(ASFW_ANY);
    Handle raise(OpenEventW(EVENT_MODIFY_STATE | READ_CONTROL, FALSE, names.name(kRaiseName).c_str()));
    if (raise.valid() && madeByAnotherCopy(raise.get()))
        SetEvent(raise.get());
}

} // namespace

std::unique_ptr<InstanceClaim> claimSingleInstance() {
    auto names = std::make_unique<ObjectNamespace>();
    Descriptor descriptor(kObjectSddl);
    HANDLE mutex = CreateMutexW(descriptor.attributes(), FALSE, names->name(kInstanceName).c_str());
    if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        const bool anotherCopy = madeByAnotherCopy(mutex);
        CloseHandle(mutex);
        if (anotherCopy) {
            raiseRunningCopy(*names);
            return nullptr;
        }
        // Someone else's object under our name is no running copy: this copy runs, unguarded by
        // the name it cannot have (as when the system refuses it). A running copy's mutex never
        // denies an administrator, so a refused one is someone else's too.
        mutex = nullptr;
    }
    HANDLE raise = CreateEventW(descriptor.attributes(), FALSE, FALSE, names->name(kRaiseName).c_str());
    if (raise != nullptr && GetLastError() == ERROR_ALREADY_EXISTS && !madeByAnotherCopy(raise)) {
        // Someone else's event: whoever made it could bring the window forward at will.
        CloseHandle(raise);
        raise = nullptr;
    }
    return std::make_unique<WindowsInstanceClaim>(std::move(names), mutex, raise);
}

} // namespace platform::windows_backend
