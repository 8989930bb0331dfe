// One blocking HTTP/1.1 POST with a JSON body to the cloud service, over plain TCP or
// TLS, bounded by a time-out that covers connecting, the handshake, sending and reading
// the whole answer.
#pragma once

#include <string>

class CCloudHttpClient
{
public:
    // With `tls` the service's certificate is verified against the system CA store and
    // `caFile` (PEM, may be empty) and must name `host`.
    CCloudHttpClient(std::string host, int port, int timeoutMs, bool tls = false, std::string caFile = {});

    // Checks that the service accepts a connection (and, with TLS, proves who it is).
    // 1, or a ZELTCLOUD_ERR_* code.
    int Probe() const;

    // Sends `body` to `path`; on success stores the reply body and returns 1, otherwise a
    // ZELTCLOUD_ERR_* code (an HTTP status other than 200 is a bad reply). `carriesSecret`
    // marks a body with a password in it: sent over plain HTTP to a host other than this
    // machine, it leaves one warning line in the log for that service.
    int Post(const std::string& path, const std::string& body, std::string& replyBody,
             bool carriesSecret = false) const;

    // Answers larger than this are refused rather than buffered.
    static constexpr size_t kMaxReply = 1 << 20;

private:
    void WarnPlainSecretOnce() const;

    std::string m_host;
    int m_port;
    int m_timeoutMs;
    bool m_tls;
    std::string m_caFile;
};
