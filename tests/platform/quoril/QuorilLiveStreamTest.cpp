#include "QuorilTestSupport.h"
#include "QuorilWire.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace quoril::wire;

namespace {

struct FrameLog {
    CCallbackRecorder recorder;
    std::vector<FrameInfo> frames;
    int malformed = 0;
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};

    static void OnData(int, int dataType, const unsigned char* data, int length, void* user)
    {
        auto* log = static_cast<FrameLog*>(user);
        if (log->stopped)
            ++log->afterStop;
        FrameInfo info;
        const bool valid = dataType == QUORIL_DATA_FRAME && length > 0 &&
                           ParseFrameHeader(data, static_cast<size_t>(length), info) &&
                           info.headerSize + info.payloadLength == static_cast<size_t>(length);
        log->recorder.Note([&] {
            if (valid)
                log->frames.push_back(info);
            else
                ++log->malformed;
        });
    }
    size_t VideoCount()
    {
        size_t count = 0;
        for (const FrameInfo& frame : frames)
            count += frame.kind != kAudioFrameKind;
        return count;
    }
};

} // namespace

using QuorilLiveStream = QuorilSimulatorSuite;

TEST_F(QuorilLiveStream, MainAndSubStreamFramesCarryValidHeaders)
{
    struct Case {
        int stream;
        int width;
        int height;
        bool audio;
    };
    const Case cases[] = {{0, 352, 288, true}, {1, 176, 144, false}};
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        FrameLog log;
        const int play = Quoril_RealPlay(login.Handle(), 1, c.stream);
        ASSERT_GT(play, 0);
        ASSERT_EQ(Quoril_SetRealDataCallback(play, &FrameLog::OnData, &log), 1);
        ASSERT_TRUE(log.recorder.WaitFor([&] { return log.VideoCount() >= 30; }));
        EXPECT_EQ(Quoril_StopRealPlay(play), 1);

        std::lock_guard<std::mutex> lock(log.recorder.Mutex());
        EXPECT_EQ(log.malformed, 0);
        bool sawKey = false;
        bool sawAudio = false;
        for (const FrameInfo& frame : log.frames) {
            if (frame.kind == kKeyFrameKind) {
                sawKey = true;
                EXPECT_EQ(frame.width, c.width);
                EXPECT_EQ(frame.height, c.height);
                EXPECT_EQ(frame.frameRate, Sim().Settings().fps);
            }
            if (frame.kind == kAudioFrameKind) {
                sawAudio = true;
                EXPECT_EQ(frame.payloadLength, 320u);
            }
        }
        EXPECT_TRUE(sawKey);
        EXPECT_EQ(sawAudio, c.audio);
    }
}

TEST_F(QuorilLiveStream, NoCallbackRunsOnceStopHasReturned)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    FrameLog log;
    const int play = Quoril_RealPlay(login.Handle(), 0, 0);
    ASSERT_GT(play, 0);
    ASSERT_EQ(Quoril_SetRealDataCallback(play, &FrameLog::OnData, &log), 1);
    ASSERT_TRUE(log.recorder.WaitFor([&] { return log.frames.size() >= 5; }));
    ASSERT_EQ(Quoril_StopRealPlay(play), 1);
    log.stopped = true;
    // Give frames already on the way every chance to arrive; none may reach the callback.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(log.afterStop, 0);
    EXPECT_EQ(Quoril_StopRealPlay(play), QUORIL_ERR_INVALID_ARGUMENT);
}

TEST_F(QuorilLiveStream, KeyFrameRequestBringsAKeyFrameAtOnce)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    FrameLog log;
    const int play = Quoril_RealPlay(login.Handle(), 2, 0);
    ASSERT_GT(play, 0);
    ASSERT_EQ(Quoril_SetRealDataCallback(play, &FrameLog::OnData, &log), 1);
    // Wait until the loop is past its first key frame.
    ASSERT_TRUE(log.recorder.WaitFor([&] { return log.VideoCount() >= 3; }));
    size_t before;
    {
        std::lock_guard<std::mutex> lock(log.recorder.Mutex());
        before = log.frames.size();
    }
    ASSERT_EQ(Quoril_MakeKeyFrame(login.Handle(), 2, 0), 1);
    ASSERT_TRUE(log.recorder.WaitFor([&] {
        size_t video = 0;
        for (size_t i = before; i < log.frames.size(); ++i)
            video += log.frames[i].kind != kAudioFrameKind;
        return video >= 3;
    }));
    Quoril_StopRealPlay(play);
    std::lock_guard<std::mutex> lock(log.recorder.Mutex());
    bool key = false;
    size_t video = 0;
    for (size_t i = before; i < log.frames.size() && video < 3; ++i) {
        if (log.frames[i].kind == kAudioFrameKind)
            continue;
        ++video;
        key = key || log.frames[i].kind == kKeyFrameKind;
    }
    EXPECT_TRUE(key);
}

TEST_F(QuorilLiveStream, StreamOfAMissingChannelIsRefused)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    EXPECT_EQ(Quoril_RealPlay(login.Handle(), Sim().Settings().channels, 0), 0);
    EXPECT_EQ(Quoril_GetLastError(), QUORIL_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(Quoril_RealPlay(login.Handle() + 1000, 0, 0), 0);
    EXPECT_EQ(Quoril_GetLastError(), QUORIL_ERR_NOT_CONNECTED);
}
