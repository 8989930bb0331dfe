/*
 * Opens TCP and UDP sockets and moves exact byte counts over them. Reads go through a receive
 * buffer whose window, m_receivedAt to m_receivedEnd, holds bytes taken from the kernel but not
 * yet handed out. ReadExact drains that window before it receives more, and WaitReadable looks at
 * it before it polls. Connecting and reading fix a deadline once and turn it into a fresh poll
 * wait at each step. Closing or replacing the descriptor also empties the window, so bytes of one
 * connection never reach the next.
 */
#include "CQuorilSocket.h"

#include "Quoril.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace quoril {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

// The clamp matters because poll takes a negative wait as endless. Fractions are cut off: 0.9 ms
// left gives 0, which polls without waiting.
int CQuorilSocket::MillisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

CQuorilSocket& CQuorilSocket::operator=(CQuorilSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_received = std::move(other.m_received);
        // The buffer moves away with its window, so the source's positions must return to 0 or it
        // would read from a null buffer.
        m_receivedAt = std::exchange(other.m_receivedAt, 0);
        m_receivedEnd = std::exchange(other.m_receivedEnd, 0);
    }
    return *this;
}

int CQuorilSocket::Connect(const std::string& address, int port, int waitMs, bool* refused)
{
    Close();
    if (refused)
        *refused = false;
    if (address.empty() || port <= 0 || port > 65535)
        return QUORIL_ERR_CONNECT_FAILED;
    // A plain IPv4 address, what nearly every device is stored with, needs no resolver: an
    // offline device is tried again all day long.
    sockaddr_in plain{};
    addrinfo single{};
    addrinfo* found = nullptr;
    if (inet_pton(AF_INET, address.c_str(), &plain.sin_addr) == 1) {
        plain.sin_family = AF_INET;
        plain.sin_port = htons(static_cast<uint16_t>(port));
        single.ai_family = AF_INET;
        single.ai_socktype = SOCK_STREAM;
        single.ai_protocol = IPPROTO_TCP;
        single.ai_addr = reinterpret_cast<sockaddr*>(&plain);
        single.ai_addrlen = sizeof plain;
    } else {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        const std::string service = std::to_string(port);
        if (getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || !found)
            return QUORIL_ERR_CONNECT_FAILED;
    }
    // For a plain address the list is null, and unique_ptr does not call freeaddrinfo on null.
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);

    // One deadline covers the whole list and starts after name resolution. With waitMs 3000, a
    // first address silent for 3000 ms leaves the second a poll of 0 ms.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    int result = QUORIL_ERR_CONNECT_FAILED;
    // Starts true and is cleared by the first address that fails in another way than a refusal.
    bool everyRefused = true;
    for (addrinfo* at = found ? list.get() : &single; at; at = at->ai_next) {
        int fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
        if (fd < 0) {
            everyRefused = false;
            continue;
        }
        // The candidate owns the descriptor from here, so each continue below closes it.
        CQuorilSocket candidate(fd);
        if (connect(fd, at->ai_addr, at->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                everyRefused = everyRefused && errno == ECONNREFUSED;
                continue;
            }
            pollfd waitFor{fd, POLLOUT, 0};
            const int ready = poll(&waitFor, 1, MillisecondsLeft(deadline));
            if (ready == 0) {
                everyRefused = false;
                // A time-out stays the result even when a later address refuses; only a successful
                // connect overrides it.
                result = QUORIL_ERR_TIMEOUT;
                continue;
            }
            // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
            int error = 0;
            socklen_t length = sizeof error;
            if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                everyRefused = everyRefused && ready > 0 && error == ECONNREFUSED;
                continue;
            }
        }
        // Blocking from here on: reads wait with poll, and a blocked send is what we want
        // when the device is slower than we are.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        int on = 1;
        // Without TCP_NODELAY a small request could be held back until earlier data is
        // acknowledged.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        *this = std::move(candidate);
        return 0;
    }
    if (refused)
        *refused = everyRefused;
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

// Loops because send may take only part of the data. There is no time limit, and after false some
// bytes may already be on their way. MSG_NOSIGNAL turns a closed peer into an error instead of a
// SIGPIPE that would end the process.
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
    // poll sees only the kernel's queue, so it could wait although a complete message already lies
    // in the buffer.
    if (m_receivedAt < m_receivedEnd)
        return 1;
    pollfd waitFor{m_fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&waitFor, 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return -1;
    // A hang-up or socket error also counts as readable; the receive that follows reports it.
    return ready == 0 ? 0 : 1;
}

// With 10 bytes buffered and 16 asked for, the 10 are copied first; a receive of 100 then gives
// the missing 6 and leaves the window at 6 to 100. A failure partway leaves data partly filled,
// and the bytes already taken are not put back.
int CQuorilSocket::ReadExact(void* data, size_t size, int waitMs)
{
    auto* at = static_cast<char*>(data);
    const size_t ahead = std::min(size, m_receivedEnd - m_receivedAt);
    if (ahead > 0) {
        std::memcpy(at, m_received.get() + m_receivedAt, ahead);
        m_receivedAt += ahead;
        at += ahead;
        size -= ahead;
    }
    if (size == 0)
        return 0;
    if (!m_received) {
        m_received.reset(new (std::nothrow) char[kReceiveAhead]);
        if (!m_received)
            return QUORIL_ERR_NOT_CONNECTED;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    while (size > 0) {
        // What is already there is taken without a wait; a large remainder goes straight to
        // the caller, a small one brings what follows it along.
        const bool direct = size >= kReceiveAhead;
        char* into = direct ? at : m_received.get();
        // The socket is blocking, so MSG_DONTWAIT is what keeps this call from outlasting the
        // deadline.
        const ssize_t got = recv(m_fd, into, direct ? size : kReceiveAhead, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int ready = WaitReadable(MillisecondsLeft(deadline));
            if (ready < 0)
                return QUORIL_ERR_NOT_CONNECTED;
            if (ready == 0)
                return QUORIL_ERR_TIMEOUT;
            continue;
        }
        if (got <= 0)
            return QUORIL_ERR_NOT_CONNECTED;
        const size_t taken = direct ? static_cast<size_t>(got) : std::min(size, static_cast<size_t>(got));
        // The window is empty whenever this point is reached, since bytes are still missing, so
        // overwriting the buffer from its start loses nothing.
        if (!direct) {
            std::memcpy(at, m_received.get(), taken);
            m_receivedAt = taken;
            m_receivedEnd = static_cast<size_t>(got);
        }
        at += taken;
        size -= taken;
    }
    return 0;
}

// The descriptor stays open, so its number cannot be reused while another thread still waits on
// it. A blocked read wakes up and ends with QUORIL_ERR_NOT_CONNECTED.
void CQuorilSocket::Shutdown()
{
    if (m_fd >= 0)
        shutdown(m_fd, SHUT_RDWR);
}

void CQuorilSocket::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    // Resetting to -1 makes a second Close harmless. The buffer memory is kept for the next
    // connection.
    m_fd = -1;
    m_receivedAt = m_receivedEnd = 0;
}

} // namespace quoril
