/*
 * Checks MD5 from the raw digest up to the texts made from it: hex strings in four formats, an
 * 8-character code and a digit code of chosen length. Raw digests are computed in one call or
 * through init, update and final, then pass through Hex to be compared as text. The functions that
 * write text return the number of characters without the terminator, or -1 when they refuse, and a
 * refusal must leave the caller's buffer as it was.
 */
#include "base/crypto/Md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Hex(const uint8_t* bytes, std::size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        // High half first, so the byte 0x90 becomes "90"; lower-case digits match the expected
        // texts.
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

struct Md5Case {
    const char* text;
    const char* digest;
};

// The test suite of RFC 1321.
const Md5Case kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, MatchesTheRfc1321Suite)
{
    for (const Md5Case& c : kRfc1321) {
        uint8_t digest[16];
        MD5Digest(digest, c.text, std::strlen(c.text));
        EXPECT_EQ(Hex(digest, 16), c.digest) << '"' << c.text << '"';
    }
}

TEST(Md5, FeedingInPiecesGivesTheSameDigestAcrossBlockBoundaries)
{
    const std::string text = kRfc1321[6].text; // 80 bytes: more than one block
    // Both ends are included, so at 0 and at 80 one of the updates gets no bytes. Around the
    // 64-byte block, a split at 63 leaves the block one byte short, 64 fills it exactly and 65
    // carries one byte over.
    for (std::size_t split = 0; split <= text.size(); ++split) {
        // A new context for each split, since the final step ends the computation of the previous
        // one.
        MD5Context context;
        MD5Init(&context);
        MD5Update(&context, text.data(), split);
        MD5Update(&context, text.data() + split, text.size() - split);
        uint8_t digest[16];
        MD5Final(digest, &context);
        EXPECT_EQ(Hex(digest, 16), kRfc1321[6].digest) << split;
    }
}

TEST(Md5, StringFormats)
{
    struct Case {
        int format;
        const char* expected;
    };
    // The short forms are the middle 16 digits of the full ones: drop the first 8, "90015098", and
    // the last 8, "28e17f72".
    const Case cases[] = {
        {MD5_SHORT_LOWER, "3cd24fb0d6963f7d"},
        {MD5_SHORT_UPPER, "3CD24FB0D6963F7D"},
        {MD5_FULL_LOWER, "900150983cd24fb0d6963f7d28e17f72"},
        {MD5_FULL_UPPER, "900150983CD24FB0D6963F7D28E17F72"},
    };
    for (const Case& c : cases) {
        // Room for the longest form, 32 digits and a terminator.
        char out[33];
        EXPECT_EQ(MD5String(out, sizeof(out), "abc", c.format), static_cast<int>(std::strlen(c.expected)));
        EXPECT_STREQ(out, c.expected) << c.format;
    }
}

TEST(Md5, StringRefusesUnknownFormatsAndShortBuffersWithoutTouchingTheOutput)
{
    char out[33] = "untouched";
    // The formats run from 0 to 3, so 4 and -1 are the nearest values outside them.
    EXPECT_EQ(MD5String(out, sizeof(out), "abc", 4), -1);
    EXPECT_EQ(MD5String(out, sizeof(out), "abc", -1), -1);
    EXPECT_EQ(MD5String(out, 32, "abc", MD5_FULL_LOWER), -1); // needs 33 with terminator
    EXPECT_EQ(MD5String(out, sizeof(out), nullptr, MD5_FULL_LOWER), -1);
    EXPECT_STREQ(out, "untouched");
    // The room needed depends on the format: 17 bytes are enough for 16 digits and the terminator.
    // This call comes last because it overwrites the text checked above.
    EXPECT_EQ(MD5String(out, 17, "abc", MD5_SHORT_LOWER), 16);
}

} // namespace

// Cross-checked with an independent MD5 and the documented mapping.
TEST(Md5, ShortAndDigitCodes)
{
    struct Case {
        const char* text;
        const char* shortCode;
        const char* digits20;
    };
    const Case cases[] = {
        {"", "Pzs28Csy", "15828884131284115645"},
        {"abc", "BM8229Ne", "78822994860523444914"},
        {"SN42_001122334455", "K0hfnNN4", "60753994418551013741"},
    };
    for (const Case& c : cases) {
        char code[9] = {};
        EXPECT_EQ(MD5ShortCode(code, sizeof(code), c.text), 8);
        EXPECT_STREQ(code, c.shortCode) << c.text;
        // A shorter code is the start of the longer one: for "abc", length 8 gives "78822994" and
        // length 9 gives "788229948".
        for (int length : {1, 8, 9, 20}) {
            char digits[21];
            // With the fill, a missing terminator at the shorter lengths would show up as extra x
            // characters in the comparison.
            std::memset(digits, 'x', sizeof(digits));
            ASSERT_EQ(MD5DigitCode(digits, length + 1, c.text, length), length);
            EXPECT_EQ(std::string(digits), std::string(c.digits20, static_cast<std::size_t>(length)))
                << c.text << " length " << length;
        }
    }
}

TEST(Md5, CodesRefuseBadArgumentsWithoutTouchingTheOutput)
{
    char out[16];
    std::memset(out, 'x', sizeof(out));
    EXPECT_EQ(MD5ShortCode(out, 8, "abc"), -1) << "no room for the terminator";
    EXPECT_EQ(MD5ShortCode(nullptr, 9, "abc"), -1);
    EXPECT_EQ(MD5ShortCode(out, 9, nullptr), -1);
    EXPECT_EQ(MD5DigitCode(out, 10, "abc", 10), -1) << "no room for the terminator";
    EXPECT_EQ(MD5DigitCode(out, 10, "abc", 0), -1);
    EXPECT_EQ(MD5DigitCode(out, 10, "abc", -3), -1);
    EXPECT_EQ(MD5DigitCode(out, 10, nullptr, 4), -1);
    // The refused calls share this buffer, so one pass at the end covers all those that were given
    // it.
    for (char c : out)
        EXPECT_EQ(c, 'x');
}
