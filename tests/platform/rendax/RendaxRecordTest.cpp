// The player's own recordings of a stream port and the conversion of raw recordings to AVI,
// each read back with libavformat.
#include "CRendaxTestStream.h"
#include "QuorilWire.h"

#include "AviProbe.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr int kRecordPort = 17;

Bytes Concat(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// The test stream's frames with a 40 ms sound frame after every video frame from `soundFrom`.
Bytes StreamWithSound(const TestStream& stream, size_t soundFrom)
{
    std::vector<Bytes> parts;
    for (size_t i = 0; i < stream.frames.size(); ++i) {
        parts.push_back(stream.frames[i]);
        if (i >= soundFrom)
            parts.push_back(AudioFrame());
    }
    return Concat(parts);
}

class RendaxRecord : public ::testing::Test {
protected:
    void TearDown() override { Rendax_CloseStream(kRecordPort); }
    std::string Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)).toStdString(); }
    QTemporaryDir m_dir;
};

TEST_F(RendaxRecord, APortRecordsFromItsFirstKeyFrameWithItsSound)
{
    const TestStream& stream = EncodedStream(false, 352, 288, 50, 25);
    ASSERT_EQ(Rendax_OpenStream(kRecordPort, nullptr, 0, 4096000), 1);
    ASSERT_EQ(Rendax_Play(kRecordPort, 0), 1);
    // Frames before the recording starts and P frames before its first key frame stay out.
    for (size_t i = 0; i < 10; ++i)
        ASSERT_TRUE(Feed(kRecordPort, stream.frames[i]));
    const std::string path = Path("port.avi");
    ASSERT_EQ(Rendax_StartDataRecord(kRecordPort, path.c_str(), 0), 1);
    EXPECT_EQ(Rendax_StartDataRecord(kRecordPort, path.c_str(), 0), 0) << "a second start on a recording port";
    Bytes rest;
    for (size_t i = 10; i < stream.frames.size(); ++i) {
        rest.insert(rest.end(), stream.frames[i].begin(), stream.frames[i].end());
        const Bytes sound = AudioFrame();
        rest.insert(rest.end(), sound.begin(), sound.end());
    }
    // Blocks cut across frames, as a device sends them.
    for (size_t at = 0; at < rest.size(); at += 1000)
        ASSERT_TRUE(Feed(kRecordPort, Bytes(rest.begin() + static_cast<long>(at),
                                      rest.begin() + static_cast<long>(std::min(rest.size(), at + 1000)))));
    ASSERT_EQ(Rendax_StopDataRecord(kRecordPort), 1);
    EXPECT_EQ(Rendax_StopDataRecord(kRecordPort), 0) << "nothing left to stop";

    const AviProbe avi = ReadAvi(path);
    ASSERT_TRUE(avi.opened);
    EXPECT_EQ(avi.format, "avi");
    EXPECT_EQ(avi.videoCodec, AV_CODEC_ID_H264);
    EXPECT_EQ(avi.width, 352);
    EXPECT_EQ(avi.height, 288);
    // From the key frame at 25 to the end.
    EXPECT_EQ(avi.videoPackets, 25);
    EXPECT_EQ(avi.videoFramesInHeader, 25);
    EXPECT_EQ(avi.keyPackets, 1);
    EXPECT_EQ(avi.keyTimes.size(), 1u);
    EXPECT_EQ(avi.audioCodec, AV_CODEC_ID_PCM_ALAW);
    EXPECT_EQ(avi.audioBytes, 25 * 320);

    // The player's file ports play its own recording, with the key frame's date.
    constexpr int kFilePort = 18;
    ASSERT_EQ(Rendax_OpenFile(kFilePort, path.c_str()), 1);
    uint32_t frames = 0;
    EXPECT_EQ(Rendax_FileGetVideoFrames(kFilePort, &frames), 1);
    EXPECT_EQ(frames, 25u);
    EXPECT_EQ(Rendax_CloseFile(kFilePort), 1);
}

TEST_F(RendaxRecord, ClosingTheStreamEndsItsRecordingAndWrongCallsAreRefused)
{
    const TestStream& stream = EncodedStream(true, 352, 288, 50, 25);
    const std::string path = Path("h265.avi");
    EXPECT_EQ(Rendax_StartDataRecord(kRecordPort, path.c_str(), 0), 0) << "the port is not open";
    ASSERT_EQ(Rendax_OpenStream(kRecordPort, nullptr, 0, 4096000), 1);
    EXPECT_EQ(Rendax_StartDataRecord(kRecordPort, nullptr, 0), 0);
    EXPECT_EQ(Rendax_StartDataRecord(kRecordPort, Path("missing/folder/x.avi").c_str(), 0), 0);
    ASSERT_EQ(Rendax_StartDataRecord(kRecordPort, path.c_str(), 0), 1);
    for (const Bytes& frame : stream.frames)
        ASSERT_TRUE(Feed(kRecordPort, frame));
    ASSERT_EQ(Rendax_CloseStream(kRecordPort), 1);

    const AviProbe avi = ReadAvi(path);
    ASSERT_TRUE(avi.opened);
    EXPECT_EQ(avi.videoCodec, AV_CODEC_ID_HEVC);
    EXPECT_EQ(avi.videoPackets, 50);
    EXPECT_EQ(avi.audioCodec, AV_CODEC_ID_NONE);
    EXPECT_EQ(Rendax_StopDataRecord(kRecordPort), 0);
}

TEST_F(RendaxRecord, ARawRecordingConvertsWithEveryFrameAndProgress)
{
    const TestStream& stream = EncodedStream(false, 352, 288, 50, 25);
    const std::string source = Path("raw.h264");
    WriteFile(source, StreamWithSound(stream, 0));
    const std::string target = Path("raw.avi");
    std::vector<int> progress;
    const RendaxConvertProgress note = [](int permille, void* user) {
        static_cast<std::vector<int>*>(user)->push_back(permille);
    };
    ASSERT_EQ(Rendax_ConvertFile(source.c_str(), target.c_str(), RENDAX_CONVERT_AVI, note, &progress), 1);

    const AviProbe avi = ReadAvi(target);
    ASSERT_TRUE(avi.opened);
    EXPECT_EQ(avi.videoPackets, static_cast<int64_t>(stream.frames.size()));
    EXPECT_EQ(avi.keyPackets, 2);
    EXPECT_EQ(avi.audioBytes, 50 * 320);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1000);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LT(progress[i - 1], progress[i]);
}

TEST_F(RendaxRecord, AConversionThatCannotSucceedLeavesNoTarget)
{
    const std::string target = Path("out.avi");
    const std::string garbage = Path("garbage.h264");
    WriteFile(garbage, Bytes(100000, 0x42));
    const std::string empty = Path("empty.h264");
    WriteFile(empty, Bytes());
    const std::string onlyP = Path("p.h264");
    const TestStream& stream = EncodedStream(false, 352, 288, 50, 25);
    WriteFile(onlyP, Concat({stream.frames.begin() + 1, stream.frames.begin() + 24}));
    // An MJPEG camera's raw recording, whose JPEG bytes happen to look like an H.264 SPS: the
    // AVI, made for H.264 and H.265, cannot take it.
    const std::string jpeg = Path("jpeg.h265");
    Bytes jpegFrames;
    const Bytes picture{0xFF, 0xD8, 0x00, 0x00, 0x01, 0x67, 0x42, 0x00, 0x1E, 0xFF, 0xD9};
    for (int i = 0; i < 30; ++i) {
        quoril::wire::AppendKeyFrameHeader(jpegFrames, 25, 704, 576, quoril::wire::PackFrameTime(2024, 5, 6, 7, 8, 9),
                                           static_cast<uint32_t>(picture.size()), quoril::wire::kCodecMjpeg);
        jpegFrames.insert(jpegFrames.end(), picture.begin(), picture.end());
    }
    WriteFile(jpeg, jpegFrames);

    struct Case {
        const char* what;
        std::string source;
        std::string target;
        int kind;
    } cases[] = {
        {"not the private stream", garbage, target, RENDAX_CONVERT_AVI},
        {"an empty file", empty, target, RENDAX_CONVERT_AVI},
        {"no key frame", onlyP, target, RENDAX_CONVERT_AVI},
        {"a missing source", Path("none.h264"), target, RENDAX_CONVERT_AVI},
        {"the source as target", onlyP, onlyP, RENDAX_CONVERT_AVI},
        {"another kind", onlyP, target, 1},
        {"MJPEG pictures", jpeg, target, RENDAX_CONVERT_AVI},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rendax_ConvertFile(c.source.c_str(), c.target.c_str(), c.kind, nullptr, nullptr), 0) << c.what;
        EXPECT_FALSE(Exists(target)) << c.what;
    }
    EXPECT_TRUE(Exists(onlyP)) << "a source named as target is left alone";
}

} // namespace
