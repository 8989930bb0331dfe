#include "CQuorilSession.h"

#include "CWireReader.h"
#include "CWireWriter.h"

#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace quoril {

using namespace wire;
using Clock = std::chrono::steady_clock;

namespace {

// A message whose first byte has arrived must be complete within this time.
constexpr int kMessageWaitMs = 10000;
// How often the reader looks at its stop flag and the keep-alive clock.
constexpr int kReaderTickMs = 200;
// What a live stream keeps of its data before its callback is given: a few of the largest key
// frames; the callback normally comes within a few milliseconds of the stream's start.
constexpr size_t kEarlyBytes = 4 * 1024 * 1024;

int HandshakeStep(CQuorilSocket& socket, uint32_t magic, uint16_t type, const Bytes& payload, uint16_t expected,
                  int waitMs, Bytes& reply)
{
    const Bytes message = BuildMessage(type, 0, payload, magic);
    if (!socket.SendAll(message.data(), message.size()))
        return QUORIL_ERR_NOT_CONNECTED;
    unsigned char head[kHeaderSize];
    int result = socket.ReadExact(head, sizeof head, waitMs);
    if (result != 0)
        return result;
    FrameHeader header;
    result = ParseHeader(head, sizeof head, header, magic);
    if (result != 0)
        return result;
    if (header.type != expected)
        return QUORIL_ERR_PROTOCOL;
    reply.assign(header.length, 0);
    return header.length ? socket.ReadExact(reply.data(), reply.size(), waitMs) : 0;
}

} // namespace

CQuorilSession::~CQuorilSession()
{
    Close(false);
}

int CQuorilSession::Open(const std::string& address, int port, const std::string& userName, const std::string& password,
                         int waitMs, int tries, QuorilDeviceInfo* info, std::shared_ptr<CQuorilSession>& session,
                         uint32_t magic)
{
    int result = QUORIL_ERR_CONNECT_FAILED;
    for (int attempt = 0; attempt < (tries > 0 ? tries : 1); ++attempt) {
        // The session is made once a device took the connection: an offline device's port is
        // tried again all day long.
        CQuorilSocket socket;
        bool refused = false;
        result = socket.Connect(address, port, waitMs, &refused);
        // A device that answered that nobody listens answers the same a moment later; the
        // tries are for one that did not answer in time, so the refusal is taken as final for
        // this login.
        if (refused)
            break;
        if (result != 0)
            continue;
        std::shared_ptr<CQuorilSession> candidate(new CQuorilSession());
        candidate->m_magic = magic;
        candidate->m_socket = std::move(socket);

        Bytes challenge;
        result = HandshakeStep(candidate->m_socket, magic, kHello, CWireWriter().Text(userName).Take(), kChallenge,
                               waitMs, challenge);
        if (result == 0 && challenge.size() != kNonceSize)
            result = QUORIL_ERR_PROTOCOL;
        if (result != 0)
            continue;

        Bytes reply;
        const Bytes proof = LoginProof(password, challenge, userName);
        result = HandshakeStep(candidate->m_socket, magic, kAuth, proof, kAuth | kReplyBit, waitMs, reply);
        if (result != 0)
            continue;
        CWireReader reader(reply);
        const int32_t deviceResult = reader.I32();
        if (!reader.Ok()) {
            result = QUORIL_ERR_PROTOCOL;
            continue;
        }
        if (deviceResult != 0) {
            // The device answered: a refusal is final, trying again changes nothing.
            return deviceResult < 0 ? deviceResult : QUORIL_ERR_PROTOCOL;
        }
        QuorilDeviceInfo received{};
        if (reader.Remaining() != sizeof received || !reader.Raw(&received, sizeof received)) {
            result = QUORIL_ERR_PROTOCOL;
            continue;
        }
        // The device's texts need not be terminated; ours are.
        received.softwareVersion[sizeof received.softwareVersion - 1] = 0;
        received.hardwareVersion[sizeof received.hardwareVersion - 1] = 0;
        received.serialNumber[sizeof received.serialNumber - 1] = 0;
        received.deviceName[sizeof received.deviceName - 1] = 0;
        if (info)
            *info = received;
        candidate->m_address = address;
        candidate->m_port = port;
        session = std::move(candidate);
        return 0;
    }
    return result;
}

void CQuorilSession::Start(int loginHandle, int keepAliveSeconds, Hooks hooks)
{
    m_loginHandle = loginHandle;
    m_keepAliveSeconds = keepAliveSeconds > 0 ? keepAliveSeconds : 5;
    m_hooks = std::move(hooks);
    // A device that stops reading must not hold a sender forever.
    timeval timeout{kMessageWaitMs / 1000, 0};
    setsockopt(m_socket.Fd(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    m_lastSend = Clock::now().time_since_epoch().count();
    m_alive = true;
    std::shared_ptr<CQuorilSession> self = shared_from_this();
    // Every callback takes this mutex first, so none runs before the reader knows itself.
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_reader = std::thread([self] { self->ReaderLoop(); });
    m_readerId = m_reader.get_id();
}

void CQuorilSession::Close(bool sayLogout)
{
    if (m_closing.exchange(true))
        return;
    if (sayLogout && m_alive && !OnReaderThread())
        Request(kLogout, {}, 2000);
    if (!OnReaderThread()) {
        // Wait for a callback that is running now; none starts after m_closing is set.
        std::lock_guard<std::mutex> waitForCallback(m_callbackMutex);
    }
    m_socket.Shutdown();
    if (m_reader.joinable()) {
        if (OnReaderThread())
            m_reader.detach(); // closed from one of our own callbacks: the thread ends by itself
        else
            m_reader.join();
    }
    std::map<int, Channel> channels;
    {
        std::lock_guard<std::mutex> lock(m_channelMutex);
        channels.swap(m_channels);
        m_handleByWire.clear();
    }
    for (auto& entry : channels) {
        if (entry.second.file)
            std::fclose(entry.second.file);
    }
}

bool CQuorilSession::OnReaderThread() const
{
    return std::this_thread::get_id() == m_readerId;
}

bool CQuorilSession::Send(uint16_t type, const Bytes& payload)
{
    if (!m_alive || payload.size() > kMaxPayload)
        return false;
    return [&] {
        Bytes message = BuildMessage(type, 0, payload, m_magic);
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_lastSend = Clock::now().time_since_epoch().count();
        return m_socket.SendAll(message.data(), message.size());
    }();
}

int CQuorilSession::Request(uint16_t type, const Bytes& payload, int waitMs, Bytes* reply, AnswerHook onAnswer)
{
    if (!m_alive)
        return QUORIL_ERR_NOT_CONNECTED;
    // The reader thread would wait for a reply only it can read.
    if (OnReaderThread())
        return QUORIL_ERR_DEVICE_BUSY;
    if (payload.size() > kMaxPayload)
        return QUORIL_ERR_MESSAGE_TOO_LONG;
    const uint32_t sequence = m_nextSequence++;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pending[sequence] = PendingReply();
        m_pending[sequence].onAnswer = std::move(onAnswer);
    }
    bool sent;
    {
        Bytes message = BuildMessage(type, sequence, payload, m_magic);
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_lastSend = Clock::now().time_since_epoch().count();
        sent = m_socket.SendAll(message.data(), message.size());
    }
    std::unique_lock<std::mutex> lock(m_pendingMutex);
    if (!sent) {
        m_pending.erase(sequence);
        return QUORIL_ERR_NOT_CONNECTED;
    }
    const bool answered = m_pendingCond.wait_for(lock, std::chrono::milliseconds(waitMs > 0 ? waitMs : 1),
                                                 [&] { return m_pending[sequence].done; });
    PendingReply answer = std::move(m_pending[sequence]);
    m_pending.erase(sequence);
    if (!answered)
        return QUORIL_ERR_TIMEOUT;
    if (answer.result != 0)
        return answer.result;
    CWireReader reader(answer.payload);
    const int32_t result = reader.I32();
    if (!reader.Ok())
        return QUORIL_ERR_PROTOCOL;
    if (result > 0)
        return QUORIL_ERR_PROTOCOL;
    if (reply)
        reply->assign(answer.payload.begin() + 4, answer.payload.end());
    return result;
}

void CQuorilSession::SetChannelTotal(int handle, uint32_t total)
{
    std::lock_guard<std::mutex> lock(m_channelMutex);
    auto found = m_channels.find(handle);
    if (found != m_channels.end())
        found->second.total = total;
}

void CQuorilSession::AddChannel(const Channel& channel)
{
    // A download's bytes go to the disk as they come, in the device's pieces: what the progress
    // reports is in the file, and a program killed mid-download keeps all of it, not all but a
    // buffer's worth.
    if (channel.file)
        std::setvbuf(channel.file, nullptr, _IONBF, 0);
    std::lock_guard<std::mutex> lock(m_channelMutex);
    Channel& added = m_channels[channel.handle];
    added = channel;
    added.attached = channel.onData != nullptr;
    m_handleByWire[WireKey(channel.kind, channel.wireId)] = channel.handle;
}

bool CQuorilSession::SetDataCallback(int handle, QuorilDataCallback onData, void* user)
{
    {
        std::lock_guard<std::mutex> lock(m_channelMutex);
        auto found = m_channels.find(handle);
        if (found == m_channels.end())
            return false;
        found->second.onData = onData;
        found->second.dataUser = user;
        if (onData)
            found->second.attached = true;
    }
    // Detaching a callback has the same promise as a stop: the old one is not running.
    if (!onData && !OnReaderThread())
        std::lock_guard<std::mutex> waitForCallback(m_callbackMutex);
    return true;
}

bool CQuorilSession::RemoveChannel(int handle, Channel* removed)
{
    Channel channel;
    {
        std::lock_guard<std::mutex> lock(m_channelMutex);
        auto found = m_channels.find(handle);
        if (found == m_channels.end())
            return false;
        channel = found->second;
        m_handleByWire.erase(WireKey(channel.kind, channel.wireId));
        m_channels.erase(found);
        m_early.erase(handle);
    }
    if (!OnReaderThread())
        std::lock_guard<std::mutex> waitForCallback(m_callbackMutex);
    if (channel.file)
        std::fclose(channel.file);
    channel.file = nullptr;
    if (removed)
        *removed = channel;
    return true;
}

bool CQuorilSession::FindChannel(int handle, Channel& channel) const
{
    std::lock_guard<std::mutex> lock(m_channelMutex);
    auto found = m_channels.find(handle);
    if (found == m_channels.end())
        return false;
    channel = found->second;
    return true;
}

int CQuorilSession::ReadMessage(FrameHeader& header, Bytes& payload, int waitMs)
{
    unsigned char head[kHeaderSize];
    int result = m_socket.ReadExact(head, sizeof head, waitMs);
    if (result != 0)
        return result;
    result = ParseHeader(head, sizeof head, header, m_magic);
    if (result != 0)
        return result;
    payload.resize(header.length);
    return header.length ? m_socket.ReadExact(payload.data(), payload.size(), waitMs) : 0;
}

void CQuorilSession::ReaderLoop()
{
    pthread_setname_np(pthread_self(), "QuorilReader");
    Clock::time_point lastReceive = Clock::now();
    const auto keepAlive = std::chrono::seconds(m_keepAliveSeconds);
    FrameHeader header;
    Bytes payload;
    while (!m_closing) {
        const int ready = m_socket.WaitReadable(kReaderTickMs);
        if (ready < 0)
            break;
        const Clock::time_point now = Clock::now();
        if (ready == 0) {
            if (now - lastReceive > 3 * keepAlive)
                break; // the device went silent
            if (now - Clock::time_point(Clock::duration(m_lastSend.load())) >= keepAlive) {
                Bytes message = BuildMessage(kKeepAlive, m_nextSequence++, {}, m_magic);
                std::lock_guard<std::mutex> lock(m_sendMutex);
                m_lastSend = now.time_since_epoch().count();
                if (!m_socket.SendAll(message.data(), message.size()))
                    break;
            }
            continue;
        }
        // Bad framing leaves no way to find the next message: the connection is lost.
        if (ReadMessage(header, payload, kMessageWaitMs) != 0)
            break;
        lastReceive = Clock::now();
        Dispatch(header, payload);
    }
    m_alive = false;
    {
        // Transfers end before waiting requests wake: a waiter may close the session at once, and a
        // download the device cut off must still report its end.
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (!m_closing)
            FailTransfers(QUORIL_ERR_NOT_CONNECTED);
    }
    FailPending();
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    if (m_closing)
        return;
    if (m_hooks.onLost)
        m_hooks.onLost(m_loginHandle, m_address, m_port);
}

void CQuorilSession::FailPending()
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    for (auto& entry : m_pending) {
        if (!entry.second.done) {
            entry.second.done = true;
            entry.second.result = QUORIL_ERR_NOT_CONNECTED;
        }
    }
    m_pendingCond.notify_all();
}

void CQuorilSession::Dispatch(const FrameHeader& header, const Bytes& payload)
{
    if (header.type & kReplyBit) {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        auto found = m_pending.find(header.sequence);
        if (found == m_pending.end() || found->second.done)
            return; // a keep-alive answer, or one that came after its waiter gave up
        if (found->second.onAnswer) {
            CWireReader reader(payload);
            if (reader.I32() == 0 && reader.Ok())
                found->second.onAnswer(Bytes(payload.begin() + 4, payload.end()));
        }
        found->second.done = true;
        found->second.payload = payload;
        m_pendingCond.notify_all();
        return;
    }
    CWireReader reader(payload);
    switch (header.type) {
    case kStreamData: {
        const uint32_t id = reader.U32();
        const int32_t dataType = reader.I32();
        if (reader.Ok())
            DispatchData(ChannelKind::Live, id, reader.Rest(), reader.Remaining(), dataType);
        break;
    }
    case kPlayData: {
        const uint32_t id = reader.U32();
        if (!reader.Ok())
            break;
        DispatchData(ChannelKind::Playback, id, reader.Rest(), reader.Remaining(), QUORIL_DATA_FRAME);
        DispatchData(ChannelKind::Download, id, reader.Rest(), reader.Remaining(), QUORIL_DATA_FRAME);
        break;
    }
    case kPlayEnd: {
        const uint32_t id = reader.U32();
        if (!reader.Ok())
            break; // no id to end
        int32_t result = reader.I32();
        // An end without its result, or with one that is no error code, is still a failure.
        if (!reader.AtEnd())
            result = QUORIL_ERR_PROTOCOL;
        else if (result != 0 && result >= -1)
            result = QUORIL_ERR_DEVICE_FAILED;
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (!m_closing)
            EndTransfer(id, result);
        break;
    }
    case kTalkData: {
        const uint32_t id = reader.U32();
        if (reader.Ok())
            DispatchData(ChannelKind::Talk, id, reader.Rest(), reader.Remaining(), 0);
        break;
    }
    case kAlarm: {
        if (payload.size() != sizeof(QuorilAlarmMessage) || !m_alarmListen)
            break;
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (!m_closing && m_hooks.onMessage)
            m_hooks.onMessage(m_loginHandle, reinterpret_cast<const char*>(payload.data()),
                              static_cast<int>(payload.size()));
        break;
    }
    default:
        break; // pushes we do not know are skipped
    }
}

void CQuorilSession::KeepEarlyData(int handle, const unsigned char* data, size_t size, int dataType)
{
    // A stream whose caller is this slow to take it loses the rest until its callback comes.
    EarlyData& early = m_early[handle];
    if (early.bytes + size > kEarlyBytes)
        return;
    early.pieces.emplace_back(dataType, Bytes(data, data + size));
    early.bytes += size;
}

void CQuorilSession::DispatchData(ChannelKind kind, uint32_t wireId, const unsigned char* data, size_t size,
                                  int dataType)
{
    std::lock_guard<std::mutex> callbackLock(m_callbackMutex);
    if (m_closing)
        return;
    Channel channel;
    EarlyData early;
    {
        std::lock_guard<std::mutex> lock(m_channelMutex);
        auto wired = m_handleByWire.find(WireKey(kind, wireId));
        if (wired == m_handleByWire.end())
            return;
        auto found = m_channels.find(wired->second);
        if (found == m_channels.end() || found->second.finished)
            return;
        if (kind == ChannelKind::Download || kind == ChannelKind::Playback)
            found->second.done += static_cast<uint32_t>(size);
        if (kind == ChannelKind::Live && !found->second.attached) {
            KeepEarlyData(found->first, data, size, dataType);
            return;
        }
        if (kind == ChannelKind::Live) {
            auto kept = m_early.find(found->first);
            if (kept != m_early.end()) {
                early = std::move(kept->second);
                m_early.erase(kept);
            }
        }
        channel = found->second;
    }
    const int length = static_cast<int>(size);
    for (const auto& [type, bytes] : early.pieces) {
        if (channel.onData)
            channel.onData(channel.handle, type, bytes.data(), static_cast<int>(bytes.size()), channel.dataUser);
        // A callback may stop its stream (or detach itself): nothing more goes to it then.
        if (!FindChannel(channel.handle, channel))
            return;
    }
    switch (kind) {
    case ChannelKind::Live:
    case ChannelKind::Playback:
        if (channel.onData)
            channel.onData(channel.handle, dataType, data, length, channel.dataUser);
        if (kind == ChannelKind::Playback && channel.onPos)
            channel.onPos(channel.handle, static_cast<int>(channel.total), static_cast<int>(channel.done),
                          channel.posUser);
        break;
    case ChannelKind::Download:
        if (channel.file && size && std::fwrite(data, 1, size, channel.file) != size) {
            // A full disk ends the download rather than leaving a silently short file, and
            // the device need not send the rest.
            EndTransfer(wireId, QUORIL_ERR_LOCAL_WRITE);
            Send(kPlayStop, CWireWriter().U32(wireId).Take());
            return;
        }
        if (channel.onPos)
            channel.onPos(channel.handle, static_cast<int>(channel.total), static_cast<int>(channel.done),
                          channel.posUser);
        break;
    case ChannelKind::Talk:
        if (channel.onTalk)
            channel.onTalk(channel.handle, reinterpret_cast<const char*>(data), length, 0, channel.talkUser);
        break;
    }
}

void CQuorilSession::EndTransfer(uint32_t wireId, int result)
{
    Channel channel;
    {
        std::lock_guard<std::mutex> lock(m_channelMutex);
        for (ChannelKind kind : {ChannelKind::Playback, ChannelKind::Download}) {
            auto wired = m_handleByWire.find(WireKey(kind, wireId));
            if (wired == m_handleByWire.end())
                continue;
            auto found = m_channels.find(wired->second);
            if (found == m_channels.end() || found->second.finished)
                continue;
            found->second.finished = true;
            channel = found->second;
            found->second.file = nullptr;
            break;
        }
    }
    if (channel.handle)
        ReportEnd(channel, result);
}

void CQuorilSession::FailTransfers(int reason)
{
    std::vector<Channel> ended;
    {
        std::lock_guard<std::mutex> lock(m_channelMutex);
        for (auto& entry : m_channels) {
            Channel& channel = entry.second;
            if ((channel.kind != ChannelKind::Playback && channel.kind != ChannelKind::Download) || channel.finished)
                continue;
            channel.finished = true;
            ended.push_back(channel);
            channel.file = nullptr;
        }
    }
    for (Channel& channel : ended)
        ReportEnd(channel, reason);
}

void CQuorilSession::ReportEnd(Channel& channel, int result)
{
    // Buffered bytes reach the disk only now: a full disk may show here first.
    if (channel.file && std::fclose(channel.file) != 0 && result == 0)
        result = QUORIL_ERR_LOCAL_WRITE;
    channel.file = nullptr;
    // A download that broke off keeps what arrived: the caller knows whether the operator
    // still wants it (kept as a part) or cancelled it (removed).
    if (channel.onPos)
        channel.onPos(channel.handle, static_cast<int>(channel.total), result == 0 ? -1 : result, channel.posUser);
}

} // namespace quoril
