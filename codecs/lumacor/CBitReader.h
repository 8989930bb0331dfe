// Big-endian bit reader over one call's stream data. It never reads outside the
// data: bit positions past the end read as zero bits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace lumacor {

class CBitReader
{
public:
    CBitReader(const uint8_t* data, int32_t length)
        : m_data(data), m_length(length < 0 ? 0 : length)
    {
    }

    // The next n bits (0 .. 32), most significant first, without consuming them.
    uint32_t PeekBits(int n) const { return n <= 0 ? 0u : static_cast<uint32_t>(Window() >> (64 - n)); }

    void SkipBits(int n)
    {
        const uint64_t before = m_position;
        m_position += static_cast<uint64_t>(n);
        if ((before >> 3) >= static_cast<uint64_t>(m_length) && ((before ^ m_position) >> 5) != 0) {
            ReportOverrun(before >> 3);
        }
    }

    uint32_t ReadBits(int n)
    {
        const uint32_t v = PeekBits(n);
        SkipBits(n);
        return v;
    }

    uint32_t ReadBit() { return ReadBits(1); }

    int BitsToByteBoundary() const { return 8 - static_cast<int>(m_position & 7); }

    void ByteAlign()
    {
        if ((m_position & 7) != 0) {
            SkipBits(BitsToByteBoundary());
        }
    }

    // Whole bytes consumed so far.
    int64_t BytePosition() const { return static_cast<int64_t>(m_position >> 3); }
    uint64_t BitPosition() const { return m_position; }
    int32_t Length() const { return m_length; }

private:
    // 64 bits starting at the current position (at least 57 of them meaningful).
    uint64_t Window() const
    {
        const uint64_t byte = m_position >> 3;
        uint64_t word = 0;
        if (byte + 8 <= static_cast<uint64_t>(m_length)) {
            uint8_t b[8];
            std::memcpy(b, m_data + byte, 8);
            word = (static_cast<uint64_t>(b[0]) << 56) | (static_cast<uint64_t>(b[1]) << 48) |
                   (static_cast<uint64_t>(b[2]) << 40) | (static_cast<uint64_t>(b[3]) << 32) |
                   (static_cast<uint64_t>(b[4]) << 24) | (static_cast<uint64_t>(b[5]) << 16) |
                   (static_cast<uint64_t>(b[6]) << 8) | static_cast<uint64_t>(b[7]);
        } else {
            for (uint64_t i = 0; i < 8; ++i) {
                const uint64_t at = byte + i;
                const uint64_t value = at < static_cast<uint64_t>(m_length) ? m_data[at] : 0;
                word |= value << (56 - 8 * i);
            }
        }
        return word << (m_position & 7);
    }

    void ReportOverrun(uint64_t consumed) const
    {
        const int64_t c = static_cast<int64_t>(consumed);
        std::printf("bitstream length(%d), consume(%d), remain(%d)\n", m_length, static_cast<int>(c),
                    static_cast<int>(m_length - c));
    }

    const uint8_t* m_data;
    int32_t m_length;
    uint64_t m_position = 0;
};

} // namespace lumacor
