#include "CCloudConnection.h"

#include "ZeltCloudClientAPI.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

int RemainingMs(long long deadline)
{
    long long left = deadline - CCloudConnection::NowMs();
    if (left <= 0)
        return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// Waits for `events` on `fd`: 1 when ready, 0 at the deadline, -1 on a poll failure.
int WaitFor(int fd, short events, long long deadline)
{
    for (;;) {
        pollfd pfd{fd, events, 0};
        int ready = ::poll(&pfd, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 ? 1 : ready;
    }
}

bool IsAddressLiteral(const std::string& host)
{
    unsigned char buffer[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

} // namespace

CCloudConnection::CCloudConnection() = default;

CCloudConnection::~CCloudConnection() { Close(); }

long long CCloudConnection::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int CCloudConnection::Open(const std::string& host, int port, bool tls, const std::string& caFile,
                           long long deadlineMs)
{
    Close();
    int rc = Connect(host, port, deadlineMs);
    if (rc != 1 || !tls)
        return rc;
    rc = Handshake(host, caFile, deadlineMs);
    if (rc != 1)
        Close();
    return rc;
}

int CCloudConnection::Connect(const std::string& host, int port, long long deadline)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return ZELTCLOUD_ERR_RESOLVE;
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> holder(found, &::freeaddrinfo);

    int result = ZELTCLOUD_ERR_CONNECT;
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (s < 0)
            continue;
        int rc = ::connect(s, ai->ai_addr, ai->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            int ready = WaitFor(s, POLLOUT, deadline);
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
            m_fd = s;
            return 1;
        }
        ::close(s);
    }
    return result;
}

int CCloudConnection::Handshake(const std::string& host, const std::string& caFile, long long deadline)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    m_sigpipeWasPending = sigismember(&pending, SIGPIPE) == 1;
    m_sigpipeBlocked = ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &m_previousMask) == 0;

    ERR_clear_error();
    m_context = SSL_CTX_new(TLS_client_method());
    if (!m_context)
        return ZELTCLOUD_ERR_GENERIC;
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, nullptr);
    // The system store is always trusted; a private deployment adds its own CA. A CA file
    // that cannot be read is a configuration fault and must not quietly narrow or widen trust.
    SSL_CTX_set_default_verify_paths(m_context);
    if (!caFile.empty() && SSL_CTX_load_verify_locations(m_context, caFile.c_str(), nullptr) != 1)
        return ZELTCLOUD_ERR_CONNECT;

    m_ssl = SSL_new(m_context);
    if (!m_ssl || SSL_set_fd(m_ssl, m_fd) != 1)
        return ZELTCLOUD_ERR_GENERIC;
    X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (IsAddressLiteral(host)) {
        if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1)
            return ZELTCLOUD_ERR_CONNECT;
    } else {
        if (SSL_set_tlsext_host_name(m_ssl, host.c_str()) != 1 || SSL_set1_host(m_ssl, host.c_str()) != 1)
            return ZELTCLOUD_ERR_CONNECT;
    }

    for (;;) {
        ERR_clear_error();
        int rc = SSL_connect(m_ssl);
        if (rc == 1)
            break;
        int wait = WaitForTls(SSL_get_error(m_ssl, rc), deadline, ZELTCLOUD_ERR_CONNECT);
        if (wait != 1)
            return wait;
    }
    // The handshake already fails on a bad chain or name; this guards against a context
    // that was set up without verification by mistake.
    X509* peer = SSL_get1_peer_certificate(m_ssl);
    bool verified = peer && SSL_get_verify_result(m_ssl) == X509_V_OK;
    X509_free(peer);
    return verified ? 1 : ZELTCLOUD_ERR_CONNECT;
}

int CCloudConnection::WaitForTls(int sslError, long long deadline, int failure) const
{
    short events = 0;
    if (sslError == SSL_ERROR_WANT_READ)
        events = POLLIN;
    else if (sslError == SSL_ERROR_WANT_WRITE)
        events = POLLOUT;
    else
        return failure;
    int ready = WaitFor(m_fd, events, deadline);
    if (ready == 0)
        return ZELTCLOUD_ERR_TIMEOUT;
    return ready > 0 ? 1 : failure;
}

int CCloudConnection::SendAll(const std::string& data, long long deadline)
{
    if (m_fd < 0)
        return ZELTCLOUD_ERR_IO;
    size_t sent = 0;
    while (sent < data.size()) {
        size_t chunk = std::min<size_t>(data.size() - sent, INT_MAX);
        if (m_ssl) {
            ERR_clear_error();
            int n = SSL_write(m_ssl, data.data() + sent, static_cast<int>(chunk));
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            int wait = WaitForTls(SSL_get_error(m_ssl, n), deadline, ZELTCLOUD_ERR_IO);
            if (wait != 1)
                return wait;
            continue;
        }
        int ready = WaitFor(m_fd, POLLOUT, deadline);
        if (ready == 0)
            return ZELTCLOUD_ERR_TIMEOUT;
        if (ready < 0)
            return ZELTCLOUD_ERR_IO;
        ssize_t n = ::send(m_fd, data.data() + sent, chunk, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return ZELTCLOUD_ERR_IO;
        sent += static_cast<size_t>(n);
    }
    return 1;
}

int CCloudConnection::Receive(char* buffer, int size, long long deadline)
{
    if (m_fd < 0 || size <= 0)
        return ZELTCLOUD_ERR_IO;
    for (;;) {
        if (m_ssl) {
            ERR_clear_error();
            int n = SSL_read(m_ssl, buffer, size);
            if (n > 0)
                return n;
            int error = SSL_get_error(m_ssl, n);
            if (error == SSL_ERROR_ZERO_RETURN)
                return 0;
            // A TLS stream cut without close_notify is not a complete answer.
            int wait = WaitForTls(error, deadline, ZELTCLOUD_ERR_IO);
            if (wait != 1)
                return wait;
            continue;
        }
        int ready = WaitFor(m_fd, POLLIN, deadline);
        if (ready == 0)
            return ZELTCLOUD_ERR_TIMEOUT;
        if (ready < 0)
            return ZELTCLOUD_ERR_IO;
        ssize_t n = ::recv(m_fd, buffer, static_cast<size_t>(size), 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n < 0)
            return ZELTCLOUD_ERR_IO;
        return static_cast<int>(n);
    }
}

bool CCloudConnection::PeerIsLoopback() const
{
    if (m_fd < 0)
        return false;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return false;
    return IsLoopbackAddress(reinterpret_cast<const sockaddr*>(&peer));
}

bool CCloudConnection::IsLoopbackAddress(const sockaddr* address)
{
    if (!address)
        return false;
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr) && v6->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

void CCloudConnection::Close()
{
    if (m_ssl) {
        // One try at close_notify, without waiting for the peer's.
        ERR_clear_error();
        if (SSL_is_init_finished(m_ssl))
            SSL_shutdown(m_ssl);
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    if (m_context) {
        SSL_CTX_free(m_context);
        m_context = nullptr;
    }
    ERR_clear_error();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_sigpipeBlocked) {
        // Swallow a SIGPIPE our own writes raised, then let the thread see signals as before.
        sigset_t pending;
        sigpending(&pending);
        if (!m_sigpipeWasPending && sigismember(&pending, SIGPIPE) == 1) {
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            timespec zero{0, 0};
            while (::sigtimedwait(&pipeSignal, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        m_sigpipeBlocked = false;
    }
}
