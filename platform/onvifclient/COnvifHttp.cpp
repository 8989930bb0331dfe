/*
 * Sends one HTTP POST over a TCP connection made for it and reads until the parser has a whole
 * response, rejects it, or the peer closes. ConnectTcp hands over a non-blocking descriptor, so
 * SendAll and the read loop in HttpPost wait in poll before each transfer, with RemainingMs
 * turning one deadline into each wait. A descriptor and an error share one int and are told apart
 * by sign, so the error codes must stay negative.
 */
#include "COnvifHttp.h"

#include "OnvifClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace onvif {

namespace {

using Clock = std::chrono::steady_clock;

// Closes the descriptor on each return path of HttpPost. Copying is deleted because two owners
// would close the same number twice, and by then it may belong to another socket.
class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // poll takes a negative time-out as "wait for ever", so a passed deadline must become 0, which
    // checks once and returns.
    return left > 0 ? static_cast<int>(left) : 0;
}

int SendAll(int fd, const std::string& data, Clock::time_point deadline)
{
    size_t sent = 0;
    while (sent < data.size()) {
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, RemainingMs(deadline));
        if (ready <= 0)
            return ready == 0 ? ONVIF_ERR_TIMEOUT : ONVIF_ERR_CONNECT;
        // send may take only part: with 4096 of 10000 bytes gone, the next round offers the
        // remaining 5904. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that
        // could end the process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return ONVIF_ERR_CONNECT;
        }
        sent += static_cast<size_t>(n);
    }
    return ONVIF_OK;
}

int ConnectTcp(const std::string& host, int port, int timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return ONVIF_ERR_CONNECT;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int result = ONVIF_ERR_CONNECT;
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            rc = ::poll(&p, 1, RemainingMs(deadline));
            // The addresses share one deadline, so a time-out leaves nothing for the next one and
            // ends the loop. A refused connection moves on to it.
            if (rc == 0) {
                ::close(fd);
                result = ONVIF_ERR_TIMEOUT;
                break;
            }
            int error = 0;
            socklen_t length = sizeof error;
            // A socket becomes writable when its connection fails too; only SO_ERROR tells which
            // it was.
            rc = (rc > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) ? 0 : -1;
        }
        if (rc == 0) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            result = fd;
            break;
        }
        ::close(fd);
    }
    freeaddrinfo(found);
    return result;
}

int HttpPost(const HttpRequest& request, int timeoutMs, HttpParser& response)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int fd = ConnectTcp(request.host, request.port, timeoutMs);
    if (fd < 0)
        return fd;
    Socket socket(fd);

    // An IPv6 address has colons of its own and needs brackets to keep the port apart.
    std::string hostHeader = request.host.find(':') != std::string::npos ? "[" + request.host + "]" : request.host;
    std::string out = "POST " + request.path + " HTTP/1.1\r\nHost: " + hostHeader + ":" + std::to_string(request.port)
        + "\r\n" + request.headers + "Content-Length: " + std::to_string(request.body.size())
        + "\r\nConnection: close\r\n\r\n" + request.body;
    const int sent = SendAll(fd, out, deadline);
    if (sent != ONVIF_OK)
        return sent;

    char buffer[16384];
    while (response.CurrentState() == HttpParser::kNeedMore) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, RemainingMs(deadline));
        if (ready == 0)
            return ONVIF_ERR_TIMEOUT;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return ONVIF_ERR_CONNECT;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return ONVIF_ERR_CONNECT;
        }
        if (n == 0) {
            // The peer closing can be the regular end of a body sent without a length, so the
            // parser decides whether the response is complete.
            response.Finish();
            break;
        }
        size_t used = 0;
        response.Feed(buffer, static_cast<size_t>(n), used);
    }
    return response.CurrentState() == HttpParser::kDone ? ONVIF_OK : ONVIF_ERR_PROTOCOL;
}

} // namespace onvif
