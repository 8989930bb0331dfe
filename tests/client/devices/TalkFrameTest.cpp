// The talk frames a captured frame becomes: header by encoding kind, payload encoded, and a
// capture too long for one frame split instead of overrunning the send buffer.
#include "devices/CDevCtrlSession.h"

#include "base/core/G711Codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each frame is copied inside the callback, because the send buffer it is built in ends with this
// function. The builder's own result goes out through ok, which may be null.
std::vector<std::vector<unsigned char>> Frames(int kind, const std::vector<unsigned char>& capture, bool* ok = nullptr)
{
    std::vector<unsigned char> buffer(CDevCtrlSession::kSendBufferSize);
    std::vector<std::vector<unsigned char>> frames;
    const bool built = CDevCtrlSession::BuildTalkFrames(
        kind, capture.data(), static_cast<int>(capture.size()), buffer.data(),
        [&](const unsigned char* frame, int size) { frames.emplace_back(frame, frame + size); });
    if (ok)
        *ok = built;
    return frames;
}

// 16-bit little-endian samples of a ramp.
std::vector<unsigned char> Capture(int bytes)
{
    std::vector<unsigned char> capture(static_cast<size_t>(bytes));
    // The cast wraps at 256, and since 7 is odd the bytes run through all 256 values before
    // repeating. Neighbouring bytes always differ, so a shifted or dropped byte shows up in a
    // comparison.
    for (int i = 0; i < bytes; ++i)
        capture[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7);
    return capture;
}

} // namespace

TEST(TalkFrame, EachKindHasItsHeaderAndPayload)
{
    const std::vector<unsigned char> capture = Capture(640);
    // Kinds 2 and 4 turn each 16-bit sample into one byte, so 640 captured bytes give 320; kinds 0
    // and 1 keep all 640.
    const struct Case {
        int kind;
        unsigned char type, format;
        int payload;
    } cases[] = {{0, 0xF0, 0x07, 640}, {1, 0xF0, 0x07, 640}, {2, 0xFA, 0x0E, 320}, {4, 0xF0, 0x0A, 320}};
    for (const Case& c : cases) {
        const auto frames = Frames(c.kind, capture);
        // This and the size check must stop the test on failure, since the code below takes the
        // first frame and cuts it at byte 8.
        ASSERT_EQ(frames.size(), 1u) << "kind " << c.kind;
        const auto& frame = frames[0];
        ASSERT_EQ(frame.size(), static_cast<size_t>(c.payload + 8)) << "kind " << c.kind;
        const std::vector<unsigned char> head(frame.begin(), frame.begin() + 8);
        // The last two header bytes hold the payload length, low byte first: 640 is 0x0280 and
        // gives 80 02, 320 is 0x0140 and gives 40 01.
        EXPECT_EQ(head,
                  (std::vector<unsigned char>{0x00, 0x00, 0x01, c.type, c.format, 0x02,
                                              static_cast<unsigned char>(c.payload & 0xff),
                                              static_cast<unsigned char>(c.payload >> 8)}))
            << "kind " << c.kind;
        std::vector<unsigned char> expected(static_cast<size_t>(c.payload));
        int length = 0;
        // Kinds 0 and 1 are not compressed, but each byte is shifted by 0x80 with wrap-around:
        // 0x00 becomes 0x80 and 0x87 becomes 0x07.
        if (c.kind == 2)
            EncodeG711A(capture.data(), expected.data(), 640, &length);
        else if (c.kind == 4)
            EncodeG711U(capture.data(), expected.data(), 640, &length);
        else
            for (size_t i = 0; i < expected.size(); ++i)
                expected[i] = static_cast<unsigned char>(capture[i] - 0x80);
        EXPECT_EQ(std::vector<unsigned char>(frame.begin() + 8, frame.end()), expected) << "kind " << c.kind;
    }
}

TEST(TalkFrame, UnknownKindsAreRefused)
{
    for (int kind : {-1, 3, 5, 99}) {
        // Starts as true so that the false checked below can only come from the builder.
        bool ok = true;
        EXPECT_TRUE(Frames(kind, Capture(640), &ok).empty()) << "kind " << kind;
        EXPECT_FALSE(ok) << "kind " << kind;
    }
}

TEST(TalkFrame, ACaptureLongerThanOneFrameIsSplit)
{
    // 10000 bytes of 16-bit samples: 5000 A-law bytes, at most 4088 in one frame.
    const std::vector<unsigned char> capture = Capture(10000);
    const auto frames = Frames(2, capture);
    // The first frame is 8 + 4088 = 4096 bytes; the remaining 912 bytes and their own header make
    // 920.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].size(), 4096u);
    EXPECT_EQ(frames[1].size(), 920u);
    // Without their headers the payloads must equal the capture encoded in one go, which proves
    // that no sample is lost, repeated or cut in half at the split.
    std::vector<unsigned char> joined;
    for (const auto& frame : frames)
        joined.insert(joined.end(), frame.begin() + 8, frame.end());
    std::vector<unsigned char> whole(5000);
    int length = 0;
    EncodeG711A(capture.data(), whole.data(), 10000, &length);
    EXPECT_EQ(joined, whole);

    // The unencoded kinds carry one byte per captured byte.
    const auto raw = Frames(0, Capture(4089));
    // One byte over the limit is enough for a second frame: 8 header bytes and 1 of payload.
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[0].size(), 4096u);
    EXPECT_EQ(raw[1].size(), 9u);
}
