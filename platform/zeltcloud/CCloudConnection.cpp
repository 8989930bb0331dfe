#include "CCloudConnection.h"

#include "ZeltCloudClientAPI.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <QtGlobal>

#include <algorithm>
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

// A system's whole bundle of authorities is a few hundred kilobytes.
constexpr long long kMaxCaFileBytes = 8LL * 1024 * 1024;

// Reads the CA file into `pem`. The file is named in a settings file others may edit, so only a
// regular file of at most kMaxCaFileBytes is read, and the open never waits: a named pipe there
// would hold the connection until a writer came, and a device (/dev/zero) reads without end.
// Empty, and why, on a refusal.
std::string ReadCaFile(const std::string& path, std::string& pem)
{
    pem.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::strerror(errno);
    struct stat info = {};
    std::string refused;
    if (::fstat(fd, &info) != 0)
        refused = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        refused = "not a regular file";
    else if (info.st_size > kMaxCaFileBytes)
        refused = "larger than 8 MB";
    // At most one byte more than the bound, so a file that grows while read costs no more.
    while (refused.empty()) {
        char chunk[16384];
        const long long want =
            std::min<long long>(kMaxCaFileBytes + 1 - static_cast<long long>(pem.size()), sizeof chunk);
        if (want <= 0) {
            refused = "larger than 8 MB";
            break;
        }
        const ssize_t got = ::read(fd, chunk, static_cast<size_t>(want));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            refused = std::strerror(errno);
        if (got <= 0)
            break;
        pem.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    if (!refused.empty())
        pem.clear();
    return refused;
}

// Adds the certificates (and revocation lists) of `pem` to the context's store, as loading the
// file by its name would; the number of certificates added.
int AddAuthorities(SSL_CTX* context, const std::string& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio)
        return 0;
    STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!infos)
        return 0;
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    int added = 0;
    for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
        const X509_INFO* info = sk_X509_INFO_value(infos, i);
        if (info->x509 && X509_STORE_add_cert(store, info->x509) == 1)
            ++added;
        if (info->crl)
            X509_STORE_add_crl(store, info->crl);
    }
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
    return added;
}

// Trusts the authorities of the CA file besides the system's; false, with the reason told, when
// the file is refused or holds no certificate.
bool TrustCaFile(SSL_CTX* context, const std::string& caFile)
{
    std::string pem;
    std::string refused = ReadCaFile(caFile, pem);
    if (refused.empty() && AddAuthorities(context, pem) == 0)
        refused = "no certificate in it";
    if (refused.empty())
        return true;
    qWarning("Cloud service: the trusted certificate file \"%s\" is refused (%s); no TLS connection is made",
             caFile.c_str(), refused.c_str());
    return false;
}

} // namespace

CCloudConnection::CCloudConnection() = default;

CCloudConnection::~CCloudConnection()
{
    Close();
}

long long CCloudConnection::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int CCloudConnection::Open(const std::string& host, int port, bool tls, const std::string& caFile, long long deadlineMs)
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
    if (!caFile.empty() && !TrustCaFile(m_context, caFile))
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
            while (::sigtimedwait(&pipeSignal, nullptr, &zero) < 0 && errno == EINTR) {}
        }
        ::pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        m_sigpipeBlocked = false;
    }
}
