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
    CBitReader(const uint8_t* data, int32_t length) : m_data(data), m_length(length < 0 ? 0 : length) { Refill(); }

    // The next n bits (0 .. 32), most significant first, without consuming them.
    uint32_t PeekBits(int n) const { return n <= 0 ? 0u : static_cast<uint32_t>(m_cache >> (64 - n)); }

    void SkipBits(int n)
    {
        if (n > 32) {
            SkipSlow(n);
            return;
        }
        SkipShort(n);
    }

    // SkipBits for n of at most 32. Everything here stays inline and works on the members
    // alone (the rare calls take values), so a reader copied into a local lives in
    // registers in the block loops. Forced inline: in the long macroblock loops the compiler
    // would otherwise call it for every flag bit of every macroblock.
    __attribute__((always_inline)) void SkipShort(int n)
    {
        const uint64_t before = BitPosition();
        m_cache <<= n;
        m_valid -= n;
        if (m_valid < 32) {
            Refill();
        }
        if (__builtin_expect((before >> 3) >= static_cast<uint64_t>(m_length), 0)
            && ((before ^ (before + static_cast<uint64_t>(n))) >> 5) != 0) {
            ReportOverrun(m_length, before >> 3);
        }
    }

    // Whether `bits` more bits can be read with SkipInside: the reads stay before the end of
    // the data, with room for a whole refill beyond them.
    bool HasRoomFor(uint32_t bits) const { return BitPosition() + bits + 128 <= 8 * static_cast<uint64_t>(m_length); }

    // SkipShort for reads that HasRoomFor allowed: the refill cannot reach the end and no
    // overrun can be reported, so both tests go. The reader's state is the same as after
    // SkipShort.
    void SkipInside(int n)
    {
        m_cache <<= n;
        m_valid -= n;
        if (m_valid < 32) {
            RefillInside();
        }
    }

    // Tops the cache up to at least 56 bits, for reads that HasRoomFor allowed.
    void TopUpInside() { RefillInside(); }

    // The whole cache, next bit first, after TopUpInside: at least 56 bits.
    uint64_t PeekCache() const { return m_cache; }

    // For a loop that reads the data itself where HasRoomFor allowed, from BitPosition() on:
    // the data, and the eight bytes from byte `at` on, first byte on top.
    const uint8_t* Data() const { return m_data; }
    static uint64_t LoadWord(const uint8_t* p)
    {
        uint8_t b[8];
        std::memcpy(b, p, 8);
        return (static_cast<uint64_t>(b[0]) << 56) | (static_cast<uint64_t>(b[1]) << 48)
            | (static_cast<uint64_t>(b[2]) << 40) | (static_cast<uint64_t>(b[3]) << 32)
            | (static_cast<uint64_t>(b[4]) << 24) | (static_cast<uint64_t>(b[5]) << 16)
            | (static_cast<uint64_t>(b[6]) << 8) | static_cast<uint64_t>(b[7]);
    }
    // Moves on to `position` (not before the current one) after such a loop, which HasRoomFor
    // allowed: the reader then stands as if it had skipped there.
    void SkipInsideTo(uint64_t position)
    {
        m_next = position >> 3;
        m_cache = 0;
        m_valid = 0;
        RefillInside();
        const int bit = static_cast<int>(position & 7);
        m_cache <<= bit;
        m_valid -= bit;
    }

    uint32_t ReadBits(int n)
    {
        const uint32_t v = PeekBits(n);
        SkipBits(n);
        return v;
    }

    uint32_t ReadBit() { return ReadBits(1); }

    int BitsToByteBoundary() const { return 8 - static_cast<int>(BitPosition() & 7); }

    void ByteAlign()
    {
        if ((BitPosition() & 7) != 0) {
            SkipBits(BitsToByteBoundary());
        }
    }

    // Whole bytes consumed so far.
    int64_t BytePosition() const { return static_cast<int64_t>(BitPosition() >> 3); }
    // Every byte loaded was counted in whole, and the bits of the cache are the loaded ones
    // not yet consumed, so the position needs no counter of its own to keep up per skip.
    uint64_t BitPosition() const { return 8 * m_next - static_cast<uint64_t>(m_valid); }
    int32_t Length() const { return m_length; }

private:
    __attribute__((noinline)) void SkipSlow(int n)
    {
        while (n > 32) { // the cache holds at least 32 bits between refills
            SkipShort(32);
            n -= 32;
        }
        SkipShort(n);
    }

    // Tops the cache up to at least 56 bits; bytes past the end are zero.
    void Refill()
    {
        const uint64_t word = m_next + 8 <= static_cast<uint64_t>(m_length) ? LoadWord(m_data + m_next)
                                                                            : TailWord(m_data, m_length, m_next);
        Merge(word);
    }

    // Refill where eight whole bytes are known to remain.
    void RefillInside() { Merge(LoadWord(m_data + m_next)); }

    void Merge(uint64_t word)
    {
        // Whole bytes only are counted as loaded; the bits of a partly loaded byte are
        // loaded again, to the same place, by the next refill.
        // With 0 to 63 bits held, those bytes take the count to 56 to 63 bits: the same low
        // three bits with 56 set.
        const int bytes = (63 - m_valid) >> 3;
        m_cache |= word >> m_valid;
        m_next += static_cast<uint64_t>(bytes);
        m_valid |= 56;
    }

    // The eight bytes from `next` on, near the end of the data: bytes past the end are zero.
    __attribute__((noinline)) static uint64_t TailWord(const uint8_t* data, int32_t length, uint64_t next)
    {
        uint64_t word = 0;
        for (int i = 0; i < 8; ++i) {
            const uint64_t at = next + static_cast<uint64_t>(i);
            const uint64_t value = at < static_cast<uint64_t>(length) ? data[at] : 0;
            word |= value << (56 - 8 * i);
        }
        return word;
    }

    __attribute__((noinline)) static void ReportOverrun(int32_t length, uint64_t consumed)
    {
        const int64_t c = static_cast<int64_t>(consumed);
        std::printf("bitstream length(%d), consume(%d), remain(%d)\n", length, static_cast<int>(c),
                    static_cast<int>(length - c));
    }

    const uint8_t* m_data;
    int32_t m_length;
    uint64_t m_cache = 0; // the next bits, most significant first
    int m_valid = 0;      // meaningful bits in the cache
    uint64_t m_next = 0;  // next byte to load into the cache
};

// How many bits a field needs to hold values up to `v` (0 for 0): the width of the
// time-increment and the macroblock-number fields.
inline int32_t SignificantBits(uint32_t v)
{
    int32_t n = 0;
    while (v != 0) {
        ++n;
        v >>= 1;
    }
    return n;
}

} // namespace lumacor
