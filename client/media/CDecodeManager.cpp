/*
 * Keeps a table of decode channels by window number, makes them on demand, and drives bare player
 * ports for talk audio, microphone capture and file conversion. Start registers a default factory
 * if there is none and then calls Init; from then on GetChannel and SwapChannels fill empty slots
 * through MakeChannel. Each channel made gets a status callback that leads back to its pool, which
 * drops quick repeats and pushes the rest to the event sink. The channel table and the status
 * table have separate mutexes, and the factory shared by all pools has a third.
 */
#include "media/CDecodeManager.h"

#include "media/CDecodeSoftChannel.h"

#include "base/core/MessageCodes.h"

#include "Rendax.h"

#include <QDateTime>

namespace {

QMutex g_factoryMutex;
CDecodeManager::ChannelFactory g_factory;

// Hands out a copy, so the factory itself runs without g_factoryMutex held.
CDecodeManager::ChannelFactory Factory()
{
    QMutexLocker lock(&g_factoryMutex);
    return g_factory;
}

// Talk ports take only the device's audio: a small pool, decoded as it arrives.
constexpr uint32_t kTalkBufferPool = 1024000;
constexpr uint32_t kTalkDisplayBuffers = 6;

bool TalkKind(Pelk_StreamFraming framing)
{
    switch (framing) {
    case Pelk_StreamFraming::Maker:
    case Pelk_StreamFraming::Elementary:
        return true;
    case Pelk_StreamFraming::VendorSdk:
        return false;
    }
    return false;
}

} // namespace

CDecodeManager::CDecodeManager(CPartSource<IEventSink> events) : m_events(std::move(events)) {}

void CDecodeManager::SetChannelFactory(ChannelFactory factory)
{
    QMutexLocker lock(&g_factoryMutex);
    g_factory = std::move(factory);
}

std::unique_ptr<CDecodeChannel> CDecodeManager::MakeChannel(int port)
{
    const ChannelFactory factory = Factory();
    if (!factory)
        return nullptr;
    // The channel keeps a raw pointer to this pool for its status callback, so it must not outlive
    // the pool.
    std::unique_ptr<CDecodeChannel> channel = factory(port);
    if (channel)
        channel->SetStatusCallback(0, &CDecodeManager::OnChannelStatus, this);
    return channel;
}

void CDecodeManager::OnChannelStatus(int window, int status, void* pool)
{
    static_cast<CDecodeManager*>(pool)->PostWindowStatus(window, status);
}

void CDecodeManager::Start()
{
    {
        // The inner scope frees the mutex before Init, which reaches Factory() through
        // MakeChannel; QMutex is not recursive, so holding it there would deadlock.
        QMutexLocker lock(&g_factoryMutex);
        if (!g_factory)
            g_factory = [](int port) { return std::make_unique<CDecodeSoftChannel>(port); };
    }
    Init(kMaxChannels);
}

bool CDecodeManager::Init(int count)
{
    if (count < 0 || count > kMaxChannels)
        return false;
    QMutexLocker lock(&m_mutex);
    // A smaller count only hides the window channels above it; they are not destroyed.
    m_count = count;
    if (!m_channels[kMaxChannels])
        m_channels[kMaxChannels] = MakeChannel(kSparePort);
    return true;
}

CDecodeChannel* CDecodeManager::GetChannel(int wndNo)
{
    QMutexLocker lock(&m_mutex);
    // Tested before the range check, because 490 lies above any count; the spare sits in slot 320,
    // just past the last window.
    if (wndNo == kSparePort)
        return m_channels[kMaxChannels].get();
    if (wndNo < 0 || wndNo >= m_count)
        return nullptr;
    std::unique_ptr<CDecodeChannel>& slot = m_channels[static_cast<std::size_t>(wndNo)];
    // When making the channel fails the slot stays empty, so the next lookup tries again.
    if (!slot)
        slot = MakeChannel(wndNo);
    return slot.get();
}

void CDecodeManager::ReleaseChannels()
{
    QMutexLocker lock(&m_mutex);
    m_count = 0;
    for (auto& channel : m_channels)
        channel.reset();
    // Cleared after the channels are gone, so a status reported during their destruction is wiped
    // too.
    QMutexLocker statusLock(&m_statusMutex);
    m_status.fill(WindowStatus());
}

int CDecodeManager::SwapChannels(int wndA, int wndB)
{
    QMutexLocker lock(&m_mutex);
    if (wndA < 0 || wndA >= m_count || wndB < 0 || wndB >= m_count)
        return 0;
    std::unique_ptr<CDecodeChannel>& a = m_channels[static_cast<std::size_t>(wndA)];
    std::unique_ptr<CDecodeChannel>& b = m_channels[static_cast<std::size_t>(wndB)];
    if (!a)
        a = MakeChannel(wndA);
    if (!b)
        b = MakeChannel(wndB);
    if (!a || !b)
        return 0;
    a->StopPreview(0);
    b->StopPreview(0);
    // Only ownership moves: after swapping windows 0 and 3, GetChannel(0) yields the channel made
    // for port 3. Playing is stopped before the exchange and restarted after it; the results of
    // these calls do not affect the return value.
    std::swap(a, b);
    a->StartPreview(0);
    b->StartPreview(0);
    return 1;
}

bool CDecodeManager::OpenTalkPort(int port, Pelk_StreamFraming kind)
{
    if (!TalkKind(kind))
        return false;
    if (Rendax_OpenStream(port, nullptr, 0, kTalkBufferPool) != 1)
        return false;
    const bool playing = Rendax_SetStreamOpenMode(port, RENDAX_STREAM_REALTIME) == 1
        && Rendax_SetDisplayBuffer(port, kTalkDisplayBuffers) == 1 && Rendax_Play(port, 0) == 1;
    // The stream is already open here, so a failed later step has to close it again.
    if (!playing) {
        Rendax_CloseStream(port);
        return false;
    }
    // On a computer without sound output the device's side of the talk is not heard; the
    // operator's voice still goes out.
    Rendax_PlaySound(port);
    return true;
}

bool CDecodeManager::CloseTalkPort(int port, Pelk_StreamFraming kind)
{
    if (!TalkKind(kind))
        return false;
    // Each step runs whatever the one before returned; chaining the calls with && would leave the
    // stream open after a failed sound stop.
    const bool soundOff = Rendax_StopSound(port) == 1;
    const bool stopped = Rendax_Stop(port) == 1;
    const bool closed = Rendax_CloseStream(port) == 1;
    return soundOff && stopped && closed;
}

bool CDecodeManager::InputTalkData(int port, Pelk_StreamFraming kind, const uint8_t* data, int length)
{
    // The length is checked before the cast to unsigned, where -1 would become 4294967295.
    if (!TalkKind(kind) || !data || length <= 0)
        return false;
    return Rendax_InputData(port, data, static_cast<uint32_t>(length)) == 1;
}

bool CDecodeManager::StartAudioCapture(CaptureCallback callback, int bits, int rate, int frameLength, void* user,
                                       int skip)
{
    if (skip != 0)
        return true;
    return Rendax_OpenAudioCapture(callback, bits, rate, frameLength, user) == 1;
}

bool CDecodeManager::StopAudioCapture(int skip)
{
    if (skip != 0)
        return true;
    return Rendax_CloseAudioCapture() == 1;
}

void CDecodeManager::PostWindowStatus(int wndNo, int status)
{
    PostWindowStatusAt(wndNo, status, QDateTime::currentSecsSinceEpoch());
}

void CDecodeManager::PostWindowStatusAt(int wndNo, int status, int64_t now)
{
    // Only video windows have a row; the spare channel's 490 has none.
    if (wndNo < 0 || wndNo >= kMaxChannels)
        return;
    {
        // The lock covers only the comparison and update, so the sink is called without it.
        QMutexLocker lock(&m_statusMutex);
        WindowStatus& last = m_status[static_cast<std::size_t>(wndNo)];
        // A status posted at second 100 is dropped at 110 and posted again at 111. A dropped
        // repeat leaves the time alone, so a steady status still comes through periodically; a
        // changed one passes at once.
        if (last.status == status && now - last.time <= kStatusRepeatSeconds)
            return;
        last.status = status;
        last.time = now;
    }
    ModuleMessage msg;
    msg.code = NOTE_WINDOW_STATUS;
    msg.direction = MSG_NOTIFY;
    msg.source = MODULE_MONITOR;
    msg.destination = MODULE_APP;
    msg.SetInt(WindowStatusSlot::Window, wndNo);
    msg.SetInt(WindowStatusSlot::Status, status);
    if (IEventSink* events = m_events.Get())
        events->PushModuleMessage(msg);
}

int CDecodeManager::ConvertRecordFile(const char* source, const char* target, int mode, ConvertProgress progress,
                                      void* user)
{
    if (!source || !target || mode != kConvertToAvi)
        return PELK_ERR_INVALID_PARAM;
    if (Rendax_ConvertFile(source, target, RENDAX_CONVERT_AVI, progress, user) == 1)
        return PELK_OK;
    // The player keeps the reason under its conversion port; codes other than the two tested below
    // become PELK_ERR_INVALID_PARAM.
    const int error = Rendax_GetLastError(RENDAX_CONVERT_PORT);
    if (error == RENDAX_ERR_DISK_FULL)
        return PELK_ERR_DISK_FULL;
    if (error == RENDAX_ERR_NOT_REGULAR_FILE)
        return PELK_ERR_NOT_REGULAR_FILE;
    return PELK_ERR_INVALID_PARAM;
}
