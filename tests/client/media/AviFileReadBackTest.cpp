// AVI files recorded from the simulator's pictures and sound, the way a decode channel records:
// the framed stream is cut into blocks, split into frames by the stream reader and written
// frame by frame; libavformat and libavcodec then read them as any player would.
#include "media/AviFileWriter.h"

#include "AviProbe.h"
#include "CSimMedia.h"
#include "Rendax.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Recorded {
    int videoChunks = 0;
    int audioChunks = 0;
    int64_t audioSamples = 0;
};

struct ParserDeleter {
    void operator()(FlumetParser* parser) const { Flumet_Destroy(parser); }
};
constexpr int kAudioFrameMs = 40;
constexpr size_t kBlockSize = 777; // blocks cut across frame boundaries

// Records `seconds` of the simulator's main stream at `frameRate`, with its 40 ms audio frames
// in between, into `path`.
Recorded Record(const std::string& path, int frameRate, int seconds, bool withAudio)
{
    Recorded recorded;
    CSimMedia media;
    QString error;
    EXPECT_TRUE(media.Prepare(false, frameRate, error)) << error.toStdString();
    std::unique_ptr<FlumetParser, ParserDeleter> parser(Flumet_Create(FLUMET_MODE_STREAM, 1024000));
    AviFileWriter* writer = AviFileOpen(path.c_str());
    EXPECT_TRUE(parser && writer);
    if (!parser || !writer)
        return recorded;

    quoril::wire::Bytes stream;
    const QDateTime when(QDate(2024, 5, 17), QTime(13, 45, 30));
    int audioFrames = 0;
    for (int index = 0; index < frameRate * seconds; ++index) {
        const quoril::wire::Bytes video = media.FramedVideo(0, static_cast<size_t>(index), when);
        stream.insert(stream.end(), video.begin(), video.end());
        while (withAudio && audioFrames * kAudioFrameMs * frameRate <= index * 1000) {
            const quoril::wire::Bytes& audio = media.FramedAudio();
            stream.insert(stream.end(), audio.begin(), audio.end());
            ++audioFrames;
        }
    }

    for (size_t at = 0; at < stream.size();) {
        const int want = static_cast<int>(std::min(kBlockSize, stream.size() - at));
        const int taken = Flumet_InputData(parser.get(), stream.data() + at, want);
        EXPECT_EQ(taken, want);
        if (taken <= 0)
            break;
        at += static_cast<size_t>(taken);
        FlumetFrame frame;
        while (Flumet_GetNextFrame(parser.get(), &frame) == 1) {
            EXPECT_EQ(frame.valid, 1);
            EXPECT_EQ(AviFileWriteFrame(writer, frame.data, frame.length, &frame), 0);
            if (frame.frameType == FLUMET_FRAME_VIDEO) {
                ++recorded.videoChunks;
            } else {
                ++recorded.audioChunks;
                recorded.audioSamples += frame.length - frame.headerLength;
            }
        }
    }
    EXPECT_EQ(AviFileClose(writer), 0);
    return recorded;
}

class AviFileReadBackTest : public ::testing::TestWithParam<int>
{
protected:
    QTemporaryDir m_dir;
};

TEST_P(AviFileReadBackTest, PlayersReadTheRecording)
{
    const int frameRate = GetParam();
    const std::string path = m_dir.filePath(QStringLiteral("rec%1.avi").arg(frameRate)).toStdString();
    const Recorded recorded = Record(path, frameRate, 3, true);
    ASSERT_EQ(recorded.videoChunks, 3 * frameRate);
    ASSERT_EQ(recorded.audioChunks, 3 * 1000 / kAudioFrameMs);

    AVFormatContext* opened = nullptr;
    ASSERT_EQ(avformat_open_input(&opened, path.c_str(), nullptr, nullptr), 0);
    std::unique_ptr<AVFormatContext, AvInputCloser> input(opened);
    ASSERT_GE(avformat_find_stream_info(input.get(), nullptr), 0);
    const int videoIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    ASSERT_GE(videoIndex, 0);
    ASSERT_GE(audioIndex, 0);

    const AVStream* video = input->streams[videoIndex];
    EXPECT_EQ(video->codecpar->codec_id, AV_CODEC_ID_H264);
    EXPECT_EQ(video->codecpar->width, 352);
    EXPECT_EQ(video->codecpar->height, 288);
    EXPECT_EQ(video->nb_frames, recorded.videoChunks);
    EXPECT_EQ(av_cmp_q(video->avg_frame_rate, AVRational{frameRate, 1}), 0)
        << video->avg_frame_rate.num << "/" << video->avg_frame_rate.den;

    const AVStream* audio = input->streams[audioIndex];
    EXPECT_EQ(audio->codecpar->codec_id, AV_CODEC_ID_PCM_S16LE);
    EXPECT_EQ(audio->codecpar->sample_rate, 8000);
    EXPECT_EQ(audio->codecpar->ch_layout.nb_channels, 1);
    EXPECT_EQ(audio->nb_frames, recorded.audioSamples);

    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    ASSERT_NE(decoder, nullptr);
    std::unique_ptr<AVCodecContext, AvCodecFreer> context(avcodec_alloc_context3(decoder));
    ASSERT_GE(avcodec_parameters_to_context(context.get(), video->codecpar), 0);
    context->err_recognition = AV_EF_EXPLODE;
    ASSERT_EQ(avcodec_open2(context.get(), decoder, nullptr), 0);
    std::unique_ptr<AVPacket, AvPacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, AvFrameFreer> picture(av_frame_alloc());
    int videoPackets = 0;
    int decoded = 0;
    int64_t audioBytes = 0;
    int64_t audioEnd = 0;
    const auto receive = [&] {
        while (avcodec_receive_frame(context.get(), picture.get()) == 0) {
            EXPECT_EQ(picture->width, 352);
            EXPECT_EQ(picture->height, 288);
            ++decoded;
        }
    };
    while (av_read_frame(input.get(), packet.get()) == 0) {
        if (packet->stream_index == videoIndex) {
            ++videoPackets;
            EXPECT_EQ(avcodec_send_packet(context.get(), packet.get()), 0) << "packet " << videoPackets;
            receive();
        } else if (packet->stream_index == audioIndex) {
            audioBytes += packet->size;
            audioEnd = std::max(audioEnd, packet->pts + packet->duration);
        }
        av_packet_unref(packet.get());
    }
    EXPECT_EQ(avcodec_send_packet(context.get(), nullptr), 0);
    receive();
    EXPECT_EQ(videoPackets, recorded.videoChunks);
    EXPECT_EQ(decoded, recorded.videoChunks);
    EXPECT_EQ(audioBytes, 2 * recorded.audioSamples);
    // The sound lasts as long as the samples recorded (3 s).
    EXPECT_NEAR(static_cast<double>(audioEnd) * av_q2d(audio->time_base), recorded.audioSamples / 8000.0, 1e-6);
    EXPECT_EQ(recorded.audioSamples, 3 * 8000);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, AviFileReadBackTest, ::testing::Values(25, 60));

// What a recording process had written when it was killed.
struct Written {
    int32_t videoChunks = 0;
    int32_t chunksAtLastKey = 0; // video chunks up to and with the last key frame
};

// The child's side: records 2 s of the simulator's stream (3 key frames at 25 frames a second)
// and never closes the file; tells the parent what it wrote and waits to be killed.
[[noreturn]] void RecordUntilKilled(const std::string& path, int tell)
{
    Written written;
    CSimMedia media;
    QString error;
    FlumetParser* parser = Flumet_Create(FLUMET_MODE_STREAM, 1024000);
    AviFileWriter* writer = AviFileOpen(path.c_str());
    if (media.Prepare(false, 25, error) && parser && writer) {
        const QDateTime when(QDate(2024, 5, 17), QTime(13, 45, 30));
        for (int index = 0; index < 55; ++index) {
            const quoril::wire::Bytes video = media.FramedVideo(0, static_cast<size_t>(index), when);
            Flumet_InputData(parser, video.data(), static_cast<int>(video.size()));
            const quoril::wire::Bytes& audio = media.FramedAudio();
            Flumet_InputData(parser, audio.data(), static_cast<int>(audio.size()));
            FlumetFrame frame;
            while (Flumet_GetNextFrame(parser, &frame) == 1) {
                if (AviFileWriteFrame(writer, frame.data, frame.length, &frame) != 0
                    || frame.frameType != FLUMET_FRAME_VIDEO)
                    continue;
                ++written.videoChunks;
                if (frame.subType == FLUMET_VIDEO_KEY)
                    written.chunksAtLastKey = written.videoChunks;
            }
        }
    }
    if (::write(tell, &written, sizeof written) != sizeof written)
        ::_exit(1);
    for (;;)
        ::pause();
}

int64_t VideoPackets(const std::string& path, int64_t* framesInHeader = nullptr)
{
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) != 0)
        return -1;
    std::unique_ptr<AVFormatContext, AvInputCloser> input(opened);
    const int videoIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0 || input->streams[videoIndex]->codecpar->codec_id != AV_CODEC_ID_H264)
        return -1;
    if (framesInHeader)
        *framesInHeader = input->streams[videoIndex]->nb_frames;
    std::unique_ptr<AVPacket, AvPacketFreer> packet(av_packet_alloc());
    int64_t packets = 0;
    while (av_read_frame(input.get(), packet.get()) == 0) {
        packets += packet->stream_index == videoIndex ? 1 : 0;
        av_packet_unref(packet.get());
    }
    return packets;
}

// The project's player, through a file port.
int64_t PlayerFrames(const std::string& path)
{
    constexpr int kFilePort = 300;
    if (Rendax_OpenFile(kFilePort, path.c_str()) != 1)
        return -1;
    uint32_t frames = 0;
    const bool ok = Rendax_FileGetVideoFrames(kFilePort, &frames) == 1;
    Rendax_CloseFile(kFilePort);
    return ok ? frames : -1;
}

TEST(AviFileKilled, AKilledRecordingPlaysAndTheRepairKeepsEveryFrameWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("killed.avi")).toStdString();
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        RecordUntilKilled(path, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    Written written;
    const ssize_t got = ::read(pipeEnds[0], &written, sizeof written);
    ::close(pipeEnds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof written));
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(written.chunksAtLastKey, 25) << "the recording passed a second key frame";
    ASSERT_GT(written.videoChunks, written.chunksAtLastKey);

    // As the kill left it: both players open it and play at least up to the last key frame.
    EXPECT_GE(VideoPackets(path), written.chunksAtLastKey);
    EXPECT_GE(PlayerFrames(path), written.chunksAtLastKey);

    // Repaired, it holds every frame written before the kill, indexed.
    ASSERT_EQ(AviFileRepair(path.c_str()), 0);
    int64_t framesInHeader = 0;
    EXPECT_EQ(VideoPackets(path, &framesInHeader), written.videoChunks);
    EXPECT_EQ(framesInHeader, written.videoChunks);
    EXPECT_EQ(PlayerFrames(path), written.videoChunks);
}

} // namespace
