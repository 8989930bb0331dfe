// The player's ports without a GUI: arguments, the input queue, decoding and callbacks.
// No QApplication exists in this program, so ports decode without drawing.
#include "CRendaxTestStream.h"
#include "FullDiskRun.h"

#include "QuorilWire.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {

constexpr uint32_t kPortTestPool = 4096000;
constexpr uint32_t kSmallPool = 64 * 1024;

// Opens a port for one test and closes it at the end.
class OpenPort
{
public:
    explicit OpenPort(int port, uint32_t pool = kPortTestPool) : m_port(port)
    {
        const unsigned char header = 0;
        EXPECT_EQ(Rendax_OpenStream(port, &header, 1, pool), 1);
    }
    ~OpenPort() { Rendax_CloseStream(m_port); }
    int Port() const { return m_port; }

private:
    int m_port;
};

struct Recorder {
    std::mutex mutex;
    int videoCalls = 0;
    int audioCalls = 0;
    int dataCalls = 0;
    RendaxFrameInfo lastVideo{};
    int32_t lastVideoSize = 0;
    int32_t lastAudioSize = 0;
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};

    static void OnDecode(int, const char*, int32_t size, const RendaxFrameInfo* info, void* user)
    {
        auto* self = static_cast<Recorder*>(user);
        if (self->stopped)
            ++self->afterStop;
        std::lock_guard<std::mutex> lock(self->mutex);
        if (info->type == RENDAX_FRAME_VIDEO_YV12) {
            ++self->videoCalls;
            self->lastVideo = *info;
            self->lastVideoSize = size;
        } else {
            ++self->audioCalls;
            self->lastAudioSize = size;
        }
    }
    static void OnData(int, const char*, int32_t, int32_t, void* user)
    {
        auto* self = static_cast<Recorder*>(user);
        if (self->stopped)
            ++self->afterStop;
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->dataCalls;
    }
    int VideoCalls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return videoCalls;
    }
};

// The threads of this process now.
size_t ThreadsNow()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

bool PictureSizeIs(int port, int width, int height)
{
    int32_t w = 0, h = 0;
    return Rendax_GetPictureSize(port, &w, &h) == 1 && w == width && h == height;
}

} // namespace

TEST(RendaxPort, RefusesBadPortsAndArguments)
{
    OpenPort open(3);
    int32_t w = 0;
    int value = 0;
    const unsigned char byte = 0;
    struct Case {
        const char* name;
        std::function<int()> call;
        int port; // whose last error tells why
        int error;
    };
    const Case cases[] = {
        {"open below range", [] { return Rendax_OpenStream(-5, nullptr, 0, kPortTestPool); }, -5,
         RENDAX_ERR_INVALID_PORT},
        {"open above range", [] { return Rendax_OpenStream(512, nullptr, 0, kPortTestPool); }, 512,
         RENDAX_ERR_INVALID_PORT},
        {"open twice", [&] { return Rendax_OpenStream(3, &byte, 1, kPortTestPool); }, 3, RENDAX_ERR_ORDER},
        {"pool too small", [] { return Rendax_OpenStream(4, nullptr, 0, 1000); }, 4, RENDAX_ERR_INVALID_ARGUMENT},
        {"pool too large", [] { return Rendax_OpenStream(4, nullptr, 0, 0xFFFFFFFFu); }, 4,
         RENDAX_ERR_INVALID_ARGUMENT},
        {"header size without header", [] { return Rendax_OpenStream(4, nullptr, 8, kPortTestPool); }, 4,
         RENDAX_ERR_INVALID_ARGUMENT},
        {"close unopened", [] { return Rendax_CloseStream(4); }, 4, RENDAX_ERR_ORDER},
        {"input unopened", [&] { return Rendax_InputData(4, &byte, 1); }, 4, RENDAX_ERR_ORDER},
        {"play unopened", [] { return Rendax_Play(4, 0); }, 4, RENDAX_ERR_ORDER},
        {"input null", [] { return Rendax_InputData(3, nullptr, 10); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"input empty", [&] { return Rendax_InputData(3, &byte, 0); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"stream mode 2", [] { return Rendax_SetStreamOpenMode(3, 2); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"display buffers 0", [] { return Rendax_SetDisplayBuffer(3, 0); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"reset buffer 0", [] { return Rendax_ResetBuffer(3, 0); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"reset buffer 5", [] { return Rendax_ResetBuffer(3, 5); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"colour above 128", [] { return Rendax_SetColor(3, 0, 64, 129, 64, 64); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"colour below 0", [] { return Rendax_SetColor(3, 0, -1, 64, 64, 64); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"colour region 1", [] { return Rendax_SetColor(3, 1, 64, 64, 64, 64); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"colour null output", [&] { return Rendax_GetColor(3, 0, &value, nullptr, &value, &value); }, 3,
         RENDAX_ERR_INVALID_ARGUMENT},
        {"size null output", [&] { return Rendax_GetPictureSize(3, &w, nullptr); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"size before a picture", [&] { return Rendax_GetPictureSize(3, &w, &w); }, 3, RENDAX_ERR_NO_PICTURE},
        {"snapshot null path", [] { return Rendax_CapturePicture(3, nullptr, 0); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"snapshot format 1", [] { return Rendax_CapturePicture(3, "x.jpg", 1); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"snapshot before a picture", [] { return Rendax_CapturePicture(3, TempPath("none.bmp").c_str(), 0); }, 3,
         RENDAX_ERR_NO_PICTURE},
        {"render status null", [] { return Rendax_SetRenderStatus(3, RENDAX_RENDER_SWITCH, nullptr, 0); }, 3,
         RENDAX_ERR_INVALID_ARGUMENT},
        {"render status kind 2", [&] { return Rendax_SetRenderStatus(3, 2, &w, 0); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"decode callback kind 3", [] { return Rendax_SetDecodeCallback(3, 3, nullptr, nullptr); }, 3,
         RENDAX_ERR_INVALID_ARGUMENT},
        {"stats null", [] { return Rendax_GetPortStats(3, nullptr); }, 3, RENDAX_ERR_INVALID_ARGUMENT},
        {"capture 12 bits",
         [] {
             return Rendax_OpenAudioCapture(
                 +[](const char*, int32_t, void*) {}, 12, 8000, 640, nullptr);
         },
         RENDAX_CAPTURE_PORT, RENDAX_ERR_INVALID_ARGUMENT},
        {"capture without callback", [] { return Rendax_OpenAudioCapture(nullptr, 16, 8000, 640, nullptr); },
         RENDAX_CAPTURE_PORT, RENDAX_ERR_INVALID_ARGUMENT},
        // No application runs Qt Multimedia in this program: no microphone.
        {"capture without device",
         [] {
             return Rendax_OpenAudioCapture(
                 +[](const char*, int32_t, void*) {}, 16, 8000, 640, nullptr);
         },
         RENDAX_CAPTURE_PORT, RENDAX_ERR_NO_AUDIO_DEVICE},
        {"close capture not open", [] { return Rendax_CloseAudioCapture(); }, RENDAX_CAPTURE_PORT, RENDAX_ERR_ORDER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(Rendax_GetLastError(c.port), c.error);
    }
    EXPECT_EQ(Rendax_GetVolume(4), 0);
    EXPECT_EQ(Rendax_GetLastError(4), RENDAX_ERR_ORDER);
    // The edges of the range are ports like any other.
    for (int port : {0, static_cast<int>(RENDAX_MAX_PORT)}) {
        OpenPort edge(port);
        EXPECT_EQ(Rendax_Play(port, 0), 1);
        EXPECT_EQ(Rendax_GetLastError(port), RENDAX_OK);
    }
}

TEST(RendaxPort, FullQueueRefusesInputWithoutBlocking)
{
    OpenPort open(10, kSmallPool); // not playing: nothing drains the queue
    const Bytes block(16 * 1024, 0);
    int accepted = 0;
    while (Feed(open.Port(), block))
        ++accepted;
    EXPECT_EQ(accepted, 4);
    EXPECT_EQ(Rendax_GetLastError(open.Port()), RENDAX_ERR_BUFFER_FULL);
    EXPECT_FALSE(Feed(open.Port(), block));
    EXPECT_EQ(Stats(open.Port()).blocksDropped, 2u);
    // Emptying the queue makes room again.
    EXPECT_EQ(Rendax_ResetBuffer(open.Port(), RENDAX_BUF_VIDEO_SOURCE), 1);
    EXPECT_TRUE(Feed(open.Port(), block));
}

// A window's input queue holds some seconds of its stream whatever its bit rate: a 4K camera
// at 60 Mbit/s is not cut to the pictures of half a second, a small stream keeps the queue the
// window opened with, and no rate makes the queue unbounded.
TEST(RendaxPort, TheInputQueueIsSizedByTheStreamsBitRate)
{
    struct Case {
        const char* what;
        size_t pictureBytes; // at 25 a second
        size_t limit;        // what the queue holds at most
    } cases[] = {
        {"60 Mbit/s", 300 * 1024, 3 * 25 * (300 * 1024 + 8)},
        {"1 Mbit/s", 5 * 1024, 4096000},
        {"a rate past any camera's", 8 * 1024 * 1024, 64 * 1024 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenPort open(12, 4096000); // a window's queue; not playing, so nothing drains it
        Bytes key;
        quoril::wire::AppendKeyFrameHeader(key, 25, 3840, 2160, 0, static_cast<uint32_t>(c.pictureBytes));
        key.resize(key.size() + c.pictureBytes, 0x11);
        Bytes predicted;
        quoril::wire::AppendPFrameHeader(predicted, static_cast<uint32_t>(c.pictureBytes));
        predicted.resize(predicted.size() + c.pictureBytes, 0x22);
        // Four seconds of the stream, or twice what the queue holds.
        size_t queued = 0;
        for (size_t picture = 0; picture < 100 + 2 * c.limit / c.pictureBytes; ++picture) {
            const Bytes& frame = picture % 25 == 0 ? key : predicted;
            if (Feed(open.Port(), frame))
                queued += frame.size();
        }
        EXPECT_LE(queued, c.limit);
        EXPECT_GT(queued, c.limit - key.size());
    }
}

TEST(RendaxPort, AfterADropWaitsForTheNextKeyFrame)
{
    const TestStream& stream = EncodedStream(false, 352, 288, 50, 25);
    // Room for a few frames only; the port is not playing yet, so the queue fills.
    OpenPort open(11, kSmallPool);
    size_t next = 0;
    uint32_t queued = 0;
    while (Feed(open.Port(), stream.frames[next % stream.frames.size()])) {
        ++queued;
        ++next;
    }
    ASSERT_GT(queued, 1u);
    ASSERT_EQ(Rendax_Play(open.Port(), 0), 1);
    ASSERT_TRUE(WaitFor([&] { return Stats(open.Port()).videoFrames == queued; }));

    // The frames after the refused one up to the next key frame cannot be decoded.
    ++next;
    uint32_t skipped = 0;
    while (!stream.key[next % stream.frames.size()]) {
        ASSERT_TRUE(Feed(open.Port(), stream.frames[next % stream.frames.size()]));
        ++next;
        ++skipped;
    }
    ASSERT_GT(skipped, 0u);
    ASSERT_TRUE(WaitFor([&] { return Stats(open.Port()).framesSkipped == skipped; }));
    EXPECT_EQ(Stats(open.Port()).videoFrames, queued);

    ASSERT_TRUE(Feed(open.Port(), stream.frames[next % stream.frames.size()]));
    ASSERT_TRUE(Feed(open.Port(), stream.frames[(next + 1) % stream.frames.size()]));
    EXPECT_TRUE(WaitFor([&] { return Stats(open.Port()).videoFrames == queued + 2; }));
}

namespace {

// Holds the decode thread in the port's first picture until let go, as a program or a machine
// that stands still does, and notes the key-frame time of every picture decoded.
struct FrozenDecoder {
    std::mutex mutex;
    std::condition_variable changed;
    bool frozen = true;
    std::vector<uint32_t> stamps;

    static void OnDecode(int, const char*, int32_t, const RendaxFrameInfo* info, void* user)
    {
        auto* self = static_cast<FrozenDecoder*>(user);
        std::unique_lock<std::mutex> lock(self->mutex);
        self->stamps.push_back(info->stamp);
        self->changed.notify_all();
        self->changed.wait(lock, [self] { return !self->frozen; });
    }
    bool WaitForFirst()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [this] { return !stamps.empty(); });
    }
    void Thaw()
    {
        std::lock_guard<std::mutex> lock(mutex);
        frozen = false;
        changed.notify_all();
    }
    std::vector<uint32_t> Stamps()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stamps;
    }
};

// The first group of pictures of `stream` (a key frame and what follows up to the next),
// its key frame dated `stamp`.
std::vector<Bytes> GroupDated(const TestStream& stream, uint32_t stamp)
{
    std::vector<Bytes> group;
    for (size_t i = 0; i < stream.frames.size() && (i == 0 || !stream.key[i]); ++i) {
        const Bytes& frame = stream.frames[i];
        if (!stream.key[i]) {
            group.push_back(frame);
            continue;
        }
        quoril::wire::FrameInfo info;
        EXPECT_TRUE(quoril::wire::ParseFrameHeader(frame.data(), frame.size(), info));
        Bytes dated;
        quoril::wire::AppendKeyFrameHeader(dated, info.frameRate, info.width, info.height, stamp,
                                           static_cast<uint32_t>(frame.size() - info.headerSize),
                                           static_cast<quoril::wire::FrameCodec>(info.codec));
        dated.insert(dated.end(), frame.begin() + static_cast<std::ptrdiff_t>(info.headerSize), frame.end());
        group.push_back(std::move(dated));
    }
    return group;
}

} // namespace

// A live window whose decoding stood still while its camera went on sending shows the present
// within a few pictures once it goes on, not the seconds it missed one after the other; a
// stream played from a recording keeps every picture, in order.
TEST(RendaxPort, ALiveStreamBehindSkipsToTheNewestKeyFrameAFileKeepsEveryPicture)
{
    constexpr uint32_t kGroups = 8;
    const TestStream& stream = EncodedStream(false, 176, 144, 50, 10);
    struct Case {
        const char* what;
        uint32_t mode;
        bool live;
    } cases[] = {
        {"live", RENDAX_STREAM_REALTIME, true},
        {"recording", RENDAX_STREAM_FILE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenPort open(13);
        FrozenDecoder decoder;
        ASSERT_EQ(Rendax_SetStreamOpenMode(open.Port(), c.mode), 1);
        ASSERT_EQ(Rendax_SetDecodeCallback(open.Port(), RENDAX_DECODE_VIDEO, &FrozenDecoder::OnDecode, &decoder), 1);
        ASSERT_EQ(Rendax_Play(open.Port(), 0), 1);
        uint32_t fed = 0;
        for (uint32_t group = 1; group <= kGroups; ++group) {
            for (const Bytes& frame : GroupDated(stream, group)) {
                ASSERT_TRUE(Feed(open.Port(), frame));
                ++fed;
                // Everything after the first picture arrives while the decoder stands still.
                if (fed == 1) {
                    ASSERT_TRUE(decoder.WaitForFirst());
                }
            }
        }
        decoder.Thaw();
        ASSERT_TRUE(WaitFor([&] { return Stats(open.Port()).blocksDone == fed; }));

        const std::vector<uint32_t> stamps = decoder.Stamps();
        ASSERT_FALSE(stamps.empty());
        const size_t groupSize = GroupDated(stream, 0).size();
        if (c.live) {
            // After the one picture decoded before the freeze: the newest group at once.
            ASSERT_GE(stamps.size(), 2u);
            EXPECT_EQ(stamps[1], kGroups);
            EXPECT_EQ(stamps.size(), 1 + groupSize);
            EXPECT_EQ(Stats(open.Port()).framesSkipped, fed - 1 - groupSize);
        } else {
            ASSERT_EQ(stamps.size(), fed);
            for (size_t i = 0; i < stamps.size(); ++i)
                EXPECT_EQ(stamps[i], 1 + i / groupSize) << "picture " << i;
            EXPECT_EQ(Stats(open.Port()).framesSkipped, 0u);
        }
        EXPECT_EQ(Stats(open.Port()).badFrames, 0u);
    }
}

class RendaxCodecs : public ::testing::TestWithParam<bool>
{
};

TEST_P(RendaxCodecs, DecodesToThePictureSizeAndCallsBack)
{
    const TestStream& stream = EncodedStream(GetParam(), 352, 288);
    OpenPort open(20);
    Recorder recorder;
    ASSERT_EQ(Rendax_SetDecodeCallback(open.Port(), RENDAX_DECODE_VIDEO, &Recorder::OnDecode, &recorder), 1);
    ASSERT_EQ(Rendax_SetDataCallback(open.Port(), &Recorder::OnData, &recorder), 1);
    ASSERT_EQ(Rendax_SetStreamOpenMode(open.Port(), RENDAX_STREAM_REALTIME), 1);
    ASSERT_EQ(Rendax_Play(open.Port(), 0), 1);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Feed(open.Port(), stream.frames[static_cast<size_t>(i)]));
    ASSERT_TRUE(WaitFor([&] { return recorder.VideoCalls() == 10; }));
    EXPECT_TRUE(PictureSizeIs(open.Port(), 352, 288));
    std::lock_guard<std::mutex> lock(recorder.mutex);
    EXPECT_EQ(recorder.lastVideo.width, 352);
    EXPECT_EQ(recorder.lastVideo.height, 288);
    EXPECT_EQ(recorder.lastVideo.frameRate, 25);
    EXPECT_EQ(recorder.lastVideoSize, 352 * 288 * 3 / 2);
    EXPECT_EQ(recorder.dataCalls, 10);
    EXPECT_EQ(Stats(open.Port()).badFrames, 0u);
}

INSTANTIATE_TEST_SUITE_P(H264AndH265, RendaxCodecs, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "H265" : "H264"; });

namespace {

// What libavcodec warns of while it is kept (from any thread); its own logger again afterwards.
class DecoderWarnings
{
public:
    DecoderWarnings() { av_log_set_callback(&DecoderWarnings::Log); }
    ~DecoderWarnings() { av_log_set_callback(&av_log_default_callback); }
    static std::vector<std::string> Taken()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return std::exchange(s_lines, {});
    }

private:
    static void Log(void* object, int level, const char* format, va_list arguments)
    {
        if (level > AV_LOG_WARNING)
            return;
        char line[512];
        int prefix = 1;
        av_log_format_line(object, level, format, arguments, line, sizeof(line), &prefix);
        std::lock_guard<std::mutex> lock(s_mutex);
        s_lines.emplace_back(line);
    }
    static std::mutex s_mutex;
    static std::vector<std::string> s_lines;
};
std::mutex DecoderWarnings::s_mutex;
std::vector<std::string> DecoderWarnings::s_lines;

} // namespace

// Each step opens the decoder anew: a sound stream of either codec draws no warning from it.
TEST(RendaxPort, FollowsCodecAndSizeChangesMidStream)
{
    DecoderWarnings warnings;
    OpenPort open(21);
    ASSERT_EQ(Rendax_Play(open.Port(), 0), 1);
    struct Step {
        bool h265;
        int width, height;
    };
    const Step steps[] = {{false, 352, 288}, {true, 176, 144}, {false, 176, 144}, {false, 352, 288}, {true, 352, 288}};
    uint32_t decoded = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.h265 ? "H.265 " : "H.264 ") << step.width << "x" << step.height);
        const TestStream& stream = EncodedStream(step.h265, step.width, step.height);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(Feed(open.Port(), stream.frames[static_cast<size_t>(i)]));
        decoded += 5;
        ASSERT_TRUE(WaitFor([&] { return Stats(open.Port()).videoFrames == decoded; }));
        EXPECT_TRUE(PictureSizeIs(open.Port(), step.width, step.height));
        EXPECT_EQ(DecoderWarnings::Taken(), std::vector<std::string>());
    }
    EXPECT_EQ(Stats(open.Port()).badFrames, 0u);
}

// Cameras send their SPS and PPS again with every key frame; the decoder is given them once,
// and again only when they change. A new SPS brings its PPS through even when the PPS's bytes
// are the same as before (it is read against the SPS).
TEST(RendaxPort, RepeatedParameterSetsReachTheDecoderOnce)
{
    struct Case {
        const char* name;
        bool h265;
        std::vector<std::pair<int, int>> sizes; // 50 frames each, a key frame every 25
        uint32_t dropped;
    };
    const Case cases[] = {
        {"one H.264 stream, four key frames", false, {{352, 288}, {352, 288}}, 3 * 2},
        {"H.264 changing size at each key frame", false, {{352, 288}, {176, 144}, {352, 288}}, 3 * 2},
        {"H.265 is passed as it is", true, {{352, 288}, {352, 288}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPort open(22);
        ASSERT_EQ(Rendax_Play(open.Port(), 0), 1);
        uint32_t fed = 0;
        for (const auto& [width, height] : c.sizes) {
            const TestStream& stream = EncodedStream(c.h265, width, height, 50, 25);
            for (const Bytes& frame : stream.frames)
                ASSERT_TRUE(Feed(open.Port(), frame));
            fed += static_cast<uint32_t>(stream.frames.size());
            ASSERT_TRUE(WaitFor([&] { return Stats(open.Port()).videoFrames == fed; }));
            EXPECT_TRUE(PictureSizeIs(open.Port(), width, height));
        }
        const RendaxPortStats stats = Stats(open.Port());
        EXPECT_EQ(stats.paramSetsDropped, c.dropped);
        EXPECT_EQ(stats.badFrames, 0u);
    }
}

TEST(RendaxPort, SnapshotIsABmpAtThePictureSize)
{
    const TestStream& stream = EncodedStream(false, 352, 288);
    OpenPort open(22);
    ASSERT_EQ(Rendax_Play(open.Port(), 0), 1);
    ASSERT_TRUE(Feed(open.Port(), stream.frames[0]));
    ASSERT_TRUE(WaitFor([&] { return Stats(open.Port()).videoFrames == 1; }));
    const std::string path = TempPath("snapshot.bmp");
    ASSERT_EQ(Rendax_CapturePicture(open.Port(), path.c_str(), 0), 1);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(2), QByteArray("BM"));
    const QImage image(QString::fromStdString(path), "BMP");
    EXPECT_EQ(image.size(), QSize(352, 288));
    // The left bar of the test picture is grey, the second one is not.
    const QColor left = image.pixelColor(10, 10);
    EXPECT_NEAR(left.red(), left.blue(), 8);
    EXPECT_NE(image.pixelColor(60, 10), left);
    // A folder that does not exist cannot take it.
    EXPECT_EQ(Rendax_CapturePicture(open.Port(), TempPath("missing/snapshot.bmp").c_str(), 0), 0);
    EXPECT_EQ(Rendax_GetLastError(open.Port()), RENDAX_ERR_WRITE_FILE);
}

// A snapshot onto a disk that is full: refused as one that cannot be written, with no empty or
// cut picture left behind for the caller to take for a snapshot; once the disk has room again the
// same port's picture goes through. The disk is played by the space shim in a run of this
// program of its own (the case below).
TEST(RendaxPortOnAFullDisk, ASnapshotThatCannotBeWrittenLeavesNoFile)
{
    EXPECT_TRUE(full_disk::RunCase(ORVANE_DISK_SPACE_SHIM, "RendaxPort.DISABLED_SnapshotOnTheFullDisk"));
}

// Only in the run above, under the shim.
TEST(RendaxPort, DISABLED_SnapshotOnTheFullDisk)
{
    const std::string folder = full_disk::Folder();
    ASSERT_FALSE(folder.empty());
    const TestStream& stream = EncodedStream(false, 352, 288);
    OpenPort open(22);
    ASSERT_EQ(Rendax_Play(open.Port(), 0), 1);
    ASSERT_TRUE(Feed(open.Port(), stream.frames[0]));
    ASSERT_TRUE(WaitFor([&] { return Stats(open.Port()).videoFrames == 1; }));
    const std::string path = folder + "/snapshot.bmp";
    EXPECT_EQ(Rendax_CapturePicture(open.Port(), path.c_str(), 0), 0);
    EXPECT_EQ(Rendax_GetLastError(open.Port()), RENDAX_ERR_WRITE_FILE);
    EXPECT_EQ(full_disk::Contents(), "") << "a picture that was not written leaves nothing";

    ASSERT_TRUE(full_disk::SetFreeMiB(100));
    ASSERT_EQ(Rendax_CapturePicture(open.Port(), path.c_str(), 0), 1);
    EXPECT_EQ(QImage(QString::fromStdString(path), "BMP").size(), QSize(352, 288));
}

TEST(RendaxPort, ColourAndVolumeRoundTrip)
{
    OpenPort open(23);
    int values[4] = {};
    ASSERT_EQ(Rendax_GetColor(open.Port(), 0, &values[0], &values[1], &values[2], &values[3]), 1);
    for (int value : values)
        EXPECT_EQ(value, RENDAX_COLOR_NEUTRAL);
    const int settings[][4] = {{0, 0, 0, 0}, {128, 128, 128, 128}, {10, 70, 100, 30}};
    for (const auto& setting : settings) {
        ASSERT_EQ(Rendax_SetColor(open.Port(), 0, setting[0], setting[1], setting[2], setting[3]), 1);
        ASSERT_EQ(Rendax_GetColor(open.Port(), 0, &values[0], &values[1], &values[2], &values[3]), 1);
        EXPECT_TRUE(std::equal(values, values + 4, setting));
    }
    EXPECT_EQ(Rendax_GetVolume(open.Port()), 0xFFFF);
    for (uint16_t volume : {0, 1, 32767, 65535}) {
        ASSERT_EQ(Rendax_SetVolume(open.Port(), volume), 1);
        EXPECT_EQ(Rendax_GetVolume(open.Port()), volume);
    }
}

TEST(RendaxPort, TalkPortDecodesAndCountsAudioWithoutADevice)
{
    qputenv("RENDAX_AUDIO_OUTPUT", "missing");
    const auto outputBack = qScopeGuard([] { qunsetenv("RENDAX_AUDIO_OUTPUT"); });
    OpenPort open(499, 1024000);
    Recorder recorder;
    ASSERT_EQ(Rendax_SetStreamOpenMode(open.Port(), RENDAX_STREAM_REALTIME), 1);
    ASSERT_EQ(Rendax_SetDisplayBuffer(open.Port(), 6), 1);
    ASSERT_EQ(Rendax_SetDecodeCallback(open.Port(), RENDAX_DECODE_VIDEO_AUDIO, &Recorder::OnDecode, &recorder), 1);
    ASSERT_EQ(Rendax_Play(open.Port(), 0), 1);
    // Refused, as nothing would be heard; the sound is decoded and counted all the same.
    ASSERT_EQ(Rendax_PlaySound(open.Port()), 0);
    EXPECT_EQ(Rendax_GetLastError(open.Port()), RENDAX_ERR_NO_AUDIO_DEVICE);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Feed(open.Port(), AudioFrame()));
    ASSERT_TRUE(WaitFor([&] { return Stats(open.Port()).audioFrames == 5; }));
    EXPECT_EQ(Stats(open.Port()).audioPlayed, 0u);
    std::lock_guard<std::mutex> lock(recorder.mutex);
    EXPECT_EQ(recorder.audioCalls, 5);
    EXPECT_EQ(recorder.lastAudioSize, 640);
    EXPECT_EQ(Rendax_StopSound(open.Port()), 1);
}

TEST(RendaxPort, NothingIsCalledBackOnceStopOrCloseReturns)
{
    const TestStream& stream = EncodedStream(false, 352, 288);
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "stop");
        for (int round = 0; round < 10; ++round) {
            const unsigned char header = 0;
            ASSERT_EQ(Rendax_OpenStream(24, &header, 1, kPortTestPool), 1);
            Recorder recorder;
            Rendax_SetDecodeCallback(24, RENDAX_DECODE_VIDEO, &Recorder::OnDecode, &recorder);
            Rendax_SetDataCallback(24, &Recorder::OnData, &recorder);
            Rendax_Play(24, 0);
            for (const Bytes& frame : stream.frames)
                Feed(24, frame);
            ASSERT_TRUE(WaitFor([&] { return recorder.VideoCalls() > round % 5; }));
            ASSERT_EQ(close ? Rendax_CloseStream(24) : Rendax_Stop(24), 1);
            recorder.stopped = true;
            if (!close) {
                for (const Bytes& frame : stream.frames)
                    Feed(24, frame);
                Rendax_CloseStream(24);
            }
            EXPECT_EQ(recorder.afterStop, 0);
        }
    }
}

TEST(RendaxPort, ACallbackMayStopButNotCloseItsOwnPort)
{
    const TestStream& stream = EncodedStream(false, 352, 288);
    OpenPort open(25);
    struct Result {
        std::atomic<int> closeResult{-1}, closeError{-1}, stopResult{-1};
    } result;
    Rendax_SetDecodeCallback(
        open.Port(), RENDAX_DECODE_VIDEO,
        +[](int port, const char*, int32_t, const RendaxFrameInfo*, void* user) {
            auto* r = static_cast<Result*>(user);
            if (r->stopResult != -1)
                return;
            r->closeResult = Rendax_CloseStream(port);
            r->closeError = Rendax_GetLastError(port);
            r->stopResult = Rendax_Stop(port);
        },
        &result);
    Rendax_Play(open.Port(), 0);
    Feed(open.Port(), stream.frames[0]);
    ASSERT_TRUE(WaitFor([&] { return result.stopResult != -1; }));
    EXPECT_EQ(result.closeResult, 0);
    EXPECT_EQ(result.closeError, RENDAX_ERR_OWN_THREAD);
    EXPECT_EQ(result.stopResult, 1);
}

TEST(RendaxPort, AWallOfPortsDecodesEveryFrameInOrderOnAFewThreads)
{
    // A wall of small streams, fed one frame of each port after another as a recorder's
    // connection delivers them: every port sees each of its frames once and in order, and the
    // ports share a few decode threads instead of one each, which end with the wall.
    constexpr int kPorts = 40;
    constexpr int kFirstPort = 200;
    const TestStream& stream = EncodedStream(false, 176, 144, 30, 10);
    struct Seen {
        std::mutex mutex;
        std::vector<Bytes> frames;
        static void OnData(int, const char* data, int32_t size, int32_t, void* user)
        {
            auto* self = static_cast<Seen*>(user);
            const auto* bytes = reinterpret_cast<const unsigned char*>(data);
            std::lock_guard<std::mutex> lock(self->mutex);
            self->frames.emplace_back(bytes, bytes + size);
        }
        size_t Count()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return frames.size();
        }
    };
    // A window closed while another stays open hands the giving back of its memory to a thread
    // that then lives with the library: started here if no test started it yet, so that only
    // decode threads are counted below.
    const size_t threadsAtStart = ThreadsNow();
    {
        auto first = std::make_unique<OpenPort>(kFirstPort);
        const OpenPort second(kFirstPort + 1);
        first.reset();
    }
    ASSERT_TRUE(WaitFor([&] { return ThreadsNow() <= threadsAtStart + 1; }));
    const size_t threadsBefore = ThreadsNow();
    std::vector<std::unique_ptr<OpenPort>> ports;
    std::vector<Seen> seen(kPorts);
    for (int i = 0; i < kPorts; ++i) {
        ports.push_back(std::make_unique<OpenPort>(kFirstPort + i));
        ASSERT_EQ(Rendax_SetDataCallback(kFirstPort + i, &Seen::OnData, &seen[static_cast<size_t>(i)]), 1);
        ASSERT_EQ(Rendax_Play(kFirstPort + i, 0), 1);
    }
    for (const Bytes& frame : stream.frames) {
        for (int i = 0; i < kPorts; ++i)
            ASSERT_TRUE(Feed(kFirstPort + i, frame));
    }
    ASSERT_TRUE(WaitFor([&] {
        for (Seen& port : seen) {
            if (port.Count() < stream.frames.size())
                return false;
        }
        return true;
    }));
    EXPECT_LE(ThreadsNow(), threadsBefore + std::max(16u, std::thread::hardware_concurrency()));
    for (int i = 0; i < kPorts; ++i) {
        SCOPED_TRACE(kFirstPort + i);
        ASSERT_TRUE(WaitFor([&] { return Stats(kFirstPort + i).videoFrames == stream.frames.size(); }));
        const RendaxPortStats stats = Stats(kFirstPort + i);
        EXPECT_EQ(stats.badFrames, 0u);
        EXPECT_EQ(stats.blocksDropped, 0u);
        std::lock_guard<std::mutex> lock(seen[static_cast<size_t>(i)].mutex);
        EXPECT_TRUE(seen[static_cast<size_t>(i)].frames == stream.frames);
    }
    // A closed wall leaves no decode threads behind.
    ports.clear();
    EXPECT_TRUE(WaitFor([&] { return ThreadsNow() <= threadsBefore; }));
}

// The stream's first key frame with the picture size its header tells set to `width` x `height`.
Bytes WithHeaderSize(const Bytes& keyFrame, int width, int height)
{
    quoril::wire::FrameInfo info;
    if (!quoril::wire::ParseFrameHeader(keyFrame.data(), keyFrame.size(), info))
        return {};
    Bytes framed;
    quoril::wire::AppendKeyFrameHeader(framed, info.frameRate, width, height, info.packedTime, info.payloadLength);
    framed.insert(framed.end(), keyFrame.begin() + static_cast<std::ptrdiff_t>(info.headerSize), keyFrame.end());
    return framed;
}

TEST(RendaxPort, TheWindowsOfAGridOfSmallStreamsShareAFewDecodeThreadsOrSpreadOverAllOfThem)
{
    // A grid's windows get one frame of each in a burst. Streams of up to D1 share the threads
    // kept for them, one per processor but the GUI thread's: a grid fills a few of them (32
    // CIF streams or eight D1 ones each), so that a burst wakes those few; a wall too large
    // for that is spread evenly over all of them, so that it keeps up while other programs
    // run. Streams of large pictures keep a thread each, consecutive ports on different ones.
    struct Case {
        int width;
        int height;
        int firstPort;
        int ports;
        int perThread; // streams a shared thread takes before the next; 0: a thread each
    };
    const Case cases[] = {{176, 144, 320, 64, 32}, {352, 288, 400, 16, 32}, {352, 288, 384, 4, 32},
                          {400, 300, 248, 16, 8},  {704, 576, 224, 9, 8},   {1920, 1080, 256, 8, 0},
                          {176, 144, 0, 232, 32}};
    struct ThreadOf {
        std::mutex mutex;
        std::thread::id decoder;
        static void OnData(int, const char*, int32_t, int32_t, void* user)
        {
            auto* self = static_cast<ThreadOf*>(user);
            std::lock_guard<std::mutex> lock(self->mutex);
            self->decoder = std::this_thread::get_id();
        }
        std::thread::id Get()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return decoder;
        }
    };
    const size_t sharedThreads = std::clamp<size_t>(std::thread::hardware_concurrency() - 1, 1, 16);
    const TestStream& stream = EncodedStream(false, 176, 144);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const Bytes keyFrame = WithHeaderSize(stream.frames[0], c.width, c.height);
        ASSERT_FALSE(keyFrame.empty());
        std::vector<std::unique_ptr<OpenPort>> ports;
        std::vector<ThreadOf> threads(static_cast<size_t>(c.ports));
        for (int i = 0; i < c.ports; ++i) {
            ports.push_back(std::make_unique<OpenPort>(c.firstPort + i));
            ASSERT_EQ(Rendax_SetDataCallback(c.firstPort + i, &ThreadOf::OnData, &threads[static_cast<size_t>(i)]), 1);
            ASSERT_EQ(Rendax_Play(c.firstPort + i, 0), 1);
        }
        for (int i = 0; i < c.ports; ++i)
            ASSERT_TRUE(Feed(c.firstPort + i, keyFrame));
        ASSERT_TRUE(WaitFor([&] {
            return std::all_of(threads.begin(), threads.end(),
                               [](ThreadOf& t) { return t.Get() != std::thread::id(); });
        }));
        if (c.perThread == 0) {
            for (int i = 1; i < c.ports; ++i) {
                SCOPED_TRACE(c.firstPort + i);
                EXPECT_NE(threads[static_cast<size_t>(i)].Get(), threads[static_cast<size_t>(i - 1)].Get());
            }
            continue;
        }
        std::map<std::thread::id, int> perThread;
        for (ThreadOf& thread : threads)
            ++perThread[thread.Get()];
        const auto [fewest, most] = std::minmax_element(
            perThread.begin(), perThread.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        if (static_cast<size_t>(c.ports) <= sharedThreads * static_cast<size_t>(c.perThread)) {
            EXPECT_EQ(perThread.size(), static_cast<size_t>((c.ports + c.perThread - 1) / c.perThread));
            EXPECT_LE(most->second, c.perThread);
        } else {
            EXPECT_EQ(perThread.size(), sharedThreads);
            EXPECT_LE(most->second - fewest->second, 1);
        }
    }
}

TEST(RendaxPort, ACallbackMayCloseOtherPortsWhileTheyHaveWorkQueued)
{
    // Ports share decode threads: a callback closing other ports, some of them served by its
    // own thread and with blocks waiting, must neither wait for itself nor leave a closed port
    // to be run later; and the ports left go on decoding.
    constexpr int kCaller = 300;
    constexpr int kOthers = 16;
    const TestStream& stream = EncodedStream(false, 176, 144, 30, 10);
    struct Closer {
        std::atomic<int> closed{0};
        std::atomic<bool> done{false};
        static void OnDecode(int, const char*, int32_t, const RendaxFrameInfo*, void* user)
        {
            auto* self = static_cast<Closer*>(user);
            if (self->done.exchange(true))
                return;
            for (int i = 1; i <= kOthers; ++i)
                self->closed += Rendax_CloseStream(kCaller + i);
        }
    } closer;
    OpenPort caller(kCaller);
    for (int i = 1; i <= kOthers; ++i) {
        const unsigned char header = 0;
        ASSERT_EQ(Rendax_OpenStream(kCaller + i, &header, 1, kPortTestPool), 1);
        ASSERT_EQ(Rendax_Play(kCaller + i, 0), 1);
        for (const Bytes& frame : stream.frames)
            ASSERT_TRUE(Feed(kCaller + i, frame));
    }
    ASSERT_EQ(Rendax_SetDecodeCallback(kCaller, RENDAX_DECODE_VIDEO, &Closer::OnDecode, &closer), 1);
    ASSERT_EQ(Rendax_Play(kCaller, 0), 1);
    for (const Bytes& frame : stream.frames)
        ASSERT_TRUE(Feed(kCaller, frame));
    ASSERT_TRUE(WaitFor([&] { return Stats(kCaller).videoFrames == stream.frames.size(); }));
    EXPECT_EQ(closer.closed, kOthers);
    RendaxPortStats stats{};
    EXPECT_EQ(Rendax_GetPortStats(kCaller + 1, &stats), 0);
    // The ports closed may be opened and decode again.
    OpenPort again(kCaller + 1);
    ASSERT_EQ(Rendax_Play(again.Port(), 0), 1);
    for (const Bytes& frame : stream.frames)
        ASSERT_TRUE(Feed(again.Port(), frame));
    EXPECT_TRUE(WaitFor([&] { return Stats(again.Port()).videoFrames == stream.frames.size(); }));
}

TEST(RendaxPort, RandomBytesGiveErrorsAndDecodingRecovers)
{
    const TestStream& stream = EncodedStream(false, 352, 288);
    OpenPort open(26);
    Rendax_Play(open.Port(), 0);
    std::mt19937 random(1234);
    Bytes noise(200000);
    for (unsigned char& byte : noise)
        byte = static_cast<unsigned char>(random());
    Bytes blocks[] = {
        noise,
        // A P frame claiming more than any frame can hold, then a key frame with a broken
        // payload, then one cut short.
        {0, 0, 1, 0xFD, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3},
        {},
        Bytes(stream.frames[0].begin(), stream.frames[0].begin() + 20),
    };
    quoril::wire::AppendKeyFrameHeader(blocks[2], 25, 352, 288, 0, 1000);
    blocks[2].insert(blocks[2].end(), noise.begin(), noise.begin() + 1000);
    for (const Bytes& block : blocks) {
        for (size_t at = 0; at < block.size(); at += 4096)
            Feed(open.Port(),
                 Bytes(block.begin() + static_cast<std::ptrdiff_t>(at),
                       block.begin() + static_cast<std::ptrdiff_t>(std::min(block.size(), at + 4096))));
    }
    ASSERT_TRUE(WaitFor([&] { return Stats(open.Port()).badFrames > 0; }));
    // The frame cut short swallows what follows until its length is reached; the key
    // frame after that starts the pictures again.
    const uint32_t before = Stats(open.Port()).videoFrames;
    for (const Bytes& frame : stream.frames)
        ASSERT_TRUE(Feed(open.Port(), frame));
    EXPECT_TRUE(WaitFor([&] { return Stats(open.Port()).videoFrames >= before + 3; }));
    EXPECT_TRUE(PictureSizeIs(open.Port(), 352, 288));
}

TEST(RendaxPort, AWindowWithoutApplicationDecodesWithoutDrawing)
{
    const TestStream& stream = EncodedStream(false, 352, 288);
    OpenPort open(27);
    ASSERT_EQ(Rendax_Play(open.Port(), 0x1234), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Feed(open.Port(), stream.frames[static_cast<size_t>(i)]));
    ASSERT_TRUE(WaitFor([&] { return Stats(open.Port()).videoFrames == 3; }));
    EXPECT_EQ(Stats(open.Port()).picturesDrawn, 0u);
}

TEST(RendaxPort, DecodesAtTheOpenersPriorityWhileItsWindowOpensAndAfter)
{
    // A decoder kept below the other programs while its window opens, preempted holding a lock
    // the opening (GUI) thread needs, makes that thread wait as long as they run; once the
    // pictures play, one kept below them drops pictures whenever anything else runs.
    errno = 0;
    const int opener = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    ASSERT_EQ(errno, 0);
    struct NiceOfDecoder {
        std::mutex mutex;
        std::vector<int> nices;
        static void OnDecode(int, const char*, int32_t, const RendaxFrameInfo*, void* user)
        {
            auto* self = static_cast<NiceOfDecoder*>(user);
            errno = 0;
            const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
            std::lock_guard<std::mutex> lock(self->mutex);
            self->nices.push_back(errno == 0 ? now : -100);
        }
        std::vector<int> Nices()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return nices;
        }
    } decoder;
    const TestStream& stream = EncodedStream(false, 176, 144);
    OpenPort open(28);
    ASSERT_EQ(Rendax_SetDecodeCallback(open.Port(), RENDAX_DECODE_VIDEO, &NiceOfDecoder::OnDecode, &decoder), 1);
    const size_t pictures = 4;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Played again after a stop, the window opens again.
        {
            std::lock_guard<std::mutex> lock(decoder.mutex);
            decoder.nices.clear();
        }
        ASSERT_EQ(Rendax_Play(open.Port(), 0), 1);
        // The first picture while the window opens, the rest once it has been shown.
        for (size_t i = 0; i < pictures; ++i) {
            ASSERT_TRUE(Feed(open.Port(), stream.frames[i % stream.frames.size()]));
            ASSERT_TRUE(WaitFor([&] { return decoder.Nices().size() == i + 1; }));
        }
        EXPECT_EQ(decoder.Nices(), std::vector<int>(pictures, opener));
        ASSERT_EQ(Rendax_Stop(open.Port()), 1);
    }
}
