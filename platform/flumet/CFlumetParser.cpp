#include "CFlumetParser.h"

#include "QuorilWire.h"

#include <algorithm>
#include <cstring>

using namespace quoril::wire;

namespace {

constexpr size_t kStartCodeSize = 4;
constexpr size_t kNotFound = static_cast<size_t>(-1);

bool IsFrameStart(const unsigned char* at)
{
    return at[0] == 0 && at[1] == 0 && at[2] == 1 && (at[3] == 0xFC || at[3] == 0xFD || at[3] == 0xFA);
}

// Offset of the first private start code that lies wholly inside [from, size), or kNotFound.
// Video payloads never contain one: their own start codes are followed by a NAL header byte,
// which is below 0x80.
size_t FindFrameStart(const unsigned char* data, size_t from, size_t size)
{
    for (size_t at = from; at + kStartCodeSize <= size; ++at) {
        const void* zero = std::memchr(data + at, 0, size - at);
        if (!zero)
            return kNotFound;
        at = static_cast<size_t>(static_cast<const unsigned char*>(zero) - data);
        if (at + kStartCodeSize <= size && IsFrameStart(data + at))
            return at;
    }
    return kNotFound;
}

} // namespace

CFlumetParser::CFlumetParser(size_t capacity) : m_buffer(new unsigned char[capacity]), m_capacity(capacity) {}

size_t CFlumetParser::Input(const unsigned char* data, size_t length)
{
    if (m_begin > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    const size_t taken = std::min(length, m_capacity - m_end);
    if (taken > 0)
        std::memcpy(m_buffer.get() + m_end, data, taken);
    m_end += taken;
    return taken;
}

bool CFlumetParser::Next(FlumetFrame& frame)
{
    frame = FlumetFrame();
    const unsigned char* at = m_buffer.get() + m_begin;
    const size_t held = m_end - m_begin;
    const size_t start = FindFrameStart(at, 0, held);
    if (start == kNotFound) {
        // The last bytes may be the beginning of a start code still to come.
        return held > kStartCodeSize - 1 && Skip(frame, held - (kStartCodeSize - 1), FLUMET_FRAME_UNKNOWN);
    }
    if (start > 0)
        return Skip(frame, start, FLUMET_FRAME_UNKNOWN);

    const size_t headerSize = at[3] == 0xFC ? kKeyHeaderSize : kShortHeaderSize;
    if (held < headerSize)
        return false;
    FrameInfo info;
    if (!ParseFrameHeader(at, held, info))
        return Skip(frame, kStartCodeSize, FLUMET_FRAME_UNKNOWN);
    const int type = info.kind == kAudioFrameKind ? FLUMET_FRAME_AUDIO : FLUMET_FRAME_VIDEO;
    const uint64_t total = uint64_t{headerSize} + info.payloadLength;
    if (total > m_capacity)
        return Skip(frame, headerSize, type);

    // A video frame cut short shows by the next header inside it. Audio payloads are A-law
    // bytes, which may look like anything, and so are a JPEG picture's coded bytes: those
    // frames are taken at their word.
    const size_t have = std::min<size_t>(held, total);
    if (type == FLUMET_FRAME_VIDEO && !(info.kind == kKeyFrameKind && info.codec == kCodecMjpeg)) {
        const size_t next = FindFrameStart(at, std::max(headerSize, m_checked), have);
        if (next != kNotFound)
            return Skip(frame, next, type);
        m_checked = have - (kStartCodeSize - 1);
    }
    if (held < total)
        return false;

    frame.data = at;
    frame.length = static_cast<int32_t>(total);
    frame.valid = 1;
    frame.frameType = type;
    frame.headerLength = static_cast<int32_t>(headerSize);
    if (type == FLUMET_FRAME_AUDIO) {
        frame.subType = FLUMET_AUDIO_ALAW;
        frame.sampleBits = 8;
        frame.sampleRate = 8000;
        frame.channels = 1;
    } else {
        if (info.kind == kKeyFrameKind) {
            if (info.codec == kCodecMpeg4 || info.codec == kCodecMjpeg)
                m_codec = info.codec == kCodecMpeg4 ? FLUMET_CODEC_MPEG4 : FLUMET_CODEC_MJPEG;
            else
                TakeCodec(at + headerSize, info.payloadLength);
            frame.frameRate = info.frameRate;
            frame.width = info.width;
            frame.height = info.height;
            frame.packedTime = info.packedTime;
        }
        frame.subType = info.kind == kKeyFrameKind ? FLUMET_VIDEO_KEY : FLUMET_VIDEO_P;
        frame.codec = m_codec;
    }
    Advance(static_cast<size_t>(total));
    return true;
}

bool CFlumetParser::Skip(FlumetFrame& frame, size_t length, int frameType)
{
    frame.data = m_buffer.get() + m_begin;
    frame.length = static_cast<int32_t>(length);
    frame.valid = 0;
    frame.frameType = frameType;
    Advance(length);
    return true;
}

void CFlumetParser::Advance(size_t length)
{
    m_begin += length;
    m_checked = 0;
}

void CFlumetParser::TakeCodec(const unsigned char* payload, size_t length)
{
    // The first NAL unit of a key frame is the H.264 sequence parameter set or the H.265 video
    // parameter set; the header's codec byte says H.264 for both.
    for (size_t at = 0; at + 3 < length; ++at) {
        if (payload[at] != 0 || payload[at + 1] != 0 || payload[at + 2] != 1)
            continue;
        const unsigned char nal = payload[at + 3];
        if ((nal & 0x1F) == 7)
            m_codec = FLUMET_CODEC_H264;
        else if (((nal >> 1) & 0x3F) == 32)
            m_codec = FLUMET_CODEC_H265;
        return;
    }
}
