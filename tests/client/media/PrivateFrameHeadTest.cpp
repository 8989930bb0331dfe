/*
 * Pins down the exact bytes that AddPrivateHead1 writes into a caller's buffer and AddPrivateHead
 * writes into an open FILE. The first and last tests run table rows through both functions,
 * reading the file back through WrittenToFile, so the two outputs have to stay identical. The date
 * test uses the buffer function alone and compares two headers with each other. The expected
 * results are 1 for a frame written and -2 for one refused, and a refusal must leave the
 * destination untouched.
 */
#include "api/PelkClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// unique_ptr calls this only for a non-null pointer. Closing a tmpfile stream also deletes the
// file.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// What AddPrivateHead wrote into a file of its own.
Bytes WrittenToFile(const Pelk_FrameDescription* frame, int type, int length, int* result)
{
    std::unique_ptr<FILE, FileCloser> file(std::tmpfile());
    *result = AddPrivateHead(frame, type, length, file.get());
    // C requires a flush or a reposition between writing a stream and reading it back.
    std::fflush(file.get());
    std::rewind(file.get());
    Bytes bytes;
    // An int, because a 0xFF byte stored in a char could be taken for EOF; the 65535-byte audio
    // header contains two of them.
    int c;
    while ((c = std::fgetc(file.get())) != EOF)
        bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

// The frame only borrows the payload's pointer, so the vector must outlive it and must not be
// resized meanwhile.
Pelk_FrameDescription Frame1080(const Bytes& payload)
{
    Pelk_FrameDescription frame;
    frame.data = payload.data();
    frame.year = 24;
    frame.month = 5;
    frame.day = 17;
    frame.hour = 13;
    frame.minute = 45;
    frame.second = 30;
    frame.frameRate = 25;
    frame.width = 1920;
    frame.height = 1080;
    return frame;
}

TEST(PrivateFrameHead, HeadersAreWrittenByteForByte)
{
    Bytes payload(1000);
    // Multiplying by 7 gives 256 different byte values before repeating, so a payload shifted by a
    // few bytes fails the comparison.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<unsigned char>(i * 7);
    struct Case {
        const char* name;
        int type;
        int length;
        Bytes header;
    };
    // In the key header 0x19 is the rate 25, 0xF0 is 1920 / 8 = 240 and 0x87 is 1080 / 8 = 135.
    // The next four bytes are the date, lowest byte first: 0x2162DB5E holds second 30, minute 45,
    // hour 13, day 17 and month 5 from the low bits up, with year 24 stored as 8 in the top six.
    // E8 03 00 00 is the length 1000. Audio has only two length bytes, hence its limit of 65535.
    const Case cases[] = {
        {"key frame 1920 x 1080 at 25",
         PELK_FRAME_KEY,
         1000,
         {0x00, 0x00, 0x01, 0xFC, 0x02, 0x19, 0xF0, 0x87, 0x5E, 0xDB, 0x62, 0x21, 0xE8, 0x03, 0x00, 0x00}},
        {"P frame", PELK_FRAME_P, 300, {0x00, 0x00, 0x01, 0xFD, 0x2C, 0x01, 0x00, 0x00}},
        {"audio frame", PELK_FRAME_AUDIO, 100, {0x00, 0x00, 0x01, 0xFA, 0x0E, 0x02, 0x64, 0x00}},
        {"largest audio frame", PELK_FRAME_AUDIO, 65535, {0x00, 0x00, 0x01, 0xFA, 0x0E, 0x02, 0xFF, 0xFF}},
        {"empty P frame", PELK_FRAME_P, 0, {0x00, 0x00, 0x01, 0xFD, 0x00, 0x00, 0x00, 0x00}},
        {"type 5: payload alone", 5, 1000, {}},
        {"type -1: payload alone", -1, 10, {}},
    };
    Bytes big(65535, 0x3C);
    for (const Case& c : cases) {
        // Lengths above 1000 need the larger source, or the copy below would run past the
        // payload's end.
        const Bytes& source = c.length > 1000 ? big : payload;
        const Pelk_FrameDescription frame = Frame1080(source);
        Bytes want = c.header;
        want.insert(want.end(), source.begin(), source.begin() + c.length);

        Bytes buffer(want.size() + 8, 0xEE);
        EXPECT_EQ(AddPrivateHead1(&frame, buffer.data(), c.type, c.length), 1) << c.name;
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<long>(want.size())), want) << c.name;
        EXPECT_EQ(buffer.back(), 0xEE) << c.name << ": nothing beyond header and payload";

        int result = 0;
        EXPECT_EQ(WrittenToFile(&frame, c.type, c.length, &result), want) << c.name;
        EXPECT_EQ(result, 1) << c.name;
    }
}

// Each row builds two key headers that differ in one date field, one with the oversized value and
// one with its in-range equivalent. Equal date bytes show that the excess bits did not spill into
// a neighbouring field.
TEST(PrivateFrameHead, DateFieldsStayInTheirBits)
{
    const Bytes payload(4, 0);
    struct Case {
        const char* name;
        int32_t Pelk_FrameDescription::*field;
        int32_t value;
        int32_t same; // the value the field keeps within its bits
    };
    // The equivalents are the low bits: day 40 keeps five, 40 - 32 = 8, and minute -1 keeps six,
    // all set, 63. Year 2024 less 64 * 31 = 1984 leaves 40.
    const Case cases[] = {
        {"second 64 + 5", &Pelk_FrameDescription::second, 69, 5},
        {"minute -1", &Pelk_FrameDescription::minute, -1, 63},
        {"hour 32 + 7", &Pelk_FrameDescription::hour, 39, 7},
        {"day 40", &Pelk_FrameDescription::day, 40, 8},
        {"month 16 + 3", &Pelk_FrameDescription::month, 19, 3},
        {"year 16 + 64", &Pelk_FrameDescription::year, 80, 16},
        {"year 2024 as given", &Pelk_FrameDescription::year, 2024, 2024 - 64 * 31},
        {"year of the lowest integer", &Pelk_FrameDescription::year, INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        Pelk_FrameDescription wide = Frame1080(payload);
        Pelk_FrameDescription masked = Frame1080(payload);
        wide.*c.field = c.value;
        masked.*c.field = c.same;
        // Room for the 16-byte key header and the 4 payload bytes.
        unsigned char got[20] = {};
        unsigned char want[20] = {};
        ASSERT_EQ(AddPrivateHead1(&wide, got, PELK_FRAME_KEY, 4), 1) << c.name;
        ASSERT_EQ(AddPrivateHead1(&masked, want, PELK_FRAME_KEY, 4), 1) << c.name;
        EXPECT_EQ(Bytes(got + 8, got + 12), Bytes(want + 8, want + 12)) << c.name;
    }
}

TEST(PrivateFrameHead, BadInputWritesNothing)
{
    // Longer than 65536, so the oversized audio row has real bytes behind it and is refused for
    // its length alone.
    const Bytes payload(70000, 0x11);
    const Pelk_FrameDescription good = Frame1080(payload);
    struct Case {
        const char* name;
        Pelk_FrameDescription frame;
        bool nullFrame;
        int type;
        int length;
    };
    Pelk_FrameDescription noData = good;
    noData.data = nullptr;
    Pelk_FrameDescription wide = good;
    // 2048 / 8 = 256 is the first value too large for one byte; likewise 4000 / 8 = 500 for the
    // height.
    wide.width = 2048;
    Pelk_FrameDescription tall = good;
    tall.height = 4000;
    Pelk_FrameDescription fast = good;
    fast.frameRate = 256;
    Pelk_FrameDescription backwards = good;
    backwards.frameRate = -1;
    // A null payload is refused even at length 0, while an empty P frame with a valid pointer is
    // accepted in the first test. Type 7 shows that the length check also covers types that get no
    // header.
    const Case cases[] = {
        {"null description", good, true, PELK_FRAME_KEY, 10},
        {"null payload", noData, false, PELK_FRAME_P, 10},
        {"null payload of an empty frame", noData, false, PELK_FRAME_P, 0},
        {"negative length", good, false, PELK_FRAME_P, -1},
        {"negative length, no header", good, false, 7, -5},
        {"audio above 65535 bytes", good, false, PELK_FRAME_AUDIO, 65536},
        {"width beyond the header's byte", wide, false, PELK_FRAME_KEY, 10},
        {"height beyond the header's byte", tall, false, PELK_FRAME_KEY, 10},
        {"frame rate above 255", fast, false, PELK_FRAME_KEY, 10},
        {"negative frame rate", backwards, false, PELK_FRAME_KEY, 10},
    };
    for (const Case& c : cases) {
        const Pelk_FrameDescription* frame = c.nullFrame ? nullptr : &c.frame;
        Bytes buffer(64, 0xEE);
        EXPECT_EQ(AddPrivateHead1(frame, buffer.data(), c.type, c.length), -2) << c.name;
        // Comparing the whole buffer also catches a header begun before the refusal.
        EXPECT_EQ(buffer, Bytes(64, 0xEE)) << c.name;
        int result = 0;
        EXPECT_TRUE(WrittenToFile(frame, c.type, c.length, &result).empty()) << c.name;
        EXPECT_EQ(result, -2) << c.name;
    }
    EXPECT_EQ(AddPrivateHead1(&good, nullptr, PELK_FRAME_P, 10), -2);
    EXPECT_EQ(AddPrivateHead(&good, PELK_FRAME_P, 10, nullptr), -2);
}

} // namespace
