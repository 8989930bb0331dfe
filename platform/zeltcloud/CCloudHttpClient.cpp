/*
 * Builds a request by hand, sends it over a CCloudConnection made for that one call, and parses
 * the reply just far enough to find its end, its status and its body. The client keeps only its
 * settings, so its const methods share no connection and each call opens and closes its own. Post
 * opens, warns if a password is about to travel in the clear, sends, then reads until the body is
 * complete; Probe stops after the open.
 */
#include "CCloudHttpClient.h"

#include "ZeltCloudClientAPI.h"

#include "CCloudConnection.h"

#include <QtGlobal>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

CCloudHttpClient::CCloudHttpClient(std::string host, int port, int timeoutMs, bool tls, std::string caFile)
    : m_host(std::move(host))
    , m_port(port)
    , m_timeoutMs(timeoutMs > 0 ? timeoutMs : 5000)
    , m_tls(tls)
    , m_caFile(std::move(caFile))
{
}

int CCloudHttpClient::Probe() const
{
    CCloudConnection connection;
    return connection.Open(m_host, m_port, m_tls, m_caFile, CCloudConnection::NowMs() + m_timeoutMs);
}

void CCloudHttpClient::WarnPlainSecretOnce() const
{
    // Once per service and process: the operator needs to know, the log does not need a
    // line for every call.
    static std::mutex mutex;
    static std::set<std::string> warned;
    const std::string service = m_host + ":" + std::to_string(m_port);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // insert reports false in second when the service is already in the set, so the lock makes
        // exactly one thread the first.
        if (!warned.insert(service).second)
            return;
    }
    qWarning("Cloud service %s is reached over plain HTTP: passwords cross the network unencrypted; "
             "use an https:// server address",
             service.c_str());
}

int CCloudHttpClient::Post(const std::string& path, const std::string& body, std::string& replyBody,
                           bool carriesSecret) const
{
    // Fixed once as a point in time, so slow steps eat into the same allowance instead of each
    // getting a fresh time-out.
    const long long deadline = CCloudConnection::NowMs() + m_timeoutMs;
    CCloudConnection connection;
    int rc = connection.Open(m_host, m_port, m_tls, m_caFile, deadline);
    if (rc != 1)
        return rc;
    // Comes after Open because the check looks at the connected peer's real address, not at the
    // host name, and before SendAll so the warning precedes the password.
    if (carriesSecret && !m_tls && !connection.PeerIsLoopback())
        WarnPlainSecretOnce();

    const bool bracket = m_host.find(':') != std::string::npos; // an IPv6 literal
    const std::string hostField = (bracket ? "[" + m_host + "]" : m_host) + ":" + std::to_string(m_port);
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: " + hostField
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    rc = connection.SendAll(request, deadline);
    if (rc != 1)
        return rc;

    // Read until the peer closes or Content-Length is satisfied.
    std::string data;
    size_t headEnd = std::string::npos;
    long long contentLength = -1;
    char buffer[8192];
    for (;;) {
        // With the blank line found at 100 and a length of 20, the reply is complete at 124 bytes,
        // the 4 being the separator itself.
        if (headEnd != std::string::npos && contentLength >= 0
            && data.size() >= headEnd + 4 + static_cast<size_t>(contentLength))
            break;
        int n = connection.Receive(buffer, static_cast<int>(sizeof buffer), deadline);
        if (n < 0)
            return n;
        if (n == 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
        if (data.size() > kMaxReply)
            return ZELTCLOUD_ERR_BAD_REPLY;
        if (headEnd == std::string::npos) {
            // Searches the gathered data rather than the latest piece, since the separator may be
            // split between two reads.
            headEnd = data.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::string head = data.substr(0, headEnd);
                for (char& c : head)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                size_t at = head.find("\r\ncontent-length:");
                // 17 is the length of the searched text. Its leading line break ties the match to
                // the start of a header line, and strtoll skips the blank after the colon.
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
    // In "HTTP/1.1 200 OK" the first space is at 8, so atoi reads from 9 and stops after 200.
    int status = space < headEnd ? std::atoi(data.c_str() + space + 1) : 0;
    if (status != 200)
        return ZELTCLOUD_ERR_BAD_REPLY;
    if (contentLength >= 0 && data.size() < headEnd + 4 + static_cast<size_t>(contentLength))
        return ZELTCLOUD_ERR_IO; // the peer closed in the middle of the body
    // Without a Content-Length the body is whatever arrived before the peer closed.
    replyBody = data.substr(headEnd + 4, contentLength >= 0 ? static_cast<size_t>(contentLength) : std::string::npos);
    return 1;
}
