// The watermark reader: its state machine on offered coefficients, and the whole
// path through the exports on streams that embed known bits in intra AC levels.
#include "CLumacorRunner.h"
#include "Mpeg4Streams.h"
#include "CTestStreamWriter.h"
#include "CWaterMarkReader.h"
#include "Lumacor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using lumacor::CWaterMarkReader;

// Bits come out least significant first, the order in which the reader fills its words: 6 gives 0,
// 1, 1 and then 29 zeros.
std::vector<int> WordBits(uint32_t word)
{
    std::vector<int> bits;
    for (int i = 0; i < 32; ++i) {
        bits.push_back(static_cast<int>((word >> i) & 1u));
    }
    return bits;
}

// Lays a message out as the reader expects it: the header word, a word with the length in its low
// half and the auxiliary value in its high half, then the payload packed four bytes to a word,
// lowest byte first. A last word that is not full is padded with zero bytes, so 5 payload bytes
// take two words.
std::vector<int> MessageBits(uint32_t header, uint16_t length, uint16_t auxiliary, const std::vector<uint8_t>& payload)
{
    std::vector<int> bits = WordBits(header);
    const auto second = WordBits(static_cast<uint32_t>(length) | (static_cast<uint32_t>(auxiliary) << 16));
    bits.insert(bits.end(), second.begin(), second.end());
    // The i == 0 case still emits one zero word for an empty payload, because the reader completes
    // a message of length 0 only after one payload word.
    for (size_t i = 0; i < payload.size() || i == 0; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4 && i + k < payload.size(); ++k) {
            word |= static_cast<uint32_t>(payload[i + k]) << (8 * k);
        }
        const auto w = WordBits(word);
        bits.insert(bits.end(), w.begin(), w.end());
    }
    return bits;
}

// A level's low bit is the message bit: 4 carries a 0 and 5 carries a 1, both just above the
// largest level that is ignored. Position 5 stands for any place other than DC.
void Offer(CWaterMarkReader& r, const std::vector<int>& bits)
{
    for (int b : bits) {
        r.Collect(4 + b, 5);
    }
}

// The calls that must not count come before the header. Had one of them been taken as a bit, the
// header would be shifted and no longer read 0xA5A5F00D.
TEST(WaterMarkReader, OnlyLargePositiveAcLevelsCarryBits)
{
    CWaterMarkReader r;
    r.Start();
    // Neither the DC position, nor levels up to 3, nor negative levels count.
    r.Collect(5, 0);
    r.Collect(3, 7);
    r.Collect(-5, 7);
    r.Collect(1, 63);
    Offer(r, WordBits(0xA5A5F00Du));
    EXPECT_EQ(r.CurrentState(), CWaterMarkReader::kLength);
    MP4_Dec_WaterMarkInfo info{};
    // A header alone is not enough for Get; it succeeds once the length word is in, even with no
    // payload byte received.
    EXPECT_EQ(r.Get(&info), -1);
    Offer(r, WordBits(3u | (0xBEEFu << 16)));
    EXPECT_EQ(r.CurrentState(), CWaterMarkReader::kPayload);
    uint8_t payload[128] = {};
    info.payload = payload;
    EXPECT_EQ(r.Get(&info), 0);
    EXPECT_EQ(info.header, 0xA5A5F00Du);
    EXPECT_EQ(info.length, 3);
    EXPECT_EQ(info.auxiliary, 0xBEEF);
    EXPECT_EQ(info.received, 0);
}

// Two full words would take a running reader past both header and length, so staying in kHeader
// shows that no bit was taken.
TEST(WaterMarkReader, SwitchedOffReaderIgnoresEverything)
{
    CWaterMarkReader r;
    Offer(r, WordBits(1));
    Offer(r, WordBits(1));
    EXPECT_EQ(r.CurrentState(), CWaterMarkReader::kHeader);
}

struct PayloadCase {
    uint16_t length;
    int payloadWords; // words offered after the length word
    int expectedState;
    uint16_t expectedReceived;
};

// Received bytes grow by whole words and are cut at the length: for length 6, one word gives 4 and
// the second gives 6, not 8. 128 is the longest accepted payload; 129 makes the message invalid,
// yet Get still succeeds and reports that length with nothing received.
TEST(WaterMarkReader, PayloadLengthDecidesWhenTheMessageCompletes)
{
    const PayloadCase cases[] = {
        {6, 1, CWaterMarkReader::kPayload, 4},       {6, 2, CWaterMarkReader::kComplete, 6},
        {0, 0, CWaterMarkReader::kPayload, 0},       {0, 1, CWaterMarkReader::kComplete, 0},
        {128, 32, CWaterMarkReader::kComplete, 128}, {129, 3, CWaterMarkReader::kInvalid, 0},
    };
    for (const PayloadCase& c : cases) {
        CWaterMarkReader r;
        r.Start();
        Offer(r, WordBits(0x12345678));
        Offer(r, WordBits(c.length));
        for (int w = 0; w < c.payloadWords; ++w) {
            // Word w holds the bytes 4w+1 to 4w+4, lowest first, so payload byte i is i + 1. The
            // last of 32 words ends in 128, so no byte carries into the next.
            Offer(r, WordBits(0x04030201u + 0x04040404u * static_cast<uint32_t>(w)));
        }
        EXPECT_EQ(r.CurrentState(), c.expectedState) << "length " << c.length;
        uint8_t payload[128] = {};
        MP4_Dec_WaterMarkInfo info{};
        info.payload = payload;
        ASSERT_EQ(r.Get(&info), 0);
        EXPECT_EQ(info.length, c.length);
        EXPECT_EQ(info.received, c.expectedReceived) << "length " << c.length;
        for (int i = 0; i < info.received; ++i) {
            EXPECT_EQ(payload[i], i + 1) << "byte " << i;
        }
    }
}

TEST(WaterMarkReader, CloseKeepsWhatWasCollectedAndStartClearsIt)
{
    CWaterMarkReader r;
    r.Start();
    Offer(r, WordBits(7));
    Offer(r, WordBits(8));
    Offer(r, WordBits(0x44332211));
    r.Close();
    Offer(r, WordBits(0x88776655)); // ignored while off
    uint8_t payload[128] = {};
    MP4_Dec_WaterMarkInfo info{};
    info.payload = payload;
    ASSERT_EQ(r.Get(&info), 0);
    EXPECT_EQ(info.received, 4);
    EXPECT_EQ(payload[3], 0x44);
    // Reset drops the message but does not switch a closed reader back on; that takes Start.
    r.Reset();
    EXPECT_EQ(r.Get(&info), -1);
    EXPECT_FALSE(r.Enabled());
    r.Start();
    EXPECT_TRUE(r.Enabled());
    EXPECT_EQ(r.Get(&info), -1);
}

// A stream whose intra blocks carry the message, one coefficient per block
// between levels that must not count.
std::vector<uint8_t> WatermarkedStream(const std::vector<int>& bits, size_t from, size_t* used)
{
    CTestStreamWriter w;
    w.WriteVol({});
    size_t next = from;
    // The callback runs block by block and moves next along, so the message continues across
    // macroblocks. Once the bits run out it gives level 2, which does not count.
    w.WriteIntraVop(99, 4, [&](int, int) {
        std::vector<int> levels;
        levels.push_back(-6); // negative: no bit
        levels.push_back(next < bits.size() ? 4 + bits[next++] : 2);
        levels.push_back(3); // too small: no bit
        return levels;
    });
    *used = next - from;
    return w.Take();
}

// The message takes 27 words, or 864 bits. One picture has 99 macroblocks of six blocks and so
// holds 594 bits; the other 270 need the second picture, and the reader must keep its place
// between two Decode calls.
TEST(LumacorWaterMark, MessageSpanningPicturesIsReadThroughTheExports)
{
    MP4_Dec_Init(0);
    std::vector<uint8_t> message(100);
    for (size_t i = 0; i < message.size(); ++i) {
        message[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    const auto bits = MessageBits(0xC0FFEE42u, 100, 0x0102, message);
    ASSERT_GT(bits.size(), 99u * 6); // more than one picture holds

    CLumacorRunner runner(176, 144);
    MP4_Dec_WaterMarkInfo info{};
    uint8_t payload[128] = {};
    info.payload = payload;
    EXPECT_EQ(MP4_Dec_WaterMark_Get(runner.Handle(), &info), -1);
    ASSERT_EQ(MP4_Dec_WaterMark_Start(runner.Handle()), 0);
    size_t offset = 0;
    for (int picture = 0; picture < 2; ++picture) {
        size_t used = 0;
        const auto stream = WatermarkedStream(bits, offset, &used);
        offset += used;
        ASSERT_GT(runner.Decode(stream, nullptr), 0);
        if (picture == 0) {
            ASSERT_EQ(MP4_Dec_WaterMark_Get(runner.Handle(), &info), 0);
            EXPECT_LT(info.received, 100);
        }
    }
    ASSERT_EQ(MP4_Dec_WaterMark_Get(runner.Handle(), &info), 0);
    EXPECT_EQ(info.header, 0xC0FFEE42u);
    EXPECT_EQ(info.length, 100);
    EXPECT_EQ(info.auxiliary, 0x0102);
    ASSERT_EQ(info.received, 100);
    EXPECT_EQ(std::memcmp(payload, message.data(), 100), 0);

    // Reset keeps the reader on and starts a new message.
    EXPECT_EQ(MP4_Dec_WaterMark_Reset(runner.Handle()), 0);
    EXPECT_EQ(MP4_Dec_WaterMark_Get(runner.Handle(), &info), -1);
    size_t used = 0;
    // No second Start is made here. One picture holds far more than the 64 bits of header and
    // length, so Get succeeds again if Reset left the reader on.
    ASSERT_GT(runner.Decode(WatermarkedStream(bits, 0, &used), nullptr), 0);
    EXPECT_EQ(MP4_Dec_WaterMark_Get(runner.Handle(), &info), 0);
    EXPECT_EQ(MP4_Dec_WaterMark_Close(runner.Handle()), 0);
}

// The 96 bits of this message fit into one picture, so a reader that was on would have let Get
// succeed.
TEST(LumacorWaterMark, ReaderIsOffUntilStarted)
{
    MP4_Dec_Init(0);
    const auto bits = MessageBits(1, 0, 0, {});
    CLumacorRunner runner(176, 144);
    size_t used = 0;
    ASSERT_GT(runner.Decode(WatermarkedStream(bits, 0, &used), nullptr), 0);
    MP4_Dec_WaterMarkInfo info{};
    EXPECT_EQ(MP4_Dec_WaterMark_Get(runner.Handle(), &info), -1);
}

} // namespace
