/*
 * Finds out which login scheme an RTSP server asks for by sending one DESCRIBE without credentials
 * and reading the head of the answer. ProbeRtspAuth does the socket work under a single deadline
 * and hands the collected head to ReadRtspAuth, which needs no socket and judges the text alone.
 * The return value tells whether the exchange worked; the scheme comes back through `auth`, which
 * stays untouched when the probe fails before a whole head has arrived.
 */
#include "RtspAuth.h"

#include "COnvifHttp.h"
#include "OnvifClient.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace onvif {

namespace {

using Clock = std::chrono::steady_clock;

// A challenge head is small; anything longer is no answer we want to read on.
constexpr size_t kMaxChallengeBytes = 16384;

// Ignores case and needs the word to end at a blank or the end of the text: "digest realm" matches
// "Digest", "Digestive" does not.
bool StartsWithWord(const std::string& text, const char* word)
{
    size_t i = 0;
    for (; word[i]; ++i) {
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    }
    return i == text.size() || text[i] == ' ' || text[i] == '\t';
}

std::string TrimLeft(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t");
    return begin == std::string::npos ? std::string() : text.substr(begin);
}

} // namespace

RtspAuth ReadRtspAuth(const std::string& head)
{
    size_t lineEnd = head.find("\r\n");
    const std::string start = head.substr(0, lineEnd);
    // 12 is the length of "RTSP/1.0 401", the shortest start line that holds a status.
    if (start.size() < 12 || start.compare(0, 5, "RTSP/") != 0)
        return RtspAuth::kUnknown;
    const size_t space = start.find(' ');
    // Any status other than 401 gives kNone, so a 404 also counts as no login asked.
    if (space == std::string::npos || start.compare(space + 1, 3, "401") != 0)
        return RtspAuth::kNone;
    bool digest = false;
    bool basic = false;
    while (lineEnd != std::string::npos) {
        const size_t at = lineEnd + 2;
        lineEnd = head.find("\r\n", at);
        const std::string line = head.substr(at, lineEnd == std::string::npos ? std::string::npos : lineEnd - at);
        const size_t colon = line.find(':');
        if (colon == std::string::npos || !StartsWithWord(line.substr(0, colon), "WWW-Authenticate"))
            continue;
        // One scheme a header line, read from its start, as the stream reader reads them.
        const std::string value = TrimLeft(line.substr(colon + 1));
        digest = digest || StartsWithWord(value.substr(0, value.find(' ')), "Digest");
        basic = basic || StartsWithWord(value.substr(0, value.find(' ')), "Basic");
    }
    // Digest wins over Basic whatever the order of the header lines; a 401 with neither gives
    // kUnknown.
    if (digest)
        return RtspAuth::kDigest;
    return basic ? RtspAuth::kBasicOnly : RtspAuth::kUnknown;
}

int ProbeRtspAuth(const std::string& url, int timeoutMs, RtspAuth& auth)
{
    std::string scheme, host, path;
    int port = 0;
    if (!SplitUrl(url, scheme, host, port, path) || scheme != "rtsp")
        return ONVIF_ERR_PARAMETER;
    // The probe goes out without credentials; a URL that carries some is a caller's mistake.
    const size_t authority = url.find("://") + 3;
    // Only the part before the first slash is searched, so an '@' in the path or query is
    // accepted.
    const size_t pathBegin = url.find('/', authority);
    if (url.substr(authority, pathBegin == std::string::npos ? std::string::npos : pathBegin - authority)
            .find('@') != std::string::npos)
        return ONVIF_ERR_PARAMETER;
    // Taken before connecting, so connect, send and receive share timeoutMs.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int fd = ConnectTcp(host, port, timeoutMs);
    if (fd < 0)
        return fd;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    const std::string request =
        "DESCRIBE " + url + " RTSP/1.0\r\nCSeq: 1\r\nAccept: application/sdp\r\nUser-Agent: onvifclient\r\n\r\n";
    const int sent = SendAll(fd, request, deadline);
    if (sent != ONVIF_OK)
        return sent;
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        // Checked before each read, so the head can reach 16384 + 4096 bytes.
        if (head.size() > kMaxChallengeBytes)
            return ONVIF_ERR_STREAM;
        pollfd p {fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, RemainingMs(deadline));
        if (ready == 0)
            return ONVIF_ERR_TIMEOUT;
        if (ready < 0 && errno != EINTR)
            return ONVIF_ERR_CONNECT;
        // An interrupted poll leaves n at 0 with ready below 0, which passes the checks below and
        // polls again with the time left.
        const ssize_t n = ready > 0 ? ::recv(fd, buffer, sizeof buffer, 0) : 0;
        if (n == 0 && ready > 0)
            return ONVIF_ERR_STREAM; // closed before a whole head
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return ONVIF_ERR_CONNECT;
        if (n > 0)
            head.append(buffer, static_cast<size_t>(n));
    }
    // The + 2 keeps the line end of the last header and drops the blank line and any body bytes.
    auth = ReadRtspAuth(head.substr(0, head.find("\r\n\r\n") + 2));
    // A 401 without a known scheme is still ONVIF_OK with kUnknown; only a non-RTSP answer is an
    // error.
    return auth == RtspAuth::kUnknown && head.compare(0, 5, "RTSP/") != 0 ? ONVIF_ERR_STREAM : ONVIF_OK;
}

} // namespace onvif
