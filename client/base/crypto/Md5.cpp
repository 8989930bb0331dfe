/*
 * Computes MD5 digests and derives printable codes from them. MD5Init, the MD5Update calls and one
 * MD5Final work in that order on a context the caller owns; Transform mixes each full 64-byte
 * block into its state, while its buffer holds the bytes that do not fill a block yet. MD5Digest
 * runs the whole sequence, and the text functions build on it: MD5String prints digest bytes as
 * hexadecimal, and the two code functions reduce byte pairs to alphabet indices.
 */
#include "base/crypto/Md5.h"

#include <cstring>

namespace {

// floor(abs(sin(i + 1)) * 2^32)
// clang-format off
constexpr uint32_t kSine[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE,
    0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE,
    0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA,
    0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED,
    0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C,
    0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05,
    0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039,
    0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1,
    0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};
// clang-format on

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    // Built byte by byte, least significant first, so neither the machine's byte order nor the
    // alignment of the block matters; MD5Update passes pointers straight into the caller's data.
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[i * 4]) | (uint32_t(block[i * 4 + 1]) << 8) | (uint32_t(block[i * 4 + 2]) << 16)
            | (uint32_t(block[i * 4 + 3]) << 24);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int g;
        // Each round of sixteen steps reads all sixteen words once, in its own order: the second
        // round starts with words 1, 6, 11, 0.
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        const uint32_t next = b + RotateLeft(a + f + kSine[i] + x[g], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void MD5Init(MD5Context* context)
{
    context->state[0] = 0x67452301u;
    context->state[1] = 0xEFCDAB89u;
    context->state[2] = 0x98BADCFEu;
    context->state[3] = 0x10325476u;
    context->bitCount[0] = context->bitCount[1] = 0;
    std::memset(context->buffer, 0, sizeof(context->buffer));
}

void MD5Update(MD5Context* context, const void* data, std::size_t length)
{
    const uint8_t* input = static_cast<const uint8_t*>(data);
    // The bytes already waiting in the buffer, 0 to 63. This must be taken before the count grows
    // below.
    std::size_t index = (context->bitCount[0] >> 3) & 0x3F;

    const uint64_t bits = (uint64_t(context->bitCount[1]) << 32 | context->bitCount[0]) + (uint64_t(length) << 3);
    context->bitCount[0] = uint32_t(bits);
    context->bitCount[1] = uint32_t(bits >> 32);

    std::size_t room = 64 - index;
    std::size_t i = 0;
    // With 60 bytes waiting and 70 coming, 4 complete the buffer, 64 are transformed straight from
    // the input and the last 2 go to the start of the buffer.
    if (length >= room) {
        std::memcpy(context->buffer + index, input, room);
        Transform(context->state, context->buffer);
        for (i = room; i + 63 < length; i += 64)
            Transform(context->state, input + i);
        index = 0;
    }
    if (length > i)
        std::memcpy(context->buffer + index, input + i, length - i);
}

void MD5Final(uint8_t digest[16], MD5Context* context)
{
    // The length is saved first, because the padding below goes through MD5Update and raises the
    // count.
    uint8_t bits[8];
    for (int i = 0; i < 4; ++i) {
        bits[i] = uint8_t(context->bitCount[0] >> (8 * i));
        bits[i + 4] = uint8_t(context->bitCount[1] >> (8 * i));
    }
    static const uint8_t kPadding[64] = {0x80};
    const std::size_t index = (context->bitCount[0] >> 3) & 0x3F;
    // Pads to 56 bytes modulo 64, leaving 8 for the length: 3 waiting bytes get 53 more, while 60
    // get 60 and run into another block. At least one byte is added, so the 0x80 mark is present
    // even at a block boundary.
    MD5Update(context, kPadding, index < 56 ? 56 - index : 120 - index);
    MD5Update(context, bits, 8);
    for (int i = 0; i < 16; ++i)
        digest[i] = uint8_t(context->state[i / 4] >> (8 * (i % 4)));
    // The context needs MD5Init again before another use.
    std::memset(context, 0, sizeof(*context));
}

void MD5Digest(uint8_t digest[16], const void* data, std::size_t length)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, data, length);
    MD5Final(digest, &context);
}

int MD5String(char* out, int outSize, const char* text, int format)
{
    if (!out || !text || format < MD5_SHORT_LOWER || format > MD5_FULL_UPPER)
        return -1;
    const bool shortForm = format == MD5_SHORT_LOWER || format == MD5_SHORT_UPPER;
    // The short form prints digest bytes 4 to 11, the middle of the full form: 16 characters
    // instead of 32.
    const int first = shortForm ? 4 : 0;
    const int count = shortForm ? 8 : 16;
    if (outSize < count * 2 + 1)
        return -1;

    uint8_t digest[16];
    MD5Digest(digest, text, std::strlen(text));
    const char* digits =
        (format == MD5_SHORT_UPPER || format == MD5_FULL_UPPER) ? "0123456789ABCDEF" : "0123456789abcdef";
    for (int i = 0; i < count; ++i) {
        out[i * 2] = digits[digest[first + i] >> 4];
        out[i * 2 + 1] = digits[digest[first + i] & 0x0F];
    }
    out[count * 2] = '\0';
    return count * 2;
}

namespace {

constexpr char kShortCodeAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kShortCodeLength = 8;
static_assert(sizeof(kShortCodeAlphabet) == 63, "62 letters and digits");

// The alphabet indices of the short code of `length` bytes at `data`.
void ShortCodeIndices(const void* data, std::size_t length, int (&indices)[kShortCodeLength])
{
    uint8_t digest[16];
    MD5Digest(digest, data, length);
    // Two digest bytes, high byte first, make one index: 0x01 0x02 is 258, which leaves 10, the
    // letter a.
    for (int i = 0; i < kShortCodeLength; ++i)
        indices[i] = ((digest[2 * i] << 8) | digest[2 * i + 1]) % 62;
}

} // namespace

int MD5ShortCode(char* out, int outSize, const char* text)
{
    if (!out || !text || outSize < kShortCodeLength + 1)
        return -1;
    int indices[kShortCodeLength];
    ShortCodeIndices(text, std::strlen(text), indices);
    for (int i = 0; i < kShortCodeLength; ++i)
        out[i] = kShortCodeAlphabet[indices[i]];
    out[kShortCodeLength] = '\0';
    return kShortCodeLength;
}

int MD5DigitCode(char* out, int outSize, const char* text, int length)
{
    if (!out || !text || length < 1 || outSize < 1 || length > outSize - 1)
        return -1;
    char code[kShortCodeLength];
    int indices[kShortCodeLength];
    ShortCodeIndices(text, std::strlen(text), indices);
    int written = 0;
    // Each pass yields up to eight digits. A further pass hashes the letters-and-digits code of
    // the pass before, not the digits written, so a length of 10 takes eight digits from the text
    // and two from that code. For the same text, a shorter result is a prefix of a longer one.
    for (;;) {
        for (int i = 0; i < kShortCodeLength; ++i) {
            // Tested before each write, so the terminator lands at out[length], which the check at
            // the top keeps within outSize.
            if (written == length) {
                out[written] = '\0';
                return length;
            }
            out[written++] = static_cast<char>('0' + indices[i] % 10);
            code[i] = kShortCodeAlphabet[indices[i]];
        }
        // The next step works on the code just made.
        ShortCodeIndices(code, sizeof(code), indices);
    }
}
