#include "linux_network_watch.h"

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::linux_backend {
namespace {

// One thread sleeps in poll on the route socket and on an eventfd that the destructor signals.
class RouteWatch final : public SystemWatch {
public:
    RouteWatch(int route, int stop, std::function<void()> changed)
        : m_route(route), m_stop(stop), m_changed(std::move(changed)), m_thread([this] { watch(); }) {}
    ~RouteWatch() override {
        const std::uint64_t one = 1;
        while (::write(m_stop, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_thread.join();
        ::close(m_route);
        ::close(m_stop);
    }
    RouteWatch(const RouteWatch&) = delete;
    RouteWatch& operator=(const RouteWatch&) = delete;

private:
    void watch() {
        pollfd fds[2] = {{m_route, POLLIN, 0}, {m_stop, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            if (fds[0].revents & (POLLERR | POLLNVAL))
                return;
            // One change shows as several messages (a link, its addresses, its routes): read them
            // all and report once.
            char buffer[8192];
            bool any = false;
            for (;;) {
                const ssize_t got = ::recv(m_route, buffer, sizeof buffer, MSG_DONTWAIT);
                // ENOBUFS: more came than the socket held; that is a change too.
                if (got > 0 || (got < 0 && errno == ENOBUFS))
                    any = true;
                else if (!(got < 0 && errno == EINTR))
                    break;
            }
            if (any)
                m_changed();
        }
    }

    const int m_route;
    const int m_stop;
    const std::function<void()> m_changed;
    std::thread m_thread; // last: it starts once the rest is set
};

} // namespace

std::unique_ptr<SystemWatch> watchRouteChanges(std::function<void()> changed) {
    const int route = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (route < 0)
        return nullptr;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups =
        RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_IFADDR | RTMGRP_IPV6_ROUTE;
    const int stop = ::eventfd(0, EFD_CLOEXEC);
    if (stop < 0 || ::bind(route, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(route);
        if (stop >= 0)
            ::close(stop);
        return nullptr;
    }
    try {
        return std::make_unique<RouteWatch>(route, stop, std::move(changed));
    } catch (const std::system_error&) {
        ::close(route);
        ::close(stop);
        return nullptr;
    }
}

} // namespace platform::linux_backend
