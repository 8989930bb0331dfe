/*
 * Carries one RTSP connection between a local reader and the camera, adding credentials on the
 * way. Start connects to the camera, opens a loopback port and launches Run, which polls both
 * sockets and collects their bytes until MessageSize sees a whole message. FromReader rewrites a
 * request, sends it and files it by CSeq; FromCamera matches the answer and, on a first 401, sends
 * the request again without telling the reader. The queues, the pending requests and the chosen
 * scheme belong to the relay's thread while it runs, so they need no lock; only the stop flag and
 * the refusal are atomic.
 */
#include "CRtspRelay.h"

#include "COnvifHttp.h"
#include "OnvifClient.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace onvif {

namespace {

// An RTSP head is small and a body (a session description) a few kilobytes; more breaks the
// framing as far as the relay is concerned.
constexpr size_t kMaxHead = 65536;
constexpr size_t kMaxBody = 1 << 20;
// Reading from one side pauses while this much waits for the other.
constexpr size_t kMaxQueued = 4 << 20;
// A request waiting for its answer; the reader sends one at a time, keep-alives aside.
constexpr size_t kMaxPending = 64;
// The longest one poll waits. An idle relay looks at m_stop again after this time, so it also
// bounds how long Stop usually waits in its join.
constexpr int kPollMs = 100;

// Compares without regard to ASCII case, as header names and schemes need. The casts matter:
// std::tolower is undefined for a negative char, and camera bytes may be above 127. The last test
// refuses a longer `a`, so "Digestive" is not "Digest".
bool SameText(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; b[i]; ++i) {
        if (i >= a.size()
            || std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size();
}

std::string Trimmed(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t");
    // Blank text must leave here: substr would throw on npos. For "  ab " begin is 2 and the last
    // kept character is at 3, so the length is 3 + 1 - 2 = 2.
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}

// The lines of a head, without their line ends and without the empty line.
std::vector<std::string> Lines(const std::string& head)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < head.size()) {
        size_t end = head.find('\n', at);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        at = end + 1;
        // A bare "\n" ends a line as well as "\r\n", and the first empty line ends the head.
        if (line.empty())
            break;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Whether a header line has this name; `value` is its trimmed value.
bool HeaderIs(const std::string& line, const char* name, std::string& value)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos || !SameText(Trimmed(line.substr(0, colon)), name))
        return false;
    value = Trimmed(line.substr(colon + 1));
    return true;
}

std::string Header(const std::vector<std::string>& lines, const char* name)
{
    std::string value;
    // Starts at 1 because the first line is a request or status line, whose URI holds colons of
    // its own. The first header of that name wins; an absent header and an empty one both give an
    // empty string.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (HeaderIs(lines[i], name, value))
            return value;
    }
    return std::string();
}

// Whether a challenge names this scheme, as the first word of its value.
bool SchemeIs(const std::string& value, const char* scheme)
{
    return SameText(value.substr(0, value.find_first_of(" \t")), scheme);
}

} // namespace

CRtspRelay::CRtspRelay(std::string user, std::string password, bool allowBasic, int timeoutMs)
    : m_user(std::move(user)), m_password(std::move(password)), m_allowBasic(allowBasic), m_timeoutMs(timeoutMs)
{
}

CRtspRelay::~CRtspRelay()
{
    // The thread reads the account and the nonce when it signs a request, so it has to be joined
    // before they are wiped.
    Stop();
    SecureClear(m_password);
    SecureClear(m_digest.nonce);
}

size_t CRtspRelay::MessageSize(const std::string& buffer, size_t& headSize)
{
    headSize = 0;
    if (buffer.empty())
        return 0;
    if (buffer[0] == '$') {
        if (buffer.size() < 4)
            return 0;
        // The length is two bytes, high byte first, and leaves out the 4-byte frame header: 0x05
        // 0xDC is 1500, so the frame takes 1504 bytes.
        const size_t size =
            4 + (size_t(static_cast<unsigned char>(buffer[2])) << 8 | static_cast<unsigned char>(buffer[3]));
        return buffer.size() >= size ? size : 0;
    }
    size_t bodySize = 0;
    size_t at = 0;
    for (;;) {
        const size_t end = buffer.find('\n', at);
        // Without a line end the head is merely incomplete, until it outgrows the limit; a side
        // that never ends its line cannot make the buffer grow for ever.
        if (end == std::string::npos)
            return buffer.size() > kMaxHead ? std::string::npos : 0;
        if (end >= kMaxHead)
            return std::string::npos;
        std::string line = buffer.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            break;
        std::string value;
        if (HeaderIs(line, "Content-Length", value)) {
            // Digits alone, and seven at most, keep std::stoul from throwing or overflowing: the
            // largest value is 9999999, which the limit below then refuses.
            if (value.empty() || value.size() > 7 || value.find_first_not_of("0123456789") != std::string::npos)
                return std::string::npos;
            bodySize = std::stoul(value);
            if (bodySize > kMaxBody)
                return std::string::npos;
        }
    }
    // `at` is just past the empty line, so a message's head size is at least 1 and 0 stays the
    // mark of a frame. A 120-byte head with Content-Length 300 returns 0 until 420 bytes are
    // there.
    headSize = at;
    return buffer.size() >= at + bodySize ? at + bodySize : 0;
}

int CRtspRelay::Start(const std::string& url, std::string& local)
{
    std::string scheme, host, path;
    int port = 0;
    if (!SplitUrl(url, scheme, host, port, path) || scheme != "rtsp")
        return ONVIF_ERR_PARAMETER;
    const size_t authority = url.find("://") + 3;
    const size_t pathBegin = url.find('/', authority);
    // With no path, pathBegin is npos and substr takes the whole URL as the origin.
    m_cameraOrigin = url.substr(0, pathBegin);
    // Credentials go only where a challenge asks for them, never in an address.
    if (m_cameraOrigin.find('@', authority) != std::string::npos)
        return ONVIF_ERR_PARAMETER;
    // Connecting before anything listens lets the caller get the camera's failure directly. A
    // negative result is the error itself, and Stop takes any negative descriptor as not open.
    m_camera = ConnectTcp(host, port, m_timeoutMs);
    if (m_camera < 0)
        return m_camera;

    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port was left at 0, so bind has the system pick a free one and getsockname writes it
    // back into `address`, where the local URL takes it from.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listen, 1) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        Stop();
        return ONVIF_ERR_CONNECT;
    }
    m_localOrigin = "rtsp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    local = m_localOrigin + (pathBegin == std::string::npos ? std::string("/") : url.substr(pathBegin));
    // The thread starts last, once the sockets and both origins are set; it reads them without a
    // lock.
    m_thread = std::thread(&CRtspRelay::Run, this);
    return ONVIF_OK;
}

void CRtspRelay::Stop()
{
    m_stop = true;
    // The join comes before the closes, as the thread still uses the descriptors. Each is then set
    // to -1, so a second Stop, such as the destructor's, closes nothing twice.
    if (m_thread.joinable())
        m_thread.join();
    for (int* fd : {&m_listen, &m_reader, &m_camera}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void CRtspRelay::Run()
{
    std::string fromReader, fromCamera;
    bool readerOpen = true;
    bool cameraOpen = true;
    char buffer[65536];
    // False once the side closed or failed.
    auto receive = [&](int fd, short events, std::string& into) {
        if (!(events & (POLLIN | POLLHUP | POLLERR)))
            return true;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            into.append(buffer, static_cast<size_t>(n));
        // A receive of 0 bytes is the other end closing. EAGAIN and EINTR only mean nothing was
        // read this time.
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
    };
    auto send = [](int fd, short events, std::string& out) {
        if (!(events & POLLOUT) || out.empty())
            return true;
        // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE could end
        // the process. A partial send erases only what went out, and the rest waits for the next
        // round.
        const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        if (n > 0)
            out.erase(0, static_cast<size_t>(n));
        return n >= 0 || errno == EAGAIN || errno == EINTR;
    };
    // Hands every whole message on; false when the side broke the framing.
    auto split = [](std::string& from, auto handle) {
        for (;;) {
            size_t headSize = 0;
            const size_t size = MessageSize(from, headSize);
            if (size == std::string::npos)
                return false;
            if (size == 0)
                return true;
            handle(from.substr(0, size), headSize);
            from.erase(0, size);
        }
    };

    while (!m_stop) {
        if (m_reader < 0) {
            pollfd listening{m_listen, POLLIN, 0};
            if (::poll(&listening, 1, kPollMs) <= 0)
                continue;
            m_reader = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (m_reader >= 0) {
                // The reader's one connection; nobody else gets in.
                ::close(m_listen);
                // The number may be reused for another descriptor once closed, so Stop must not
                // find it here.
                m_listen = -1;
            }
            continue;
        }
        // A side that closed still has its last messages delivered: the loop goes on until the
        // queue for the other side is empty.
        if ((!readerOpen && m_toCamera.empty()) || (!cameraOpen && m_toReader.empty()))
            break;
        // POLLIN is left out while the opposite queue is full, which pushes back on a fast sender.
        // POLLOUT is asked for only with bytes queued, since an idle socket is nearly always
        // writable and poll would return at once, spinning the loop.
        pollfd polls[2] = {
            {m_reader,
             short((readerOpen && m_toCamera.size() < kMaxQueued ? POLLIN : 0) | (m_toReader.empty() ? 0 : POLLOUT)),
             0},
            {m_camera,
             short((cameraOpen && m_toReader.size() < kMaxQueued ? POLLIN : 0) | (m_toCamera.empty() ? 0 : POLLOUT)),
             0}};
        const int ready = ::poll(polls, 2, kPollMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (readerOpen)
            readerOpen = receive(m_reader, polls[0].revents, fromReader);
        if (cameraOpen)
            cameraOpen = receive(m_camera, polls[1].revents, fromCamera);
        if (!split(fromReader, [this](const std::string& m, size_t h) { FromReader(m, h); })
            || !split(fromCamera, [this](const std::string& m, size_t h) { FromCamera(m, h); }))
            break;
        if (!send(m_reader, polls[0].revents, m_toReader) || !send(m_camera, polls[1].revents, m_toCamera))
            break;
    }
    // Both ends learn at once that the other is gone.
    for (int* fd : {&m_reader, &m_camera}) {
        // Shut down, not closed: the descriptors stay valid until Stop has joined the thread and
        // closes them.
        if (*fd >= 0)
            ::shutdown(*fd, SHUT_RDWR);
    }
}

void CRtspRelay::FromReader(const std::string& message, size_t headSize)
{
    // Frames, and the reader's answers to the camera's own requests, go as they are.
    if (headSize == 0 || message.compare(0, 5, "RTSP/") == 0) {
        m_toCamera += message;
        return;
    }
    const std::vector<std::string> lines = Lines(message.substr(0, headSize));
    Request request;
    request.body = message.substr(headSize);
    std::string value;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (i == 0) {
            // "METHOD URI RTSP/1.0": the camera is asked by its own address.
            const size_t space = line.find(' ');
            const size_t second = space == std::string::npos ? std::string::npos : line.find(' ', space + 1);
            if (second != std::string::npos) {
                request.method = line.substr(0, space);
                request.uri = line.substr(space + 1, second - space - 1);
                if (request.uri.compare(0, m_localOrigin.size(), m_localOrigin) == 0
                    && (request.uri.size() == m_localOrigin.size() || request.uri[m_localOrigin.size()] == '/'))
                    request.uri = m_cameraOrigin + request.uri.substr(m_localOrigin.size());
                line = request.method + " " + request.uri + line.substr(second);
            }
        } else if (HeaderIs(line, "Authorization", value) || HeaderIs(line, "Proxy-Authorization", value)) {
            continue; // the relay alone answers challenges
        }
        request.head += line + "\r\n";
    }
    // Sent before it is filed, because the move below empties `request`.
    SendRequest(request);
    const std::string cseq = Header(lines, "CSeq");
    if (cseq.empty())
        return;
    // Bounds the memory held for requests never answered. If a dropped one is answered after all,
    // the answer still reaches the reader, but a 401 is not retried.
    if (m_pending.size() >= kMaxPending)
        m_pending.erase(m_pending.begin());
    m_pending[cseq] = std::move(request);
}

// Builds the credentials afresh for each sending, because a digest covers the method and the URI.
// That URI is the camera's, the same as in the request line. Once a challenge has set m_scheme,
// later requests carry credentials from their first sending.
void CRtspRelay::SendRequest(const Request& request)
{
    m_toCamera += request.head;
    if (m_scheme == Scheme::kDigest)
        m_toCamera +=
            "Authorization: " + DigestAuthorization(m_user, m_password, m_digest, request.method, request.uri) + "\r\n";
    else if (m_scheme == Scheme::kBasic)
        m_toCamera += "Authorization: Basic " + Base64(m_user + ":" + m_password) + "\r\n";
    m_toCamera += "\r\n" + request.body;
}

void CRtspRelay::FromCamera(const std::string& message, size_t headSize)
{
    if (headSize == 0) {
        m_toReader += message;
        return;
    }
    const std::string head = message.substr(0, headSize);
    const std::vector<std::string> lines = Lines(head);
    const bool reply = !lines.empty() && lines[0].compare(0, 5, "RTSP/") == 0;
    // The camera's own requests never match, even when their CSeq equals that of a waiting
    // request.
    const auto pending = reply ? m_pending.find(Header(lines, "CSeq")) : m_pending.end();
    if (pending != m_pending.end()) {
        const size_t space = lines[0].find(' ');
        // The code must end at a space or the line's end. In "RTSP/1.0 401 Unauthorized" the space
        // is at 8, the code at 9 to 11 and the next space at 12.
        const bool challenged = space != std::string::npos && lines[0].compare(space + 1, 3, "401") == 0
            && (lines[0].size() == space + 4 || lines[0][space + 4] == ' ');
        // Asked once more with credentials; a second refusal goes to the reader, which fails,
        // and is the account's: the camera has seen our answer and turned it down.
        if (challenged && !pending->second.answered && TakeChallenge(head)) {
            // The request stays filed under the same CSeq for the second answer. The flag is per
            // request, so when a nonce expires later, the next request can take the new challenge
            // and be retried in turn.
            pending->second.answered = true;
            SendRequest(pending->second);
            return;
        }
        if (challenged && pending->second.answered && m_refusal.load() == ONVIF_OK)
            m_refusal = ONVIF_ERR_NOT_AUTHORIZED;
        // Any answer that goes on to the reader settles its request, whether it succeeded or not.
        m_pending.erase(pending);
    }
    m_toReader += message;
}

CRtspRelay::Challenge CRtspRelay::ReadChallenge(const std::string& head, bool allowBasic)
{
    const std::vector<std::string> lines = Lines(head);
    Challenge challenge;
    bool digest = false;
    std::string value;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!HeaderIs(lines[i], "WWW-Authenticate", value))
            continue;
        if (SchemeIs(value, "Digest") && !digest)
            digest = ReadDigestChallenge(value, challenge.digest);
        challenge.basicOffered = challenge.basicOffered || SchemeIs(value, "Basic");
    }
    // Digest is preferred whatever the order of the headers; Basic is considered only when no
    // Digest challenge could be read.
    if (digest)
        challenge.scheme = Scheme::kDigest;
    else if (challenge.basicOffered && allowBasic)
        challenge.scheme = Scheme::kBasic;
    return challenge;
}

bool CRtspRelay::TakeChallenge(const std::string& head)
{
    const Challenge challenge = ReadChallenge(head, m_allowBasic);
    if (challenge.scheme == Scheme::kNone) {
        m_refusal = challenge.basicOffered ? ONVIF_ERR_BASIC_REFUSED : ONVIF_ERR_NOT_AUTHORIZED;
        return false;
    }
    // Kept for the requests that follow; a later challenge replaces both the scheme and, for
    // Digest, the nonce.
    m_scheme = challenge.scheme;
    if (challenge.scheme == Scheme::kDigest)
        m_digest = challenge.digest;
    return true;
}

} // namespace onvif
