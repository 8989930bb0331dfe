/*
 * These tests build camera-style byte streams in memory, push them through the Flumet C API and
 * compare what comes out with what went in. Small builders wrap NAL units or audio bytes in frame
 * headers whose length field matches the payload, and Join puts them end to end. Feed hands the
 * bytes to the parser and calls Drain after each input, which takes frames until the parser
 * answers 0. Unfinished bytes stay inside the parser between calls, so two Feeds on one parser
 * continue the same stream. Bytes that form no whole frame come back as frames with valid 0, and
 * the tests check those as well.
 */
#include "Flumet.h"
#include "QuorilWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace quoril::wire;

namespace {

// Lets unique_ptr release the C handle. unique_ptr doesn't call its deleter on a null pointer, so
// a refused Flumet_Create leaves an empty Parser.
struct ParserDeleter {
    void operator()(FlumetParser* parser) const { Flumet_Destroy(parser); }
};
using Parser = std::unique_ptr<FlumetParser, ParserDeleter>;

// The default buffer is larger than the streams built here; tests about lack of room pass
// FLUMET_MIN_BUFFER instead.
Parser MakeParser(int bufferSize = 1024000)
{
    return Parser(Flumet_Create(FLUMET_MODE_STREAM, bufferSize));
}

// What a test keeps of a frame: the bytes are copied, the parser's pointer lives only until the
// next call.
struct Frame {
    Bytes bytes;
    int valid = 0;
    int type = 0;
    int subType = 0;
    int codec = 0;
};

// Annex B NAL units: a start code, the NAL header byte, then filler that holds no start code.
Bytes Nal(unsigned char header, size_t size, unsigned char fill)
{
    // Sized once and then filled: growing a five-byte vector makes GCC 12 at -O3 report a
    // false out-of-bounds move.
    Bytes nal(5 + size, fill);
    // Overwrites the first five filler bytes, so the size argument counts only what follows the
    // header byte: Nal(0x67, 12, 0x42) is 17 bytes long.
    const unsigned char head[] = {0, 0, 0, 1, header};
    std::copy(std::begin(head), std::end(head), nal.begin());
    return nal;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Fixed rather than the current time, so that the packedTime read back can be compared exactly.
const uint32_t kTime = PackFrameTime(2024, 5, 17, 13, 45, 30);

// The header carries the payload's exact size, and the parser finds the frame's end from it.
// H264Key, for example, has 17 + 9 + 305 = 331 payload bytes behind a 16-byte header, 347 in all.
Bytes KeyFrame(const Bytes& payload, int frameRate = 25, int width = 352, int height = 288)
{
    Bytes out;
    AppendKeyFrameHeader(out, frameRate, width, height, kTime, static_cast<uint32_t>(payload.size()));
    return Join({out, payload});
}

Bytes PFrame(const Bytes& payload)
{
    Bytes out;
    AppendPFrameHeader(out, static_cast<uint32_t>(payload.size()));
    return Join({out, payload});
}

// The length field has 16 bits, so the payload must not exceed 65535 bytes; Audio() passes 320.
Bytes AudioFrame(const Bytes& payload)
{
    Bytes out;
    AppendAudioFrameHeader(out, static_cast<uint16_t>(payload.size()));
    return Join({out, payload});
}

// The low five bits of an H.264 header byte give the NAL type: 0x67 is 7 (SPS), 0x68 is 8 (PPS)
// and 0x65 is 5 (IDR slice).
Bytes H264Key()
{
    return KeyFrame(Join({Nal(0x67, 12, 0x42), Nal(0x68, 4, 0xCE), Nal(0x65, 300, 0x88)}));
}
// H.265 keeps the type in bits 1 to 6: 0x40 is 32 (VPS), 0x42 is 33 (SPS), 0x44 is 34 (PPS) and
// 0x26 is 19 (an IDR slice). The first byte thus differs from the H.264 key frame's 0x67.
Bytes H265Key()
{
    return KeyFrame(Join({Nal(0x40, 20, 0x0C), Nal(0x42, 30, 0x01), Nal(0x44, 6, 0xC1), Nal(0x26, 300, 0xAF)}));
}
Bytes H264P(size_t size = 90)
{
    return PFrame(Nal(0x41, size, 0x9A));
}
Bytes H265P()
{
    return PFrame(Nal(0x02, 120, 0x55));
}
// A-law bytes may happen to look like a frame header; an audio frame is still one frame.
Bytes Audio()
{
    return AudioFrame(Join({Bytes(100, 0xD5), Bytes{0, 0, 1, 0xFC, 0x02, 0x19}, Bytes(214, 0x55)}));
}

// A result of 1 means a frame was filled in and 0 that more input is needed. A negative error also
// ends the loop, and the check after it then fails the test.
std::vector<Frame> Drain(FlumetParser* parser)
{
    std::vector<Frame> frames;
    FlumetFrame frame;
    int result;
    while ((result = Flumet_GetNextFrame(parser, &frame)) == 1) {
        EXPECT_GT(frame.length, 0);
        // Filled by position, in the order of Frame's members. The last four are all int, so a
        // swapped pair would still compile.
        frames.push_back(
            {Bytes(frame.data, frame.data + frame.length), frame.valid, frame.frameType, frame.subType, frame.codec});
    }
    EXPECT_EQ(result, 0);
    return frames;
}

// Feeds the whole block, taking frames whenever the buffer has no room left.
std::vector<Frame> Feed(FlumetParser* parser, const unsigned char* data, size_t size)
{
    std::vector<Frame> frames;
    while (size > 0) {
        const int taken = Flumet_InputData(parser, data, static_cast<int>(size));
        EXPECT_GE(taken, 0);
        // EXPECT_GE only records the failure. Without this break a negative count would move the
        // pointer backwards and make size grow.
        if (taken < 0)
            break;
        data += taken;
        size -= static_cast<size_t>(taken);
        std::vector<Frame> more = Drain(parser);
        // Taking nothing is fine only when the buffer was full and draining it gave frames, which
        // makes room for the next round. If neither happened, the loop would never end, hence the
        // break below.
        EXPECT_TRUE(taken > 0 || !more.empty()) << "the parser takes nothing and gives nothing";
        if (taken == 0 && more.empty())
            break;
        frames.insert(frames.end(), more.begin(), more.end());
    }
    return frames;
}

std::vector<Frame> Feed(FlumetParser* parser, const Bytes& data)
{
    return Feed(parser, data.data(), data.size());
}

std::vector<Frame> ValidOnly(const std::vector<Frame>& frames)
{
    std::vector<Frame> valid;
    for (const Frame& frame : frames)
        if (frame.valid)
            valid.push_back(frame);
    return valid;
}

size_t InvalidBytes(const std::vector<Frame>& frames)
{
    size_t bytes = 0;
    for (const Frame& frame : frames)
        if (!frame.valid)
            bytes += frame.bytes.size();
    return bytes;
}

// ASSERT_EQ leaves only this helper, not the calling test. It keeps the loop from indexing past
// the end of a shorter result.
void ExpectFrames(const std::vector<Frame>& got, const std::vector<Bytes>& want, const std::string& where)
{
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].valid, 1) << where << " frame " << i;
        EXPECT_EQ(got[i].bytes, want[i]) << where << " frame " << i;
    }
}

TEST(Flumet, FramesSplitAtEveryByteOffsetAreJoined)
{
    const std::vector<Bytes> frames = {H264Key(), H264P(), Audio(), H264P(40), H264Key()};
    const Bytes stream = Join({frames[0], frames[1], frames[2], frames[3], frames[4]});
    // Both ends are included: at split 0 and at the full size one of the two Feeds is empty and
    // makes no parser call.
    for (size_t split = 0; split <= stream.size(); ++split) {
        Parser parser = MakeParser();
        std::vector<Frame> got = Feed(parser.get(), stream.data(), split);
        std::vector<Frame> rest = Feed(parser.get(), stream.data() + split, stream.size() - split);
        got.insert(got.end(), rest.begin(), rest.end());
        ExpectFrames(got, frames, "split at " + std::to_string(split));
        // Stops at the first bad split, since one fault would probably repeat at many offsets.
        if (HasFailure())
            return;
    }
}

TEST(Flumet, FramesTellTheirTypeAndTheKeyFrameHeader)
{
    Parser parser = MakeParser();
    const Bytes key = KeyFrame(Nal(0x67, 10, 0x42), 60, 1920, 1080);
    ASSERT_EQ(Flumet_InputData(parser.get(), key.data(), static_cast<int>(key.size())), static_cast<int>(key.size()));
    FlumetFrame frame;
    ASSERT_EQ(Flumet_GetNextFrame(parser.get(), &frame), 1);
    EXPECT_EQ(frame.valid, 1);
    EXPECT_EQ(frame.frameType, FLUMET_FRAME_VIDEO);
    EXPECT_EQ(frame.subType, FLUMET_VIDEO_KEY);
    EXPECT_EQ(frame.codec, FLUMET_CODEC_H264);
    EXPECT_EQ(frame.headerLength, 16);
    EXPECT_EQ(frame.frameRate, 60);
    EXPECT_EQ(frame.width, 1920);
    EXPECT_EQ(frame.height, 1080);
    EXPECT_EQ(frame.packedTime, kTime);

    const Bytes audio = Audio();
    ASSERT_EQ(Flumet_InputData(parser.get(), audio.data(), static_cast<int>(audio.size())),
              static_cast<int>(audio.size()));
    ASSERT_EQ(Flumet_GetNextFrame(parser.get(), &frame), 1);
    EXPECT_EQ(frame.valid, 1);
    EXPECT_EQ(frame.frameType, FLUMET_FRAME_AUDIO);
    EXPECT_EQ(frame.subType, FLUMET_AUDIO_ALAW);
    EXPECT_EQ(frame.sampleRate, 8000);
    EXPECT_EQ(frame.sampleBits, 8);
    EXPECT_EQ(frame.channels, 1);
    EXPECT_EQ(frame.headerLength, 8);
    EXPECT_EQ(frame.length, static_cast<int>(audio.size()));
    // Nothing may be left over: the header look-alike inside the audio payload must not surface as
    // a second frame.
    EXPECT_EQ(Flumet_GetNextFrame(parser.get(), &frame), 0);
}

TEST(Flumet, ResyncsOnTheNextHeaderAfterGarbage)
{
    struct Case {
        const char* name;
        Bytes garbage;
    };
    // The last case ends in 0, 0, 1 and is followed directly by a real header, so the search must
    // not swallow the start of that header when the prefix turns out to lead nowhere.
    const Case cases[] = {
        {"text", Bytes{'n', 'o', 'i', 's', 'e', ' ', 'h', 'e', 'r', 'e'}},
        {"zeros", Bytes(37, 0)},
        {"start code of no frame type", Bytes{0, 0, 1, 0xFB, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"key header with a wrong codec byte", Bytes{0, 0, 1, 0xFC, 0x07, 25, 44, 36, 0, 0, 0, 0, 4, 0, 0, 0}},
        {"audio header with a wrong marker", Bytes{0, 0, 1, 0xFA, 0x0F, 0x02, 4, 0}},
        {"start code prefix", Bytes{0x11, 0, 0, 1}},
    };
    const std::vector<Bytes> frames = {H264Key(), H264P(), Audio(), H264P()};
    for (const Case& c : cases) {
        const Bytes stream =
            Join({c.garbage, frames[0], frames[1], c.garbage, frames[2], c.garbage, c.garbage, frames[3]});
        Parser parser = MakeParser();
        const std::vector<Frame> got = Feed(parser.get(), stream);
        ExpectFrames(ValidOnly(got), frames, c.name);
        // The garbage is inserted four times, twice in a row before the last frame. Bytes are
        // summed rather than frames counted, because neighbouring garbage may come out in one
        // piece or several: for the ten-byte text the sum is 40.
        EXPECT_EQ(InvalidBytes(got), 4 * c.garbage.size()) << c.name;
        EXPECT_EQ(got.front().valid, 0) << c.name << ": garbage first is reported as a break";
    }
}

TEST(Flumet, AFrameCutShortByTheNextHeaderIsInvalid)
{
    const Bytes whole = H264P(200);
    // The header promises 205 payload bytes but the whole piece is only 120 bytes long, so the
    // next key header arrives before the promised end.
    const Bytes cut(whole.begin(), whole.begin() + 120);
    const Bytes key = H264Key();
    Parser parser = MakeParser();
    const std::vector<Frame> got = Feed(parser.get(), Join({H264Key(), cut, key}));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].valid, 1);
    EXPECT_EQ(got[1].valid, 0);
    EXPECT_EQ(got[1].type, FLUMET_FRAME_VIDEO);
    EXPECT_EQ(got[1].bytes, cut);
    EXPECT_EQ(got[2].valid, 1);
    EXPECT_EQ(got[2].bytes, key);
}

TEST(Flumet, ATruncatedLastFrameIsNeverHandedOut)
{
    const Bytes whole = H264P(200);
    // The cuts run from three bytes in to one byte short of the end. With no later header to prove
    // the frame broken, the parser has to wait and report nothing, not even an invalid frame.
    for (size_t cutAt : {size_t{3}, size_t{8}, size_t{9}, whole.size() - 1}) {
        Parser parser = MakeParser();
        const std::vector<Frame> got =
            Feed(parser.get(), Join({H264Key(), Bytes(whole.begin(), whole.begin() + cutAt)}));
        ASSERT_EQ(ValidOnly(got).size(), 1u) << cutAt;
        EXPECT_EQ(got.size(), 1u) << cutAt;
        // The rest completes it.
        const std::vector<Frame> rest = Feed(parser.get(), Bytes(whole.begin() + cutAt, whole.end()));
        ExpectFrames(rest, {whole}, "completed at " + std::to_string(cutAt));
    }
}

TEST(Flumet, ALengthBeyondTheBufferIsInvalidAndSkipped)
{
    struct Case {
        const char* name;
        Bytes header;
        int type;
    };
    Bytes pHeader;
    AppendPFrameHeader(pHeader, 5000);
    Bytes hugeP;
    // Read as a signed 32-bit number this length is -1, and adding a header size to it in 32 bits
    // wraps to a small value; neither may pass for a length that fits.
    AppendPFrameHeader(hugeP, 0xFFFFFFFFu);
    Bytes hugeKey;
    // 0xFFFFFFF0 plus the 16-byte key header is exactly 2^32, which is 0 in 32-bit arithmetic.
    AppendKeyFrameHeader(hugeKey, 25, 352, 288, kTime, 0xFFFFFFF0u);
    const Case cases[] = {
        {"P frame longer than the buffer", pHeader, FLUMET_FRAME_VIDEO},
        {"P frame of 4 GiB", hugeP, FLUMET_FRAME_VIDEO},
        {"key frame of 4 GiB", hugeKey, FLUMET_FRAME_VIDEO},
    };
    for (const Case& c : cases) {
        Parser parser = MakeParser(FLUMET_MIN_BUFFER);
        const std::vector<Frame> got = Feed(parser.get(), Join({c.header, Bytes(100, 0x77), H264P(), Audio()}));
        // One invalid frame for the header and two valid ones are the minimum; the 100 filler
        // bytes may add further invalid frames.
        ASSERT_GE(got.size(), 3u) << c.name;
        EXPECT_EQ(got[0].valid, 0) << c.name;
        EXPECT_EQ(got[0].type, c.type) << c.name;
        EXPECT_EQ(got[0].bytes, c.header) << c.name;
        ExpectFrames(ValidOnly(got), {H264P(), Audio()}, c.name);
    }
}

TEST(Flumet, ABlockLargerThanTheBufferIsTakenInParts)
{
    std::vector<Bytes> frames;
    Bytes stream;
    for (int i = 0; i < 40; ++i) {
        // Keys fall at 0, 10, 20 and 30. Each P frame has its own size, so a lost or reordered one
        // shows in the comparison.
        frames.push_back(i % 10 == 0 ? H264Key() : H264P(300 + i));
        stream.insert(stream.end(), frames.back().begin(), frames.back().end());
    }
    ASSERT_GT(stream.size(), 3u * FLUMET_MIN_BUFFER);
    Parser parser = MakeParser(FLUMET_MIN_BUFFER);
    const int taken = Flumet_InputData(parser.get(), stream.data(), static_cast<int>(stream.size()));
    // The buffer is empty at first, so it takes exactly its capacity, wherever that falls within a
    // frame. The drain below frees the complete frames, and Feed goes on from the first byte not
    // taken.
    EXPECT_EQ(taken, FLUMET_MIN_BUFFER);
    std::vector<Frame> got = Drain(parser.get());
    const std::vector<Frame> rest =
        Feed(parser.get(), stream.data() + taken, stream.size() - static_cast<size_t>(taken));
    got.insert(got.end(), rest.begin(), rest.end());
    ExpectFrames(got, frames, "in parts");
}

TEST(Flumet, TheCodecComesFromTheKeyFramesFirstNalUnit)
{
    Parser parser = MakeParser();
    const std::vector<Frame> got = Feed(parser.get(), Join({H264P(), H265Key(), H265P(), H265P(), H264Key(), H264P()}));
    ASSERT_EQ(got.size(), 6u);
    // The first P frame comes before any key frame and is reported as H.264. After that, each P
    // frame takes the codec of the latest key frame.
    const int want[] = {FLUMET_CODEC_H264, FLUMET_CODEC_H265, FLUMET_CODEC_H265,
                        FLUMET_CODEC_H265, FLUMET_CODEC_H264, FLUMET_CODEC_H264};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].valid, 1) << i;
        EXPECT_EQ(got[i].codec, want[i]) << i;
    }
    EXPECT_EQ(got[1].subType, FLUMET_VIDEO_KEY);
    EXPECT_EQ(got[2].subType, FLUMET_VIDEO_P);
}

// Cameras of other makers relayed in the maker's frames: MPEG-4 Part 2 and MJPEG key frames
// name their codec in the header's codec byte. A JPEG picture's coded bytes may look like a
// frame header; the frame is taken at its length, not cut there.
TEST(Flumet, OlderCodecsAreNamedByTheHeaderAndJpegBytesDoNotCutTheirFrame)
{
    Bytes mpeg4Key;
    const Bytes vop = Join({{0, 0, 1, 0x20, 0x11, 0x22}, {0, 0, 1, 0xB6, 0x10, 0x20, 0x30}});
    AppendKeyFrameHeader(mpeg4Key, 25, 704, 576, kTime, static_cast<uint32_t>(vop.size()), kCodecMpeg4);
    mpeg4Key.insert(mpeg4Key.end(), vop.begin(), vop.end());
    const Bytes mpeg4P = PFrame({0, 0, 1, 0xB6, 0x50, 0x60});
    Bytes jpegKey;
    // The look-alike header starts at offset 3 of this 53-byte picture. Sending the frame twice,
    // then an H.264 key, shows that the parser lands on the right byte afterwards and that the
    // codec changes back.
    const Bytes jpeg =
        Join({{0xFF, 0xD8, 0x12, 0x00, 0x00, 0x01, 0xFC, 0x02, 0x19, 0x58, 0x48}, Bytes(40, 0x5A), {0xFF, 0xD9}});
    AppendKeyFrameHeader(jpegKey, 25, 704, 576, kTime, static_cast<uint32_t>(jpeg.size()), kCodecMjpeg);
    jpegKey.insert(jpegKey.end(), jpeg.begin(), jpeg.end());
    Parser parser = MakeParser();
    const std::vector<Frame> got = Feed(parser.get(), Join({mpeg4Key, mpeg4P, jpegKey, jpegKey, H264Key()}));
    ASSERT_EQ(got.size(), 5u);
    const int want[] = {FLUMET_CODEC_MPEG4, FLUMET_CODEC_MPEG4, FLUMET_CODEC_MJPEG, FLUMET_CODEC_MJPEG,
                        FLUMET_CODEC_H264};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].valid, 1) << i;
        EXPECT_EQ(got[i].codec, want[i]) << i;
    }
    EXPECT_EQ(got[2].bytes, jpegKey);
}

TEST(Flumet, BadArgumentsAreRefused)
{
    EXPECT_EQ(Flumet_Create(1, 1024000), nullptr);
    EXPECT_EQ(Flumet_Create(FLUMET_MODE_STREAM, 0), nullptr);
    EXPECT_EQ(Flumet_Create(FLUMET_MODE_STREAM, -5), nullptr);
    // This and the next line go one past each end of the accepted range.
    EXPECT_EQ(Flumet_Create(FLUMET_MODE_STREAM, FLUMET_MIN_BUFFER - 1), nullptr);
    EXPECT_EQ(Flumet_Create(FLUMET_MODE_STREAM, FLUMET_MAX_BUFFER + 1), nullptr);

    const unsigned char byte = 0;
    FlumetFrame frame;
    EXPECT_EQ(Flumet_InputData(nullptr, &byte, 1), FLUMET_ERR_INVALID_HANDLE);
    EXPECT_EQ(Flumet_GetNextFrame(nullptr, &frame), FLUMET_ERR_INVALID_HANDLE);
    Parser parser = MakeParser();
    EXPECT_EQ(Flumet_InputData(parser.get(), &byte, -1), FLUMET_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(Flumet_InputData(parser.get(), nullptr, 4), FLUMET_ERR_INVALID_ARGUMENT);
    // A null pointer is accepted when the length is 0, as there is nothing to read.
    EXPECT_EQ(Flumet_InputData(parser.get(), nullptr, 0), 0);
    EXPECT_EQ(Flumet_GetNextFrame(parser.get(), nullptr), FLUMET_ERR_INVALID_ARGUMENT);
    // The refused calls above must have left no bytes in the parser.
    EXPECT_EQ(Flumet_GetNextFrame(parser.get(), &frame), 0);
    Flumet_Destroy(nullptr);
}

} // namespace
