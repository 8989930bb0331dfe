/*
 * Checks the byte-level rules of the wire code by building data with its writers and reading it
 * back with its parsers, or by comparing it with bytes written out by hand. Several inputs are
 * also given in a damaged or extreme form, to pin down what is refused and with which result. The
 * login proofs and the packed time are tested as plain functions. The tests share no state and
 * need neither a device nor a connection, so they can run in any order.
 */
#include "CWireReader.h"
#include "CWireWriter.h"
#include "Quoril.h"
#include "QuorilWire.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quoril::wire;

TEST(QuorilWire, HeaderRoundTripsAndRejectsBadMagicAndOversizedLength)
{
    Bytes message = BuildMessage(kConfigGet, 77, Bytes{1, 2, 3});
    ASSERT_EQ(message.size(), kHeaderSize + 3);
    FrameHeader header;
    ASSERT_EQ(ParseHeader(message.data(), message.size(), header), 0);
    EXPECT_EQ(header.type, kConfigGet);
    EXPECT_EQ(header.sequence, 77u);
    EXPECT_EQ(header.length, 3u);

    Bytes badMagic = message;
    badMagic[0] ^= 0xff;
    EXPECT_EQ(ParseHeader(badMagic.data(), badMagic.size(), header), QUORIL_ERR_PROTOCOL);

    Bytes huge;
    // The header stands alone, with no payload behind it: the length has to be refused from the
    // header itself. kMaxPayload + 1 is the smallest length over the limit.
    AppendHeader(huge, kConfigGet, 1, kMaxPayload + 1);
    EXPECT_EQ(ParseHeader(huge.data(), huge.size(), header), QUORIL_ERR_MESSAGE_TOO_LONG);

    EXPECT_EQ(ParseHeader(message.data(), kHeaderSize - 1, header), QUORIL_ERR_PROTOCOL);
    EXPECT_EQ(ParseHeader(nullptr, 0, header), QUORIL_ERR_PROTOCOL);
}

TEST(QuorilWire, ReaderFailsOnceAReadDoesNotFitAndStaysFailed)
{
    const Bytes data = CWireWriter().U32(5).Text("abc").Take();
    CWireReader reader(data);
    EXPECT_EQ(reader.U32(), 5u);
    EXPECT_EQ(reader.Text(16), "abc");
    EXPECT_TRUE(reader.AtEnd());
    // Nothing is left, so this read gives 0 and marks the reader failed. The failure sticks: the
    // U32 after it gives 0 as well.
    EXPECT_EQ(reader.U8(), 0);
    EXPECT_FALSE(reader.Ok());
    EXPECT_EQ(reader.U32(), 0u);
    EXPECT_EQ(reader.Remaining(), 0u);

    // A text whose length claims more than is there, or more than allowed.
    const Bytes lying = CWireWriter().U32(1000).Raw("ab", 2).Take();
    CWireReader liar(lying);
    // The limit of 2000 admits the claimed 1000, so it is the two bytes really present that make
    // this fail.
    EXPECT_EQ(liar.Text(2000), "");
    EXPECT_FALSE(liar.Ok());
    const Bytes tooLong = CWireWriter().Text("abcdef").Take();
    CWireReader bounded(tooLong);
    // All six bytes are there, but a text over the limit is refused, not cut to its first three.
    EXPECT_EQ(bounded.Text(3), "");
    EXPECT_FALSE(bounded.Ok());
}

TEST(QuorilWire, ProofsDependOnPasswordNonceAndUser)
{
    const Bytes nonce(kNonceSize, 7);
    const Bytes proof = LoginProof("admin", nonce, "admin");
    ASSERT_EQ(proof.size(), kProofSize);
    EXPECT_TRUE(ProofsEqual(proof, LoginProof("admin", nonce, "admin")));
    EXPECT_FALSE(ProofsEqual(proof, LoginProof("admin1", nonce, "admin")));
    EXPECT_FALSE(ProofsEqual(proof, LoginProof("admin", Bytes(kNonceSize, 8), "admin")));
    EXPECT_FALSE(ProofsEqual(proof, LoginProof("admin", nonce, "guest")));
    // Equal up to its end but one byte short: a comparison over the shorter length alone would
    // accept it.
    EXPECT_FALSE(ProofsEqual(proof, Bytes(proof.begin(), proof.end() - 1)));
    EXPECT_NE(RandomBytes(kNonceSize), RandomBytes(kNonceSize));
}

TEST(QuorilWire, PrivateFrameHeadersMatchTheDeviceLayout)
{
    struct Case {
        const char* name;
        Bytes header;
        Bytes expected;
    };
    // Sides are stored in units of eight pixels: 1920 / 8 = 240 = 0xF0 and 1080 / 8 = 135 = 0x87.
    // Numbers go lowest byte first, so the length 1000 = 0x3E8 becomes E8 03 00 00. Audio has two
    // bytes for its length: 100 becomes 64 00.
    Bytes key;
    AppendKeyFrameHeader(key, 25, 1920, 1080, 0x11223344, 1000);
    Bytes predicted;
    AppendPFrameHeader(predicted, 0x01020304);
    Bytes audio;
    AppendAudioFrameHeader(audio, 100);
    const Case cases[] = {
        {"key", key, {0x00, 0x00, 0x01, 0xFC, 0x02, 0x19, 0xF0, 0x87, 0x44, 0x33, 0x22, 0x11, 0xE8, 0x03, 0x00, 0x00}},
        {"predicted", predicted, {0x00, 0x00, 0x01, 0xFD, 0x04, 0x03, 0x02, 0x01}},
        {"audio", audio, {0x00, 0x00, 0x01, 0xFA, 0x0E, 0x02, 0x64, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.header, c.expected);
        FrameInfo info;
        // Only the header is passed although it announces a payload: parsing must succeed before
        // the payload is there.
        ASSERT_TRUE(ParseFrameHeader(c.header.data(), c.header.size(), info));
        EXPECT_EQ(info.headerSize, c.header.size());
    }
    FrameInfo info;
    ASSERT_TRUE(ParseFrameHeader(key.data(), key.size(), info));
    EXPECT_EQ(info.width, 1920);
    EXPECT_EQ(info.height, 1080);
    EXPECT_EQ(info.frameRate, 25);
    EXPECT_EQ(info.payloadLength, 1000u);
    // A key header cut short, and a start code that is not a frame's.
    EXPECT_FALSE(ParseFrameHeader(key.data(), 12, info));
    const unsigned char other[8] = {0, 0, 1, 0xFB, 0, 0, 0, 0};
    EXPECT_FALSE(ParseFrameHeader(other, sizeof other, info));
}

TEST(QuorilWire, PackedFrameTimeKeepsEveryField)
{
    // From the lowest bit up: six bits of seconds, six of minutes, five of hours, five of days,
    // four of months, and the years since 2016 in the top six. The six stored values all differ,
    // so two swapped fields would show.
    const uint32_t packed = PackFrameTime(2026, 12, 31, 23, 59, 58);
    EXPECT_EQ(packed & 0x3f, 58u);
    EXPECT_EQ((packed >> 6) & 0x3f, 59u);
    EXPECT_EQ((packed >> 12) & 0x1f, 23u);
    EXPECT_EQ((packed >> 17) & 0x1f, 31u);
    EXPECT_EQ((packed >> 22) & 0x0f, 12u);
    EXPECT_EQ(packed >> 26, 10u); // 2026 - 2000 - 16
}

// A side past the header's byte (a 4K picture) is kept as 255 units, never wrapped to a
// smaller size.
TEST(QuorilWire, KeyHeaderKeepsSidesPastItsByteAtTheLargestItTells)
{
    Bytes key;
    // In units of eight, 3840 is 480 and 2160 is 270, both past 255. Wrapped to a byte they would
    // be 224 and 14, a picture of 1792 x 112.
    AppendKeyFrameHeader(key, 30, 3840, 2160, 0, 10);
    FrameInfo info;
    ASSERT_TRUE(ParseFrameHeader(key.data(), key.size(), info));
    EXPECT_EQ(info.width, kMaxHeaderSide);
    EXPECT_EQ(info.height, kMaxHeaderSide);
}

// A picture's time rides in an SEI message before the first slice, where decoders pass over
// it; a parameter set or slice of the unit is left as it was.
TEST(QuorilWire, PictureTimeSitsBeforeTheFirstSliceAndReadsBack)
{
    // The units mix three- and four-byte start codes, parameter sets before a slice, zeros at the
    // end of a slice and a 00 00 03 inside one. The last two times, 2^40 and 7,776,000,000, need
    // more than 32 bits.
    struct Case {
        const char* name;
        bool hevc;
        Bytes unit;
        int64_t ticks;
    } cases[] = {
        {"H.264 key frame", false, {0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x65, 0x88, 0, 0, 0}, 0},
        {"H.264 P frame", false, {0, 0, 0, 1, 0x41, 0x9A, 0x00, 0x00, 0x03}, 3000},
        {"H.265 key frame",
         true,
         {0, 0, 0, 1, 0x40, 0x01, 0x0C, 0, 0, 1, 0x42, 0x01, 0, 0, 1, 0x44, 0x01, 0, 0, 1, 0x26, 0x01, 0xAF},
         int64_t(1) << 40},
        {"H.265 P frame", true, {0, 0, 1, 0x02, 0x01, 0xD0}, int64_t(90000) * 3600 * 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t ticks = -1;
        EXPECT_FALSE(FindPictureTime(c.unit.data(), c.unit.size(), c.hevc, ticks));
        Bytes timed = c.unit;
        InsertPictureTime(timed, c.hevc, c.ticks);
        ASSERT_TRUE(FindPictureTime(timed.data(), timed.size(), c.hevc, ticks));
        EXPECT_EQ(ticks, c.ticks);
        // The unit is the same but for the message.
        ASSERT_GT(timed.size(), c.unit.size());
        const size_t added = timed.size() - c.unit.size();
        // Walks to the first difference, then expects the rest of the unit to follow after the
        // added bytes. The walk may run a little into the message, which can begin with the same
        // start code as the slice; the shifted comparison holds there too.
        size_t at = 0;
        while (at < c.unit.size() && timed[at] == c.unit[at])
            ++at;
        EXPECT_TRUE(std::equal(c.unit.begin() + static_cast<long>(at), c.unit.end(),
                               timed.begin() + static_cast<long>(at + added)));
    }
}
