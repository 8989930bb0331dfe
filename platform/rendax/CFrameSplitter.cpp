#include "CFrameSplitter.h"

#include <algorithm>

using namespace quoril::wire;

namespace {

// The fourth byte of a frame start code. None of them can begin an H.264 or H.265 NAL
// unit (the forbidden bit is set), so a resync never locks onto video payload.
bool IsFrameMarker(unsigned char byte)
{
    return byte == 0xFC || byte == 0xFD || byte == 0xFA;
}

} // namespace

void CFrameSplitter::Feed(const unsigned char* data, size_t size)
{
    if (!data || size == 0)
        return;
    Compact();
    m_buffer.insert(m_buffer.end(), data, data + size);
}

bool CFrameSplitter::Next(Frame& frame)
{
    for (;;) {
        const unsigned char* begin = m_buffer.data() + m_start;
        const size_t available = m_buffer.size() - m_start;
        if (available < kShortHeaderSize)
            return false;
        FrameInfo info;
        const bool header = ParseFrameHeader(begin, available, info);
        if (header && info.payloadLength <= kMaxPayload) {
            const size_t whole = info.headerSize + info.payloadLength;
            if (available < whole)
                return false;
            frame.info = info;
            frame.data = begin;
            frame.size = whole;
            frame.payload = begin + info.headerSize;
            frame.payloadSize = info.payloadLength;
            m_start += whole;
            return true;
        }
        // A key-frame header cut short before its 16 bytes: wait for the rest.
        if (!header && available < kKeyHeaderSize && begin[0] == 0 && begin[1] == 0 && begin[2] == 1
            && begin[3] == 0xFC)
            return false;
        // Not a usable header: skip to the next start code that could be one.
        size_t at = 1;
        while (at + 3 < available
               && !(begin[at] == 0 && begin[at + 1] == 0 && begin[at + 2] == 1 && IsFrameMarker(begin[at + 3])))
            ++at;
        if (at + 3 >= available)
            at = available - std::min<size_t>(available, 3); // keep a start code cut at the end
        if (at == 0)
            return false;
        m_skipped += at;
        m_start += at;
    }
}

void CFrameSplitter::Reset()
{
    m_buffer.clear();
    m_start = 0;
}

size_t CFrameSplitter::TakeSkipped()
{
    const size_t skipped = m_skipped;
    m_skipped = 0;
    return skipped;
}

void CFrameSplitter::Compact()
{
    if (m_start == 0)
        return;
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
    m_start = 0;
}

CFrameSplitter::VideoCodec CFrameSplitter::KeyFrameCodec(const unsigned char* payload, size_t size)
{
    size_t at = 0;
    while (at + 3 < size && !(payload[at] == 0 && payload[at + 1] == 0 && payload[at + 2] == 1))
        ++at;
    if (at + 3 >= size)
        return kCodecUnknown;
    const unsigned char nal = payload[at + 3];
    if (((nal >> 1) & 0x3F) == 32)
        return kCodecH265;
    if ((nal & 0x1F) == 7)
        return kCodecH264;
    return kCodecUnknown;
}
