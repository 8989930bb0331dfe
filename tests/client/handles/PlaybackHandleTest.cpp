// The playback handle against a fake playback module and recording fake decode channels:
// the bytes of every request, pause and speed in both play states, the end of a local file
// raised on the player's thread, progress, the wait for the stop of a device playback, the
// download ids and the module's progress notifications.

#include "FakePlaybackChannel.h"
#include "RoutingTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "api/PelkClient.h"
#include "handles/CAppThread.h"
#include "base/core/CMessageHub.h"
#include "base/core/CPlayWindow.h"
#include "handles/CPlaybackHandle.h"
#include "handles/CNetManager.h"
#include "media/CPlaybackSessionStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <string>
#include <thread>

using namespace routing_test;

namespace {

// File playback jobs in these tests use this number as session and as window number alike, so in
// their requests the values at bytes 16 and 56 are both 256. Time playbacks and downloads carry a
// session of their own.
constexpr int kWnd = 256;
// The two halves differ on purpose of the byte checks: the region request is expected to hold
// 0x55667788 at byte 32 and 0x11223344 at byte 36, so swapped or truncated halves would fail.
constexpr uint64_t kWndHandle = 0x1122334455667788ull;
constexpr int kHandleDevice = 7;
constexpr int kHandleChannel = 3;

// One report as the callback delivered it. A running window gives 0 to 1000 with the time shown; a
// stopped one gives -1, with time 0.
struct Progress {
    int wndNo, progress;
    int64_t time;
};

// Keeps the reports in arrival order and never drops one, so an index into the list stays valid
// for the whole test. Tests take Size() as a bookmark and pass it as `from` to ignore what came
// earlier.
class ProgressRecorder
{
public:
    // Runs on whichever thread reports progress, hence the lock. `user` must be the recorder
    // itself, which FileJob() passes along with this function.
    static void Callback(int wndNo, int progress, int64_t time, void* user)
    {
        auto* self = static_cast<ProgressRecorder*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_seen.push_back({wndNo, progress, time});
        self->m_cv.notify_all();
    }
    // Waits for a report matching `match` that arrives after the first `from` reports.
    bool WaitFor(std::function<bool(const Progress&)> match, std::size_t from = 0)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The whole range from `from` is searched again on each wake, so a report that arrived
        // before the wait began also counts. `match` runs with the mutex held and must not call
        // back into the recorder. The result is false when kPatience runs out.
        return m_cv.wait_for(lock, kPatience, [&] {
            for (std::size_t i = from; i < m_seen.size(); ++i) {
                if (match(m_seen[i]))
                    return true;
            }
            return false;
        });
    }
    // The returned count is also the index of the next report, which is why it can serve directly
    // as `from` in a later wait.
    std::size_t Size()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen.size();
    }
    // Waits until `count` reports matching `match` arrived after the first `from`.
    bool WaitForCount(std::function<bool(const Progress&)> match, std::size_t count, std::size_t from = 0)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Counts matches rather than stopping at the first one, so a test can wait for several
        // rounds of the same report.
        return m_cv.wait_for(lock, kPatience, [&] { return CountLocked(match, from) >= count; });
    }
    std::size_t Count(std::function<bool(const Progress&)> match)
    {
        // Looks at the reports so far without waiting, so a test must first wait for something
        // that proves the reports it cares about had time to arrive.
        std::lock_guard<std::mutex> lock(m_mutex);
        return CountLocked(match, 0);
    }

private:
    // The caller must hold m_mutex. Taking it here would deadlock, because std::mutex is not
    // recursive and both callers already own it.
    std::size_t CountLocked(const std::function<bool(const Progress&)>& match, std::size_t from) const
    {
        std::size_t n = 0;
        for (std::size_t i = from; i < m_seen.size(); ++i)
            n += match(m_seen[i]) ? 1 : 0;
        return n;
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Progress> m_seen;
};

// Builds a local record entry for the test device and channel. The begin and end times are what
// the position checks divide by: 1000 to 2000 is a span of 1000, so time 1500 is halfway.
RecordFileItem File(const char* path, int32_t begin, int32_t end, uint8_t type = 4)
{
    RecordFileItem item;
    item.DevID = kHandleDevice;
    item.Channel = kHandleChannel;
    item.Type = type;
    item.isLocal = 1;
    item.StartTime = begin;
    item.EndTime = end;
    // At most one byte less than the field is copied and the last byte is left alone, so a
    // terminator there depends on how the item was initialised.
    std::strncpy(item.FilePath, path, sizeof(item.FilePath) - 1);
    return item;
}

// Ties the handle to fake channels and one progress recorder. Both are members of the fixture, so
// they outlive TearDown() and the pointers handed to the handle stay valid while the library is
// taken down.
class PlaybackHandleTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The reply wait is a static setting shared by the whole process. Tests change it to 50 or
        // 600000, so it is put back at both ends and no test inherits another's value.
        CPlaybackHandle::SetStopReplyWait(CPlaybackHandle::kStopReplyWaitMs);
        CPlaybackHandle::SetChannelSource(m_channelSourceCall);
    }
    void TearDown() override
    {
        // The base teardown comes first, while the channel source is still installed. Resetting
        // the source earlier would take it away from a library that may still be running.
        LibraryTest::TearDown();
        CPlaybackHandle::SetChannelSource(nullptr);
        CPlaybackHandle::SetStopReplyWait(CPlaybackHandle::kStopReplyWaitMs);
    }

    // The library with the fake playback module (whose requests get no answer unless `setup`
    // says otherwise) and the playback handle as receiver; window 256 bound.
    void Start(Setup setup = {})
    {
        AddModule(MODULE_PLAYBACK, std::move(setup));
        RegisterPlaybackHandle();
        StartLibrary();
        // Binds the window to its handle so that Window() has something to return. It is repeated
        // with each start, which the restart test relies on.
        CMessageHub::GetInstance()->SetPlaybackWindowHandle(kWndHandle, kWnd);
    }
    // The cast holds because the source creates nothing but FakeChannel objects. The channel is
    // created on first request, so a test can fetch and prepare it before the handle asks for it
    // and both get the same object.
    FakeChannel& ChannelOf(int wndNo) { return *static_cast<FakeChannel*>(m_channelSourceCall(wndNo)); }
    CPlayWindow* Window() { return CMessageHub::Existing()->GetPlaybackWindow(kWnd); }
    CPlaybackHandle* Handle() { return PlaybackHandle(); }
    FakeModule& Playback() { return *Module(MODULE_PLAYBACK); }

    // A local or device file job for window 256, with session and window number equal and reports
    // going to m_progress. The start time keeps its default; tests that need one set it on the
    // returned job.
    PlaybackFileJob FileJob(QList<RecordFileItem> files)
    {
        PlaybackFileJob job;
        job.session = kWnd;
        job.deviceId = kHandleDevice;
        job.channel = kHandleChannel;
        job.wndNo = kWnd;
        job.wnd = kWndHandle;
        job.files = std::move(files);
        job.progress = &ProgressRecorder::Callback;
        job.user = &m_progress;
        return job;
    }

    // Every message the handle posted before this call has reached the module when it returns:
    // what the module saw before this call's marker.
    std::vector<ModuleMessage> Flush()
    {
        // A fresh id per call lets the search below tell this marker from those of earlier
        // flushes, which remain in the module's history.
        const int32_t id = ++m_markerId;
        ModuleMessage marker = MakeMessage(REQ_PLAYBACK_ECHO, MSG_NOTIFY);
        marker.SetInt(Slot::Text, id);
        EXPECT_EQ(CAppThread::PostRequest(marker), PELK_OK);
        // Each pass waits for at least `count` messages, then searches the complete history. If
        // three have arrived without the marker, `count` becomes 3 and the loop step raises it to
        // 4, so the next pass sleeps until something new arrives instead of spinning.
        for (std::size_t count = 1;; ++count) {
            if (!Playback().WaitSeen(count)) {
                ADD_FAILURE() << "marker " << id << " never arrived";
                return {};
            }
            std::vector<ModuleMessage> seen = Playback().Seen();
            for (std::size_t i = 0; i < seen.size(); ++i) {
                if (seen[i].code == REQ_PLAYBACK_ECHO && seen[i].GetInt(Slot::Text) == id) {
                    // Cuts off the marker and anything behind it, but keeps markers of earlier
                    // flushes. The size of the result is therefore a position in the full history,
                    // usable as `from` in SeenSince().
                    seen.resize(i);
                    return seen;
                }
            }
            count = seen.size();
        }
    }
    // The messages the module saw after the first `from`, once everything posted arrived.
    std::vector<ModuleMessage> SeenSince(std::size_t from)
    {
        // On a fresh module, Flush().size() is 0 and leaves its marker at index 0. A request then
        // lands at index 1, and SeenSince(0) skips the marker and returns just that request.
        std::vector<ModuleMessage> seen = Flush();
        // Earlier markers are not the handle's.
        std::vector<ModuleMessage> out;
        // Markers are filtered while copying, not beforehand: `from` counts them, and removing
        // them first would shift the indices and hide real messages.
        for (std::size_t i = from; i < seen.size(); ++i) {
            if (seen[i].code != REQ_PLAYBACK_ECHO)
                out.push_back(seen[i]);
        }
        return out;
    }

    // Guards the map below, since the test asks for channels on its own thread while the handle
    // may ask on others.
    std::mutex m_channelMutex;
    // Holding the channels through pointers keeps each address fixed as the map grows, so a
    // channel already given to the handle stays valid.
    std::map<int, std::unique_ptr<FakeChannel>> m_channels;
    // Returns the same channel whenever a window number is asked for again. Its recorded calls
    // thus run on across several playbacks in one window, and tests use ClearCalls() or counts to
    // separate them.
    std::function<IPlaybackChannel*(int)> m_channelSourceCall = [this](int wndNo) -> IPlaybackChannel* {
        std::lock_guard<std::mutex> lock(m_channelMutex);
        auto& channel = m_channels[wndNo];
        if (!channel)
            channel = std::make_unique<FakeChannel>(wndNo);
        return channel.get();
    };
    ProgressRecorder m_progress;
    int32_t m_markerId = 0;
};

} // namespace

// The rows form one continuous session and must stay in order: each act starts from the window
// state, speed or download id that earlier rows left behind. Moving or inserting a row changes
// what later rows should see.
TEST_F(PlaybackHandleTest, EveryRequestCarriesItsBytesWhereTheModuleReadsThem)
{
    Start();
    // Four different values, so that a swapped point or coordinate shows: A is expected at bytes
    // 64 and 68, B at 320 and 324.
    const int32_t pointA[2] = {3, 4};
    const int32_t pointB[2] = {5, 6};
    // These ids are chosen by the handle while the acts run. The start rows store them, and the
    // expectations read them later through lambdas, so that the stop rows can demand the same id
    // again.
    int timeSession = 0;
    int fileDownload = 0;
    int timeDownload = 0;
    PlaybackTimeJob timeJob;
    timeJob.deviceId = kHandleDevice;
    timeJob.channel = kHandleChannel;
    timeJob.beginTime = 1000;
    timeJob.endTime = 2000;
    timeJob.wndNo = kWnd;

    using Bytes = std::vector<std::pair<std::size_t, int32_t>>;
    struct Case {
        const char* what;
        std::function<void()> act;
        int32_t code;
        int32_t direction;
        std::function<Bytes()> ints; // evaluated after the act
        std::vector<std::pair<std::size_t, std::string>> texts;
    };
    // Speed and status carry over between rows. Resuming leaves the normal speed of 1024, "faster"
    // doubles it to 2048 and "slower" halves it back to 1024. The two frame rows leave the window
    // stepping, which is why the next Pause() is expected to send 0 at byte 48 and 1 at byte 52
    // rather than a pause.
    const Case cases[] = {
        // clang-format off
        {"device file", [&] { Handle()->PlayDeviceFile(FileJob({File("dev_a", 1000, 2000)})); }, REQ_START_JOB,
         MSG_REQUEST, [] { return Bytes{{16, kWnd}, {20, 0}}; }, {}},
        {"pause", [&] { Handle()->Pause(kWnd); }, REQ_PAUSE, MSG_REQUEST,
         [] { return Bytes{{16, kWnd}, {20, 0}, {28, -1}, {48, 1}, {52, 0}, {56, kWnd}}; }, {}},
        {"resume", [&] { Handle()->Pause(kWnd); }, REQ_PAUSE, MSG_REQUEST, [] { return Bytes{{48, 0}, {52, 0}}; }, {}},
        {"faster", [&] { Handle()->Faster(kWnd); }, REQ_FASTER, MSG_REQUEST,
         [] { return Bytes{{16, 2048}, {20, 0}, {48, kWnd}, {52, 0}, {56, kWnd}}; }, {}},
        {"slower", [&] { Handle()->Slower(kWnd); }, REQ_SLOWER, MSG_REQUEST, [] { return Bytes{{16, 1024}, {48, kWnd}}; },
         {}},
        {"seek", [&] { Handle()->Seek(kWnd, 250); }, REQ_SEEK, MSG_REQUEST,
         [] { return Bytes{{16, kWnd}, {20, 0}, {28, -1}, {48, 0}, {52, 250}, {56, kWnd}}; }, {}},
        {"sound on", [&] { Handle()->OpenSound(kWnd); }, REQ_PLAYBACK_SOUND_ON, MSG_NOTIFY,
         [] { return Bytes{{48, kHandleDevice}, {16, kHandleChannel}, {20, 2}}; }, {}},
        {"sound off", [&] { Handle()->CloseSound(kWnd); }, REQ_PLAYBACK_SOUND_OFF, MSG_NOTIFY,
         [] { return Bytes{{48, kHandleDevice}, {16, kHandleChannel}, {20, 0}}; }, {}},
        {"region", [&] { Handle()->DisplayRegion(kWnd, pointA, pointB, 11, 12, true); }, REQ_PLAYBACK_REGION, MSG_NOTIFY,
         [] {
             // The 64-bit window handle travels as two 32-bit words, low half first. The flag
             // `true` arrives as 1 at byte 28, after the 11 and 12 at bytes 20 and 24.
             return Bytes{{32, int32_t(kWndHandle & 0xffffffff)}, {36, int32_t(kWndHandle >> 32)}, {48, kHandleDevice},
                          {16, kHandleChannel}, {20, 11}, {24, 12}, {28, 1}, {52, 0}, {64, 3}, {68, 4}, {320, 5}, {324, 6}};
         },
         {}},
        {"next frame", [&] { Handle()->NextFrame(kWnd); }, REQ_NEXT_FRAME, MSG_REQUEST,
         [] { return Bytes{{20, 0}, {48, kWnd}, {56, kWnd}}; }, {}},
        {"previous frame", [&] { Handle()->PrevFrame(kWnd); }, REQ_PREVIOUS_FRAME, MSG_REQUEST,
         [] { return Bytes{{48, kWnd}, {56, kWnd}}; }, {}},
        {"leave frame stepping", [&] { Handle()->Pause(kWnd); }, REQ_PAUSE, MSG_REQUEST,
         [] { return Bytes{{48, 0}, {52, 1}}; }, {}},
        {"stop file playback", [&] { Handle()->StopPlayback(kWnd); }, REQ_STOP_JOB, MSG_REQUEST,
         [] {
             // The stop names the same session and job kind, 256 and 0, as the start of the file
             // playback at the top of the table.
             return Bytes{{16, kWnd}, {20, 0}, {24, 0}, {28, kHandleChannel}, {48, 1}, {52, 0}, {56, kWnd}, {60, kHandleDevice}};
         },
         {}},
        {"time playback", [&] { Handle()->PlayByTime(timeJob, true); }, REQ_START_JOB, MSG_REQUEST,
         [&] {
             // A time playback does not use the window number as its session. The id is read from
             // the window after the start, and the stop in the next row must carry it.
             timeSession = Window()->GetSession();
             return Bytes{{16, timeSession}, {20, 1}, {24, 1}};
         },
         {}},
        {"stop time playback", [&] { Handle()->StopPlayback(kWnd); }, REQ_STOP_JOB, MSG_REQUEST,
         [&] { return Bytes{{16, timeSession}, {20, 1}, {24, 0}, {28, -1}, {52, 0}, {56, kWnd}}; }, {}},
        {"download file",
         [&] {
             // The returned download id is also the session in the request, and later the argument
             // that stops it. Kind 2 at byte 20 marks file downloads, 3 time downloads.
             fileDownload = Handle()->DownloadByFile(FileJob({File("dev_b", 1, 2)}), "/tmp/downloads");
         },
         REQ_START_JOB, MSG_REQUEST, [&] { return Bytes{{16, fileDownload}, {20, 2}}; }, {{64, "/tmp/downloads"}}},
        {"download time",
         [&] { timeDownload = Handle()->DownloadByTime(timeJob, "/tmp/d2", "span.h264"); }, REQ_START_JOB,
         MSG_REQUEST, [&] { return Bytes{{16, timeDownload}, {20, 3}}; }, {{64, "/tmp/d2"}, {320, "span.h264"}}},
        {"stop download", [&] { Handle()->StopDownload(fileDownload); }, REQ_STOP_JOB, MSG_REQUEST,
         [&] { return Bytes{{16, fileDownload}, {20, 2}}; }, {}},
        {"stop time download", [&] { Handle()->StopTimeDownload(timeDownload); }, REQ_STOP_JOB, MSG_REQUEST,
         [&] { return Bytes{{16, timeDownload}, {20, 3}}; }, {}},
        {"record search",
         [&] {
             // The search goes through CNetManager instead of the playback handle, yet it has to
             // reach the same module. The second argument, 9, is expected back at byte 28.
             RecordQuery query;
             query.deviceId = kHandleDevice;
             query.channel = kHandleChannel;
             query.recordType = 2;
             query.beginTime = 1000;
             query.endTime = 5000;
             CNetManager::getInstance()->queryDeviceRecord(query, 9);
         },
         REQ_RECORD_SEARCH, MSG_REQUEST,
         [] { return Bytes{{48, kHandleDevice}, {16, kHandleChannel}, {24, 2}, {56, 1000}, {60, 5000}, {28, 9}}; }, {}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Flushing first makes sure a message from the previous row cannot arrive late and be
        // counted for this one.
        const std::size_t before = Flush().size();
        c.act();
        const auto seen = SeenSince(before);
        // One act must produce exactly one message. The assertion ends the whole test, because
        // later rows build on the state this one should have left.
        ASSERT_EQ(seen.size(), 1u);
        const ModuleMessage& m = seen[0];
        EXPECT_EQ(m.code, c.code);
        EXPECT_EQ(m.direction, c.direction);
        for (const auto& [at, value] : c.ints())
            EXPECT_EQ(m.GetInt(at), value) << "offset " << at;
        for (const auto& [at, text] : c.texts)
            EXPECT_STREQ(reinterpret_cast<const char*>(m.Area(at)), text.c_str()) << "offset " << at;
    }
}

// Pause() is a toggle: playing becomes paused, paused and stepping both become playing. A device
// playback passes this on as a request to the module, a local file as a call on its channel plus
// an event.
TEST_F(PlaybackHandleTest, PauseTogglesByStatusInBothPlayStates)
{
    Start();
    // Play state 2 is a device playback and 3 a local file. Status 1 is playing, 2 paused, 4 frame
    // stepping and 0 closed. Fields that do not apply to the play state hold -1 or null.
    struct Case {
        int playState, status;
        int statusAfter;
        int pauseByte, leaveStepByte; // device playback: the 406's bytes 48 and 52
        const char* channelCall;      // local file: what the channel is asked
        int eventC;
    };
    // Examples: {2, 4, 1, 0, 1} leaves stepping on a device, sending 0 at byte 48 and 1 at byte
    // 52. {2, 0, 0, 1, 0} still sends a pause, but the closed window keeps status 0. {3, 4, 1}
    // restarts the local picture with "StartPreview" instead of "PausePlay 0".
    const Case cases[] = {
        {2, 1, 2, 1, 0, nullptr, -1},         {2, 2, 1, 0, 0, nullptr, -1},        {2, 4, 1, 0, 1, nullptr, -1},
        {2, 0, 0, 1, 0, nullptr, -1},         {3, 1, 2, -1, -1, "PausePlay 1", 1}, {3, 2, 1, -1, -1, "PausePlay 0", 0},
        {3, 4, 1, -1, -1, "StartPreview", 0},
    };
    FakeChannel& channel = ChannelOf(kWnd);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.playState << " status " << c.status);
        // The state is written straight into the window, so these rows do not depend on each
        // other. Speed starts at 4096 to make its return to normal visible.
        Window()->Update([&](CPlayWindow::Binding& b) {
            b.PlayState = static_cast<CPlayWindow::Binding::PlayKind>(c.playState);
            b.Status = static_cast<CPlayWindow::Binding::Activity>(c.status);
            b.Session = kWnd;
            b.Speed = 4096;
        });
        channel.ClearCalls();
        const std::size_t before = Flush().size();
        const std::size_t eventsBefore = m_events.Events().size();
        EXPECT_TRUE(Handle()->Pause(kWnd));
        EXPECT_EQ(static_cast<int>(Window()->GetStatus()), c.statusAfter);
        // Every row expects the speed to fall back to normal, including the one where the status
        // does not change.
        EXPECT_EQ(Window()->GetSpeed(), CPlayWindow::kNormalSpeed);
        const auto seen = SeenSince(before);
        if (c.playState == 2) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].code, REQ_PAUSE);
            EXPECT_EQ(seen[0].GetInt(48), c.pauseByte);
            EXPECT_EQ(seen[0].GetInt(52), c.leaveStepByte);
        } else {
            // The empty list is real evidence, not just a message still on its way: SeenSince()
            // waited for a marker posted after Pause() had returned.
            EXPECT_TRUE(seen.empty()) << "a local file is paused on its channel";
            EXPECT_EQ(channel.Calls(), std::vector<std::string>{c.channelCall});
            const auto events = m_events.Events();
            // Exactly one event is expected, already raised by the time Pause() returned. Its `c`
            // value is 1 when the file was paused and 0 when it plays on.
            ASSERT_EQ(events.size(), eventsBefore + 1);
            EXPECT_EQ(Pelk_EventCode(events.back().type, events.back().kind), PELK_EVENT_PLAYBACK_PAUSED);
            EXPECT_EQ(events.back().c, c.eventC);
        }
    }
}

// Speed moves by doubling and halving between 128 and 8192. A step is refused at a limit, on a
// paused window and on an idle one, and a refused step must leave the speed, the module and the
// channel untouched.
TEST_F(PlaybackHandleTest, SpeedStepsStayWithinTheirLimitsAndNeverOnAPausedWindow)
{
    Start();
    struct Case {
        int playState, status, speed;
        bool faster;
        bool ok;
        int speedAfter;
        int32_t code; // posted for a device playback; 0 none
    };
    // {2, 1, 1024, true} gives 2048 and a request, while the same step from 8192 is refused. {3,
    // 4, 256, false} gives 128: stepping frame by frame does not block a speed change, whereas
    // status 2 does.
    const Case cases[] = {
        {2, 1, 1024, true, true, 2048, REQ_FASTER}, {2, 1, 1024, false, true, 512, REQ_SLOWER},
        {2, 1, 8192, true, false, 8192, 0},         {2, 1, 128, false, false, 128, 0},
        {2, 2, 1024, true, false, 1024, 0},         {3, 1, 4096, true, true, 8192, 0},
        {3, 4, 256, false, true, 128, 0},           {3, 2, 1024, false, false, 1024, 0},
        {3, 1, 8192, true, false, 8192, 0},         {0, 0, 1024, true, false, 1024, 0},
    };
    FakeChannel& channel = ChannelOf(kWnd);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.playState << " status " << c.status << " speed " << c.speed
                                        << (c.faster ? " faster" : " slower"));
        Window()->Update([&](CPlayWindow::Binding& b) {
            b.PlayState = static_cast<CPlayWindow::Binding::PlayKind>(c.playState);
            b.Status = static_cast<CPlayWindow::Binding::Activity>(c.status);
            b.Speed = c.speed;
        });
        channel.ClearCalls();
        const std::size_t before = Flush().size();
        EXPECT_EQ(c.faster ? Handle()->Faster(kWnd) : Handle()->Slower(kWnd), c.ok);
        EXPECT_EQ(Window()->GetSpeed(), c.speedAfter);
        const auto seen = SeenSince(before);
        ASSERT_EQ(seen.size(), c.code ? 1u : 0u);
        if (c.code) {
            EXPECT_EQ(seen[0].code, c.code);
            // The request carries the speed reached, not the one before the step: 2048 for the
            // first row.
            EXPECT_EQ(seen[0].GetInt(16), c.speedAfter);
        }
        // The channel is asked in both play states, since it draws the picture of a device
        // playback too. Only the request to the module is limited to device playbacks.
        const std::vector<std::string> expected =
            c.ok ? std::vector<std::string>{c.faster ? "FastPlay" : "SlowPlay"} : std::vector<std::string>{};
        EXPECT_EQ(channel.Calls(), expected);
    }
}

TEST_F(PlaybackHandleTest, FileEndOnThePlayersThreadGoesOnWithTheNextFileAtTheSameSpeed)
{
    Start();
    FakeChannel& channel = ChannelOf(kWnd);
    // Two files in one job, so that the end of the first has somewhere to go and the end of the
    // second does not.
    ASSERT_TRUE(Handle()->PlayFile(FileJob({File("/rec/a.h264", 100, 200), File("/rec/b.h264", 200, 300)}), false));
    ASSERT_TRUE(channel.WaitCall("OpenFile 0 /rec/a.h264"));
    // Three doublings take the speed from 1024 through 2048 and 4096 to the limit of 8192.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Handle()->Faster(kWnd));
    ASSERT_EQ(Window()->GetSpeed(), 8192);

    // The end is raised on a separate thread, as a player would do it. The join proves that the
    // callback returns; the next file is opened elsewhere, so its call is awaited separately.
    std::thread player([&] { channel.RaiseFileEnd(); });
    player.join();
    ASSERT_TRUE(channel.WaitCall("OpenFile 0 /rec/b.h264"));
    // Moving on to the next file is also announced to the progress callback with a single -1 for
    // the window.
    ASSERT_TRUE(m_progress.WaitFor([](const Progress& p) { return p.wndNo == kWnd && p.progress == -1; }));
    // The worker restores the speed after opening the file; wait for the last step.
    for (int i = 0; i < 200 && channel.CountOf("FastPlay") < 6; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Three steps came from the test and three more from replaying 1024 to 8192 on the second
    // file. A higher count would mean that the speed was applied twice.
    EXPECT_EQ(channel.CountOf("FastPlay"), 6);
    EXPECT_EQ(Window()->GetSpeed(), 8192);
    EXPECT_EQ(Window()->GetPlayState(), CPlayWindow::Binding::PlayKind::FilePlayback);
    // The index starts at 0 for the first file, so 1 shows that the session itself moved on and
    // not just the channel.
    EXPECT_EQ(CPlaybackSessionStore::GetInstance()->GetFileSession(kWnd)->fileIndex, 1);

    // The last file's end stops the window.
    std::thread last([&] { channel.RaiseFileEnd(); });
    last.join();
    ASSERT_TRUE(channel.WaitCall("CloseFile"));
    // The window may turn idle a moment after the channel was closed, so the state is polled for
    // up to 200 times 100 ms, or 20 seconds, before it is checked.
    for (int i = 0; i < 200 && Window()->GetPlayState() != CPlayWindow::Binding::PlayKind::Idle; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Window()->GetPlayState(), CPlayWindow::Binding::PlayKind::Idle);
}

// Local files take their position from the channel, device playbacks from the shown time within
// the file's span. Both end up as 0 to 1000, and the time itself is reported without clamping.
TEST_F(PlaybackHandleTest, ProgressIsReportedInThousandthsClampedAndMinusOneWhenStopped)
{
    Start();
    FakeChannel& channel = ChannelOf(kWnd);
    ASSERT_TRUE(Handle()->PlayFile(FileJob({File("/rec/a.h264", 1000, 2000)}), false));
    struct Case {
        double position;
        int64_t time;
        int status;
        int expected;
        int64_t expectedTime;
    };
    // 0.25 becomes 250. 1.7 is limited to 1000 and -0.3 to 0, with times 2100 and 900 passed on
    // unchanged. With status 0 the position 0.5 is ignored, and -1 with time 0 is reported.
    const Case local[] = {{0.25, 1250, 1, 250, 1250},
                          {1.7, 2100, 1, 1000, 2100},
                          {-0.3, 900, 1, 0, 900},
                          {0.5, 1500, 0, -1, 0}};
    for (const Case& c : local) {
        SCOPED_TRACE(c.expected);
        // Position, time and status change one after another while reports keep coming, so a
        // report may mix old and new values. The wait below skips such mixtures until one matches
        // fully.
        channel.position = c.position;
        channel.playedTime = c.time;
        Window()->SetStatus(static_cast<CPlayWindow::Binding::Activity>(c.status));
        const std::size_t from = m_progress.Size();
        EXPECT_TRUE(m_progress.WaitFor(
            [&](const Progress& p) { return p.wndNo == kWnd && p.progress == c.expected && p.time == c.expectedTime; },
            from));
    }

    // A device playback's position comes from the time shown within the first file's span.
    Handle()->StopPlayback(kWnd);
    ASSERT_TRUE(Handle()->PlayDeviceFile(FileJob({File("dev", 1000, 2000)})));
    // The position field is unused here. Time 1500 gives (1500 - 1000) / (2000 - 1000) = 0.5, so
    // 500; 500 lies before the span and gives 0, 2500 lies after it and gives 1000.
    const Case device[] = {{0, 1500, 1, 500, 1500}, {0, 500, 1, 0, 500}, {0, 2500, 1, 1000, 2500}};
    for (const Case& c : device) {
        SCOPED_TRACE(c.expected);
        channel.playedTime = c.time;
        const std::size_t from = m_progress.Size();
        EXPECT_TRUE(m_progress.WaitFor(
            [&](const Progress& p) { return p.progress == c.expected && p.time == c.expectedTime; }, from));
    }
    // A file without a span has no position (no division by zero).
    Handle()->StopPlayback(kWnd);
    ASSERT_TRUE(Handle()->PlayDeviceFile(FileJob({File("dev", 1000, 1000)})));
    // The time is still reported as 1700 although the position stays 0, which distinguishes this
    // report from those of the earlier playback.
    channel.playedTime = 1700;
    const std::size_t from = m_progress.Size();
    EXPECT_TRUE(m_progress.WaitFor([](const Progress& p) { return p.time == 1700 && p.progress == 0; }, from));
}

TEST_F(PlaybackHandleTest, TheEndOfADevicePlaybackIsReportedOnceNotEverySecond)
{
    Start();
    ASSERT_TRUE(Handle()->PlayDeviceFile(FileJob({File("dev", 1000, 2000)})));
    // Halfway through the span, so the report of 500 proves that the window was being reported
    // before it ended.
    ChannelOf(kWnd).playedTime = 1500;
    ASSERT_TRUE(m_progress.WaitFor([](const Progress& p) { return p.wndNo == kWnd && p.progress == 500; }));

    // The module reports the list's last file at its end: the window stops by itself.
    ModuleMessage end = MakeMessage(NOTE_PLAYBACK_PROGRESS, MSG_NOTIFY);
    end.SetInt(ProgressSlot::Type, 3);
    end.SetInt(ProgressSlot::Kind, JOB_PLAY_FILE);
    end.SetInt(ProgressSlot::Session, kWnd);
    end.SetInt(ProgressSlot::Progress, ProgressSlot::kFinished);
    // The notification is handed over directly on the test's thread, which is why the status can
    // be checked on the next line without waiting.
    Handle()->OnNotify(end);
    EXPECT_EQ(Window()->GetStatus(), CPlayWindow::Binding::Activity::Closed);
    auto ended = [](const Progress& p) { return p.wndNo == kWnd && p.progress == -1; };
    ASSERT_TRUE(m_progress.WaitFor(ended));
    // Marks the place behind the end's report, so that the rounds counted below all happened after
    // the window had ended.
    const std::size_t afterEnd = m_progress.Size();

    // A file playing in the next window shows the worker's rounds: two more of them, and the
    // ended window has not been reported again.
    CMessageHub::GetInstance()->SetPlaybackWindowHandle(kWndHandle + 1, kWnd + 1);
    // The copy keeps the same recorder, so the reports of both windows land in one list and their
    // order can be compared.
    PlaybackFileJob other = FileJob({File("/rec/b.h264", 100, 200)});
    other.session = kWnd + 1;
    other.wndNo = kWnd + 1;
    other.wnd = kWndHandle + 1;
    ASSERT_TRUE(Handle()->PlayFile(other, false));
    ASSERT_TRUE(
        m_progress.WaitForCount([](const Progress& p) { return p.wndNo == kWnd + 1 && p.progress >= 0; }, 2, afterEnd));
    // Counts over the complete history. If the ended window were reported in each round, the two
    // rounds just awaited would have raised this above 1.
    EXPECT_EQ(m_progress.Count(ended), 1u);
    Handle()->StopPlayback(kWnd + 1);
}

TEST_F(PlaybackHandleTest, SeekOfALocalFileSetsThePlayerPositionInThousandths)
{
    Start();
    FakeChannel& channel = ChannelOf(kWnd);
    ASSERT_TRUE(Handle()->PlayFile(FileJob({File("/rec/a.h264", 1000, 2000)}), false));
    // 250 thousandths become 0.25. Values outside 0 to 1000 are limited rather than refused: 2500
    // gives 1.0, -40 gives 0.0, and Seek() still returns true.
    const std::pair<int, double> cases[] = {{250, 0.25}, {1000, 1.0}, {2500, 1.0}, {-40, 0.0}};
    for (const auto& [position, expected] : cases) {
        EXPECT_TRUE(Handle()->Seek(kWnd, position));
        EXPECT_DOUBLE_EQ(channel.SetPosition(), expected) << position;
    }
}

TEST_F(PlaybackHandleTest, StartTimeInsideTheFirstFileSetsItsPosition)
{
    Start();
    FakeChannel& channel = ChannelOf(kWnd);
    struct Case {
        int64_t start;
        double expected; // -1: no position set
    };
    // 1400 gives (1400 - 1000) / (2000 - 1000) = 0.4. A start exactly at the beginning or end of
    // the file, or before it, must not touch the position, so both bounds are exclusive.
    const Case cases[] = {{1400, 0.4}, {1000, -1}, {2000, -1}, {500, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        channel.ClearCalls();
        PlaybackFileJob job = FileJob({File("/rec/a.h264", 1000, 2000)});
        job.startTime = c.start;
        // The window is not stopped between rows, so each start also replaces the file still
        // playing there. The calls are read right after the return, without waiting, unlike in
        // tests that pass false.
        ASSERT_TRUE(Handle()->PlayFile(job, true));
        const bool set = channel.CountOf("SetPlayPos") > 0;
        EXPECT_EQ(set, c.expected >= 0);
        if (set) {
            EXPECT_DOUBLE_EQ(channel.SetPosition(), c.expected);
        }
    }
}

// Starting a local file over a device playback first sends a stop and waits for its answer.
// Another request is answered during that wait to show that an unrelated answer does not end it.
TEST_F(PlaybackHandleTest, LocalFileWaitsForTheAnswerToItsOwnStopNotAStrayOne)
{
    // Stop requests are kept here by the module's handler and read by the test, so both take this
    // mutex.
    std::mutex heldMutex;
    std::vector<ModuleMessage> held;
    Start([&](FakeModule& m) {
        m.onRequest = [&](FakeModule& self, const ModuleMessage& req) {
            if (req.code == REQ_STOP_JOB) {
                std::lock_guard<std::mutex> lock(heldMutex);
                // Accepting the request without posting a reply keeps the handle waiting for as
                // long as the test likes.
                held.push_back(req);
                return 0;
            }
            if (req.code == REQ_RECORD_SEARCH) {
                // Answered at once, then reported: the report's event shows the answer was
                // handed to the handle.
                ModuleMessage reply;
                FakeModule::MakeReply(req, reply, 0);
                self.PostMsg(reply);
                ModuleMessage end = MakeMessage(REQ_RECORD_SEARCH, MSG_NOTIFY);
                end.result = -1;
                end.destination = MODULE_APP;
                self.PostMsg(end);
            }
            return 0;
        };
    });
    // Ten minutes, so that the file cannot open because the wait ran out and a pass must come from
    // the real answer.
    CPlaybackHandle::SetStopReplyWait(600000);
    FakeChannel& channel = ChannelOf(kWnd);
    ASSERT_TRUE(Handle()->PlayDeviceFile(FileJob({File("dev", 1000, 2000)})));

    // PlayFile() blocks until the stop is answered, and the test itself has to supply that answer,
    // so the call runs on another thread.
    auto play = std::async(std::launch::async,
                           [&] { return Handle()->PlayFile(FileJob({File("/rec/a.h264", 1000, 2000)}), true); });
    ASSERT_TRUE(Playback().WaitSeen(2)); // 403, then the stop
    EXPECT_EQ(Pelk_Client_QueryDeviceRecord(kHandleDevice, kHandleChannel, 0, 10, 0, 0), 0);
    ASSERT_TRUE(m_events.WaitCount(2)); // (3, 15) of the device playback, then (1, 12)
    EXPECT_EQ(channel.CountOf("OpenFile 0 /rec/a.h264"), 0) << "the answer to 402 ended the wait";

    ModuleMessage stop;
    {
        std::lock_guard<std::mutex> lock(heldMutex);
        // One stop for one running playback; a second one would leave it unclear which answer is
        // awaited.
        ASSERT_EQ(held.size(), 1u);
        stop = held[0];
    }
    ModuleMessage reply;
    // The reply is built from the stored request, which is what lets the waiting side recognise it
    // as the answer to its own stop.
    FakeModule::MakeReply(stop, reply, 0);
    Module(MODULE_PLAYBACK)->PostMsg(reply);
    ASSERT_EQ(play.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(play.get());
    EXPECT_EQ(channel.CountOf("OpenFile 0 /rec/a.h264"), 1);
}

TEST_F(PlaybackHandleTest, LocalFileGoesOnWhenTheStopIsNeverAnswered)
{
    Start();
    // The default module never answers a stop, so the short wait has to run out before the file is
    // opened.
    CPlaybackHandle::SetStopReplyWait(50);
    FakeChannel& channel = ChannelOf(kWnd);
    ASSERT_TRUE(Handle()->PlayDeviceFile(FileJob({File("dev", 1000, 2000)})));
    auto play = std::async(std::launch::async,
                           [&] { return Handle()->PlayFile(FileJob({File("/rec/a.h264", 1000, 2000)}), true); });
    ASSERT_EQ(play.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(play.get());
    EXPECT_EQ(channel.CountOf("OpenFile 0 /rec/a.h264"), 1);
}

TEST_F(PlaybackHandleTest, NoWaitWhenTheStopCouldNotBePosted)
{
    // No playback module: the stop is refused (-25) and nothing can answer it.
    RegisterPlaybackHandle();
    StartLibrary();
    CMessageHub::GetInstance()->SetPlaybackWindowHandle(kWndHandle, kWnd);
    // With a ten-minute wait configured, finishing within kPatience shows that no wait was
    // entered.
    CPlaybackHandle::SetStopReplyWait(600000);
    // Starting the device playback still reports success with no module to receive it, which
    // leaves the window in the state where a local file must first send a stop.
    ASSERT_TRUE(Handle()->PlayDeviceFile(FileJob({File("dev", 1000, 2000)})));
    auto play = std::async(std::launch::async,
                           [&] { return Handle()->PlayFile(FileJob({File("/rec/a.h264", 1000, 2000)}), true); });
    ASSERT_EQ(play.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(play.get());
}

// Downloads and playback windows share one space of session numbers. A download id inside the
// window range would make a stop or a progress note ambiguous, so the ids have to jump over that
// range.
TEST_F(PlaybackHandleTest, DownloadIdsNeverNameAPlaybackWindow)
{
    Start();
    std::vector<int> ids;
    // Ids are drawn until they lie more than four beyond the last window, so the sequence is known
    // to have crossed the whole range.
    while (ids.empty() || ids.back() <= CPlaybackHandle::kLastWindow + 4) {
        const int id = Handle()->DownloadByFile(FileJob({File("dev", 1, 2)}), "/tmp");
        ASSERT_GT(id, 0);
        ids.push_back(id);
        // Ends the loop if the ids stopped growing and could never get past the range.
        ASSERT_LT(ids.size(), 1000u);
    }
    for (int id : ids)
        EXPECT_TRUE(id < CPlaybackHandle::kFirstWindow || id > CPlaybackHandle::kLastWindow) << id;
    // The folder field runs from byte 64 to the name at 320, which is 256 bytes. A text of 256
    // characters leaves no room for its terminator.
    EXPECT_EQ(Handle()->DownloadByFile(FileJob({File("dev", 1, 2)}), QByteArray(256, 'f')), PELK_ERR_INVALID_PARAM)
        << "a folder that does not fit is refused, never cut";
    // The file name has the same limit. The empty job does not matter here, as the same error is
    // expected for the name that is too long.
    EXPECT_EQ(Handle()->DownloadByTime(PlaybackTimeJob{}, "/tmp", QByteArray(256, 'n')), PELK_ERR_INVALID_PARAM);
}

TEST_F(PlaybackHandleTest, ProgressResumesAfterTheLibraryIsStartedAgain)
{
    // Round 0 covers the first start, round 1 a start after a full shutdown. Reports must come in
    // both, so whatever produces them has to be started anew.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            ASSERT_EQ(Pelk_Client_UnInit(), 0);
            // Start() registers the module and the handle again, so the registrations of the first
            // round are removed beforehand.
            CComponentRegistry::Clear();
        }
        Start();
        ChannelOf(kWnd).position = 0.5;
        ASSERT_TRUE(Handle()->PlayFile(FileJob({File("/rec/a.h264", 1000, 2000)}), false));
        // The recorder still holds reports of 500 from the first round. Without this bookmark the
        // second round would match one of those and pass with nothing running.
        const std::size_t from = m_progress.Size();
        EXPECT_TRUE(m_progress.WaitFor([](const Progress& p) { return p.progress == 500; }, from));
    }
}

namespace {

// A copy of one event that stays usable after the callback returns. The texts are filled for
// download progress alone and are empty otherwise.
struct NoteEvent {
    int event, a, b, c, d;
    std::string p1, p2;
    std::size_t pending; // requests posted and not answered when the event was raised
};

// A queue of events, unlike ProgressRecorder: Until() removes what it returns, so each table row
// sees just its own events.
class NoteEvents
{
public:
    static void Callback(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d, void* user)
    {
        auto* self = static_cast<NoteEvents*>(user);
        // The pending count is taken inside the callback. A request posted before the event is
        // already included and one posted afterwards is not, which is how the order of event and
        // stop is tested.
        NoteEvent e{Pelk_EventCode(type, kind), a, b, c, d, {}, {}, CMessageHub::Existing()->PendingCount()};
        // Only for these two events are p1 and p2 read as texts. Treating the arguments of another
        // event as pointers could read invalid memory.
        if (e.event == PELK_EVENT_DOWNLOAD_FILE_PROGRESS || e.event == PELK_EVENT_DOWNLOAD_TIME_PROGRESS) {
            e.p1 = reinterpret_cast<const char*>(p1);
            e.p2 = reinterpret_cast<const char*>(p2);
        }
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_events.push_back(e);
        self->m_cv.notify_all();
    }
    // The events up to and including the first one `last` matches.
    std::vector<NoteEvent> Until(std::function<bool(const NoteEvent&)> last)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::vector<NoteEvent> out;
        // The matching event is the last element of the result, and later ones stay queued for the
        // next call. On a timeout nothing is removed and the result is empty. `last` runs under
        // the mutex and must not use this object.
        m_cv.wait_for(lock, kPatience, [&] {
            for (std::size_t i = 0; i < m_events.size(); ++i) {
                if (last(m_events[i])) {
                    out.assign(m_events.begin(), m_events.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    m_events.erase(m_events.begin(), m_events.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    return true;
                }
            }
            return false;
        });
        return out;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<NoteEvent> m_events;
};

} // namespace

// Feeds module notes through the real message path and checks three things per row: the event
// raised, the requests posted in order, and the window state afterwards.
TEST_F(PlaybackHandleTest, ProgressNotificationsBecomeEventsAndMoveJobsOn)
{
    Start();
    NoteEvents events;
    CMessageHub::Existing()->SetCallback(&NoteEvents::Callback, &events);
    // Both downloads serve the whole table. Later rows and the markers still use the file download
    // after the row that finishes it, so its notes must go on raising events once its stop was
    // posted.
    const int fileDownload = Handle()->DownloadByFile(FileJob({File("remote.h264", 1, 2)}), "/tmp/x");
    PlaybackTimeJob span;
    span.deviceId = kHandleDevice;
    span.wndNo = kWnd;
    const int timeDownload = Handle()->DownloadByTime(span, "/tmp/x", "span.h264");
    ASSERT_GT(fileDownload, 0);
    ASSERT_GT(timeDownload, 0);

    // Builds a note as the module sends it. The session at byte 48 selects the job, and the kind
    // at byte 20 must fit it: 0 file list, 1 time playback, 2 file download, 3 time download.
    auto note = [](int type, int kind, int session, int progress, const std::string& name, const std::string& path) {
        ModuleMessage m = MakeMessage(NOTE_PLAYBACK_PROGRESS, MSG_NOTIFY);
        m.destination = MODULE_APP;
        m.SetInt(16, type);
        m.SetInt(20, kind);
        m.SetInt(24, kHandleChannel);
        m.SetInt(48, session);
        m.SetInt(52, progress);
        m.SetInt(56, kHandleDevice);
        // Up to 256 bytes are copied without adding a terminator. A full name therefore runs right
        // up to the path at byte 320 (64 + 256), and a reader that ignores the field's length
        // would return both texts joined together.
        std::memcpy(m.Area(64), name.data(), std::min<std::size_t>(name.size(), 256));
        std::memcpy(m.Area(320), path.data(), std::min<std::size_t>(path.size(), 256));
        return m;
    };
    // A progress report of the file download ends every row: its event shows the row was handled.
    constexpr int kMarker = 1;
    // A marker is known by its progress of 1, so no row may send that value for the file download.
    auto isMarker = [&](const NoteEvent& e) { return e.c == fileDownload && e.d == kMarker; };

    struct Row {
        const char* what;
        std::function<void()> prepare;
        std::function<ModuleMessage()> message;
        int event; // 0: none
        int session;
        int progress;
        std::string p1, p2;
        int pendingAdded;                                // requests posted before the event
        std::vector<std::pair<int32_t, int32_t>> posted; // (code, kind) in order
        std::function<void()> check;
    };
    // Exactly as long as the fields, to cover the case without a terminating zero.
    const std::string longName(256, 'a');
    const std::string longPath(256, 'b');
    PlaybackTimeJob timeJob = span;
    // The "last file" row has no preparation because it finishes the list that the "next file" row
    // started. Those two must stay together and in this order.
    const Row rows[] = {
        // clang-format off
        {"file download under way", {}, [&] { return note(3, 2, fileDownload, 500, "remote.h264", "/tmp/x/r"); },
         PELK_EVENT_DOWNLOAD_FILE_PROGRESS, fileDownload, 500, "remote.h264", "/tmp/x/r", 0, {}, {}},
        // The stop of a finished download is reported (-2) from the module's thread: posted before
        // the end's event, it could reach the caller first and undo the finished download there.
        {"file download done: the event precedes the stop", {},
         [&] { return note(4, 2, fileDownload, 1000, "remote.h264", "/tmp/x/r"); }, PELK_EVENT_DOWNLOAD_FILE_PROGRESS,
         fileDownload, 1000, "remote.h264", "/tmp/x/r", 0, {{REQ_STOP_JOB, 2}}, {}},
        {"time download done: the event precedes the stop", {},
         [&] { return note(3, 3, timeDownload, 1000, "span.h264", "/tmp/x/s"); }, PELK_EVENT_DOWNLOAD_TIME_PROGRESS,
         timeDownload, 1000, "span.h264", "/tmp/x/s", 0, {{REQ_STOP_JOB, 3}}, {}},
        {"texts filling their fields are read within them", {},
         [&] { return note(3, 2, fileDownload, 10, longName, longPath); }, PELK_EVENT_DOWNLOAD_FILE_PROGRESS,
         fileDownload, 10, longName, longPath, 0, {}, {}},
        {"other types are ignored", {}, [&] { return note(5, 2, fileDownload, 1000, "x", "y"); }, 0, 0, 0, "", "", 0,
         {}, {}},
        {"unknown session", {}, [&] { return note(3, 2, 99999, 1000, "x", "y"); }, 0, 0, 0, "", "", 0, {}, {}},
        {"file list: next file", [&] {
             Handle()->PlayDeviceFile(FileJob({File("d1", 10, 20), File("d2", 20, 30)}));
         },
         [&] { return note(3, 0, kWnd, 1000, "", ""); }, 0, 0, 0, "", "", 0, {{REQ_STOP_JOB, 0}, {REQ_START_JOB, 0}},
         [&] {
             // Finishing d1 stops it and starts d2 in the same window: the index goes from 0 to 1,
             // and the span now begins at 20, the start of d2.
             EXPECT_EQ(Window()->GetPlayState(), CPlayWindow::Binding::PlayKind::DevicePlayback);
             EXPECT_EQ(CPlaybackSessionStore::GetInstance()->GetFileSession(kWnd)->fileIndex, 1);
             EXPECT_EQ(Window()->GetSpanBegin(), 20);
         }},
        {"file list: last file", {}, [&] { return note(3, 0, kWnd, 1000, "", ""); }, 0, 0, 0, "", "", 0,
         {{REQ_STOP_JOB, 0}}, [&] { EXPECT_EQ(Window()->GetPlayState(), CPlayWindow::Binding::PlayKind::Idle); }},
        {"time playback done", [&] { Handle()->PlayByTime(timeJob, false); },
         [&] { return note(3, 1, Window()->GetSession(), 1000, "", ""); }, 0, 0, 0, "", "", 0, {{REQ_STOP_JOB, 1}},
         [&] { EXPECT_EQ(Window()->GetPlayState(), CPlayWindow::Binding::PlayKind::Idle); }},
        // clang-format on
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.prepare)
            row.prepare();
        // Taken after the preparation, so that the requests which set up the row are not counted
        // as its result.
        const std::size_t before = Flush().size();
        const std::size_t pending = CMessageHub::Existing()->PendingCount();
        // Built only now because the time playback row reads its session from the window, and that
        // session exists only once the preparation has run.
        ModuleMessage m = row.message();
        Playback().PostMsg(m);
        // Posted right behind the row's note on the same path, so its event shows that the note
        // before it has been dealt with, even where the note itself raises nothing.
        ModuleMessage marker = note(3, 2, fileDownload, kMarker, "", "");
        Playback().PostMsg(marker);
        std::vector<NoteEvent> seen = events.Until(isMarker);
        ASSERT_FALSE(seen.empty());
        // Removes the marker's own event, leaving what the row caused.
        seen.pop_back();
        if (row.event) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].event, row.event);
            EXPECT_EQ(seen[0].a, kHandleDevice);
            EXPECT_EQ(seen[0].b, kHandleChannel);
            EXPECT_EQ(seen[0].c, row.session);
            EXPECT_EQ(seen[0].d, row.progress);
            EXPECT_EQ(seen[0].p1, row.p1);
            EXPECT_EQ(seen[0].p2, row.p2);
            // All rows expect no added request, so a stop posted before the event would raise this
            // count by one and fail.
            EXPECT_EQ(seen[0].pending, pending + static_cast<std::size_t>(row.pendingAdded));
        } else {
            // Playback rows may raise events of other kinds, so the list need not be empty; it
            // just must not contain file download progress.
            for (const NoteEvent& e : seen)
                EXPECT_NE(e.event, PELK_EVENT_DOWNLOAD_FILE_PROGRESS);
        }
        // Read after the marker's event, when the row's note has been handled, so a stop posted
        // behind the event is included too.
        const auto posted = SeenSince(before);
        std::vector<std::pair<int32_t, int32_t>> codes;
        for (const ModuleMessage& p : posted) {
            // Notifications are left out, and what remains is compared as pairs of code and job
            // kind. A stop followed by a start for the next file thus differs from the reverse
            // order.
            if (p.direction == MSG_REQUEST)
                codes.emplace_back(p.code, p.GetInt(20));
        }
        EXPECT_EQ(codes, row.posted);
        if (row.check)
            row.check();
    }
}

// The live-view exports take playback windows (256 and above) to the playback handle: a local
// file playing in window 256 answers the picture size, sound and region of its own channel.
TEST_F(PlaybackHandleTest, LiveViewExportsOnAPlaybackWindowReachItsChannel)
{
    Start();
    FakeChannel& channel = ChannelOf(kWnd);
    int width = 0;
    int height = 0;
    // The window is bound but idle, so the answer is 0 even though its channel already exists.
    EXPECT_EQ(Pelk_Client_GetVideoSize(kWnd, &width, &height), 0) << "nothing plays yet";
    ASSERT_TRUE(Handle()->PlayFile(FileJob({File("/rec/a.h264", 1000, 2000)}), false));

    EXPECT_EQ(Pelk_Client_GetVideoSize(kWnd, &width, &height), 1);
    EXPECT_EQ(width, 704);
    EXPECT_EQ(height, 576);
    EXPECT_EQ(Pelk_Client_OpenSound(kWnd), PELK_OK);
    // The window remembers the sound setting itself, which is why it can read 1 here while the
    // export in the next check still answers 0.
    EXPECT_EQ(Window()->GetSound(), 1);
    EXPECT_EQ(Pelk_Client_isSounding(kWnd), 0) << "playback windows never report sound";
    EXPECT_EQ(Pelk_Client_CloseSound(kWnd), PELK_OK);
    EXPECT_EQ(Window()->GetSound(), 0);
    const int32_t region[2] = {100, 200};
    EXPECT_EQ(Pelk_Client_DisplayRegion(kWnd, region, region, 0, 0, 1), 1);
    // Shows that the exports reached the channel of this window and did not merely return success.
    // The order and number of the calls are not checked.
    const std::vector<std::string> calls = channel.Calls();
    for (const char* call : {"OpenSound", "CloseSound", "DisplayRegion"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
}
