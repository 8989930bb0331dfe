// One blocking HTTP/1.1 POST with a JSON body to the cloud service, bounded by a
// time-out that covers connecting, sending and reading the whole answer.
#pragma once

#include <string>

class CCloudHttpClient
{
public:
    CCloudHttpClient(std::string host, int port, int timeoutMs);

    // Only checks that the service accepts a TCP connection. 1, or a ZELTCLOUD_ERR_* code.
    int Probe() const;

    // Sends `body` to `path`; on success stores the reply body and returns 1, otherwise a
    // ZELTCLOUD_ERR_* code (an HTTP status other than 200 is a bad reply).
    int Post(const std::string& path, const std::string& body, std::string& replyBody) const;

    // Answers larger than this are refused rather than buffered.
    static constexpr size_t kMaxReply = 1 << 20;

private:
    int Connect(int& fd, long long deadlineMs) const;

    std::string m_host;
    int m_port;
    int m_timeoutMs;
};
