#include "devices/CDevCtrlSession.h"

#include "devices/ISocketInterFace.h"

#include "devices/IDeviceRecords.h"
#include "base/core/CMessageHub.h"
#include "base/core/G711Codec.h"
#include "devices/ITalkAudio.h"

#include <algorithm>
#include <cstring>

namespace {

// Login state of a device that is logged in.
constexpr int kLoggedIn = 2;

// The framing of a device's talk audio, from its vendor row (a talk starts only for a vendor
// whose row says it can talk).
Pelk_StreamFraming TalkFraming(int vendor)
{
    const Pelk_VendorAbilities* row = Pelk_VendorOf(vendor);
    return row ? row->streamFraming : Pelk_StreamFraming::VendorSdk;
}

// The microphone is captured here for the maker's framing; the others capture it elsewhere
// (the capture's `skip`).
int CaptureSkip(int vendor)
{
    switch (TalkFraming(vendor)) {
    case Pelk_StreamFraming::Maker:
        return 0;
    case Pelk_StreamFraming::Elementary:
    case Pelk_StreamFraming::VendorSdk:
        return 1;
    }
    return 1;
}

struct FrameKind {
    unsigned char type;
    unsigned char format;
};

bool KindOf(int kind, FrameKind& out)
{
    switch (kind) {
    case CDevCtrlSession::kPcm8:
    case CDevCtrlSession::kPcm8Alt:
        out = {0xF0, 0x07};
        return true;
    case CDevCtrlSession::kG711A:
        out = {0xFA, 0x0E};
        return true;
    case CDevCtrlSession::kG711U:
        out = {0xF0, 0x0A};
        return true;
    default:
        return false;
    }
}

} // namespace

CDevCtrlSession::CDevCtrlSession(const QString& key, int32_t deviceId, Parts parts)
    : CDeviceKeyRecord(key, deviceId), m_parts(std::move(parts))
{
}

bool CDevCtrlSession::DeviceRecord(Pelk_DeviceInfo& out) const
{
    IDeviceRecords* context = m_parts.records.Get();
    return context && context->GetDeviceInfo(DeviceId(), out);
}

CDevCtrlSession::~CDevCtrlSession()
{
    StopTalk();
}

int CDevCtrlSession::StartTalk()
{
    if (m_talking)
        return PELK_OK;
    FrameKind kind{};
    if (!KindOf(m_encodingKind, kind))
        return PELK_ERR_INVALID_PARAM;
    Pelk_DeviceInfo device;
    IDeviceRecords* context = m_parts.records.Get();
    if (!context || !context->GetDeviceInfo(DeviceId(), device))
        return PELK_ERR_NO_SUCH_ENTRY;
    ISocketInterFace* connection = ISocketInterFace::GetSocketInterFace(device.DeviceType, device.Vendor);
    if (!connection || context->GetDeviceLoginState(DeviceId()) != kLoggedIn || device.loginHandle <= 0)
        return PELK_ERR_DEVICE_OFFLINE;
    // The other vendors' connections carry no talk: refused before the microphone is touched.
    if (!Pelk_VendorCan(device.Vendor, PELK_CAN_TALK))
        return PELK_ERR_NOT_SUPPORTED;
    m_device = device;
    m_sentFrames = 0;
    ITalkAudio* pool = m_parts.audio.Get();
    if (!pool
        || !pool->StartAudioCapture(&CDevCtrlSession::TalkCaptureCallback, kCaptureBits, kCaptureRate,
                                    kCaptureFrameBytes, this, CaptureSkip(m_device.Vendor))) {
        m_device = Pelk_DeviceInfo{};
        return PELK_ERR_NO_AUDIO_INPUT;
    }
    if (!pool->OpenTalkPort(kTalkPort, TalkFraming(m_device.Vendor))) {
        pool->StopAudioCapture(CaptureSkip(m_device.Vendor));
        m_device = Pelk_DeviceInfo{};
        return PELK_ERR_INVALID_PARAM;
    }
    const unsigned char params[16] = {};
    const int handle = connection->StartTalk(m_device.loginHandle, params, &CDevCtrlSession::TalkAudioCallback, this);
    // Only a positive handle is a talk: "not supported" comes back negative.
    if (handle <= 0) {
        EndLocalAudio(m_device.Vendor);
        m_device = Pelk_DeviceInfo{};
        return handle == PELK_ERR_NOT_SUPPORTED ? PELK_ERR_NOT_SUPPORTED : PELK_ERR_DEVICE_OFFLINE;
    }
    m_talkHandle = handle;
    m_talking = true;
    return PELK_OK;
}

void CDevCtrlSession::EndLocalAudio(int vendor)
{
    ITalkAudio* pool = m_parts.audio.Get();
    if (!pool)
        return;
    // The capture first: once it has stopped no frame is sent any more.
    pool->StopAudioCapture(CaptureSkip(vendor));
    pool->CloseTalkPort(kTalkPort, TalkFraming(vendor));
}

bool CDevCtrlSession::StopTalk()
{
    if (!m_talking)
        return false;
    // Everything from the record copied at the start: the device may have been removed or
    // changed meanwhile, and its talk must still end.
    EndLocalAudio(m_device.Vendor);
    if (ISocketInterFace* connection = ISocketInterFace::GetSocketInterFace(m_device.DeviceType, m_device.Vendor))
        connection->StopTalk(m_talkHandle.load(), 0);
    // A device that is gone cannot confirm the stop; this side's talk has ended all the same.
    m_talkHandle = 0;
    m_talking = false;
    m_device = Pelk_DeviceInfo{};
    return true;
}

namespace {

// How many captured bytes one talk frame of the kind holds: a G.711 byte is one 16-bit sample.
int CapturedBytesPerFrame(int kind)
{
    constexpr int payload = CDevCtrlSession::kSendBufferSize - CDevCtrlSession::kFrameHeaderSize;
    return kind == CDevCtrlSession::kG711A || kind == CDevCtrlSession::kG711U ? payload * 2 : payload;
}

// One frame from at most CapturedBytesPerFrame bytes; its size, or 0 when encoding failed.
int BuildFrame(int kind, const FrameKind& bytes, const unsigned char* data, int length, unsigned char* frame)
{
    std::memset(frame, 0, CDevCtrlSession::kSendBufferSize);
    unsigned char* payload = frame + CDevCtrlSession::kFrameHeaderSize;
    int payloadLength = 0;
    switch (kind) {
    case CDevCtrlSession::kG711A:
        if (EncodeG711A(data, payload, length, &payloadLength) != 1)
            return 0;
        break;
    case CDevCtrlSession::kG711U:
        if (EncodeG711U(data, payload, length, &payloadLength) != 1)
            return 0;
        break;
    default:
        // Unsigned 8-bit samples made signed.
        for (int i = 0; i < length; ++i)
            payload[i] = static_cast<unsigned char>(data[i] - 0x80);
        payloadLength = length;
        break;
    }
    if (payloadLength <= 0 || payloadLength > CDevCtrlSession::kSendBufferSize - CDevCtrlSession::kFrameHeaderSize)
        return 0;
    frame[0] = 0x00;
    frame[1] = 0x00;
    frame[2] = 0x01;
    frame[3] = bytes.type;
    frame[4] = bytes.format;
    frame[5] = 0x02;
    frame[6] = static_cast<unsigned char>(payloadLength & 0xff);
    frame[7] = static_cast<unsigned char>(payloadLength >> 8);
    return payloadLength + CDevCtrlSession::kFrameHeaderSize;
}

} // namespace

bool CDevCtrlSession::BuildTalkFrames(int kind, const unsigned char* data, int length, unsigned char* buffer,
                                      const std::function<void(const unsigned char* frame, int size)>& send)
{
    FrameKind bytes{};
    if (!KindOf(kind, bytes) || !data || length <= 0 || !buffer)
        return false;
    const int step = CapturedBytesPerFrame(kind);
    // A capture longer than one talk frame goes out in pieces instead of overrunning the buffer.
    for (int at = 0; at < length; at += step) {
        const int size = BuildFrame(kind, bytes, data + at, std::min(step, length - at), buffer);
        if (size <= 0)
            return false;
        send(buffer, size);
    }
    return true;
}

void CDevCtrlSession::SendTalkAudio(const char* data, int length)
{
    const int handle = m_talkHandle.load();
    if (handle <= 0 || !data || length <= 0)
        return;
    ISocketInterFace* connection = ISocketInterFace::GetSocketInterFace(m_device.DeviceType, m_device.Vendor);
    if (!connection)
        return;
    if (m_sendBuffer.empty())
        m_sendBuffer.assign(kSendBufferSize, 0);
    const bool built = BuildTalkFrames(m_encodingKind.load(), reinterpret_cast<const unsigned char*>(data), length,
                                       m_sendBuffer.data(), [&](const unsigned char* frame, int size) {
                                           connection->SendTalkData(handle, reinterpret_cast<const char*>(frame), size);
                                       });
    if (!built)
        return;
    // The caller hears that sound goes out: a microphone that opened and then gives nothing
    // would otherwise leave the operator believing they are heard.
    const int sent = ++m_sentFrames;
    if (sent % kFramesPerAudioReport == 1)
        if (IEventSink* events = m_parts.events.Get())
            events->RaiseEvent(PELK_EVENT_TALK_AUDIO, DeviceId(), 0, sent);
}

void CDevCtrlSession::OnTalkAudio(int talkHandle, const char* data, int length)
{
    const int current = m_talkHandle.load();
    if (current <= 0 || talkHandle != current || !data || length <= 0)
        return;
    if (ITalkAudio* audio = m_parts.audio.Get())
        audio->InputTalkData(kTalkPort, TalkFraming(m_device.Vendor), reinterpret_cast<const uint8_t*>(data), length);
}

int CDevCtrlSession::RebootDevice()
{
    Pelk_DeviceInfo device;
    if (!DeviceRecord(device) || device.loginHandle <= 0)
        return 0;
    ISocketInterFace* connection = ISocketInterFace::GetSocketInterFace(device.DeviceType, device.Vendor);
    return connection && connection->RebootDevice(device.loginHandle) > 0 ? 1 : 0;
}

int CDevCtrlSession::SyncDeviceTime()
{
    Pelk_DeviceInfo device;
    if (!DeviceRecord(device) || device.loginHandle <= 0)
        return 0;
    ISocketInterFace* connection = ISocketInterFace::GetSocketInterFace(device.DeviceType, device.Vendor);
    return connection && connection->SyncDeviceTime(device.loginHandle) > 0 ? 1 : 0;
}

void CDevCtrlSession::TalkCaptureCallback(const char* data, int32_t length, void* user)
{
    if (user)
        static_cast<CDevCtrlSession*>(user)->SendTalkAudio(data, length);
}

void CDevCtrlSession::TalkAudioCallback(int talkHandle, const char* data, int length, int /*reserved*/, void* user)
{
    if (user)
        static_cast<CDevCtrlSession*>(user)->OnTalkAudio(talkHandle, data, length);
}
