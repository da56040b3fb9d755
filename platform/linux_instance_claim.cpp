/*
 * Lets one copy per login session hold a Unix socket name. The copy that binds it keeps the
 * listener in a LinuxInstanceClaim; a later copy finds the name taken, connects once as a knock
 * and gets null. Each accepted knock runs the callback given to onAnotherStart, on the claim's own
 * thread. If the socket cannot be set up for another reason, the caller gets a claim with listener
 * -1, which hears no knocks.
 */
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
#include <sys/un.h>
#include <unistd.h>

namespace platform::linux_backend {
namespace {

// A name in the abstract socket namespace, which belongs to the network namespace: one per login
// session there, as Windows' Local\ names are one per session.
std::string instanceSocketName() {
    // The id may end in a line break, which must not become part of the name. Processes whose
    // session cannot be read share the name ending in "none".
    std::string session = ownLoginSession();
    while (!session.empty() && (session.back() == '\n' || session.back() == ' '))
        session.pop_back();
    return "PellucorViewer.instance." + (session.empty() ? std::string("none") : session);
}

sockaddr_un abstractAddress(const std::string& name, socklen_t* length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte of sun_path goes to the leading zero, and a longer name is cut. The length counts
    // just the bytes used, since in an abstract name trailing zeros would be significant: a
    // 25-byte name adds 26 to the offset.
    const size_t size = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), size); // sun_path[0] == '\0': abstract
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    return address;
}

// Holds the listening socket; each connection is another copy that gave way.
class LinuxInstanceClaim final : public InstanceClaim {
public:
    explicit LinuxInstanceClaim(int listener) : m_listener(listener) {}
    // The order matters: shutdown makes accept fail, the thread ends, and only then is the
    // descriptor closed, so its number cannot be reused under a running accept. The claim must not
    // be destroyed from inside the callback, as the thread would then join itself.
    ~LinuxInstanceClaim() override {
        if (m_listener < 0)
            return;
        ::shutdown(m_listener, SHUT_RDWR); // wakes the accept below
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    LinuxInstanceClaim(const LinuxInstanceClaim&) = delete;
    LinuxInstanceClaim& operator=(const LinuxInstanceClaim&) = delete;

    void onAnotherStart(std::function<void()> raise) override {
        // Only the first callback is kept; a later call is ignored while the thread exists.
        if (m_listener < 0 || m_thread.joinable())
            return;
        m_thread = std::thread([this, raise = std::move(raise)] {
            for (;;) {
                const int other = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (other < 0) {
                    // These two concern a single attempt. Other errors, including the one that
                    // follows shutdown, end the thread.
                    if (errno == EINTR || errno == ECONNABORTED)
                        continue;
                    return;
                }
                ::close(other);
                // The connection carries no data; its arrival is the whole message. An exception
                // leaving the callback would end the program.
                raise();
            }
        });
    }

private:
    const int m_listener;
    std::thread m_thread;
};

std::unique_ptr<InstanceClaim> claimInstanceSocket(const std::string& name) {
    socklen_t length = 0;
    const sockaddr_un address = abstractAddress(name, &length);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return std::make_unique<LinuxInstanceClaim>(-1);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        // Knocks that come before onAnotherStart wait in the listen queue.
        if (::listen(listener, 4) == 0)
            return std::make_unique<LinuxInstanceClaim>(listener);
        ::close(listener);
        return std::make_unique<LinuxInstanceClaim>(-1);
    }
    // Saved first because close may change errno.
    const int bindError = errno;
    ::close(listener);
    if (bindError != EADDRINUSE)
        return std::make_unique<LinuxInstanceClaim>(-1);
    // Another copy holds the name: tell it to come to the front.
    const int knock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (knock >= 0) {
        ::connect(knock, reinterpret_cast<const sockaddr*>(&address), length);
        ::close(knock);
    }
    return nullptr;
}

} // namespace

std::unique_ptr<InstanceClaim> claimSingleInstance() {
    return claimInstanceSocket(instanceSocketName());
}

} // namespace platform::linux_backend
