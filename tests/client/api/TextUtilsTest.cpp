#include "api/TextUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every character of this text has a different UTF-8 length: 1, 2, 3, 4, 1, 3 bytes.
const std::string kMixed = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z\xE2\x82\xAC";

TEST(CopyTextBounded, CutsMultiByteTextOnlyAtCharacterBoundariesForEverySize)
{
    // Sizes from 1 to past the whole text: the result is always the longest whole-character
    // prefix that leaves room for the terminator.
    const int boundaries[] = {0, 1, 3, 6, 10, 11, 14};
    for (int size = 1; size <= static_cast<int>(kMixed.size()) + 2; ++size) {
        char out[32];
        std::memset(out, 0x55, sizeof(out));
        int expected = 0;
        for (int b : boundaries)
            if (b <= size - 1)
                expected = b;
        SCOPED_TRACE(size);
        EXPECT_EQ(CopyTextBounded(kMixed, out, size), expected);
        EXPECT_EQ(std::memcmp(out, kMixed.data(), static_cast<std::size_t>(expected)), 0);
        EXPECT_EQ(out[expected], '\0');
        // Nothing is written past the field.
        for (int i = size; i < static_cast<int>(sizeof(out)); ++i)
            EXPECT_EQ(out[i], 0x55) << i;
    }
}

TEST(CopyTextBounded, EverySourceKindGivesTheSameBytes)
{
    char fromPointer[8], fromStd[8], fromQt[8];
    EXPECT_EQ(CopyTextBounded(kMixed.c_str(), fromPointer), 6);
    EXPECT_EQ(CopyTextBounded(kMixed, fromStd), 6);
    EXPECT_EQ(CopyTextBounded(QString::fromUtf8(kMixed.c_str()), fromQt), 6);
    EXPECT_STREQ(fromPointer, fromStd);
    EXPECT_STREQ(fromPointer, fromQt);
    EXPECT_STREQ(fromPointer, "a\xC3\xA9\xE4\xB8\xAD");
}

TEST(CopyTextBounded, BadArgumentsWriteNothingOrAnEmptyText)
{
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(CopyTextBounded("abc", nullptr, 4), -1);
    EXPECT_EQ(CopyTextBounded("abc", out, 0), -1);
    EXPECT_EQ(CopyTextBounded("abc", out, -3), -1);
    EXPECT_EQ(out[0], 'x');
    EXPECT_EQ(CopyTextBounded(static_cast<const char*>(nullptr), out, 4), 0);
    EXPECT_EQ(out[0], '\0');
}

TEST(CopyTextBounded, StopsAtEmbeddedZeroAndReadsUnterminatedSourcesOnlyWithinTheField)
{
    char out[16];
    EXPECT_EQ(CopyTextBounded(std::string("ab\0cd", 5), out), 2);
    EXPECT_STREQ(out, "ab");

    // A source field without terminator, followed by bytes that must not be read.
    struct { char field[4]; char guard[4]; } source{{'w', 'x', 'y', 'z'}, {'G', 'G', 'G', '\0'}};
    char small[4];
    EXPECT_EQ(CopyTextBounded(source.field, small, 4), 3);
    EXPECT_STREQ(small, "wxy");
}

TEST(CopyTextBounded, InvalidUtf8IsCutAtTheFieldSize)
{
    // Only continuation bytes: there is no boundary to step back to.
    const std::string junk(10, '\x80');
    char out[5];
    EXPECT_EQ(CopyTextBounded(junk, out), 4);
    EXPECT_EQ(out[4], '\0');
}

} // namespace
