// Collects a message hidden in the least significant bits of large positive intra
// AC levels: a header word, a length word and up to 128 payload bytes.
#pragma once

#include <cstdint>

struct MP4_Dec_WaterMarkInfo;

namespace lumacor {

class CWaterMarkReader
{
public:
    static constexpr uint16_t kPayloadCapacity = 128;

    enum State : int32_t { kHeader = 0, kLength = 1, kPayload = 2, kComplete = 3, kInvalid = 4 };

    void Start();
    void Reset();
    void Close() { m_enabled = 0; }
    int32_t Get(MP4_Dec_WaterMarkInfo* info) const;

    // Offered every intra coefficient as decoded (signed level, scan position).
    void Collect(int32_t level, int32_t position)
    {
        if (m_enabled == 0 || position <= 0 || level <= 3) {
            return;
        }
        CollectBit(static_cast<uint32_t>(level) & 1u);
    }

    bool Enabled() const { return m_enabled != 0; }
    int32_t CurrentState() const { return m_state; }

private:
    void CollectBit(uint32_t bit);

    int32_t m_state = kHeader;
    int32_t m_bitCount = 0;
    int32_t m_enabled = 0;
    uint32_t m_accumulator = 0;
    uint32_t m_header = 0;
    uint16_t m_length = 0;
    uint16_t m_auxiliary = 0;
    uint16_t m_received = 0;
    uint8_t m_payload[kPayloadCapacity] = {};
};

} // namespace lumacor
