#include "linux_instance_claim.h"

#include "linux_login_session.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::linux_backend {
namespace {

sockaddr_un abstractAddress(const std::string& name, socklen_t* length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t size = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), size); // sun_path[0] == '\0': abstract
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    return address;
}

sockaddr_un pathAddress(const std::string& path, socklen_t* length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t size = std::min(path.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path, path.data(), size);
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + size + 1);
    return address;
}

// An abstract name has no owner and no permissions: any local user can take it first. A holder
// counts as another copy of this program only when it runs as this user (or as root, which could
// do anything anyway).
bool trustedPeer(int socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid() || peer.uid == 0;
}

// A folder only this user (or root) can create names in: root's /run, or the user's runtime folder
// when it belongs to the user and no one else may write to it. Empty when there is none.
std::string privateRuntimeFolder() {
    const uid_t uid = ::geteuid();
    const std::string folder = uid == 0 ? std::string("/run") : "/run/user/" + std::to_string(uid);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return folder;
}

// Holds the listening socket; each connection is another copy that gave way.
class LinuxInstanceClaim final : public InstanceClaim {
public:
    // `socketFile`: the file of a socket bound to a path, removed when the claim ends.
    explicit LinuxInstanceClaim(int listener, std::string socketFile = {})
        : m_listener(listener), m_socketFile(std::move(socketFile)) {}
    ~LinuxInstanceClaim() override {
        if (m_listener < 0)
            return;
        ::shutdown(m_listener, SHUT_RDWR); // wakes the accept below
        if (m_thread.joinable())
            m_thread.join();
        if (!m_socketFile.empty())
            ::unlink(m_socketFile.c_str());
        ::close(m_listener);
    }
    LinuxInstanceClaim(const LinuxInstanceClaim&) = delete;
    LinuxInstanceClaim& operator=(const LinuxInstanceClaim&) = delete;

    void onAnotherStart(std::function<void()> raise) override {
        if (m_listener < 0 || m_thread.joinable())
            return;
        m_thread = std::thread([this, raise = std::move(raise)] {
            for (;;) {
                const int other = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (other < 0) {
                    if (errno == EINTR || errno == ECONNABORTED)
                        continue;
                    return;
                }
                const bool ours = trustedPeer(other);
                ::close(other);
                if (ours) // another user's knock does not bring this window forward
                    raise();
            }
        });
    }

private:
    const int m_listener;
    const std::string m_socketFile;
    std::thread m_thread;
};

enum class Bind { Held, Taken, Failed };

// Binds and listens on `address`; on success `listener` holds the socket.
Bind bindListener(const sockaddr_un& address, socklen_t length, int& listener) {
    listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return Bind::Failed;
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        ::listen(listener, 4) == 0)
        return Bind::Held;
    const int error = errno;
    ::close(listener);
    listener = -1;
    return error == EADDRINUSE ? Bind::Taken : Bind::Failed;
}

enum class Holder { Ours, Foreign, Gone };

// Who holds the name: a copy of this program run by this user (told to come to the front), another
// user, or nobody any more (a socket file left by a copy that ended).
Holder knock(const sockaddr_un& address, socklen_t length) {
    const int knock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (knock < 0)
        return Holder::Ours; // cannot tell: keep to one copy
    Holder holder = Holder::Gone;
    if (::connect(knock, reinterpret_cast<const sockaddr*>(&address), length) == 0)
        holder = trustedPeer(knock) ? Holder::Ours : Holder::Foreign;
    ::close(knock);
    return holder;
}

// The claim in the private runtime folder, taken when another user holds the abstract name: only
// this user or root can have made the socket file there.
std::unique_ptr<InstanceClaim> claimInPrivateFolder(const std::string& name) {
    const std::string folder = privateRuntimeFolder();
    if (folder.empty())
        return std::make_unique<LinuxInstanceClaim>(-1);
    socklen_t length = 0;
    const std::string path = folder + "/" + name;
    const sockaddr_un address = pathAddress(path, &length);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int listener = -1;
        switch (bindListener(address, length, listener)) {
        case Bind::Held:
            return std::make_unique<LinuxInstanceClaim>(listener, path);
        case Bind::Failed:
            return std::make_unique<LinuxInstanceClaim>(-1);
        case Bind::Taken:
            if (knock(address, length) != Holder::Gone)
                return nullptr;
            ::unlink(path.c_str()); // left by a copy that ended
            break;
        }
    }
    return std::make_unique<LinuxInstanceClaim>(-1);
}

std::unique_ptr<InstanceClaim> claimInstanceSocket(const std::string& name) {
    socklen_t length = 0;
    const sockaddr_un address = abstractAddress(name, &length);
    int listener = -1;
    switch (bindListener(address, length, listener)) {
    case Bind::Held:
        return std::make_unique<LinuxInstanceClaim>(listener);
    case Bind::Failed:
        return std::make_unique<LinuxInstanceClaim>(-1);
    case Bind::Taken:
        break;
    }
    switch (knock(address, length)) {
    case Holder::Ours:
        return nullptr;
    case Holder::Foreign:
        // Another user took the name first, to keep this program from starting.
        return claimInPrivateFolder(name);
    case Holder::Gone:
        break;
    }
    return claimInPrivateFolder(name);
}

} // namespace

// A name in the abstract socket namespace, which belongs to the network namespace: one per login
// session there, as Windows' Local\ names are one per session.
std::string instanceSocketName() {
    std::string session = ownLoginSession();
    while (!session.empty() && (session.back() == '\n' || session.back() == ' '))
        session.pop_back();
    return "PellucorViewer.instance." + (session.empty() ? std::string("none") : session);
}

std::unique_ptr<InstanceClaim> claimSingleInstance() {
    return claimInstanceSocket(instanceSocketName());
}

} // namespace platform::linux_backend
