// File ports: recorded files played through a port without a window (decoded, not drawn). A raw
// privately framed recording and an AVI in the layout our recorder writes, built here from the
// test stream with dated key frames; files that are neither, and an AVI cut short. An AVI's sound
// in the forms recordings keep it, and in forms the port does not play.
#include "BoundedCall.h"
#include "CRendaxTestStream.h"
#include "QuorilWire.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace quoril::wire;

namespace {

constexpr int kFilePort = 300;
const QDateTime kStart(QDate(2024, 5, 17), QTime(13, 45, 30));

// The test stream's 50 frames (two seconds), each key frame dated at its own second.
std::vector<Bytes> DatedFrames()
{
    const TestStream& stream = EncodedStream(false, 352, 288, 50, 25);
    std::vector<Bytes> frames;
    for (size_t i = 0; i < stream.frames.size(); ++i) {
        const Bytes& framed = stream.frames[i];
        const size_t head = stream.key[i] ? kKeyHeaderSize : kShortHeaderSize;
        const Bytes payload(framed.begin() + static_cast<long>(head), framed.end());
        Bytes out;
        if (stream.key[i]) {
            const QDateTime when = kStart.addSecs(static_cast<int>(i) / 25);
            AppendKeyFrameHeader(out, 25, 352, 288,
                                 PackFrameTime(when.date().year(), when.date().month(), when.date().day(),
                                               when.time().hour(), when.time().minute(), when.time().second()),
                                 static_cast<uint32_t>(payload.size()));
        } else {
            AppendPFrameHeader(out, static_cast<uint32_t>(payload.size()));
        }
        out.insert(out.end(), payload.begin(), payload.end());
        frames.push_back(out);
    }
    return frames;
}

void PutU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void PutId(Bytes& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
}

void PutU16(Bytes& out, uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

// An AVI's sound as its stream header tells it (WAVEFORMAT), and the chunk that follows each
// picture.
struct AviSound {
    uint16_t format = 0; // 1 PCM, 6 A-law
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    Bytes chunk;
};

// A chunk: identifier, size and data, padded to an even length.
void PutChunk(Bytes& out, const char* id, const Bytes& data)
{
    PutId(out, id);
    PutU32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1)
        out.push_back(0);
}

// A list of `type` ("RIFF" for the file) holding `body`.
Bytes ListOf(const char* type, const Bytes& body, const char* id = "LIST")
{
    Bytes list;
    PutId(list, id);
    PutU32(list, static_cast<uint32_t>(4 + body.size()));
    PutId(list, type);
    list.insert(list.end(), body.begin(), body.end());
    return list;
}

// A stream list ("strl") of `type` with its format chunk.
Bytes StreamList(const char* type, const Bytes& format)
{
    Bytes header;
    PutId(header, type);
    header.resize(56);
    Bytes body;
    PutChunk(body, "strh", header);
    PutChunk(body, "strf", format);
    return ListOf("strl", body);
}

// An AVI as our recorder lays it out: a key frame's chunk keeps the 8 bytes of marker and
// packed date before its payload; P frames are their payload alone. With sound, the video's
// and the sound's stream lists, and a sound chunk after each picture.
Bytes AviOf(const std::vector<Bytes>& frames, const AviSound* sound = nullptr)
{
    Bytes movi;
    for (const Bytes& frame : frames) {
        FrameInfo info;
        ParseFrameHeader(frame.data(), frame.size(), info);
        Bytes chunk;
        if (info.kind == kKeyFrameKind) {
            chunk = {0, 0, 0, 0xFD};
            PutU32(chunk, info.packedTime);
        }
        chunk.insert(chunk.end(), frame.begin() + static_cast<long>(info.headerSize), frame.end());
        PutChunk(movi, "00dc", chunk);
        if (sound)
            PutChunk(movi, "01wb", sound->chunk);
    }
    Bytes main;
    const uint32_t fields[14] = {40000, 0, 0, 0x10, static_cast<uint32_t>(frames.size()), 0, 1, 0, 352, 288,
                                 0,     0, 0, 0};
    for (uint32_t f : fields)
        PutU32(main, f);
    Bytes headers;
    PutChunk(headers, "avih", main);
    if (sound) {
        Bytes wave;
        PutU16(wave, sound->format);
        PutU16(wave, sound->channels);
        PutU32(wave, sound->rate);
        PutU32(wave, sound->rate * sound->channels * sound->bits / 8);
        PutU16(wave, static_cast<uint16_t>(sound->channels * sound->bits / 8));
        PutU16(wave, sound->bits);
        for (const Bytes& list : {StreamList("vids", Bytes(40)), StreamList("auds", wave)})
            headers.insert(headers.end(), list.begin(), list.end());
    }
    Bytes body = ListOf("hdrl", headers);
    const Bytes list = ListOf("movi", movi);
    body.insert(body.end(), list.begin(), list.end());
    return ListOf("AVI ", body, "RIFF");
}

// A named pipe, a link to `target` and a folder at `name`, each made anew.
std::string Fifo(const std::string& name)
{
    const std::string path = TempPath(name);
    ::unlink(path.c_str());
    ::mkfifo(path.c_str(), 0600);
    return path;
}

std::string Link(const std::string& name, const char* target)
{
    const std::string path = TempPath(name);
    ::unlink(path.c_str());
    ::symlink(target, path.c_str());
    return path;
}

std::string Folder(const std::string& name)
{
    const std::string path = TempPath(name);
    ::mkdir(path.c_str(), 0700);
    return path;
}

std::string Write(const std::string& name, const Bytes& bytes)
{
    const std::string path = TempPath(name);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

Bytes Joined(const std::vector<Bytes>& frames)
{
    Bytes out;
    for (const Bytes& f : frames)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

struct EndLog {
    std::atomic<int> ends{0};
    std::atomic<bool> onOtherThread{false};
    std::thread::id test = std::this_thread::get_id();
    static void OnEnd(int port, void* user)
    {
        auto* log = static_cast<EndLog*>(user);
        log->onOtherThread = std::this_thread::get_id() != log->test && port == kFilePort;
        ++log->ends;
    }
};

class RendaxFile : public ::testing::TestWithParam<bool>
{
protected:
    void TearDown() override { Rendax_CloseFile(kFilePort); }
    // The recording as a raw framed file (false) or an AVI (true).
    std::string Recording(const std::vector<Bytes>& frames)
    {
        return GetParam() ? Write("file_test.avi", AviOf(frames)) : Write("file_test.h264", Joined(frames));
    }
    static int64_t PlayedTime()
    {
        int64_t seconds = 0;
        Rendax_FileGetPlayedTime(kFilePort, &seconds);
        return seconds;
    }
    // Waits until the port has decoded what was fed (a reset would drop what still waits).
    static void Drain()
    {
        EXPECT_TRUE(WaitFor([] { return Stats(kFilePort).blocksDone == Stats(kFilePort).blocksIn; }));
    }
    static float Position()
    {
        float position = -1;
        Rendax_FileGetPos(kFilePort, &position);
        return position;
    }
};

} // namespace

TEST_P(RendaxFile, PlaysToItsEndAndTellsItOnThePlayersThread)
{
    ASSERT_EQ(Rendax_OpenFile(kFilePort, Recording(DatedFrames()).c_str()), 1);
    uint32_t frames = 0;
    ASSERT_EQ(Rendax_FileGetVideoFrames(kFilePort, &frames), 1);
    EXPECT_EQ(frames, 50u);
    EndLog log;
    ASSERT_EQ(Rendax_SetFileEndCallback(kFilePort, &EndLog::OnEnd, &log), 1);
    for (int step = 0; step < 4; ++step)
        EXPECT_EQ(Rendax_FileFast(kFilePort), 1);
    EXPECT_EQ(Rendax_FileFast(kFilePort), 0); // sixteen times is the fastest
    ASSERT_EQ(Rendax_Play(kFilePort, 0), 1);
    ASSERT_EQ(Rendax_FilePlay(kFilePort), 1);
    ASSERT_TRUE(WaitFor([&] { return log.ends.load() == 1; }));
    EXPECT_TRUE(log.onOtherThread);
    EXPECT_FLOAT_EQ(Position(), 1.0f);
    EXPECT_EQ(PlayedTime(), kStart.toSecsSinceEpoch() + 1);
    ASSERT_TRUE(WaitFor([] { return Stats(kFilePort).videoFrames == 50; }));
    EXPECT_EQ(Stats(kFilePort).badFrames, 0u);
    // The end callback may not close its own port; another thread may.
    EXPECT_EQ(Rendax_CloseFile(kFilePort), 1);
    EXPECT_EQ(Rendax_CloseFile(kFilePort), 0);
}

TEST_P(RendaxFile, SeeksAndStepsByFramesWhilePaused)
{
    ASSERT_EQ(Rendax_OpenFile(kFilePort, Recording(DatedFrames()).c_str()), 1);
    ASSERT_EQ(Rendax_Play(kFilePort, 0), 1);
    ASSERT_EQ(Rendax_FilePause(kFilePort, 1), 1);
    ASSERT_EQ(Rendax_FileSetPos(kFilePort, 0.5f), 1);
    ASSERT_EQ(Rendax_FileNextFrame(kFilePort), 1);
    EXPECT_FLOAT_EQ(Position(), 0.5f);
    EXPECT_EQ(PlayedTime(), kStart.toSecsSinceEpoch() + 1);
    Drain();
    ASSERT_EQ(Rendax_FileNextFrame(kFilePort), 1);
    ASSERT_EQ(Rendax_FileNextFrame(kFilePort), 1);
    EXPECT_NEAR(Position(), 0.54f, 1e-4);
    Drain();
    // Back one frame: decoded again from its key frame, the position one frame earlier.
    ASSERT_EQ(Rendax_FilePrevFrame(kFilePort), 1);
    EXPECT_NEAR(Position(), 0.52f, 1e-4);
    Drain();
    // Each picture fed was decoded: 25, 26, 27, then 25 and 26 again.
    EXPECT_EQ(Stats(kFilePort).videoFrames, 5u);
    EXPECT_EQ(Stats(kFilePort).badFrames, 0u);
    ASSERT_EQ(Rendax_FileSetPos(kFilePort, 0.0f), 1);
    ASSERT_EQ(Rendax_FileNextFrame(kFilePort), 1);
    EXPECT_EQ(Rendax_FilePrevFrame(kFilePort), 0); // nothing before the first picture
    EXPECT_EQ(Rendax_FileSetPos(kFilePort, 1.5f), 0);
    for (int step = 0; step < 4; ++step)
        EXPECT_EQ(Rendax_FileSlow(kFilePort), 1);
    EXPECT_EQ(Rendax_FileSlow(kFilePort), 0);
}

TEST_P(RendaxFile, ACutFilePlaysWhatItHoldsToItsEnd)
{
    std::vector<Bytes> frames = DatedFrames();
    Bytes bytes = GetParam() ? AviOf(frames) : Joined(frames);
    // Cut inside the last frame: 49 whole frames remain.
    bytes.resize(bytes.size() - frames.back().size() / 2);
    const std::string path = Write(GetParam() ? "cut.avi" : "cut.h264", bytes);
    ASSERT_EQ(Rendax_OpenFile(kFilePort, path.c_str()), 1);
    uint32_t count = 0;
    ASSERT_EQ(Rendax_FileGetVideoFrames(kFilePort, &count), 1);
    EXPECT_EQ(count, 49u);
    EndLog log;
    Rendax_SetFileEndCallback(kFilePort, &EndLog::OnEnd, &log);
    for (int step = 0; step < 4; ++step)
        Rendax_FileFast(kFilePort);
    ASSERT_EQ(Rendax_Play(kFilePort, 0), 1);
    ASSERT_EQ(Rendax_FilePlay(kFilePort), 1);
    ASSERT_TRUE(WaitFor([&] { return log.ends.load() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Formats, RendaxFile, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Avi" : "Raw"; });

TEST(RendaxFileOpen, FilesThatAreNoRecordingAreRefusedAndLeaveThePortFree)
{
    const std::vector<Bytes> frames = DatedFrames();
    Bytes avi = AviOf(frames);
    struct Case {
        const char* what;
        std::string path;
        int error;
    } cases[] = {
        {"missing file", TempPath("no_such_file.h264"), RENDAX_ERR_INVALID_ARGUMENT},
        {"empty file", Write("empty.h264", {}), RENDAX_ERR_BAD_FILE},
        {"text", Write("text.h264", Bytes(5000, 'x')), RENDAX_ERR_BAD_FILE},
        {"only P frames", Write("pframes.h264", Joined({frames.begin() + 1, frames.begin() + 20})),
         RENDAX_ERR_BAD_FILE},
        {"AVI header without frames", Write("empty.avi", Bytes(avi.begin(), avi.begin() + 100)), RENDAX_ERR_BAD_FILE},
        // Neither waits for a writer nor reads without end.
        {"named pipe", Fifo("pipe.h264"), RENDAX_ERR_NOT_REGULAR_FILE},
        {"link to a device", Link("zero.avi", "/dev/zero"), RENDAX_ERR_NOT_REGULAR_FILE},
        {"folder", Folder("folder.avi"), RENDAX_ERR_NOT_REGULAR_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BoundedCall<int>([path = c.path] { return Rendax_OpenFile(kFilePort, path.c_str()); }),
                  std::optional<int>(0));
        EXPECT_EQ(Rendax_GetLastError(kFilePort), c.error);
        ASSERT_EQ(Rendax_OpenStream(kFilePort, nullptr, 0, 1 << 20), 1);
        ASSERT_EQ(Rendax_CloseStream(kFilePort), 1);
    }
    EXPECT_EQ(Rendax_OpenFile(kFilePort, nullptr), 0);
    EXPECT_EQ(Rendax_FilePlay(kFilePort), 0);
    EXPECT_EQ(Rendax_GetLastError(kFilePort), RENDAX_ERR_ORDER);
}

namespace {

// What a file port's decode callback hands out while the file plays to its end at the fastest
// speed.
struct Heard {
    std::mutex mutex;
    int pictures = 0;
    std::vector<int16_t> sound;
    uint32_t videoFrames = 0; // as the file port counts them
    static void OnDecode(int, const char* data, int32_t size, const RendaxFrameInfo* info, void* user)
    {
        auto* heard = static_cast<Heard*>(user);
        std::lock_guard<std::mutex> lock(heard->mutex);
        if (info->type == RENDAX_FRAME_VIDEO_YV12)
            ++heard->pictures;
        if (info->type == RENDAX_FRAME_AUDIO_PCM16 && info->frameRate == 8000 && info->channels == 1) {
            const auto* from = reinterpret_cast<const int16_t*>(data);
            heard->sound.insert(heard->sound.end(), from, from + size / 2);
        }
    }
};

std::unique_ptr<Heard> PlayToItsEnd(const std::string& path)
{
    auto heard = std::make_unique<Heard>();
    EXPECT_EQ(Rendax_OpenFile(kFilePort, path.c_str()), 1);
    Rendax_FileGetVideoFrames(kFilePort, &heard->videoFrames);
    EndLog log;
    Rendax_SetFileEndCallback(kFilePort, &EndLog::OnEnd, &log);
    Rendax_SetDecodeCallback(kFilePort, RENDAX_DECODE_VIDEO_AUDIO, &Heard::OnDecode, heard.get());
    while (Rendax_FileFast(kFilePort) == 1) {}
    Rendax_Play(kFilePort, 0);
    Rendax_FilePlay(kFilePort);
    EXPECT_TRUE(WaitFor([&] {
        const RendaxPortStats stats = Stats(kFilePort);
        return log.ends.load() == 1 && stats.blocksDone == stats.blocksIn;
    }));
    Rendax_CloseFile(kFilePort);
    return heard;
}

Bytes Repeated(const Bytes& bytes, int times)
{
    Bytes out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

} // namespace

// The devices' sound (8 kHz, one channel) plays from an AVI as the player's own recordings keep
// it (A-law) and as ours do (16-bit PCM, in chunks longer than an audio frame holds), sample
// for sample; sound in another form is left out rather than played wrongly. The pictures play
// as they do without sound.
TEST(RendaxFileSound, AnAvisSoundPlaysWhenItIsTheDevicesAndIsLeftOutOtherwise)
{
    const std::vector<Bytes> frames = DatedFrames();
    const Bytes tone = AudioFrame();
    AviSound alaw;
    alaw.format = 6;
    alaw.bits = 8;
    alaw.chunk.assign(tone.begin() + kShortHeaderSize, tone.end());
    const std::unique_ptr<Heard> fromAlaw = PlayToItsEnd(Write("alaw.avi", AviOf(frames, &alaw)));
    // The samples of one chunk, as the port decodes its A-law.
    ASSERT_EQ(fromAlaw->sound.size(), frames.size() * alaw.chunk.size());
    const std::vector<int16_t> samples(fromAlaw->sound.begin(),
                                       fromAlaw->sound.begin() + static_cast<long>(alaw.chunk.size()));
    ASSERT_NE(samples.front(), samples[1]);
    Bytes pcm;
    for (int16_t sample : samples)
        PutU16(pcm, static_cast<uint16_t>(sample));

    struct Case {
        const char* what;
        AviSound sound;
        bool played;
    } cases[] = {
        {"16-bit PCM, eight tones a chunk", {1, 1, 8000, 16, Repeated(pcm, 8)}, true},
        {"16-bit PCM at 16 kHz", {1, 1, 16000, 16, pcm}, false},
        {"16-bit PCM in two channels", {1, 2, 8000, 16, Repeated(pcm, 2)}, false},
        {"8-bit PCM", {1, 1, 8000, 8, alaw.chunk}, false},
        {"A-law at 16 kHz", {6, 1, 16000, 8, alaw.chunk}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Heard> heard = PlayToItsEnd(Write("sound.avi", AviOf(frames, &c.sound)));
        EXPECT_EQ(heard->videoFrames, frames.size());
        EXPECT_EQ(heard->pictures, static_cast<int>(frames.size()));
        if (!c.played) {
            EXPECT_TRUE(heard->sound.empty());
            continue;
        }
        ASSERT_EQ(heard->sound.size(), frames.size() * 8 * samples.size());
        for (size_t i = 0; i < heard->sound.size(); ++i)
            ASSERT_EQ(heard->sound[i], samples[i % samples.size()]) << "sample " << i;
    }
    EXPECT_EQ(fromAlaw->videoFrames, frames.size());
    EXPECT_EQ(fromAlaw->pictures, static_cast<int>(frames.size()));
}
