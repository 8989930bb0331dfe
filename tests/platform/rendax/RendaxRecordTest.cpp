// The player's own recordings of a stream port and the conversion of raw recordings to AVI,
// each read back with libavformat.
#include "CRendaxTestStream.h"
#include "QuorilWire.h"

#include "AviProbe.h"
#include "FullDiskRun.h"
#include "RunCaseAlone.h"
#include "QuorilWire.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

// The folder the case run alone below works in.
constexpr const char* kAloneFolder = "ORVANE_TEST_CONVERT_FOLDER";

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

// The stream with a 40 ms sound frame after every video frame, as frames.
std::vector<Bytes> StreamWithSoundFrames(const TestStream& stream)
{
    std::vector<Bytes> frames;
    for (const Bytes& frame : stream.frames) {
        frames.push_back(frame);
        frames.push_back(AudioFrame());
    }
    return frames;
}

// The test stream as an ONVIF camera's comes: each picture carries its time on the picture
// clock (`ticks`), and the key-frame headers claim 25 frames per second whatever the pace,
// dated by the wall clock at `start`.
std::vector<Bytes> TimedFrames(const TestStream& stream, const std::vector<int64_t>& ticks, const QDateTime& start)
{
    using namespace quoril::wire;
    std::vector<Bytes> frames;
    for (size_t i = 0; i < ticks.size(); ++i) {
        const Bytes& framed = stream.frames[i];
        const size_t head = stream.key[i] ? kKeyHeaderSize : kShortHeaderSize;
        Bytes unit(framed.begin() + static_cast<long>(head), framed.end());
        InsertPictureTime(unit, false, ticks[i]);
        Bytes out;
        if (stream.key[i]) {
            const QDateTime when = start.addMSecs(ticks[i] * 1000 / kPictureClock);
            AppendKeyFrameHeader(out, 25, stream.width, stream.height,
                                 PackFrameTime(when.date().year(), when.date().month(), when.date().day(),
                                               when.time().hour(), when.time().minute(), when.time().second()),
                                 static_cast<uint32_t>(unit.size()));
        } else {
            AppendPFrameHeader(out, static_cast<uint32_t>(unit.size()));
        }
        out.insert(out.end(), unit.begin(), unit.end());
        frames.push_back(out);
    }
    return frames;
}

class RendaxRecord : public ::testing::Test
{
protected:
    void TearDown() override { Rendax_CloseStream(kRecordPort); }
    // Records `frames`, fed a frame a block, through the record port into `path`.
    static void RecordThroughPort(const std::vector<Bytes>& frames, const std::string& path)
    {
        ASSERT_EQ(Rendax_OpenStream(kRecordPort, nullptr, 0, 4096000), 1);
        ASSERT_EQ(Rendax_StartDataRecord(kRecordPort, path.c_str(), 0), 1);
        for (const Bytes& frame : frames)
            ASSERT_TRUE(Feed(kRecordPort, frame));
        ASSERT_EQ(Rendax_CloseStream(kRecordPort), 1);
    }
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
        ASSERT_TRUE(Feed(kRecordPort,
                         Bytes(rest.begin() + static_cast<long>(at),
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rendax_ConvertFile(c.source.c_str(), c.target.c_str(), c.kind, nullptr, nullptr), 0) << c.what;
        EXPECT_FALSE(Exists(target)) << c.what;
    }
    EXPECT_TRUE(Exists(onlyP)) << "a source named as target is left alone";
    // The MJPEG camera's recording converts as what it is, never as H.264.
    ASSERT_EQ(Rendax_ConvertFile(jpeg.c_str(), target.c_str(), RENDAX_CONVERT_AVI, nullptr, nullptr), 1);
    const AviProbe avi = ReadAvi(target);
    EXPECT_EQ(avi.videoCodec, AV_CODEC_ID_MJPEG);
    EXPECT_EQ(avi.videoPackets, 30);
}

// A conversion is killed while it writes (the program is ended from outside): nothing is left
// under the AVI's name, so a second conversion is not refused for it, and the second one's AVI
// takes the place of a link there without writing into the file the link led to.
TEST_F(RendaxRecord, AConversionKilledMidwayLeavesNothingAtTheTarget)
{
    const TestStream& stream = EncodedStream(false, 352, 288, 50, 25);
    const std::string source = Path("raw.h264");
    WriteFile(source, StreamWithSound(stream, 0));
    const int status = RunCaseAlone("RendaxRecordAlone.DISABLED_ConvertsUntilKilled", {},
                                    EnvironmentWith({std::string(kAloneFolder) + "=" + m_dir.path().toStdString()}));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const std::string target = Path("raw.avi");
    EXPECT_FALSE(Exists(target));

    const std::string other = Path("someone-else's.avi");
    WriteFile(other, Bytes{'k', 'e', 'p', 't'});
    ASSERT_EQ(::symlink(other.c_str(), target.c_str()), 0);
    ASSERT_EQ(Rendax_ConvertFile(source.c_str(), target.c_str(), RENDAX_CONVERT_AVI, nullptr, nullptr), 1);
    struct stat info = {};
    ASSERT_EQ(::lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadAvi(target).videoPackets, static_cast<int64_t>(stream.frames.size()));
    std::ifstream kept(other, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

// Only in the run above: the process kills itself at the first progress, mid-way through
// writing the AVI.
TEST(RendaxRecordAlone, DISABLED_ConvertsUntilKilled)
{
    const char* folder = std::getenv(kAloneFolder);
    ASSERT_NE(folder, nullptr);
    const std::string source = std::string(folder) + "/raw.h264";
    const std::string target = std::string(folder) + "/raw.avi";
    const RendaxConvertProgress kill = [](int, void*) { std::raise(SIGKILL); };
    Rendax_ConvertFile(source.c_str(), target.c_str(), RENDAX_CONVERT_AVI, kill, nullptr);
}

// A conversion onto a full disk fails as one, DISK_FULL, and leaves no target; once the disk has
// room the same conversion goes through. The disk is played by the space shim in a run of this
// program of its own (the case below).
TEST(RendaxConvertOnAFullDisk, FailsAsDiskFullAndLeavesNoTarget)
{
    EXPECT_TRUE(full_disk::RunCase(ORVANE_DISK_SPACE_SHIM, "RendaxRecord.DISABLED_ConvertsOntoTheFullDisk"));
}

// Only in the run above, under the shim.
TEST_F(RendaxRecord, DISABLED_ConvertsOntoTheFullDisk)
{
    const std::string full = full_disk::Folder();
    ASSERT_FALSE(full.empty());
    const TestStream& stream = EncodedStream(false, 352, 288, 50, 25);
    const std::string source = Path("raw.h264");
    WriteFile(source, StreamWithSound(stream, 0));
    const std::string target = full + "/raw.avi";
    EXPECT_EQ(Rendax_ConvertFile(source.c_str(), target.c_str(), RENDAX_CONVERT_AVI, nullptr, nullptr), 0);
    EXPECT_EQ(Rendax_GetLastError(RENDAX_CONVERT_PORT), RENDAX_ERR_DISK_FULL);
    EXPECT_EQ(full_disk::Contents(), "");

    ASSERT_TRUE(full_disk::SetFreeMiB(100));
    ASSERT_EQ(Rendax_ConvertFile(source.c_str(), target.c_str(), RENDAX_CONVERT_AVI, nullptr, nullptr), 1);
    EXPECT_EQ(Rendax_GetLastError(RENDAX_CONVERT_PORT), RENDAX_OK);
    EXPECT_EQ(ReadAvi(target).videoPackets, static_cast<int64_t>(stream.frames.size()));
}

// Cameras at 30, 60 and 1 pictures a second, and one whose picture came a second late: the
// recording keeps each picture at the time the camera gave it, and the player's file port
// (the local playback) plays each at its time, whatever rate the headers claim.
TEST_F(RendaxRecord, PicturesKeepTheCamerasTimesInTheRecordingAndInItsPlayback)
{
    struct Case {
        const char* what;
        int rate;
        int pictures;
        int lateFrom; // pictures from here on came a second late (-1: none)
    } cases[] = {
        {"30 a second", 30, 60, -1},
        {"60 a second", 60, 120, -1},
        {"1 a second", 1, 8, -1},
        {"a picture a second late", 25, 50, 30},
    };
    const QDateTime start(QDate(2024, 5, 17), QTime(13, 45, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestStream& stream = EncodedStream(false, 352, 288, c.pictures, c.pictures / 2);
        std::vector<int64_t> ticks;
        std::vector<double> seconds;
        for (int i = 0; i < c.pictures; ++i) {
            const int64_t late = c.lateFrom >= 0 && i >= c.lateFrom ? quoril::wire::kPictureClock : 0;
            ticks.push_back(i * quoril::wire::kPictureClock / c.rate + late);
            seconds.push_back(static_cast<double>(ticks.back()) / quoril::wire::kPictureClock);
        }
        const std::vector<Bytes> frames = TimedFrames(stream, ticks, start);

        std::vector<Bytes> withSound;
        for (const Bytes& frame : frames) {
            withSound.push_back(frame);
            withSound.push_back(AudioFrame());
        }
        const std::string path = Path("timed.avi");
        ASSERT_NO_FATAL_FAILURE(RecordThroughPort(withSound, path));

        const AviProbe avi = ReadAvi(path);
        ASSERT_TRUE(avi.opened);
        EXPECT_EQ(avi.frameRate.num, c.rate);
        EXPECT_EQ(avi.frameRate.den, 1);
        ASSERT_EQ(avi.pictureSeconds.size(), seconds.size());
        for (size_t i = 0; i < seconds.size(); ++i)
            EXPECT_NEAR(avi.pictureSeconds[i], seconds[i], 0.5 / c.rate) << "picture " << i;

        // Played back, the recording and the raw stream (as an ONVIF plan recording keeps it)
        // show each picture at its time: stepped through picture by picture, the clock reads
        // the second each was taken.
        const std::string raw = Path("timed.h264");
        WriteFile(raw, Concat(frames));
        for (const std::string& file : {path, raw}) {
            SCOPED_TRACE(file);
            constexpr int kFilePort = 18;
            ASSERT_EQ(Rendax_OpenFile(kFilePort, file.c_str()), 1);
            for (size_t i = 0; i < seconds.size(); ++i) {
                ASSERT_EQ(Rendax_FileNextFrame(kFilePort), 1);
                int64_t played = 0;
                ASSERT_EQ(Rendax_FileGetPlayedTime(kFilePort, &played), 1);
                const int64_t expected = start.addMSecs(static_cast<int64_t>(seconds[i] * 1000)).toSecsSinceEpoch();
                // The key frame's date has whole seconds only.
                EXPECT_LE(std::llabs(played - expected), 1) << "picture " << i;
                if (i + 1 == seconds.size()) {
                    EXPECT_EQ(played, expected) << "the last picture";
                }
            }
            EXPECT_EQ(Rendax_CloseFile(kFilePort), 1);
        }
    }
}

// A 4K camera's pictures: the header's bytes stop at 2040, the recording keeps the size the
// pictures have.
TEST_F(RendaxRecord, ARecordingKeepsAPictureSizePastTheHeadersBytes)
{
    for (const bool h265 : {false, true}) {
        SCOPED_TRACE(h265 ? "H.265" : "H.264");
        const TestStream& stream = EncodedStream(h265, 3840, 2160, 2, 2);
        const std::string path = Path("4k.avi");
        ASSERT_NO_FATAL_FAILURE(RecordThroughPort(stream.frames, path));
        const AviProbe avi = ReadAvi(path);
        ASSERT_TRUE(avi.opened);
        EXPECT_EQ(avi.width, 3840);
        EXPECT_EQ(avi.height, 2160);
        EXPECT_EQ(avi.statedWidth, 3840);
        EXPECT_EQ(avi.statedHeight, 2160);
    }
}

// Cameras that send B-pictures send them after the pictures they refer to, each with the time
// it is shown: H.264 main and high profile and H.265, at 25, 30 and 60 pictures a second. The
// recording has the camera's rate and lasts as long as the pictures it holds.
TEST_F(RendaxRecord, StreamsWithBPicturesRecordAtTheCamerasRateAndLength)
{
    using namespace quoril::wire;
    const std::vector<BCamera>& cameras = BPictureCameras();
    for (size_t camera = 0; camera < cameras.size(); ++camera) {
        const BCamera& c = cameras[camera];
        // Some with sound, as most cameras send it.
        const bool sound = camera % 2 == 0;
        SCOPED_TRACE(c.what);
        const int pictures = 3 * c.rate;
        const ReorderedStream& stream = EncodedBStream(c.h265, c.profile, c.bFrames, c.rate, pictures);
        ASSERT_EQ(stream.payloads.size(), static_cast<size_t>(pictures));
        ASSERT_FALSE(std::is_sorted(stream.shown.begin(), stream.shown.end())) << "the encoder made no B-pictures";
        // As an ONVIF camera's stream comes: each picture carries the time it is shown, the
        // key-frame headers claim 25 a second whatever the rate.
        std::vector<Bytes> frames;
        for (size_t i = 0; i < stream.payloads.size(); ++i) {
            Bytes unit = stream.payloads[i];
            InsertPictureTime(unit, c.h265, stream.shown[i] * kPictureClock / c.rate);
            Bytes out;
            if (stream.key[i])
                AppendKeyFrameHeader(out, 25, stream.width, stream.height, PackFrameTime(2024, 5, 6, 7, 8, 9),
                                     static_cast<uint32_t>(unit.size()));
            else
                AppendPFrameHeader(out, static_cast<uint32_t>(unit.size()));
            out.insert(out.end(), unit.begin(), unit.end());
            frames.push_back(out);
            if (sound)
                frames.push_back(AudioFrame());
        }
        const std::string path = Path("b.avi");
        ASSERT_NO_FATAL_FAILURE(RecordThroughPort(frames, path));

        const AviProbe avi = ReadAvi(path);
        ASSERT_TRUE(avi.opened);
        EXPECT_EQ(avi.videoCodec, c.h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
        EXPECT_EQ(avi.frameRate.num, c.rate);
        EXPECT_EQ(avi.frameRate.den, 1);
        ASSERT_EQ(avi.pictureSeconds.size(), static_cast<size_t>(pictures));
        // As long as the camera took, give or take the pictures held back for the B-pictures.
        const double lasts = avi.pictureSeconds.back() - avi.pictureSeconds.front() + 1.0 / c.rate;
        EXPECT_NEAR(lasts, static_cast<double>(pictures) / c.rate, (c.bFrames + 1.0) / c.rate);
        for (size_t i = 1; i < avi.pictureSeconds.size(); ++i)
            EXPECT_GT(avi.pictureSeconds[i], avi.pictureSeconds[i - 1]) << "picture " << i;
    }
}

// The MPEG-4 Part 2 and MJPEG of older cameras are recorded as what they are, and the
// program's own player plays the recording back picture for picture.
TEST_F(RendaxRecord, OlderCamerasCodecsAreRecordedAndPlayedBack)
{
    for (const bool mjpeg : {false, true}) {
        SCOPED_TRACE(mjpeg ? "MJPEG" : "MPEG-4");
        const TestStream& stream = EncodedOlderStream(mjpeg, 50, 25);
        const std::string path = Path(mjpeg ? "mjpeg.avi" : "mpeg4.avi");
        ASSERT_NO_FATAL_FAILURE(RecordThroughPort(StreamWithSoundFrames(stream), path));
        const AviProbe avi = ReadAvi(path);
        ASSERT_TRUE(avi.opened);
        EXPECT_EQ(avi.videoCodec, mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
        EXPECT_EQ(avi.pictureSeconds.size(), 50u);
        EXPECT_TRUE(avi.firstPictureKey);
        EXPECT_EQ(avi.keyTimes.size(), mjpeg ? 50u : 2u);
        EXPECT_EQ(avi.audioBytes, 50 * 320);
        EXPECT_EQ(avi.frameRate.num, 25);

        constexpr int kFilePort = 18;
        ASSERT_EQ(Rendax_OpenFile(kFilePort, path.c_str()), 1);
        uint32_t frames = 0;
        EXPECT_EQ(Rendax_FileGetVideoFrames(kFilePort, &frames), 1);
        EXPECT_EQ(frames, 50u);
        ASSERT_EQ(Rendax_Play(kFilePort, 0), 1);
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(Rendax_FileNextFrame(kFilePort), 1);
        EXPECT_TRUE(WaitFor([] { return Stats(kFilePort).videoFrames == 30; })) << Stats(kFilePort).videoFrames;
        EXPECT_EQ(Stats(kFilePort).badFrames, 0u);
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_EQ(Rendax_GetPictureSize(kFilePort, &width, &height), 1);
        EXPECT_EQ(width, 352);
        EXPECT_EQ(height, 288);
        EXPECT_EQ(Rendax_CloseFile(kFilePort), 1);
    }
}

// A camera that sends a picture a second: each picture is in the file as soon as it was
// recorded, so a program killed while it records loses at most the last one. The file is read
// back by the program's own player while the recording runs, as after a kill.
TEST_F(RendaxRecord, EveryPictureIsInTheFileAsSoonAsItIsRecorded)
{
    const TestStream& stream = EncodedStream(false, 352, 288, 10, 10);
    std::vector<int64_t> ticks;
    for (int i = 0; i < 10; ++i)
        ticks.push_back(i * quoril::wire::kPictureClock);
    const std::vector<Bytes> frames = TimedFrames(stream, ticks, QDateTime(QDate(2024, 5, 17), QTime(13, 45, 30)));
    const std::string path = Path("slow.avi");
    ASSERT_EQ(Rendax_OpenStream(kRecordPort, nullptr, 0, 4096000), 1);
    ASSERT_EQ(Rendax_StartDataRecord(kRecordPort, path.c_str(), 0), 1);
    constexpr int kFilePort = 18;
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(Feed(kRecordPort, frames[i]));
        if (i == 0)
            continue;
        SCOPED_TRACE(i);
        ASSERT_EQ(Rendax_OpenFile(kFilePort, path.c_str()), 1);
        uint32_t inFile = 0;
        EXPECT_EQ(Rendax_FileGetVideoFrames(kFilePort, &inFile), 1);
        EXPECT_GE(inFile, i) << "pictures recorded: " << i + 1;
        EXPECT_EQ(Rendax_CloseFile(kFilePort), 1);
    }
    ASSERT_EQ(Rendax_CloseStream(kRecordPort), 1);
}

TEST_F(RendaxRecord, ARecordingWhoseDiskTakesNothingMoreSaysSo)
{
    // /dev/full refuses every write as a full disk does; the port's statistics are how the
    // caller learns that its recording writes nothing any more. A file that takes its writes
    // says nothing of the kind.
    const TestStream& stream = EncodedStream(false, 352, 288, 50, 25);
    for (const char* target : {"/dev/full", "taken.avi"}) {
        SCOPED_TRACE(target);
        const bool full = target[0] == '/';
        if (full && !Exists(target))
            GTEST_SKIP() << "no /dev/full";
        const std::string path = full ? std::string(target) : Path(target);
        ASSERT_EQ(Rendax_OpenStream(kRecordPort, nullptr, 0, 4096000), 1);
        ASSERT_EQ(Rendax_StartDataRecord(kRecordPort, path.c_str(), 0), 1);
        for (const Bytes& frame : stream.frames)
            ASSERT_TRUE(Feed(kRecordPort, frame));
        RendaxPortStats stats;
        ASSERT_EQ(Rendax_GetPortStats(kRecordPort, &stats), 1);
        EXPECT_EQ(stats.recordFailed, full ? static_cast<uint32_t>(RENDAX_ERR_DISK_FULL) : 0u);
        ASSERT_EQ(Rendax_StopDataRecord(kRecordPort), 1);
        ASSERT_EQ(Rendax_GetPortStats(kRecordPort, &stats), 1);
        EXPECT_EQ(stats.recordFailed, 0u) << "no recording runs";
        ASSERT_EQ(Rendax_CloseStream(kRecordPort), 1);
    }
}

} // namespace
