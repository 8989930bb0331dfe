/*
 * Fixes the exact results of small helpers for bounded copying, UTF-8, hex, keys, paths and
 * command texts, and of two that fill integer arrays. Most tests walk a table of inputs and
 * expected outputs. Output buffers and variables are often filled with a marker first, which shows
 * whether a refused call left them alone and whether a copy wrote too far. The copy tests share
 * kMixed, whose characters end at bytes 1, 3, 6, 10, 11 and 14.
 */
#include "base/util/TextUtils.h"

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
        // The filler differs from the terminator and from every byte of kMixed, so a stray write
        // behind the field is seen.
        std::memset(out, 0x55, sizeof(out));
        int expected = 0;
        // The boundaries rise, so the last one that fits wins. Size 6 leaves 5 bytes for text and
        // gives 3; size 7 leaves 6 and gives 6.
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
    // Eight bytes leave seven for text. The first three characters take six, and the four-byte one
    // after them no longer fits. The field size comes from the array itself.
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
    // A missing destination or a size below 1 gives -1, since there is no room even for the
    // terminator.
    EXPECT_EQ(CopyTextBounded("abc", nullptr, 4), -1);
    EXPECT_EQ(CopyTextBounded("abc", out, 0), -1);
    EXPECT_EQ(CopyTextBounded("abc", out, -3), -1);
    EXPECT_EQ(out[0], 'x');
    // A null source counts as an empty text, not as an error: the result is 0 and the terminator
    // is written. The cast gives the null the pointer type of a C string.
    EXPECT_EQ(CopyTextBounded(static_cast<const char*>(nullptr), out, 4), 0);
    EXPECT_EQ(out[0], '\0');
}

TEST(CopyTextBounded, StopsAtEmbeddedZeroAndReadsUnterminatedSourcesOnlyWithinTheField)
{
    char out[16];
    // The explicit length 5 keeps the zero and "cd" inside the string; without it the string would
    // already end after "ab" and the case would test nothing.
    EXPECT_EQ(CopyTextBounded(std::string("ab\0cd", 5), out), 2);
    EXPECT_STREQ(out, "ab");

    // A source field without terminator, followed by bytes that must not be read.
    struct {
        char field[4];
        char guard[4];
    } source{{'w', 'x', 'y', 'z'}, {'G', 'G', 'G', '\0'}};
    char small[4];
    // One of the four bytes goes to the terminator, so "wxy" is all that fits and the guard is
    // never needed to end the text.
    EXPECT_EQ(CopyTextBounded(source.field, small, 4), 3);
    EXPECT_STREQ(small, "wxy");
}

TEST(CopyTextBounded, ArraySourceIsReadNoFurtherThanItsOwnSize)
{
    // A small unterminated field copied into a larger one: the bytes after the source field
    // belong to something else and must not be copied.
    struct {
        char field[4];
        char secret[8];
    } source{{'a', 'b', 'c', 'd'}, {'s', 'e', 'c', 'r', 'e', 't', '!', '\0'}};
    char wide[32];
    // The destination has room for 31 characters, so only the size of the source array can stop
    // the copy after "abcd".
    EXPECT_EQ(CopyTextBounded(source.field, wide), 4);
    EXPECT_STREQ(wide, "abcd");
    // A string literal is an array too and stops at its terminator.
    EXPECT_EQ(CopyTextBounded("xy", wide), 2);
    EXPECT_STREQ(wide, "xy");
}

TEST(CopyTextBounded, InvalidUtf8IsCutAtTheFieldSize)
{
    // Only continuation bytes: there is no boundary to step back to.
    const std::string junk(10, '\x80');
    char out[5];
    // Stepping back over continuation bytes would end at 0 and lose everything. Instead the four
    // bytes that fit beside the terminator are kept.
    EXPECT_EQ(CopyTextBounded(junk, out), 4);
    EXPECT_EQ(out[4], '\0');
}

} // namespace

namespace {

TEST(TextUtils, TipTexts)
{
    struct Case {
        int code;
        int result;
        const char* text;
    };
    // Code 7 gives one text whatever the result is, code 403 picks by result with a common text
    // for the values it does not know, and other codes give an empty text.
    const Case cases[] = {
        {7, 0, "Tip.Playback or download error!"},
        {7, -9, "Tip.Playback or download error!"},
        {403, 2, "Tip.The channel is opened!"},
        {403, 3, "Tip.Open file failed!"},
        {403, 4, "Tip.No power!"},
        {403, 5, "Tip.The device is removed!"},
        {403, 0, "Tip.Unknown error!"},
        {403, -1, "Tip.Unknown error!"},
        {404, 3, ""},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetTipText(c.code, c.result), QString::fromLatin1(c.text)) << c.code << ' ' << c.result;
        ModuleMessage message;
        message.code = c.code;
        message.result = c.result;
        message.SetInt(16, 3); // payload values play no part
        EXPECT_EQ(GetTipText(message), QString::fromLatin1(c.text)) << c.code << ' ' << c.result;
    }
}

TEST(TextUtils, ChannelKeys)
{
    struct Case {
        const char* key;
        const char* prefix;
        int split;
        const char* left;
        const char* right;
    };
    // The first colon splits, so "7:1:2" gives "7" and "1:2". A missing colon, or one at the very
    // start, means no split: the result is -1 and both parts keep what they held. An empty right
    // part is accepted.
    const Case cases[] = {
        {"12:3", "12", 0, "12", "3"}, {"123", "", -1, "-", "-"},     {":3", "", -1, "-", "-"},
        {"", "", -1, "-", "-"},       {"7:1:2", "7", 0, "7", "1:2"}, {"7:", "7", 0, "7", ""},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(GetKeyPrefix(key), QString::fromLatin1(c.prefix)) << c.key;
        QString left = QStringLiteral("-");
        QString right = QStringLiteral("-");
        EXPECT_EQ(SplitKey(key, left, right), c.split) << c.key;
        EXPECT_EQ(left, QString::fromLatin1(c.left)) << c.key;
        EXPECT_EQ(right, QString::fromLatin1(c.right)) << c.key;
    }
}

TEST(TextUtils, PathSplitting)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
    };
    // The directory keeps its last slash, so directory and name put together give the path again.
    const Case cases[] = {
        {"x.avi", "", "x.avi"},
        {"/rec/2024/x.avi", "/rec/2024/", "x.avi"},
        {"/rec/", "/rec/", ""},
        {"/x", "/", "x"},
    };
    for (const Case& c : cases) {
        QString directory, name;
        SplitPath(QString::fromLatin1(c.path), directory, name);
        EXPECT_EQ(directory, QString::fromLatin1(c.directory)) << c.path;
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.path;
    }
    EXPECT_EQ(PrefixText("Tip.", QStringLiteral("x")), QStringLiteral("Tip.x"));
}

TEST(TextUtils, UpperHexRoundTripAndRefusals)
{
    const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(HexEncodeUpper(bytes, sizeof(bytes)), "000FA5FF");
    std::string out;
    EXPECT_TRUE(HexDecodeUpper("000FA5FF", 8, out));
    // The length is needed because the first byte is zero and would otherwise end the literal at
    // once.
    EXPECT_EQ(out, std::string("\x00\x0F\xA5\xFF", 4));
    EXPECT_TRUE(HexDecodeUpper("", 0, out));
    EXPECT_TRUE(out.empty());
    // In turn these have an odd length, a lower-case digit, a letter beyond F and a space. Each
    // refusal must also empty the output, so no caller goes on with an older value.
    for (const char* bad : {"ABC", "0f", "G0", "0 "}) {
        out = "stale";
        EXPECT_FALSE(HexDecodeUpper(bad, std::strlen(bad), out)) << bad;
        EXPECT_TRUE(out.empty()) << bad;
    }
}

TEST(TextUtils, ProcessCommands)
{
    // The index is the code. The texts are compared letter by letter, line feed included, so the
    // spelling has to stay as it is on both ways of the conversion.
    const char* const texts[] = {"qprocess::start\n", "qprocess::pause\n", "qprocess::resum\n", "qprocess::quite\n",
                                 "qprocess::restart\n"};
    for (int code = 0; code < 5; ++code) {
        QString text;
        ProcessCommandText(code, text);
        EXPECT_EQ(text, QString::fromLatin1(texts[code]));
        // Starting from -1, a call that finds no match cannot pass for code 0.
        int back = -1;
        ProcessCommandCode(text, &back);
        EXPECT_EQ(back, code);
    }
    QString text = QStringLiteral("kept");
    ProcessCommandText(5, text);
    EXPECT_EQ(text, QStringLiteral("kept"));
    int code = 9;
    ProcessCommandCode(QStringLiteral("qprocess::start"), &code); // no line feed: no match
    EXPECT_EQ(code, 9);
}

TEST(TextUtils, Utf8FilterDropsBrokenSequencesAndNeverSplitsACharacter)
{
    struct Case {
        const char* in;
        int size;
        const char* out;
    };
    // Some literals are in two pieces because a hex escape takes in every hex digit that follows:
    // "\x80b" would be read as one escape. With size 6 the two three-byte characters would need 7
    // bytes with the terminator, so only the first is kept.
    const Case cases[] = {
        {"abc", 16, "abc"},
        {"a\x80"
         "b",
         16, "ab"},         // stray continuation byte
        {"a\xC3", 16, "a"}, // truncated sequence at the end
        {"\xC0\xAF"
         "x",
         16, "x"}, // overlong form of '/'
        {"\xED\xA0\x80"
         "x",
         16, "x"}, // surrogate
        {"\xE4\xB8\xAD\xE6\x96\x87", 16, "\xE4\xB8\xAD\xE6\x96\x87"},
        {"\xE4\xB8\xAD\xE6\x96\x87", 6, "\xE4\xB8\xAD"}, // second character does not fit
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        EXPECT_EQ(Utf8ToLocal(c.in, out, c.size), static_cast<int>(std::strlen(c.out))) << c.in;
        EXPECT_STREQ(out, c.out);
    }
    char out[4];
    // As with CopyTextBounded, no room gives -1 and a null source gives an empty text with result
    // 0.
    EXPECT_EQ(Utf8ToLocal("abc", out, 0), -1);
    EXPECT_EQ(Utf8ToLocal(nullptr, out, 4), 0);
    EXPECT_STREQ(out, "");
}

} // namespace

namespace {

TEST(TextUtils, Utf8SingleCharacterCoding)
{
    struct Case {
        const char* bytes;
        int length;
        uint16_t code;
    };
    // The second value is the expected return: 1 to 3 bytes used, 8 for a byte that cannot start a
    // character, -1 for a sequence that ends too early. For E4 B8 AD the payload bits 4, 38 and 2D
    // (hex) join to 4E2D.
    const Case cases[] = {
        {"A", 1, 0x41}, {"\xC3\xA9", 2, 0xE9}, {"\xE4\xB8\xAD", 3, 0x4E2D},
        {"\x80", 8, 0},                      // a continuation byte starts nothing
        {"\xFF", 8, 0}, {"\xE4\xB8", -1, 0}, // cut short by the terminator
    };
    for (const Case& c : cases) {
        uint16_t code = 0;
        EXPECT_EQ(Utf8DecodeOne(&code, c.bytes), c.length) << c.bytes;
        // 8 and -1 are signals and not lengths, so only real characters are encoded back.
        if (c.length > 0 && c.length < 8) {
            EXPECT_EQ(code, c.code);
            // Three bytes hold any 16-bit code in UTF-8. There is no place for a terminator, so
            // the text is compared by length.
            char out[3];
            ASSERT_EQ(Utf8EncodeOne(out, code), c.length);
            EXPECT_EQ(std::string(out, static_cast<std::size_t>(c.length)), c.bytes);
        }
    }
    uint16_t code = 0;
    EXPECT_EQ(Utf8DecodeOne(&code, nullptr), -1);
    char out[3];
    EXPECT_EQ(Utf8EncodeOne(out, 0), -1);
}

} // namespace

TEST(TextUtils, CopyWithoutTerminatorStaysInsideTheBufferAndWholeCharacters)
{
    struct Case {
        int size;
        int copied;
    };
    // kMixed: a (1), e-acute (2), CJK (3), emoji (4), z (1), euro sign (3) bytes.
    const Case cases[] = {{0, 0}, {1, 1},   {2, 1},   {3, 3},   {5, 3},   {6, 6},
                          {9, 6}, {10, 10}, {11, 11}, {13, 11}, {14, 14}, {20, 14}};
    for (const Case& c : cases) {
        // Larger than the largest size in the table, so the byte behind the copied text can be
        // looked at in every case.
        char buffer[24];
        std::memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(CopyTextNoTerminator(buffer, c.size, kMixed.c_str()), c.copied) << c.size;
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(c.copied)),
                  kMixed.substr(0, static_cast<std::size_t>(c.copied)));
        // Where the text fills the size exactly, as with 6 and 6, this byte lies just outside the
        // given size and also shows that the copy did not run over.
        EXPECT_EQ(buffer[c.copied], '#') << "no terminator is written";
    }
    char buffer[4] = {'#', '#', '#', '#'};
    // A null source copies nothing and gives 0; a null buffer or a negative size gives -1. Size 0
    // is valid here, unlike in CopyTextBounded, because no terminator needs room.
    EXPECT_EQ(CopyTextNoTerminator(buffer, 4, nullptr), 0);
    EXPECT_EQ(CopyTextNoTerminator(nullptr, 4, "abc"), -1);
    EXPECT_EQ(CopyTextNoTerminator(buffer, -1, "abc"), -1);
    EXPECT_EQ(buffer[0], '#');
}

TEST(TextUtils, OctagonPointsAroundTheOrigin)
{
    struct Case {
        int radius;
        int b;
        int d;
    };
    // b = radius / 1.5 and d = sqrt(radius^2 - b^2), both cut to integers.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {3, 2, 2}, {15, 10, 11}, {100, 66, 75}};
    // The value b is cut before d is computed from it. For radius 100, b is 66 and d is the root
    // of 10000 - 4356, about 75.1, so 75; with the uncut 66.67 it would come out as 74.
    for (const Case& c : cases) {
        int out[16] = {};
        ASSERT_TRUE(OctagonPoints(c.radius, out));
        const int r = c.radius;
        // Eight x, y pairs go once round the origin, and the first is not repeated at the end.
        // Radius 15 starts with (-10, -11), (0, -15), (10, -11).
        const int expected[16] = {-c.b, -c.d, 0, -r, c.b, -c.d, r, 0, c.b, c.d, 0, r, -c.b, c.d, -r, 0};
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(out[i], expected[i]) << "radius " << r << " value " << i;
    }
    EXPECT_FALSE(OctagonPoints(5, nullptr));
}

TEST(TextUtils, OffsetRectTakesSixValuesFromItsPositionWrappingAround)
{
    // Each value is ten times its index, so a result tells which element it was taken from.
    int in[16];
    for (int i = 0; i < 16; ++i)
        in[i] = i * 10;
    struct Case {
        int position;
        int expected[8];
    };
    // The first two results are the offset itself, the other six are input values plus the offset.
    // Position 12 reads elements 12 to 15 and then 0 and 1, which gives 125, 135, 145, 155, 5, 15.
    const Case cases[] = {
        {0, {5, 5, 5, 15, 25, 35, 45, 55}},
        {4, {5, 5, 45, 55, 65, 75, 85, 95}},
        {8, {5, 5, 85, 95, 105, 115, 125, 135}},
        {12, {5, 5, 125, 135, 145, 155, 5, 15}},
    };
    for (const Case& c : cases) {
        int out[8] = {};
        ASSERT_TRUE(OffsetRect(5, out, in, c.position));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << "position " << c.position << " value " << i;
    }
    int out[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    // One is below the range, one is no multiple of four and one is just past the last element.
    for (int position : {-4, 2, 16})
        EXPECT_FALSE(OffsetRect(5, out, in, position)) << position;
    EXPECT_FALSE(OffsetRect(5, nullptr, in, 0));
    EXPECT_FALSE(OffsetRect(5, out, nullptr, 0));
    EXPECT_EQ(out[0], 7) << "a refused call leaves out alone";
}
