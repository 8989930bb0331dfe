/*
 * Gathers single bits, the first one lowest, into 32-bit words, and a state machine decides what
 * each full word means. Start has to come first, as Collect drops bits while the reader is
 * disabled. Get can be called midway and hands out the bytes received so far.
 */
#include "CWaterMarkReader.h"

#include "Lumacor.h"

#include <cstring>

namespace lumacor {

void CWaterMarkReader::Start()
{
    Reset();
    m_enabled = 1;
}

void CWaterMarkReader::Reset()
{
    // m_enabled stays as it is, so a running reader goes on with a new message.
    m_state = kHeader;
    m_bitCount = 0;
    m_accumulator = 0;
    m_header = 0;
    m_length = 0;
    m_auxiliary = 0;
    m_received = 0;
    std::memset(m_payload, 0, sizeof(m_payload));
}

int32_t CWaterMarkReader::Get(MP4_Dec_WaterMarkInfo* info) const
{
    // An oversized length still answers 0, with received at 0.
    if (info == nullptr || m_state == kHeader || m_state == kLength) {
        return -1;
    }
    info->header = m_header;
    info->length = m_length;
    info->auxiliary = m_auxiliary;
    info->received = m_received;
    if (m_received > 0 && info->payload != nullptr) {
        std::memcpy(info->payload, m_payload, m_received);
    }
    return 0;
}

void CWaterMarkReader::CollectBit(uint32_t bit)
{
    if (m_state == kComplete || m_state == kInvalid) {
        return;
    }
    m_accumulator |= bit << m_bitCount;
    if (++m_bitCount < 32) {
        return;
    }
    switch (m_state) {
    case kHeader:
        m_header = m_accumulator;
        m_state = kLength;
        break;
    case kLength:
        m_length = static_cast<uint16_t>(m_accumulator & 0xFFFF);
        m_auxiliary = static_cast<uint16_t>(m_accumulator >> 16);
        // This bound keeps the payload writes below inside m_payload.
        m_state = m_length > kPayloadCapacity ? kInvalid : kPayload;
        break;
    default: {
        // Length 6 takes 4 bytes, then 2, dropping the second word's upper half; length 0 still
        // uses up one word before completing.
        const int32_t left = m_length - m_received;
        const int32_t n = left < 4 ? left : 4;
        for (int32_t i = 0; i < n; ++i) {
            m_payload[m_received + i] = static_cast<uint8_t>(m_accumulator >> (8 * i));
        }
        m_received = static_cast<uint16_t>(m_received + (n > 0 ? n : 0));
        if (m_received >= m_length) {
            m_state = kComplete;
        }
        break;
    }
    }
    m_accumulator = 0;
    m_bitCount = 0;
}

} // namespace lumacor
