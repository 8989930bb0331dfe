// Most-significant-first bit reader over a byte range. Reading past the end yields zero
// bits and is reported by Overrun(), which the element loop checks after each element.
#ifndef SONVEL_CAACBITREADER_H
#define SONVEL_CAACBITREADER_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace sonvel {

class CAacBitReader {
public:
    CAacBitReader(const uint8_t* data, int32_t bytes) : m_data(data), m_bytes(bytes < 0 ? 0 : bytes) {}

    // Up to 32 bits without advancing.
    uint32_t Peek(int n) const {
        if (n == 0) return 0;
        return static_cast<uint32_t>((Load64(m_pos >> 3) << (m_pos & 7)) >> (64 - n));
    }
    uint32_t Get(int n) {
        const uint32_t v = Peek(n);
        m_pos += n;
        return v;
    }
    uint32_t Bit() { return Get(1); }
    void Skip(int64_t n) { m_pos += n; }
    void Align() { m_pos = (m_pos + 7) & ~static_cast<int64_t>(7); }

    int64_t Position() const { return m_pos; }
    void SetPosition(int64_t pos) { m_pos = pos; }
    int64_t BitsAvailable() const { return static_cast<int64_t>(m_bytes) * 8; }
    bool Overrun() const { return m_pos > BitsAvailable(); }
    // Byte position of the next whole byte (the current one when aligned).
    int32_t BytePosition() const { return static_cast<int32_t>((m_pos + 7) >> 3); }
    const uint8_t* Data() const { return m_data; }

    // Decodes one codeword through a two-level lookup table (see AacTables.h).
    uint32_t Huffman(const uint32_t* table, int primaryBits) {
        uint32_t e = table[Peek(primaryBits)];
        if (e & 0x80000000u) {
            const int sub = static_cast<int>((e >> 16) & 0x1F);
            const uint32_t idx = Peek(primaryBits + sub) & ((1u << sub) - 1);
            e = table[(e & 0xFFFF) + idx];
        }
        m_pos += (e >> 16) & 0x1F;
        return e & 0xFFFF;
    }

private:
    uint64_t Load64(int64_t byte) const {
        if (byte + 8 <= m_bytes) {
            uint64_t v;
            memcpy(&v, m_data + byte, 8);
            return __builtin_bswap64(v);
        }
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) {
            v <<= 8;
            if (byte + i < m_bytes) v |= m_data[byte + i];
        }
        return v;
    }

    const uint8_t* m_data;
    int32_t m_bytes;
    int64_t m_pos = 0;
};

}  // namespace sonvel

#endif
