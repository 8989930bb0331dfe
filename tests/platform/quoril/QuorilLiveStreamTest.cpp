/*
 * Plays live streams from the simulator and checks the frames that reach the data callback, as
 * well as the rules for starting, stopping and calling back into the library. A test first gets a
 * play handle, then registers a callback with a log as its user pointer, and waits on the log's
 * recorder until enough has arrived. Streams are stopped before their local logs go away, because
 * callbacks write into them. Two cases call the library from within the callback itself, where a
 * wait could block the stream's own delivery.
 */
#include "CQuorilFrameLog.h"
#include "QuorilTestSupport.h"
#include "QuorilWire.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace quoril::wire;

using QuorilLiveStream = QuorilSimulatorSuite;

TEST_F(QuorilLiveStream, MainAndSubStreamFramesCarryValidHeaders)
{
    struct Case {
        int stream;
        int width;
        int height;
        bool audio;
    };
    // The main stream, 0, is 352 by 288 with audio, and the sub stream, 1, is 176 by 144 without.
    // The lack of audio is checked as strictly as its presence.
    const Case cases[] = {{0, 352, 288, true}, {1, 176, 144, false}};
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        CQuorilFrameLog log;
        const int play = Quoril_RealPlay(login.Handle(), 1, c.stream);
        ASSERT_GT(play, 0);
        ASSERT_EQ(Quoril_SetRealDataCallback(play, &CQuorilFrameLog::OnData, &log), 1);
        // Audio frames are not counted here, so both streams are judged on the same amount of
        // video.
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
                // The expected rate comes from the simulator's own settings, so changing those
                // does not break the test.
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

TEST_F(QuorilLiveStream, AStreamWhoseCallbackIsGivenLateStillBeginsAtItsKeyFrame)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    // A stream already playing tells how far the device has sent: it sends a frame of every
    // stream each turn, so two more of this one mean the new stream's first frames are here.
    CQuorilFrameLog running;
    const int first = Quoril_RealPlay(login.Handle(), 0, 1);
    ASSERT_GT(first, 0);
    ASSERT_EQ(Quoril_SetRealDataCallback(first, &CQuorilFrameLog::OnData, &running), 1);
    ASSERT_TRUE(running.recorder.WaitFor([&] { return running.VideoCount() >= 1; }));
    CQuorilFrameLog late;
    const int second = Quoril_RealPlay(login.Handle(), 1, 1);
    ASSERT_GT(second, 0);
    size_t seen = 0;
    {
        std::lock_guard<std::mutex> lock(running.recorder.Mutex());
        // The count is taken after the second play has been accepted, so the frames awaited next
        // were received after that point. If 4 were seen, the wait ends at 7.
        seen = running.VideoCount();
    }
    ASSERT_TRUE(running.recorder.WaitFor([&] { return running.VideoCount() >= seen + 3; }));
    // By now the second stream has frames that no callback has taken. They must be kept, or the
    // first frame delivered would be one from the middle of the stream.
    ASSERT_EQ(Quoril_SetRealDataCallback(second, &CQuorilFrameLog::OnData, &late), 1);
    ASSERT_TRUE(late.recorder.WaitFor([&] { return late.VideoCount() >= 6; }));
    EXPECT_EQ(Quoril_StopRealPlay(second), 1);
    EXPECT_EQ(Quoril_StopRealPlay(first), 1);

    std::lock_guard<std::mutex> lock(late.recorder.Mutex());
    EXPECT_EQ(late.malformed, 0);
    EXPECT_EQ(late.frames.front().kind, kKeyFrameKind);
}

TEST_F(QuorilLiveStream, NoCallbackRunsOnceStopHasReturned)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    CQuorilFrameLog log;
    const int play = Quoril_RealPlay(login.Handle(), 0, 0);
    ASSERT_GT(play, 0);
    ASSERT_EQ(Quoril_SetRealDataCallback(play, &CQuorilFrameLog::OnData, &log), 1);
    ASSERT_TRUE(log.recorder.WaitFor([&] { return log.frames.size() >= 5; }));
    ASSERT_EQ(Quoril_StopRealPlay(play), 1);
    // The mark is set only once the stop has returned, as a callback may still be finishing while
    // the stop is under way.
    log.stopped = true;
    // Give frames already on the way every chance to arrive; none may reach the callback.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(log.afterStop, 0);
    // The first stop used up the handle, so a second one is a bad argument.
    EXPECT_EQ(Quoril_StopRealPlay(play), QUORIL_ERR_INVALID_ARGUMENT);
}

namespace {
// Stops its own stream from the first callback and counts how often it was called. The handle is
// atomic because the test's thread writes it and the callback may read it on another.
struct SelfStopping {
    CCallbackRecorder recorder;
    std::atomic<int> handle{0};
    int calls = 0;
    int stopResult = 0;
    static void OnData(int streamHandle, int, const unsigned char*, int, void* user)
    {
        auto* self = static_cast<SelfStopping*>(user);
        if (streamHandle != self->handle)
            return;
        // The stop is called outside the recorder's Note, so that only the library's own locking
        // is put to the test.
        const int result = Quoril_StopRealPlay(streamHandle);
        self->recorder.Note([&] {
            ++self->calls;
            self->stopResult = result;
        });
    }
};
} // namespace

TEST_F(QuorilLiveStream, StopFromInsideTheCallbackEndsTheStreamWithoutDeadlock)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    SelfStopping self;
    const int play = Quoril_RealPlay(login.Handle(), 3, 1);
    ASSERT_GT(play, 0);
    // The handle is stored before the callback is registered; a callback that found it still 0
    // would return without stopping anything.
    self.handle = play;
    ASSERT_EQ(Quoril_SetRealDataCallback(play, &SelfStopping::OnData, &self), 1);
    ASSERT_TRUE(self.recorder.WaitFor([&] { return self.calls > 0; }));
    // Further callbacks would show up in this pause and raise the count above 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard<std::mutex> lock(self.recorder.Mutex());
    EXPECT_EQ(self.calls, 1);
    EXPECT_EQ(self.stopResult, 1);
}

TEST_F(QuorilLiveStream, RequestsFromInsideACallbackAreRefusedNotHung)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    struct Asker {
        CCallbackRecorder recorder;
        int login = 0;
        // It starts as 1, the value of success, so the check for a refusal cannot pass by
        // accident.
        int result = 1;
        bool asked = false;
        static void OnData(int, int, const unsigned char*, int, void* user)
        {
            auto* asker = static_cast<Asker*>(user);
            if (asker->asked)
                return;
            unsigned char block[8];
            int returned = 0;
            // A request made here could wait for an answer that the blocked callback itself holds
            // up. With a limit of 60 seconds, a call that waited instead of being refused would
            // stall plainly.
            const int result = Quoril_GetDevConfig(asker->login, 1, 0, block, sizeof block, &returned, 60000);
            asker->recorder.Note([&] {
                asker->asked = true;
                asker->result = result;
            });
        }
    } asker;
    asker.login = login.Handle();
    const int play = Quoril_RealPlay(login.Handle(), 0, 1);
    ASSERT_GT(play, 0);
    ASSERT_EQ(Quoril_SetRealDataCallback(play, &Asker::OnData, &asker), 1);
    ASSERT_TRUE(asker.recorder.WaitFor([&] { return asker.asked; }));
    // Once the stop has returned no callback runs, so the result can be read below without the
    // lock.
    EXPECT_EQ(Quoril_StopRealPlay(play), 1);
    EXPECT_EQ(asker.result, QUORIL_ERR_DEVICE_BUSY);
}

TEST_F(QuorilLiveStream, KeyFrameRequestBringsAKeyFrameAtOnce)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    CQuorilFrameLog log;
    const int play = Quoril_RealPlay(login.Handle(), 2, 0);
    ASSERT_GT(play, 0);
    ASSERT_EQ(Quoril_SetRealDataCallback(play, &CQuorilFrameLog::OnData, &log), 1);
    // Wait until the loop is past its first key frame.
    ASSERT_TRUE(log.recorder.WaitFor([&] { return log.VideoCount() >= 3; }));
    size_t before;
    {
        std::lock_guard<std::mutex> lock(log.recorder.Mutex());
        // This marks where the log stood just before the request; only frames from here on count.
        before = log.frames.size();
    }
    ASSERT_EQ(Quoril_MakeKeyFrame(login.Handle(), 2, 0), 1);
    ASSERT_TRUE(log.recorder.WaitFor([&] {
        size_t video = 0;
        for (size_t i = before; i < log.frames.size(); ++i)
            video += log.frames[i].kind != kAudioFrameKind;
        // Frames already on their way may come before the requested key frame, so it may be any of
        // the next three video frames. Audio in between does not use up that allowance.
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
    // Channels count from 0, so the number of channels is itself the first one that does not
    // exist.
    EXPECT_EQ(Quoril_RealPlay(login.Handle(), Sim().Settings().channels, 0), 0);
    EXPECT_EQ(Quoril_GetLastError(), QUORIL_ERR_INVALID_ARGUMENT);
    // A login handle that was never given out is reported as not connected, unlike the bad channel
    // above.
    EXPECT_EQ(Quoril_RealPlay(login.Handle() + 1000, 0, 0), 0);
    EXPECT_EQ(Quoril_GetLastError(), QUORIL_ERR_NOT_CONNECTED);
}

namespace {

// NAL unit types of an Annex B payload.
std::set<int> NalTypes(const unsigned char* data, size_t size, bool h265)
{
    std::set<int> types;
    // Writing i + 3 < size keeps the type byte in range and avoids size - 3, which would wrap to a
    // huge number for payloads under three bytes.
    for (size_t i = 0; i + 3 < size; ++i) {
        // The three-byte start code is also found inside the four-byte form. The type sits in
        // different bits of the next byte: 0x67 & 0x1f is 7 in H.264, while 0x40 >> 1 is 32 in
        // H.265.
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            types.insert(h265 ? (data[i + 3] >> 1) & 0x3f : data[i + 3] & 0x1f);
    }
    return types;
}

// Gathers the NAL types seen in key frames. The codec flag must be set before the callback is
// registered, because it decides how the type is read.
struct KeyFrameCatcher {
    CCallbackRecorder recorder;
    std::set<int> keyNals;
    static void OnData(int, int, const unsigned char* data, int length, void* user)
    {
        auto* catcher = static_cast<KeyFrameCatcher*>(user);
        FrameInfo info;
        // The header must parse before its size and payload length are used, since the scan below
        // relies on both.
        if (!ParseFrameHeader(data, static_cast<size_t>(length), info) || info.kind != kKeyFrameKind)
            return;
        const bool h265 = catcher->h265;
        const std::set<int> types = NalTypes(data + info.headerSize, info.payloadLength, h265);
        // Types add up over several key frames, so the set shows what the stream carried, not what
        // one frame held.
        catcher->recorder.Note([&] { catcher->keyNals.insert(types.begin(), types.end()); });
    }
    bool h265 = false;
};

} // namespace

TEST(QuorilLiveStreamCodecs, KeyFramesCarryParameterSetsAndAnIdrPicture)
{
    REQUIRE_SIMULATOR();
    EnsureQuorilInitialised();
    struct Case {
        bool h265;
        std::set<int> nals; // parameter sets and the IDR slice
    };
    // In H.264, 7 and 8 are the sequence and picture parameter sets and 5 is an IDR slice. In
    // H.265, 32, 33 and 34 are the video, sequence and picture parameter sets.
    const Case cases[] = {{false, {7, 8, 5}}, {true, {32, 33, 34}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h265 ? "H.265" : "H.264");
        // The codec is chosen when the simulator starts, so each case runs its own.
        CDeviceSimulator sim;
        CDeviceSimulator::Options options;
        options.records = 0;
        if (c.h265)
            options.extra << QStringLiteral("--h265");
        ASSERT_TRUE(sim.Start(options)) << sim.Output().toStdString();
        CScopedLogin login(sim.Port());
        ASSERT_GT(login.Handle(), 0);
        KeyFrameCatcher catcher;
        catcher.h265 = c.h265;
        const int play = Quoril_RealPlay(login.Handle(), 0, 0);
        ASSERT_GT(play, 0);
        Quoril_SetRealDataCallback(play, &KeyFrameCatcher::OnData, &catcher);
        ASSERT_TRUE(catcher.recorder.WaitFor([&] {
            // std::includes needs both ranges sorted, which std::set guarantees. Further NAL types
            // in the stream are allowed.
            return std::includes(catcher.keyNals.begin(), catcher.keyNals.end(), c.nals.begin(), c.nals.end());
        }));
        Quoril_StopRealPlay(play);
    }
}
