/*
 * Keeps logged-in devices and their running streams under integer handles, watches over them from
 * one background thread, and finds devices on the network with a UDP probe. m_mutex guards the
 * handle maps, the settings and the queues, and is released before a device is asked anything;
 * m_eventGate is held while a disconnect callback runs, and is taken first where both are needed.
 * A stalled stream only queues its login's handle; the keep-alive thread then asks the device for
 * its clock to tell a lost stream from a lost device. Streams ended by StopStream wait in
 * m_retired to be joined.
 */
#include "COnvifLibrary.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace onvif {

namespace {

using Clock = std::chrono::steady_clock;

// Turns "Front%20Door" into "Front Door". A percent sign without two hex digits after it is kept
// as it stands, so "100%" comes back unchanged and std::stoi is only given digits it can read.
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits at runs of white space, so leading, trailing and doubled blanks yield no empty words.
// Both the address list and the scope list of a probe answer come in this form.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t begin = text.find_first_not_of(" \t\r\n", at);
        if (begin == std::string::npos)
            break;
        const size_t end = text.find_first_of(" \t\r\n", begin);
        out.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        at = end == std::string::npos ? text.size() : end;
    }
    return out;
}

// Accepts dotted decimal only: a host name, an IPv6 address or an empty text gives false.
bool IsIpv4(const std::string& text)
{
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

} // namespace

COnvifLibrary::COnvifLibrary()
{
    // Started in the body, once the members are constructed, because the loop uses the mutex, the
    // maps and the condition variable at once.
    m_keepAlive = std::thread(&COnvifLibrary::KeepAliveLoop, this);
}

COnvifLibrary::~COnvifLibrary()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so that the thread cannot test the flag, miss the change and then go
        // to sleep after the notification has passed.
        m_closing = true;
    }
    m_wake.notify_all();
    m_keepAlive.join();
    // Taken out under the lock but destroyed outside it: a stream's thread may be in
    // OnStreamStalled waiting for m_mutex, and joining that thread with the mutex held would
    // deadlock.
    std::map<int, std::unique_ptr<COnvifStream>> streams;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        streams.swap(m_streams);
        m_logins.clear();
    }
    streams.clear();
    m_retired.clear();
}

// Values out of range move to the nearest bound: 50 ms becomes 100, and 0 tries becomes 1, so
// Login makes at least one attempt. Login passes the time-out to the device it creates, so a
// change here reaches later logins, later streams and the keep-alive's own requests.
void COnvifLibrary::SetConnectTime(int waitMs, int tries)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeoutMs = std::clamp(waitMs, 100, 120000);
    m_tries = std::clamp(tries, 1, 10);
}

void COnvifLibrary::SetDisconnectCallback(OnvifDisconnectCallback callback, void* user)
{
    // ReportLost holds the gate while it calls back, so once this returns the previous callback is
    // no longer running and its user pointer is no longer in use.
    std::lock_guard<std::mutex> gate(m_eventGate);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_disconnect = callback;
    m_disconnectUser = user;
}

void COnvifLibrary::SetKeepAlive(int intervalMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keepAliveMs = std::clamp(intervalMs, 100, 3600000);
    }
    m_wake.notify_all();
}

void COnvifLibrary::SetSearchTarget(const std::string& address, int port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_searchAddress = address;
    m_searchPort = port;
}

void COnvifLibrary::SetStreamStall(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stallMs = std::clamp(ms, 500, 600000);
}

// Reached through the function StartStream gives each stream. It only queues the handle and wakes
// the keep-alive thread, because finding the cause means a request to the device and possibly a
// user callback.
void COnvifLibrary::OnStreamStalled(int loginHandle)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stalled.push_back(loginHandle);
    }
    m_wake.notify_all();
}

void COnvifLibrary::SetRtspBasic(bool allowed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rtspBasic = allowed;
}

// Returns a handle, or 0 with the reason in error. The device is put in the map only after its
// login succeeded, so the other methods cannot find one that is half set up.
int COnvifLibrary::Login(const std::string& address, int port, const std::string& user, const std::string& password,
                         int& error)
{
    int timeoutMs = 0;
    int tries = 1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        timeoutMs = m_timeoutMs;
        tries = m_tries;
    }
    auto device = std::make_shared<COnvifDevice>(address, port, user, password, timeoutMs);
    int rc = ONVIF_ERR_CONNECT;
    // Only a device that could not be reached or did not answer in time is tried again; another
    // error, such as a refusal, ends the loop and is reported at once.
    for (int attempt = 0; attempt < tries; ++attempt) {
        rc = device->Login();
        if (rc != ONVIF_ERR_CONNECT && rc != ONVIF_ERR_TIMEOUT)
            break;
    }
    if (rc != ONVIF_OK) {
        error = rc;
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const int handle = m_nextLogin++;
    if (m_nextLogin <= 0)
        m_nextLogin = 1;
    m_logins[handle] = std::move(device);
    error = ONVIF_OK;
    // The keep-alive thread sleeps without a deadline while nobody is logged in.
    m_wake.notify_all();
    return handle;
}

// Taking the login out of the map comes first: from then on StartStream refuses to register a
// stream for it and ReportLost passes it over. The device and its streams live on in the local
// variables until they have been stopped.
int COnvifLibrary::Logout(int loginHandle)
{
    std::shared_ptr<COnvifDevice> device;
    std::vector<std::unique_ptr<COnvifStream>> streams;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_logins.find(loginHandle);
        if (it == m_logins.end())
            return ONVIF_ERR_PARAMETER;
        device = std::move(it->second);
        m_logins.erase(it);
        for (auto s = m_streams.begin(); s != m_streams.end();) {
            if (s->second->LoginHandle() == loginHandle) {
                streams.push_back(std::move(s->second));
                s = m_streams.erase(s);
            } else {
                ++s;
            }
        }
    }
    // Outside the lock, since a stream's thread may need m_mutex to report a stall.
    for (auto& stream : streams)
        stream->Stop();
    // A device that stopped answering would only make the logout wait for the time-out.
    if (!device->lost)
        device->Unsubscribe();
    // A disconnect callback already running for this login ends before we return.
    if (m_keepAlive.get_id() != std::this_thread::get_id()) {
        // Taking the gate is the wait itself, as ReportLost holds it during the callback. A
        // callback that logs out runs on the keep-alive thread, which already owns the gate and
        // would block on itself, hence the test above.
        std::lock_guard<std::mutex> gate(m_eventGate);
    }
    return ONVIF_OK;
}

// Hands out shared ownership, so the caller can talk to the device without the lock and a Logout
// in between does not destroy it. Null for an unknown handle.
std::shared_ptr<COnvifDevice> COnvifLibrary::Device(int loginHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_logins.find(loginHandle);
    return it == m_logins.end() ? nullptr : it->second;
}

// Returns the stream's handle or an error. The stream is opened without the lock, so the login is
// looked up again before the stream is registered.
int COnvifLibrary::StartStream(int loginHandle, const OnvifStreamRequest& request, OnvifStreamCallback callback,
                               void* user)
{
    ReapRetired();
    const std::shared_ptr<COnvifDevice> device = Device(loginHandle);
    if (!device || !callback)
        return ONVIF_ERR_PARAMETER;
    std::string url, loginHostUrl;
    int rc = device->StreamUrl(request.channel, request.stream, url, loginHostUrl);
    if (rc != ONVIF_OK)
        return rc;
    int timeoutMs = 0;
    int handle = 0;
    bool basic = false;
    int stallMs = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        timeoutMs = m_timeoutMs;
        basic = m_rtspBasic;
        stallMs = m_stallMs;
        handle = m_nextStream++;
        if (m_nextStream <= 0)
            m_nextStream = 1;
    }
    // Sets rc besides returning the stream, so after a second attempt rc holds that attempt's
    // result. Both attempts can use the same handle because neither is in m_streams yet.
    const auto open = [&](const std::string& address) {
        auto made = std::make_unique<COnvifStream>(handle, loginHandle, callback, user, timeoutMs, stallMs,
                                                   [this](int login) { OnStreamStalled(login); });
        rc = made->Open(address, device->User(), device->Password(), basic);
        return made;
    };
    auto stream = open(url);
    // Only a host that cannot be reached sends us to the login's host: a streamer that answered
    // and refused keeps its reason.
    if (!stream->Reached() && loginHostUrl != url)
        stream = open(loginHostUrl);
    if (rc != ONVIF_OK)
        return rc;
    COnvifStream* started = stream.get();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_logins.count(loginHandle))
            return ONVIF_ERR_PARAMETER; // logged out meanwhile
        m_streams[handle] = std::move(stream);
        // Registered before it starts, so a callback can already find its own handle. Starting
        // under the lock keeps another thread's StopStream from taking the stream away before
        // Start has run.
        started->Start();
    }
    return handle;
}

int COnvifLibrary::StopStream(int streamHandle)
{
    std::unique_ptr<COnvifStream> stream;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_streams.find(streamHandle);
        if (it == m_streams.end())
            return ONVIF_ERR_PARAMETER;
        stream = std::move(it->second);
        m_streams.erase(it);
    }
    // Stopped but not destroyed here: the call may come from the stream's own callback, and a
    // thread cannot join itself. The stream goes to m_retired for another thread to join.
    stream->Stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_retired.push_back(std::move(stream));
    }
    // Joined on the keep-alive thread, which may be sleeping without a deadline.
    m_wake.notify_all();
    return ONVIF_OK;
}

int COnvifLibrary::StreamAudio(int streamHandle)
{
    // The lock is held through the query so that the stream cannot be removed and destroyed in the
    // middle of it.
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_streams.find(streamHandle);
    return it == m_streams.end() ? ONVIF_ERR_PARAMETER : it->second->AudioState();
}

int COnvifLibrary::StreamAudioFormat(int streamHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_streams.find(streamHandle);
    return it == m_streams.end() ? ONVIF_ERR_PARAMETER : it->second->AudioFormat();
}

void COnvifLibrary::ReapRetired()
{
    // Streams stopped from their own callback are joined here, on another thread.
    std::vector<std::unique_ptr<COnvifStream>> retired;
    {
        // Swapped out so that the joins run without m_mutex, which a finishing stream may still
        // want.
        std::lock_guard<std::mutex> lock(m_mutex);
        retired.swap(m_retired);
    }
    retired.clear();
}

// Holds m_mutex at the top of each turn and lets it go for requests, callbacks and joins. Each
// turn sleeps, handles queued stalls, or runs a regular round over the logins.
void COnvifLibrary::KeepAliveLoop()
{
    pthread_setname_np(pthread_self(), "OnvifKeepAlive");
    std::unique_lock<std::mutex> lock(m_mutex);
    Clock::time_point next = Clock::now() + std::chrono::milliseconds(m_keepAliveMs);
    while (!m_closing) {
        if (m_logins.empty() && m_retired.empty() && m_stalled.empty()) {
            // Nobody logged in and no stopped stream to join: nothing to keep alive, so the
            // thread sleeps until a login or a stopped stream comes rather than ticking.
            m_wake.wait(lock,
                        [this] { return m_closing || !m_logins.empty() || !m_retired.empty() || !m_stalled.empty(); });
            // A device's first keep-alive comes one interval after its login.
            next = Clock::now() + std::chrono::milliseconds(m_keepAliveMs);
            continue;
        }
        // Only closing or a stall cuts this wait short. A stream stopped meanwhile is joined after
        // the next regular round, unless StartStream reaps it sooner.
        m_wake.wait_until(lock, next, [this] { return m_closing || !m_stalled.empty(); });
        if (m_closing)
            break;
        if (!m_stalled.empty()) {
            std::vector<int> stalled;
            stalled.swap(m_stalled);
            // Several streams of one login can stall together; sorting and removing repeats turns
            // 3, 1, 3 into 1, 3, so each device is asked once.
            std::sort(stalled.begin(), stalled.end());
            stalled.erase(std::unique(stalled.begin(), stalled.end()), stalled.end());
            std::vector<std::pair<int, std::shared_ptr<COnvifDevice>>> devices;
            for (int handle : stalled) {
                const auto it = m_logins.find(handle);
                if (it != m_logins.end() && !it->second->lost)
                    devices.emplace_back(handle, it->second);
            }
            const int timeoutMs = m_timeoutMs;
            lock.unlock();
            // A device that still answers lost only its stream (its RTSP service stopped or
            // stalled); one that does not is offline, whatever noticed it first.
            for (auto& [handle, device] : devices) {
                const int cause = device->SyncClock(timeoutMs) == ONVIF_OK ? ONVIF_LOST_STREAM : ONVIF_LOST_DEVICE;
                ReportLost({handle}, cause);
            }
            devices.clear();
            lock.lock();
            // The due time is left alone, so handling stalls does not push the regular round back.
            continue;
        }
        next = Clock::now() + std::chrono::milliseconds(m_keepAliveMs);
        // A copy that shares ownership: logins may come and go while the devices are asked, and
        // none of those listed here is destroyed meanwhile.
        std::vector<std::pair<int, std::shared_ptr<COnvifDevice>>> logins(m_logins.begin(), m_logins.end());
        const int timeoutMs = m_timeoutMs;
        lock.unlock();
        std::vector<int> lost;
        for (auto& [handle, device] : logins) {
            if (device->lost)
                continue;
            if (device->SyncClock(timeoutMs) == ONVIF_OK) {
                // An answer resets the count, so only misses in a row add up to kMisses.
                device->misses = 0;
            } else if (++device->misses >= kMisses) {
                lost.push_back(handle);
            }
        }
        logins.clear();
        ReportLost(lost, ONVIF_LOST_DEVICE);
        ReapRetired();
        lock.lock();
    }
}

// Marks each login lost and tells the user's callback, at most once per login whatever the cause.
// Must be called without m_mutex, which it takes itself.
void COnvifLibrary::ReportLost(const std::vector<int>& handles, int cause)
{
    for (int handle : handles) {
        // Taken anew for each handle and before m_mutex, the same order as in
        // SetDisconnectCallback; the reverse order in one place could deadlock.
        std::lock_guard<std::mutex> gate(m_eventGate);
        OnvifDisconnectCallback callback = nullptr;
        void* user = nullptr;
        {
            std::lock_guard<std::mutex> relock(m_mutex);
            const auto it = m_logins.find(handle);
            // Logged out meanwhile, or reported already (by its keep-alive or another stream).
            if (it == m_logins.end() || it->second->lost)
                continue;
            // Set before the callback and even when none is installed, so later rounds skip this
            // login.
            it->second->lost = true;
            callback = m_disconnect;
            user = m_disconnectUser;
        }
        if (callback)
            callback(handle, cause, user);
    }
}

// Fills the record from one probe answer; false when it names no http address or the sender is not
// IPv4. The record is cleared first, so it is blank after a failure.
bool COnvifLibrary::FillLanRecord(const ProbeMatch& match, const std::string& sender, OnvifLanRecord& record)
{
    record = OnvifLanRecord{};
    std::string xaddr;
    std::string host;
    std::string path;
    int port = 80;
    // The first address that parses and uses plain http wins; others, such as https ones, are
    // passed over.
    for (const std::string& candidate : Words(match.xaddrs)) {
        std::string scheme, candidateHost, candidatePath;
        int candidatePort = 0;
        if (SplitUrl(candidate, scheme, candidateHost, candidatePort, candidatePath) && scheme == "http") {
            xaddr = candidate;
            host = candidateHost;
            path = candidatePath;
            port = candidatePort;
            break;
        }
    }
    if (xaddr.empty() || !IsIpv4(sender))
        return false;
    record.value = 1;
    // Anybody on the segment can answer a probe and name any host in it; logins (and their
    // credentials) would go there. The device is where the answer came from.
    if (host != sender)
        xaddr = "http://" + sender + ":" + std::to_string(port) + path;
    CopyText(record.ipAddress, sender);
    record.port = port;
    CopyText(record.xaddr, xaddr);
    CopyText(record.endpoint, match.endpoint);
    static const std::string kScope = "onvif://www.onvif.org/";
    for (const std::string& scope : Words(match.scopes)) {
        if (scope.compare(0, kScope.size(), kScope) != 0)
            continue;
        // Of a scope ending in "name/Front%20Door" the key is "name" and the value "Front Door".
        // Only the first slash divides, so a value may contain more of them; keys not listed below
        // are ignored.
        const std::string rest = scope.substr(kScope.size());
        const size_t slash = rest.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string key = rest.substr(0, slash);
        const std::string value = PercentDecode(rest.substr(slash + 1));
        if (key == "name")
            CopyText(record.hostName, value);
        else if (key == "hardware")
            CopyText(record.hardware, value);
        else if (key == "mac")
            CopyText(record.mac, value);
        else if (key == "serial")
            CopyText(record.serialNumber, value);
    }
    if (!record.hostName[0])
        CopyText(record.hostName, record.ipAddress);
    return true;
}

// Sends one probe and collects answers until the time is up or the records are full. Hearing
// nothing is still ONVIF_OK, with found at 0.
int COnvifLibrary::Search(OnvifLanRecord* records, int capacity, int& found, int waitMs)
{
    found = 0;
    if (!records || capacity <= 0 || waitMs < 0)
        return ONVIF_ERR_PARAMETER;
    std::string address;
    int port = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        address = m_searchAddress;
        port = m_searchPort;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)
        return ONVIF_ERR_PARAMETER;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ONVIF_ERR_CONNECT;
    const unsigned char ttl = 4;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    const std::string messageId = NewUuid();
    const std::string probe = BuildProbe(messageId);
    if (::sendto(fd, probe.data(), probe.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0) {
        ::close(fd);
        return ONVIF_ERR_CONNECT;
    }
    // An answer names the message it belongs to in this form, which is how ours are told from
    // those to other probes.
    const std::string expected = "urn:uuid:" + messageId;
    std::set<std::string> endpoints;
    // The extra byte exposes oversized datagrams: recvfrom cuts them to the buffer, so a count
    // above kMaxDatagramBytes means too long, and the datagram is dropped rather than parsed in
    // part.
    std::vector<char> buffer(kMaxDatagramBytes + 1);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    while (found < capacity) {
        // Worked out again for each datagram, so a steady flow of unrelated ones cannot stretch
        // the search beyond waitMs.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0 || static_cast<size_t>(n) > kMaxDatagramBytes)
            continue;
        std::string relatesTo;
        std::vector<ProbeMatch> matches;
        // Answers to somebody else's probe, and anything that is no answer, are passed over.
        if (!ParseProbeMatches(buffer.data(), static_cast<size_t>(n), relatesTo, matches) || relatesTo != expected)
            continue;
        char sender[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, sender, sizeof sender);
        for (const ProbeMatch& match : matches) {
            // Checked here as well as in the outer loop because one datagram may carry several
            // matches. A device that answers more than once is listed once, by its endpoint.
            if (found >= capacity || endpoints.count(match.endpoint))
                continue;
            if (FillLanRecord(match, sender, records[found])) {
                // Remembered only after success, so an unusable answer does not shut out a later
                // good one from the same endpoint; its slot is simply filled again.
                endpoints.insert(match.endpoint);
                ++found;
            }
        }
    }
    ::close(fd);
    return ONVIF_OK;
}

} // namespace onvif
