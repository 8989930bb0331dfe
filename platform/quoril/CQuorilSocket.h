// A TCP or UDP socket owned by one object; closed with it.
#ifndef QUORIL_CQUORILSOCKET_H
#define QUORIL_CQUORILSOCKET_H

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <sys/socket.h>

namespace quoril {

class CQuorilSocket
{
public:
    CQuorilSocket() = default;
    explicit CQuorilSocket(int fd) : m_fd(fd) {}
    ~CQuorilSocket() { Close(); }
    CQuorilSocket(const CQuorilSocket&) = delete;
    CQuorilSocket& operator=(const CQuorilSocket&) = delete;
    CQuorilSocket(CQuorilSocket&& other) noexcept { *this = std::move(other); }
    CQuorilSocket& operator=(CQuorilSocket&& other) noexcept;

    // Opens a TCP connection within waitMs. 0, or QUORIL_ERR_CONNECT_FAILED when the
    // address does not resolve or the peer refuses, QUORIL_ERR_TIMEOUT when it is silent.
    // `refused`, when given, tells whether every address answered that nobody listens there.
    int Connect(const std::string& address, int port, int waitMs, bool* refused = nullptr);
    // A UDP socket allowed to broadcast.
    bool OpenDatagram();

    // Sends every byte; false on any error.
    bool SendAll(const void* data, size_t size);
    // Reads exactly `size` bytes within waitMs. 0, QUORIL_ERR_TIMEOUT, or
    // QUORIL_ERR_NOT_CONNECTED when the peer closed or the socket failed.
    int ReadExact(void* data, size_t size, int waitMs);
    // Waits until data can be read (bytes already received count): 1 readable, 0 time-out,
    // -1 error.
    int WaitReadable(int waitMs) const;
    // Milliseconds until `deadline`, 0 once it has passed: the wait of one step of a timed loop.
    static int MillisecondsLeft(std::chrono::steady_clock::time_point deadline);

    // Wakes a thread blocked on the socket without closing it.
    void Shutdown();
    void Close();
    int Fd() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }

private:
    // Bytes received ahead of what ReadExact was asked for: one receive takes what the peer has
    // sent, often several messages, instead of a wait and a receive for each part of each one.
    static constexpr size_t kReceiveAhead = 64 * 1024;
    std::unique_ptr<char[]> m_received;
    size_t m_receivedAt = 0; // the next byte not yet handed out
    size_t m_receivedEnd = 0;

    int m_fd = -1;
};

} // namespace quoril

#endif
