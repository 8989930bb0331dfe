// Most-significant-first bit reader over a byte range. Reading past the end yields zero
// bits and is reported by Overrun(), which the element loop checks after each element.
#ifndef SONVEL_CAACBITREADER_H
#define SONVEL_CAACBITREADER_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace sonvel {

// Keeps up to 64 not yet taken bits, left-aligned, in a cache that is refilled eight
// bytes at a time, so most reads are a shift of the cache.
class CAacBitReader
{
public:
    CAacBitReader(const uint8_t* data, int32_t bytes) : m_data(data), m_bytes(bytes < 0 ? 0 : bytes) {}

    // Up to 32 bits without advancing.
    uint32_t Peek(int n)
    {
        if (n == 0)
            return 0;
        if (m_cacheBits < n)
            Refill();
        return static_cast<uint32_t>(m_cache >> (64 - n));
    }
    uint32_t Get(int n)
    {
        const uint32_t v = Peek(n);
        Consume(n);
        return v;
    }
    uint32_t Bit() { return Get(1); }
    void Skip(int64_t n)
    {
        if (n <= m_cacheBits) {
            Consume(static_cast<int>(n));
            return;
        }
        // Past the cache: start again at the new position.
        const int64_t pos = Position() + n;
        m_next = pos >> 3;
        m_cache = 0;
        m_cacheBits = 0;
        const int within = static_cast<int>(pos & 7);
        if (within != 0) {
            Refill();
            m_cache <<= within;
            m_cacheBits -= within;
        }
    }
    void Align() { Skip((8 - (Position() & 7)) & 7); }

    // The cache holds the bits of the loaded bytes not yet taken, so the position follows
    // from the two; one field less to update on every read.
    int64_t Position() const { return m_next * 8 - m_cacheBits; }
    int64_t BitsAvailable() const { return static_cast<int64_t>(m_bytes) * 8; }
    bool Overrun() const { return Position() > BitsAvailable(); }
    // Byte position of the next whole byte (the current one when aligned).
    int32_t BytePosition() const { return static_cast<int32_t>((Position() + 7) >> 3); }

    // Decodes one codeword through a two-level lookup table (see AacTables.h).
    uint32_t Huffman(const uint32_t* table, int primaryBits)
    {
        if (m_cacheBits < 32)
            Refill();
        uint32_t e = table[m_cache >> (64 - primaryBits)];
        if (e & 0x80000000u) {
            const int sub = static_cast<int>((e >> 16) & 0x1F);
            const uint32_t idx = static_cast<uint32_t>(m_cache >> (64 - primaryBits - sub)) & ((1u << sub) - 1);
            e = table[(e & 0xFFFF) + idx];
        }
        Consume(static_cast<int>((e >> 16) & 0x1F));
        return e & 0xFFFF;
    }

    // Up to 13 bits right after Huffman(), which leaves at least 32 - 19 bits in the cache,
    // so no refill check; n may be 0.
    uint32_t GetAfterCodeword(int n)
    {
        const uint32_t v = static_cast<uint32_t>((m_cache >> 1) >> (63 - n));
        Consume(n);
        return v;
    }

    // Takes n bits already looked at with Peek().
    void Consume(int n)
    {
        m_cache <<= n;
        m_cacheBits -= n;
    }

private:
    // Tops the cache up to at least 57 bits; bytes past the end read as zero.
    void Refill()
    {
        if (m_next + 8 <= m_bytes) {
            uint64_t v;
            memcpy(&v, m_data + m_next, 8);
            v = __builtin_bswap64(v);
            m_cache |= v >> m_cacheBits;
            const int taken = (63 - m_cacheBits) >> 3;
            m_next += taken;
            m_cacheBits += 8 * taken;
            return;
        }
        while (m_cacheBits <= 56) {
            const uint64_t byte = m_next < m_bytes ? m_data[m_next] : 0;
            m_cache |= byte << (56 - m_cacheBits);
            ++m_next;
            m_cacheBits += 8;
        }
    }

    const uint8_t* m_data;
    int64_t m_bytes;
    int64_t m_next = 0; // next byte to load into the cache
    uint64_t m_cache = 0;
    int m_cacheBits = 0;
};

} // namespace sonvel

#endif
