// One stream connection to the cloud service, plain TCP or TLS, whose every step
// (connecting, the handshake, each send and receive) ends by a shared deadline.
//
// With TLS the service's certificate must chain to the system CA store or to the CA
// file given, and must name the host that was asked for; anything else ends the
// connection before a byte of the request is sent.
#pragma once

#include <string>

#include <signal.h>

struct sockaddr;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

class CCloudConnection
{
public:
    CCloudConnection();
    ~CCloudConnection();
    CCloudConnection(const CCloudConnection&) = delete;
    CCloudConnection& operator=(const CCloudConnection&) = delete;

    // Milliseconds of a monotonic clock; deadlines are given in it.
    static long long NowMs();

    // Connects to host:port and, with `tls`, completes a verified handshake. `caFile` (PEM,
    // may be empty) is trusted in addition to the system store. 1, or a ZELTCLOUD_ERR_* code:
    // a refused connection or a failed handshake or verification is ZELTCLOUD_ERR_CONNECT.
    int Open(const std::string& host, int port, bool tls, const std::string& caFile, long long deadlineMs);

    // 1, or a ZELTCLOUD_ERR_* code.
    int SendAll(const std::string& data, long long deadlineMs);

    // Bytes read (above 0), 0 when the peer ended the stream in order, or a ZELTCLOUD_ERR_* code.
    int Receive(char* buffer, int size, long long deadlineMs);

    // True when the connected peer is this machine (127.0.0.0/8, ::1 or its IPv4-mapped form).
    bool PeerIsLoopback() const;
    static bool IsLoopbackAddress(const sockaddr* address);

private:
    int Connect(const std::string& host, int port, long long deadlineMs);
    int Handshake(const std::string& host, const std::string& caFile, long long deadlineMs);
    // Waits until the TLS layer's last SSL_ERROR_WANT_* can go on: 1, or a ZELTCLOUD_ERR_* code.
    int WaitForTls(int sslError, long long deadlineMs, int failure) const;
    void Close();

    int m_fd = -1;
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    // OpenSSL writes to the socket without MSG_NOSIGNAL; a peer that has gone away must
    // not end the whole program with SIGPIPE, so the signal is held back on this thread
    // while a TLS connection is open.
    bool m_sigpipeBlocked = false;
    bool m_sigpipeWasPending = false;
    sigset_t m_previousMask{};
};
