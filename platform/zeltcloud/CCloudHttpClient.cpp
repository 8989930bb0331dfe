#include "CCloudHttpClient.h"

#include "ZeltCloudClientAPI.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int RemainingMs(long long deadline)
{
    long long left = deadline - NowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

struct FdCloser
{
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

CCloudHttpClient::CCloudHttpClient(std::string host, int port, int timeoutMs)
    : m_host(std::move(host)), m_port(port), m_timeoutMs(timeoutMs > 0 ? timeoutMs : 5000)
{
}

int CCloudHttpClient::Connect(int& fd, long long deadline) const
{
    fd = -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string service = std::to_string(m_port);
    if (::getaddrinfo(m_host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return ZELTCLOUD_ERR_RESOLVE;
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> holder(found, &::freeaddrinfo);

    int result = ZELTCLOUD_ERR_CONNECT;
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (s < 0)
            continue;
        int rc = ::connect(s, ai->ai_addr, ai->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd pfd{s, POLLOUT, 0};
            int ready = ::poll(&pfd, 1, RemainingMs(deadline));
            if (ready == 0) {
                ::close(s);
                result = ZELTCLOUD_ERR_TIMEOUT;
                continue;
            }
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
            rc = (ready > 0 && err == 0) ? 0 : -1;
        }
        if (rc == 0) {
            fd = s;
            return 1;
        }
        ::close(s);
    }
    return result;
}

int CCloudHttpClient::Probe() const
{
    int fd = -1;
    int rc = Connect(fd, NowMs() + m_timeoutMs);
    FdCloser closer{fd};
    return rc;
}

int CCloudHttpClient::Post(const std::string& path, const std::string& body, std::string& replyBody) const
{
    const long long deadline = NowMs() + m_timeoutMs;
    int fd = -1;
    int rc = Connect(fd, deadline);
    FdCloser closer{fd};
    if (rc != 1)
        return rc;

    std::string request = "POST " + path + " HTTP/1.1\r\nHost: " + m_host + ":" + std::to_string(m_port)
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    size_t sent = 0;
    while (sent < request.size()) {
        pollfd pfd{fd, POLLOUT, 0};
        int ready = ::poll(&pfd, 1, RemainingMs(deadline));
        if (ready == 0)
            return ZELTCLOUD_ERR_TIMEOUT;
        if (ready < 0)
            return ZELTCLOUD_ERR_IO;
        ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return ZELTCLOUD_ERR_IO;
        sent += static_cast<size_t>(n);
    }

    // Read until the peer closes or Content-Length is satisfied.
    std::string data;
    size_t headEnd = std::string::npos;
    long long contentLength = -1;
    char buffer[8192];
    for (;;) {
        if (headEnd != std::string::npos && contentLength >= 0
            && data.size() >= headEnd + 4 + static_cast<size_t>(contentLength))
            break;
        pollfd pfd{fd, POLLIN, 0};
        int ready = ::poll(&pfd, 1, RemainingMs(deadline));
        if (ready == 0)
            return ZELTCLOUD_ERR_TIMEOUT;
        if (ready < 0)
            return ZELTCLOUD_ERR_IO;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n < 0)
            return ZELTCLOUD_ERR_IO;
        if (n == 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
        if (data.size() > kMaxReply)
            return ZELTCLOUD_ERR_BAD_REPLY;
        if (headEnd == std::string::npos) {
            headEnd = data.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::string head = data.substr(0, headEnd);
                for (char& c : head)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                size_t at = head.find("\r\ncontent-length:");
                if (at != std::string::npos)
                    contentLength = std::strtoll(head.c_str() + at + 17, nullptr, 10);
                if (contentLength > static_cast<long long>(kMaxReply))
                    return ZELTCLOUD_ERR_BAD_REPLY;
            }
        }
    }
    if (data.empty())
        return ZELTCLOUD_ERR_IO;
    if (headEnd == std::string::npos || data.compare(0, 5, "HTTP/") != 0)
        return ZELTCLOUD_ERR_BAD_REPLY;
    size_t space = data.find(' ');
    int status = space < headEnd ? std::atoi(data.c_str() + space + 1) : 0;
    if (status != 200)
        return ZELTCLOUD_ERR_BAD_REPLY;
    if (contentLength >= 0 && data.size() < headEnd + 4 + static_cast<size_t>(contentLength))
        return ZELTCLOUD_ERR_IO; // the peer closed in the middle of the body
    replyBody = data.substr(headEnd + 4, contentLength >= 0 ? static_cast<size_t>(contentLength) : std::string::npos);
    return 1;
}
