// Small loopback socket helpers for the peer tests: a free port, a port that
// accepts connections and never answers, a check that a port accepts, and a
// UDP listener that keeps what arrives with the kernel's time of arrival.
#pragma once

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// 127.0.0.1 at port (0: any port bind() picks).
inline sockaddr_in loopbackAddress(int port = 0)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// A socket on 127.0.0.1 that listens and never accepts: the kernel completes
// the connection, and nobody ever answers. Port 0 until it is listening.
class SilentListener {
public:
    SilentListener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopbackAddress();
        socklen_t length = sizeof address;
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(m_fd, 128) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentListener()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A port on 127.0.0.1 that was free a moment ago (nothing listens on it).
inline int freeLoopbackPort()
{
    const SilentListener probe;
    return probe.port();
}

inline bool loopbackPortAccepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopbackAddress(port);
    const bool accepted =
        fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return accepted;
}

// A UDP socket on 127.0.0.1 at a port of its own. The arrival times are the
// kernel's (SO_TIMESTAMPNS), so that a test that reads late still sees the
// gaps the sender kept.
class UdpListener {
public:
    struct Datagram {
        std::string bytes;
        long long nanoseconds = 0; // arrival, CLOCK_REALTIME
    };

    UdpListener()
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        sockaddr_in address = loopbackAddress();
        socklen_t length = sizeof address;
        if (m_fd >= 0 && setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0 &&
            bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        // The kernel turns its arrival stamps on a moment after the first
        // socket asks; until then it stamps a datagram when it is read. A
        // datagram to itself, read 2 ms after it came, tells when it is on.
        for (int i = 0; m_port > 0 && i < 500; ++i) {
            if (sendto(m_fd, "", 0, 0, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                break;
            const timespec pause{0, 2000000};
            nanosleep(&pause, nullptr);
            const long long before = now();
            const std::vector<Datagram> self = receive(1, 100);
            if (!self.empty() && self[0].nanoseconds < before - 1000000)
                break;
        }
    }
    ~UdpListener()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    UdpListener(const UdpListener&) = delete;
    UdpListener& operator=(const UdpListener&) = delete;
    int port() const { return m_port; }

    // The datagrams that arrive until count have come or none came for
    // quietMs, oldest first.
    std::vector<Datagram> receive(std::size_t count, int quietMs)
    {
        std::vector<Datagram> result;
        while (result.size() < count) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0)
                break;
            char buffer[2048];
            alignas(cmsghdr) char control[256];
            iovec io{buffer, sizeof buffer};
            msghdr message{};
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = recvmsg(m_fd, &message, 0);
            if (n < 0)
                break;
            Datagram datagram;
            datagram.bytes.assign(buffer, static_cast<std::size_t>(n));
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec when{};
                    memcpy(&when, CMSG_DATA(c), sizeof when);
                    datagram.nanoseconds = when.tv_sec * 1000000000LL + when.tv_nsec;
                }
            }
            result.push_back(std::move(datagram));
        }
        return result;
    }

private:
    static long long now()
    {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return t.tv_sec * 1000000000LL + t.tv_nsec;
    }

    int m_fd = -1;
    int m_port = 0;
};
