/*
 * Turns 16-bit samples into one-byte logarithmic codes and expands A-law codes back. Both buffer
 * encoders share one loop around a sample coder, which takes the magnitude, finds its segment and
 * four-bit interval, and clears bit 7 for a negative sample. Nothing is kept between calls, so a
 * stream may be split at any sample boundary.
 */
#include "base/core/G711Codec.h"

namespace {

int Magnitude(int16_t sample)
{
    return sample == INT16_MIN ? 32767 : (sample < 0 ? -sample : sample);
}

// Index of the first segment whose upper end holds `value`; 8 when none does.
int Segment(int value, const int (&ends)[8])
{
    for (int seg = 0; seg < 8; ++seg) {
        if (value <= ends[seg])
            return seg;
    }
    return 8;
}

// The positive code of a magnitude; bit 7 set.
uint8_t ALawOfMagnitude(int magnitude)
{
    static constexpr int kEnds[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    const int value = magnitude >> 3; // 13-bit scale
    const int seg = Segment(value, kEnds);
    if (seg >= 8)
        return 0x7F ^ 0xD5;
    int code = seg << 4;
    // Segments 0 and 1 have equally wide intervals, hence the same shift. Sample 1000 scales to
    // 125: segment 2, interval 15, so 0x2F, and 0xFA after the XOR.
    code |= seg < 2 ? (value >> 1) & 0x0F : (value >> seg) & 0x0F;
    return static_cast<uint8_t>(code ^ 0xD5);
}

uint8_t MuLawOfMagnitude(int magnitude)
{
    static constexpr int kEnds[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
    constexpr int kClip = 8159;
    constexpr int kBias = 0x84 >> 2;
    int value = magnitude >> 2; // 14-bit scale
    if (value > kClip)
        value = kClip;
    // The bias lifts the leading one to bit 5 or higher, where the mask below drops it: 1000
    // scales to 250, becomes 283, segment 3, interval 1, code 0xCE. A clipped 8159 becomes 8192,
    // past the last segment, hence the fallback.
    value += kBias;
    const int seg = Segment(value, kEnds);
    if (seg >= 8)
        return 0x7F ^ 0xFF;
    const int code = (seg << 4) | ((value >> (seg + 1)) & 0x0F);
    return static_cast<uint8_t>(code ^ 0xFF);
}

template <uint8_t (*Encode)(int16_t)>
int EncodeBuffer(const unsigned char* pcm, unsigned char* out, int byteCount, int* outLength)
{
    if (outLength)
        *outLength = 0;
    if (!pcm || !out)
        return 0;
    const int samples = byteCount > 0 ? byteCount / 2 : 0;
    for (int i = 0; i < samples; ++i) {
        const auto sample = static_cast<int16_t>(static_cast<uint16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8)));
        out[i] = Encode(sample);
    }
    if (outLength)
        *outLength = samples;
    return 1;
}

} // namespace

uint8_t EncodeG711ASample(int16_t sample)
{
    const uint8_t code = ALawOfMagnitude(Magnitude(sample));
    return sample < 0 ? static_cast<uint8_t>(code & 0x7F) : code;
}

uint8_t EncodeG711USample(int16_t sample)
{
    const uint8_t code = MuLawOfMagnitude(Magnitude(sample));
    return sample < 0 ? static_cast<uint8_t>(code & 0x7F) : code;
}

int EncodeG711A(const unsigned char* pcm, unsigned char* out, int byteCount, int* outLength)
{
    return EncodeBuffer<EncodeG711ASample>(pcm, out, byteCount, outLength);
}

int EncodeG711U(const unsigned char* pcm, unsigned char* out, int byteCount, int* outLength)
{
    return EncodeBuffer<EncodeG711USample>(pcm, out, byteCount, outLength);
}

int16_t DecodeG711ASample(uint8_t code)
{
    const int value = code ^ 0x55;
    int t = (value & 0x0F) << 4;
    const int seg = (value & 0x70) >> 4;
    // Both branches add half an interval, so the result lies in its middle; 0x108 also restores
    // the dropped leading one. Code 0xFA is segment 2: 240 + 264 = 504, shifted once to 1008.
    if (seg == 0) {
        t += 8;
    } else {
        t += 0x108;
        t <<= seg - 1;
    }
    return static_cast<int16_t>((value & 0x80) ? t : -t);
}

int DecodeG711A(const unsigned char* codes, int16_t* pcm, int count, int* outBytes)
{
    if (outBytes)
        *outBytes = 0;
    if (!codes || !pcm)
        return 0;
    const int n = count > 0 ? count : 0;
    for (int i = 0; i < n; ++i)
        pcm[i] = DecodeG711ASample(codes[i]);
    if (outBytes)
        *outBytes = 2 * n;
    return 1;
}
