// AVI files recorded from the simulator's pictures and sound, the way a decode channel records:
// the framed stream is cut into blocks, split into frames by the stream reader and written
// frame by frame; libavformat and libavcodec then read them as any player would, and the
// project's player plays them through a file port.
#include "media/AviFileWriter.h"

#include "AviProbe.h"
#include "CRendaxTestStream.h"
#include "CSimMedia.h"
#include "Rendax.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

const QDateTime kStart(QDate(2024, 5, 17), QTime(13, 45, 30));

// Records `seconds` of the simulator's main stream at `frameRate`, with its 40 ms audio frames
// (a 1 kHz tone) in between, into `path`; each key frame is dated at its own second.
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
    int audioFrames = 0;
    for (int index = 0; index < frameRate * seconds; ++index) {
        const quoril::wire::Bytes video =
            media.FramedVideo(0, static_cast<size_t>(index), kStart.addMSecs(index * 1000 / frameRate));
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

// The samples of a file's sound as libavformat reads them (16-bit PCM).
std::vector<int16_t> FileSound(const std::string& path)
{
    std::vector<int16_t> samples;
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) != 0)
        return samples;
    std::unique_ptr<AVFormatContext, AvInputCloser> input(opened);
    const int audio = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio < 0 || input->streams[audio]->codecpar->codec_id != AV_CODEC_ID_PCM_S16LE)
        return samples;
    std::unique_ptr<AVPacket, AvPacketFreer> packet(av_packet_alloc());
    while (av_read_frame(input.get(), packet.get()) == 0) {
        if (packet->stream_index == audio) {
            const auto* from = reinterpret_cast<const int16_t*>(packet->data);
            samples.insert(samples.end(), from, from + packet->size / 2);
        }
        av_packet_unref(packet.get());
    }
    return samples;
}

constexpr int kFilePort = 300;

// What the project's player makes of a file through a file port: played to its end at the
// fastest speed, the pictures and the sound its decode callback hands out; then where a seek
// to the middle and frame steps (one on, two on, one back) stand.
struct PortPlayed {
    bool opened = false;
    uint32_t videoFrames = 0; // as the file port counts them
    int pictures = 0;         // decoded
    int picturesAtEnd = 0;    // decoded while it played to its end
    std::vector<int16_t> sound;
    float endPosition = -1;
    int64_t endTime = 0;
    std::vector<float> stepPositions;
    std::vector<int64_t> stepTimes;

    std::mutex mutex;
    std::atomic<bool> ended{false};
    static void OnDecode(int, const char* data, int32_t size, const RendaxFrameInfo* info, void* user)
    {
        auto* played = static_cast<PortPlayed*>(user);
        std::lock_guard<std::mutex> lock(played->mutex);
        if (info->type == RENDAX_FRAME_VIDEO_YV12) {
            ++played->pictures;
        } else if (info->type == RENDAX_FRAME_AUDIO_PCM16 && info->frameRate == 8000 && info->channels == 1) {
            const auto* from = reinterpret_cast<const int16_t*>(data);
            played->sound.insert(played->sound.end(), from, from + size / 2);
        }
    }
    static void OnEnd(int, void* user) { static_cast<PortPlayed*>(user)->ended = true; }
};

std::unique_ptr<PortPlayed> PlayThroughPort(const std::string& path)
{
    auto played = std::make_unique<PortPlayed>();
    PortPlayed* p = played.get();
    if (Rendax_OpenFile(kFilePort, path.c_str()) != 1)
        return played;
    played->opened = true;
    Rendax_FileGetVideoFrames(kFilePort, &played->videoFrames);
    Rendax_SetDecodeCallback(kFilePort, RENDAX_DECODE_VIDEO_AUDIO, &PortPlayed::OnDecode, p);
    Rendax_SetFileEndCallback(kFilePort, &PortPlayed::OnEnd, p);
    while (Rendax_FileFast(kFilePort) == 1) {}
    Rendax_Play(kFilePort, 0);
    Rendax_FilePlay(kFilePort);
    const auto decoded = [] {
        const RendaxPortStats stats = Stats(kFilePort);
        return stats.blocksDone == stats.blocksIn;
    };
    EXPECT_TRUE(WaitFor([&] { return p->ended.load() && decoded(); }));
    {
        std::lock_guard<std::mutex> lock(played->mutex);
        played->picturesAtEnd = played->pictures;
    }
    Rendax_FileGetPos(kFilePort, &played->endPosition);
    Rendax_FileGetPlayedTime(kFilePort, &played->endTime);

    Rendax_FilePause(kFilePort, 1);
    Rendax_FileSetPos(kFilePort, 0.5f);
    for (const auto& step : {Rendax_FileNextFrame, Rendax_FileNextFrame, Rendax_FileNextFrame, Rendax_FilePrevFrame}) {
        EXPECT_EQ(step(kFilePort), 1);
        float position = -1;
        int64_t time = 0;
        Rendax_FileGetPos(kFilePort, &position);
        Rendax_FileGetPlayedTime(kFilePort, &time);
        played->stepPositions.push_back(position);
        played->stepTimes.push_back(time);
    }
    EXPECT_TRUE(WaitFor(decoded));
    Rendax_CloseFile(kFilePort);
    return played;
}

// The first sample where the player's sound leaves the file's, or the shorter length.
size_t FirstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    const size_t common = std::min(a.size(), b.size());
    return static_cast<size_t>(std::mismatch(a.begin(), a.begin() + static_cast<long>(common), b.begin()).first
                               - a.begin());
}

// A local recording plays with its sound: every sample the file holds, in order, and its
// pictures as a recording without sound plays them (count, times, seek and frame steps).
TEST(AviFilePlayer, ARecordingPlaysItsSoundAndItsPicturesAsWithoutSound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string withSound = dir.filePath(QStringLiteral("sound.avi")).toStdString();
    const std::string silent = dir.filePath(QStringLiteral("silent.avi")).toStdString();
    const Recorded recorded = Record(withSound, 25, 3, true);
    ASSERT_EQ(recorded.audioSamples, 3 * 8000);
    ASSERT_EQ(Record(silent, 25, 3, false).videoChunks, recorded.videoChunks);
    const std::vector<int16_t> tone = FileSound(withSound);
    ASSERT_EQ(static_cast<int64_t>(tone.size()), recorded.audioSamples);

    const std::unique_ptr<PortPlayed> heard = PlayThroughPort(withSound);
    const std::unique_ptr<PortPlayed> quiet = PlayThroughPort(silent);
    ASSERT_TRUE(heard->opened);
    ASSERT_TRUE(quiet->opened);
    EXPECT_EQ(heard->sound.size(), tone.size());
    EXPECT_EQ(FirstDifference(heard->sound, tone), tone.size()) << "the sound differs from the file's there";
    EXPECT_TRUE(quiet->sound.empty());

    for (const PortPlayed* played : {heard.get(), quiet.get()}) {
        SCOPED_TRACE(played == heard.get() ? "with sound" : "without sound");
        EXPECT_EQ(played->videoFrames, static_cast<uint32_t>(recorded.videoChunks));
        EXPECT_EQ(played->picturesAtEnd, recorded.videoChunks);
        EXPECT_FLOAT_EQ(played->endPosition, 1.0f);
        EXPECT_EQ(played->endTime, kStart.toSecsSinceEpoch() + 2);
    }
    // Half way is decoded from the second key frame (picture 25 of 75) on; the steps go a picture
    // at a time.
    const std::vector<float> positions{25 / 75.0f, 26 / 75.0f, 27 / 75.0f, 26 / 75.0f};
    ASSERT_EQ(heard->stepPositions.size(), positions.size());
    ASSERT_EQ(quiet->stepPositions.size(), positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        EXPECT_NEAR(heard->stepPositions[i], positions[i], 1e-4) << "step " << i;
        EXPECT_FLOAT_EQ(heard->stepPositions[i], quiet->stepPositions[i]) << "step " << i;
    }
    EXPECT_EQ(heard->stepTimes, quiet->stepTimes);
    EXPECT_EQ(heard->stepTimes.front(), kStart.toSecsSinceEpoch() + 1);
}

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
    // And it plays the sound written before the kill.
    const std::vector<int16_t> sound = FileSound(path);
    EXPECT_GE(sound.size(), 50u * 320);
    EXPECT_EQ(PlayThroughPort(path)->sound, sound);
}

} // namespace
