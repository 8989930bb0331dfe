#include "CQuorilSocket.h"

#include "Quoril.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

namespace quoril {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

int CQuorilSocket::MillisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

CQuorilSocket& CQuorilSocket::operator=(CQuorilSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

int CQuorilSocket::Connect(const std::string& address, int port, int waitMs)
{
    Close();
    if (address.empty() || port <= 0 || port > 65535)
        return QUORIL_ERR_CONNECT_FAILED;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return QUORIL_ERR_CONNECT_FAILED;
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);

    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    int result = QUORIL_ERR_CONNECT_FAILED;
    for (addrinfo* at = list.get(); at; at = at->ai_next) {
        int fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
        if (fd < 0)
            continue;
        CQuorilSocket candidate(fd);
        if (connect(fd, at->ai_addr, at->ai_addrlen) != 0) {
            if (errno != EINPROGRESS)
                continue;
            pollfd waitFor{fd, POLLOUT, 0};
            const int ready = poll(&waitFor, 1, MillisecondsLeft(deadline));
            if (ready == 0) {
                result = QUORIL_ERR_TIMEOUT;
                continue;
            }
            int error = 0;
            socklen_t length = sizeof error;
            if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
                continue;
        }
        // Blocking from here on: reads wait with poll, and a blocked send is what we want
        // when the device is slower than we are.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        *this = std::move(candidate);
        return 0;
    }
    return result;
}

bool CQuorilSocket::OpenDatagram()
{
    Close();
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    int on = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    return true;
}

bool CQuorilSocket::SendAll(const void* data, size_t size)
{
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = send(m_fd, at, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        at += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

int CQuorilSocket::WaitReadable(int waitMs) const
{
    if (m_fd < 0)
        return -1;
    pollfd waitFor{m_fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&waitFor, 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return -1;
    return ready == 0 ? 0 : 1;
}

int CQuorilSocket::ReadExact(void* data, size_t size, int waitMs)
{
    auto* at = static_cast<char*>(data);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    while (size > 0) {
        const int ready = WaitReadable(MillisecondsLeft(deadline));
        if (ready < 0)
            return QUORIL_ERR_NOT_CONNECTED;
        if (ready == 0)
            return QUORIL_ERR_TIMEOUT;
        const ssize_t got = recv(m_fd, at, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return QUORIL_ERR_NOT_CONNECTED;
        at += got;
        size -= static_cast<size_t>(got);
    }
    return 0;
}

void CQuorilSocket::Shutdown()
{
    if (m_fd >= 0)
        shutdown(m_fd, SHUT_RDWR);
}

void CQuorilSocket::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

} // namespace quoril
