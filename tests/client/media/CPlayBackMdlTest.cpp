// The playback module with a scripted connection and fake decode channels: what it answers to
// requests naming unknown sessions, devices or jobs, how a playback's speed steps, and the
// helpers that confine a download to its folder.
#include "media/CDecodeManager.h"
#include "media/CPlayBackMdl.h"
#include "exports/ClientLifecycle.h"
#include "media/CPlaybackJob.h"
#include "media/CPlaybackSessionStore.h"
#include "media/DownloadTarget.h"

#include "handles/CClientContext.h"
#include "base/core/CMessageHub.h"
#include "base/core/CPlayWindow.h"
#include "devices/ISocketInterFace.h"

#include "CFakeDecodeChannel.h"
#include "CRecordingOwner.h"
#include "CTempBaseFolder.h"
#include "ReleaseLibrary.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The login handle that SetUp writes into the test device. The scripted connection hands out
// playback and download handles only for this value and answers other logins with 0.
constexpr int kPlaybackLoginHandle = 71;
// Handle of a playback. Downloads get the next number, 502, so the tests report positions under
// kPlayHandle + 1.
constexpr int kPlayHandle = 501;

// A decode channel that accepts opening, previewing and pausing without doing anything, so a start
// cannot fail on the decode side and a refusal must come from the session, the device or the
// connection.
class CPlayingChannel : public CFakeDecodeChannel
{
public:
    using CFakeDecodeChannel::CFakeDecodeChannel;
    bool open(int, DecodeSource, int) override { return true; }
    bool StartPreview(int) override { return true; }
    bool StopPreview(int) override { return true; }
    bool PausePlay(int, uint8_t) override { return true; }
};

// The connection as far as playbacks go: it hands out one handle and records the speed calls.
class CPlaybackConnection : public ISocketInterFace
{
public:
    std::vector<std::pair<char, int>> speeds; // 'F' or 'S' with the level
    std::vector<std::pair<int, int>> spans;   // begin and end asked of PlayBackByTime
    PositionCallback position = nullptr;      // of the last download
    void* positionUser = nullptr;

    // Connecting yields 0 as login handle, which is why SetUp stores the handle the playback calls
    // check for directly in the device's record.
    int ConnectDevice(Pelk_DeviceInfo&, Pelk_DeviceInfo&) override { return 0; }
    bool DisconnectDevice(int) override { return true; }
    int ConnectChanel(int, int, int, void*, StreamDataCallback, void*) override { return 0; }
    bool DisconnectChanel(int, int, int) override { return true; }
    bool MakeKeyFrame(int, int, int) override { return true; }
    int RebootDevice(int) override { return 1; }
    void SetMessageCallback(int, DeviceMessageCallback, ConnectionEventCallback, void*) override {}
    int PlayBackByRecordFile(int login, int, const RecordFileItem*, PositionCallback, StreamDataCallback, void*,
                             void*) override
    {
        return login == kPlaybackLoginHandle ? kPlayHandle : 0;
    }
    int PlayBackByTime(int login, int, int begin, int end, PositionCallback, StreamDataCallback, void*, int) override
    {
        // The span is recorded before the login is checked, so it holds each call that reached the
        // connection, refused ones too. A start that the module turns down by itself adds nothing
        // here.
        spans.emplace_back(begin, end);
        return login == kPlaybackLoginHandle ? kPlayHandle : 0;
    }
    bool StopPlayBack(int handle, int, int) override { return handle == kPlayHandle; }
    // What a download by file answers instead of a handle when set (a refusal: 0, or a vendor's
    // negative code). A download by time is left to the base, which has none (-1).
    std::optional<int> downloadAnswer;
    int DownLoadByRecordFile(int login, int, const RecordFileItem*, const char*, PositionCallback callback,
                             void* user) override
    {
        // Callback and user pointer are kept even when the answer below is a refusal. A test plays
        // the device by calling position(handle, total, done, positionUser).
        position = callback;
        positionUser = user;
        // This tests whether an answer was set, not its value: a set 0 is returned as a refusal,
        // while an empty optional falls through to the normal handle.
        if (downloadAnswer)
            return *downloadAnswer;
        return login == kPlaybackLoginHandle ? kPlayHandle + 1 : 0;
    }
    // False as for a handle the device's SDK forgot with a lost connection.
    bool stopAccepted = true;
    bool StopDownLoad(int, int, int) override { return stopAccepted; }
    bool FastPlayBack(int, int, int level) override
    {
        speeds.emplace_back('F', level);
        return true;
    }
    bool SlowPlayBack(int, int, int level) override
    {
        speeds.emplace_back('S', level);
        return true;
    }
    // A record search is answered later, from the device's own thread: the test answers it.
    RecordSearchCallback searchAnswer = nullptr;
    int searchLogin = 0;
    void* searchUser = nullptr;
    int FindRecordFile(const RecordSearchRequest& request, RecordSearchCallback callback, void* user) override
    {
        // Nothing is answered here. Callback, login and user pointer are kept so that the test can
        // deliver the result after other requests have run.
        searchAnswer = callback;
        searchLogin = request.loginHandle;
        searchUser = user;
        return 0;
    }
};

// A vendor without record search: it refuses at once, while the search is still being asked.
class CNoSearchConnection : public CPlaybackConnection
{
public:
    int FindRecordFile(const RecordSearchRequest& request, RecordSearchCallback callback, void* user) override
    {
        // The refusal is told twice, through the callback before this call returns and again by
        // the return value. The search test counts the answers, so the module has to make one
        // notification out of the two.
        if (callback)
            callback(request.loginHandle, nullptr, PELK_ERR_NOT_SUPPORTED, user);
        return PELK_ERR_NOT_SUPPORTED;
    }
};

// Runs a real CPlayBackMdl on the test's own thread, with the recording owner collecting what it
// posts. Session store, decode pool, client context and connections are shared by the process, so
// TearDown has to undo what SetUp installed.
class PlaybackModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_base.IsValid());
        auto connection = std::make_unique<CPlaybackConnection>();
        // The plain pointer has to be taken before the move, which empties the unique_ptr. The
        // installed connection belongs to the interface registry from then on, and the pointer is
        // used until TearDown replaces it.
        m_connection = connection.get();
        ISocketInterFace::InstallSocketInterFace(0, std::move(connection));
        // The factory goes in before the pool's Init, so that channels made from then on are the
        // fake ones.
        CDecodeManager::SetChannelFactory([](int port) { return std::make_unique<CPlayingChannel>(port); });
        ASSERT_TRUE(ProcessDecodePool()->Init(CDecodeManager::kMaxChannels));
        ASSERT_EQ(Pelk_Client_UserLogin("admin", "tovek", 0, nullptr), 1);
        CClientContext::Existing()->WaitLoadAll(30000);
        m_device = Pelk_Client_AddDeviceByIP("127.0.0.1", 34567, "admin", "admin", 0, "Gate", 0);
        ASSERT_GT(m_device, 0);
        // Stands in for a successful login. Without it the device's handle would not match the
        // connection's check and starts would be refused.
        CClientContext::Existing()->ModifyDevice(m_device,
                                                 [](Pelk_DeviceInfo& d) { d.loginHandle = kPlaybackLoginHandle; });
        m_module = std::make_unique<CPlayBackMdl>(&m_owner, *CPlaybackSessionStore::GetInstance(), PlaybackParts());
    }
    void TearDown() override
    {
        // The module goes first, while the session store, the connection and the decode pool it
        // works with are still there. The library is released next, and the factory and
        // connections are replaced last.
        m_module.reset();
        ReleaseLibrary();
        ProcessDecodePool()->ReleaseChannels();
        CDecodeManager::SetChannelFactory({});
        ISocketInterFace::InstallSocketInterFace(0, nullptr);
        // Number 2 is used only by the record search test. Resetting it here covers that test too,
        // even when a failed ASSERT ends it early.
        ISocketInterFace::InstallSocketInterFace(2, nullptr);
    }

    // Hands a request to the module as its thread does; the result it answered with, or
    // "none" when it posted no reply. Everything the module posted meanwhile is added to
    // `posted` when given.
    int Ask(int32_t code, const std::function<void(ModuleMessage&)>& fill, std::vector<ModuleMessage>* posted = nullptr)
    {
        ModuleMessage msg;
        msg.code = code;
        msg.direction = MSG_REQUEST;
        msg.sequence = ++m_sequence;
        msg.source = MODULE_APP;
        msg.destination = MODULE_PLAYBACK;
        fill(msg);
        // Queueing and processing both happen on the test's thread, so the request has been
        // handled when Ask goes on and its effects can be checked without waiting.
        m_module->EnqueueMessage(msg);
        m_module->ProcessOneMessage();
        const std::vector<ModuleMessage> drained = m_owner.Drain();
        if (posted)
            posted->insert(posted->end(), drained.begin(), drained.end());
        // The first reply with the request's code counts. Notifications can carry the same code,
        // as the record search does, so the direction is checked as well. The sequence number is
        // not compared.
        for (const ModuleMessage& m : drained) {
            if (m.direction == MSG_REPLY && m.code == code)
                return m.result;
        }
        return kNoReply;
    }
    // A start or stop of a download job, as the playback handle sends it.
    int AskJob(int32_t code, int session, int kind, const QByteArray& folder, const QByteArray& fileName = {})
    {
        return Ask(code, [&](ModuleMessage& m) {
            m.SetInt(JobSlot::Session, session);
            m.SetInt(JobSlot::Kind, kind);
            // The + 1 copies the closing zero that QByteArray keeps behind its data. Folder and
            // file name must fit their areas including that zero; an empty file name copies just
            // the zero.
            std::memcpy(m.Area(JobSlot::Folder), folder.constData(), static_cast<size_t>(folder.size()) + 1);
            std::memcpy(m.Area(JobSlot::FileName), fileName.constData(), static_cast<size_t>(fileName.size()) + 1);
        });
    }
    // Stores a session of one file, 240 seconds long (1000 to 1240), for window 256 and returns
    // its id. The first id in a test is 1001. Time sessions draw on the same counter with offsets
    // 2000 and 3000, which keeps the ids of one test apart.
    int FileSession(int deviceId, int channel)
    {
        PlaybackFileJob job;
        job.session = ++m_sessionId + 1000;
        job.deviceId = deviceId;
        job.channel = channel;
        job.wndNo = 256;
        job.wnd = 0x1234;
        RecordFileItem item;
        std::strcpy(item.FilePath, "20260314_000000_ch01[R].h264");
        item.StartTime = 1000;
        item.EndTime = 1240;
        item.FileSize = 100000;
        job.files.append(item);
        CPlaybackSessionStore::GetInstance()->SetFileSession(job.session, job);
        return job.session;
    }

    // Returned by Ask when no reply was posted. It must stay different from the results the tests
    // expect, which are 0, 1, 2, 5 and -1, or silence could pass for an answer.
    static constexpr int kNoReply = 12345;
    CTempBaseFolder m_base;
    CRecordingOwner m_owner;
    CPlaybackConnection* m_connection = nullptr;
    std::unique_ptr<CPlayBackMdl> m_module;
    int m_device = 0;
    int m_sequence = 0;
    int m_sessionId = 0;
};

} // namespace

TEST_F(PlaybackModule, RequestsForUnknownSessionsDevicesOrJobsGetTheirCodes)
{
    const int known = FileSession(m_device, 1);
    // The session itself is stored and valid; only its device id, 99 above the real one, names
    // nothing. That separates the unknown device (5) from the unknown session (0).
    const int unknownDevice = FileSession(m_device + 99, 1);
    struct Case {
        const char* what;
        int32_t code;
        int session;
        int kind;
        int device; // +60 of a stop by file
        int expected;
    } cases[] = {
        {"start of an unknown file session", REQ_START_JOB, 999999, JOB_PLAY_FILE, 0, 0},
        {"start of an unknown time session", REQ_START_JOB, 999999, JOB_PLAY_TIME, 0, 0},
        {"start of a session whose device is unknown", REQ_START_JOB, unknownDevice, JOB_PLAY_FILE, 0, 5},
        {"download of a session whose device is unknown", REQ_START_JOB, unknownDevice, JOB_DOWNLOAD_FILE, 0, 5},
        {"stop of an unknown file session", REQ_STOP_JOB, 999999, JOB_PLAY_FILE, m_device, -1},
        {"stop of an unknown time session", REQ_STOP_JOB, 999999, JOB_PLAY_TIME, m_device, -1},
        {"stop naming an unknown device", REQ_STOP_JOB, known, JOB_PLAY_FILE, m_device + 99, -1},
        {"stop without a job", REQ_STOP_JOB, known, JOB_PLAY_FILE, m_device, -1},
        {"pause without a job", REQ_PAUSE, known, JOB_PLAY_FILE, 0, -1},
        {"seek without a job", REQ_SEEK, known, JOB_PLAY_FILE, 0, -1},
        {"echo", REQ_PLAYBACK_ECHO, 0, 0, 0, 0},
    };
    // One fill serves all the cases, so slots that a request has no use for are set as well.
    // SCOPED_TRACE names the case when an expectation fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Ask(c.code,
                      [&](ModuleMessage& m) {
                          m.SetInt(JobSlot::Session, c.session);
                          m.SetInt(JobSlot::Kind, c.kind);
                          m.SetInt(JobSlot::Channel, 1);
                          m.SetInt(JobSlot::Device, c.device);
                      }),
                  c.expected);
    }
    // A request that was turned down must not leave a job behind, as such a job would hold its
    // channel against later starts.
    EXPECT_EQ(m_module->JobCount(), 0u);
}

namespace {

// What a playback's caller heard through its progress callback, as (window, progress).
std::vector<std::pair<int, int>> g_progressTold;

// Has the plain function shape of a progress callback, so it records into a global; the test
// clears that list before it begins.
void TellProgress(int wndNo, int progress, int64_t, void*)
{
    g_progressTold.emplace_back(wndNo, progress);
}

} // namespace

// A file of a playback ends in its window: the caller hears the end, the session goes on with
// its next file and the window shows nothing again; a window that shows nothing (the end came
// twice) or that the module is not given is left as it is.
TEST_F(PlaybackModule, AFileThatEndsInItsWindowFreesTheWindowAndMovesTheSessionOn)
{
    CPlayWindow window(256);
    CPlaybackJob::Parts parts = PlaybackParts();
    // Replaces the window lookup so that the module finds the local window under 256, the number
    // FileSession puts in its jobs, and gets null for others.
    parts.playbackWindow = [&window](int wndNo) { return wndNo == 256 ? &window : nullptr; };
    // The parts are handed over at construction, so changing the lookup takes a new module in
    // place of the one from SetUp.
    m_module = std::make_unique<CPlayBackMdl>(&m_owner, *CPlaybackSessionStore::GetInstance(), parts);
    const int session = FileSession(m_device, 1);
    CPlaybackSessionStore::GetInstance()->UpdateFileSession(session,
                                                            [](PlaybackFileJob& job) { job.progress = &TellProgress; });
    window.SetPlayState(CPlayWindow::Binding::PlayKind::DevicePlayback);
    window.SetSession(session);
    g_progressTold.clear();

    // The expectations are the same after each round because only the first may change anything:
    // it reports (256, -1) and moves fileIndex to 1. Were the second end of 256 handled again, the
    // list would hold two entries and the index would be 2.
    for (int wndNo : {256, 256, 257}) {
        SCOPED_TRACE(wndNo);
        // For this request the session slot carries the window number, not a session id.
        Ask(REQ_FILE_ENDED, [wndNo](ModuleMessage& m) { m.SetInt(JobSlot::Session, wndNo); });
        EXPECT_EQ(window.GetPlayState(), CPlayWindow::Binding::PlayKind::Idle);
        EXPECT_EQ(window.GetSession(), 0);
        EXPECT_EQ(CPlaybackSessionStore::GetInstance()->GetFileSession(session)->fileIndex, 1);
        EXPECT_EQ(g_progressTold, (std::vector<std::pair<int, int>>{{256, -1}}));
    }
}

TEST_F(PlaybackModule, SpeedStepsThreeWaysEachSideAndAStartOfABusyChannelIsRefused)
{
    const int session = FileSession(m_device, 1);
    auto start = [&](int id) {
        return Ask(REQ_START_JOB, [&](ModuleMessage& m) {
            m.SetInt(JobSlot::Session, id);
            m.SetInt(JobSlot::Kind, JOB_PLAY_FILE);
        });
    };
    ASSERT_EQ(start(session), 0);
    ASSERT_NE(m_module->FindJob(m_device, 1, JOB_PLAY_FILE), nullptr);
    // This is a different session on the same device and channel, and still it gets 2, busy. What
    // is taken is the channel for this kind of job, not the session.
    EXPECT_EQ(start(FileSession(m_device, 1)), 2);

    auto step = [&](int32_t code) {
        return Ask(code, [&](ModuleMessage& m) { m.SetInt(PlayStepSlot::Session, session); });
    };
    // A step that worked gets no reply, so its proof is the call recorded by the connection. Only
    // a step that cannot be made is answered, with -1.
    EXPECT_EQ(step(REQ_FASTER), kNoReply);
    EXPECT_EQ(step(REQ_FASTER), kNoReply);
    EXPECT_EQ(step(REQ_FASTER), kNoReply);
    EXPECT_EQ(step(REQ_FASTER), -1); // a fourth step has nowhere to go
    EXPECT_EQ(step(REQ_SLOWER), kNoReply);
    // Three steps up give levels 1, 2 and 3, and the refused fourth sends nothing. The step down
    // goes from 3 to 2, which is still faster than normal, so it is sent as a fast call with level
    // 2 and not as a slow one.
    const std::vector<std::pair<char, int>> expected = {{'F', 1}, {'F', 2}, {'F', 3}, {'F', 2}};
    EXPECT_EQ(m_connection->speeds, expected);

    // A pause the device refuses is answered 1 and leaves the speed as it was.
    EXPECT_EQ(Ask(REQ_PAUSE, [&](ModuleMessage& m) { m.SetInt(PlayControlSlot::Session, session); }), 1);
    CPlaybackJob* job = m_module->FindJob(m_device, 1, JOB_PLAY_FILE);
    // Still 2, the level after the step down: the refused pause did not touch it.
    EXPECT_EQ(job->SpeedMode(), 2);
    EXPECT_EQ(Ask(REQ_STOP_JOB,
                  [&](ModuleMessage& m) {
                      m.SetInt(JobSlot::Session, session);
                      m.SetInt(JobSlot::Kind, JOB_PLAY_FILE);
                      m.SetInt(JobSlot::Channel, 1);
                      m.SetInt(JobSlot::Device, m_device);
                  }),
              0);
    EXPECT_EQ(m_module->JobCount(), 0u);
    // After the stop the key starts again with a new job.
    EXPECT_EQ(start(session), 0);
}

TEST_F(PlaybackModule, APlaybackByTimeStartsAtItsBeginEvenWhenItsEndIsNotAfterIt)
{
    struct Case {
        // An end after the begin, equal to it and before it. The module has to pass all three on
        // unchanged, so {5000, 4000} reaches the connection with its end before its begin.
        int begin, end;
    } cases[] = {{1000, 2000}, {3000, 3000}, {5000, 4000}};
    for (const Case& c : cases) {
        PlaybackTimeJob job;
        job.session = ++m_sessionId + 2000;
        job.deviceId = m_device;
        job.channel = 2;
        job.wndNo = 257;
        job.wnd = 0x5678;
        job.beginTime = c.begin;
        job.endTime = c.end;
        CPlaybackSessionStore::GetInstance()->SetTimeSession(job.session, job);
        // Start and stop are sent with the session and kind alone; device and channel come from
        // the stored session.
        auto ask = [&](int32_t code) {
            return Ask(code, [&](ModuleMessage& m) {
                m.SetInt(JobSlot::Session, job.session);
                m.SetInt(JobSlot::Kind, JOB_PLAY_TIME);
            });
        };
        ASSERT_EQ(ask(REQ_START_JOB), 0);
        EXPECT_EQ(m_connection->spans.back(), std::make_pair(c.begin, c.end));
        // A second start of the channel while it plays is refused as busy.
        EXPECT_EQ(ask(REQ_START_JOB), 2);
        EXPECT_EQ(ask(REQ_STOP_JOB), 0);
    }
    // Three spans for six starts: the second start of each round was turned down as busy before it
    // reached the connection.
    EXPECT_EQ(m_connection->spans.size(), 3u);
}

namespace {

// Records hub events through a static function, with the log itself as the user pointer. The log
// is a local of the test, so the callback has to be taken off the hub before the log goes out of
// scope.
struct CEventLog {
    std::vector<std::array<int, 4>> events; // type, kind, a, c
    static void OnEvent(int type, int kind, int a, int, int c, intptr_t, intptr_t, int, void* user)
    {
        static_cast<CEventLog*>(user)->events.push_back({type, kind, a, c});
    }
};

} // namespace

// Each vendor's SDK numbers its logins on its own, so devices of two vendors can hold the same
// login handle: what the search of one finds must stay with that device.
TEST_F(PlaybackModule, RecordsFoundStayWithTheirDeviceWhenADeviceOfAnotherVendorHasTheSameLoginHandle)
{
    ISocketInterFace::InstallSocketInterFace(2, std::make_unique<CNoSearchConnection>());
    const int other = Pelk_Client_AddDeviceByIP("127.0.0.2", 8000, "admin", "admin", 2, "Yard", 0);
    ASSERT_GT(other, 0);
    // Both devices now hold login handle 71, so that number alone cannot tell whose records an
    // answer brings.
    CClientContext::Existing()->ModifyDevice(other, [](Pelk_DeviceInfo& d) { d.loginHandle = kPlaybackLoginHandle; });

    std::vector<ModuleMessage> posted;
    auto search = [&](int device, int channel) {
        Ask(
            REQ_RECORD_SEARCH,
            [&](ModuleMessage& m) {
                m.SetInt(RecordQuerySlot::Device, device);
                m.SetInt(RecordQuerySlot::Channel, channel);
                // The two ends span one whole day with the last second included: 1773532799 -
                // 1773446400 = 86399.
                m.SetInt(RecordQuerySlot::Begin, 1773446400);
                m.SetInt(RecordQuerySlot::End, 1773532799);
                m.SetInt(RecordQuerySlot::Value, 4);
            },
            &posted);
    };
    // The operator searches a channel of each device at once; the first device's answer comes
    // after the second device's refusal.
    search(m_device, 1);
    search(other, 0);
    // The pointer is called below, so the test stops here if the first search never reached the
    // connection.
    ASSERT_NE(m_connection->searchAnswer, nullptr);
    RecordFileEntry entry;
    entry.channel = 1;
    entry.size = 9;
    entry.recordType = 3;
    std::strcpy(entry.fileName, "20260314_000000_ch02[R].h264");
    const int32_t begin[8] = {2026, 3, 14, 6, 0, 0, 0, 0};
    const int32_t end[8] = {2026, 3, 14, 6, 0, 4, 0, 0};
    // The fields are arrays, which cannot be assigned, so the values are copied in. Begin and end
    // differ in one element, 0 against 4.
    std::copy(std::begin(begin), std::end(begin), entry.begin);
    std::copy(std::begin(end), std::end(end), entry.end);
    // The late answer of the first device, given with the login and user pointer of its own
    // search. By now the second device, with the same login, has been searched and refused.
    m_connection->searchAnswer(m_connection->searchLogin, &entry, 1, m_connection->searchUser);
    const std::vector<ModuleMessage> later = m_owner.Drain();
    posted.insert(posted.end(), later.begin(), later.end());

    std::vector<ModuleMessage> answers;
    std::copy_if(posted.begin(), posted.end(), std::back_inserter(answers),
                 [](const ModuleMessage& m) { return m.code == REQ_RECORD_SEARCH && m.direction == MSG_NOTIFY; });
    // One notification for each device. A third would mean that the refusal, told by callback and
    // by return value, was passed on twice.
    ASSERT_EQ(answers.size(), 2u);
    // The refusal comes first although its search was asked second, because it was posted while
    // that search was still being handled.
    EXPECT_EQ(answers[0].GetInt(Slot::Device), other);
    EXPECT_EQ(answers[0].result, PELK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(answers[1].GetInt(Slot::Device), m_device);
    EXPECT_GE(answers[1].result, 0);
    Pelk_RecordInfo record;
    // The record lies as raw bytes in the message. Copying it into a local object reads it without
    // relying on how the area is aligned.
    std::memcpy(static_cast<void*>(&record), answers[1].Area(RecordSearchSlot::Record), sizeof record);
    EXPECT_EQ(record.deviceId, m_device);
    EXPECT_EQ(record.channel, 1);
    EXPECT_STREQ(record.fileName, "20260314_000000_ch02[R].h264");
}

TEST_F(PlaybackModule, AStoppedDownloadIsToldOnceWhetherOrNotTheDeviceTookTheStop)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.path());
    // AskJob copies the folder with its closing zero, so the path must be strictly shorter than
    // the field.
    ASSERT_LT(path.size(), CPlaybackJob::kTextField);
    CEventLog log;
    CMessageHub::GetInstance()->SetCallback(&CEventLog::OnEvent, &log);
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "the device took the stop" : "the device no longer knew the handle");
        log.events.clear();
        m_connection->stopAccepted = accepted;
        const int session = FileSession(m_device, 4);
        auto ask = [&](int32_t code) { return AskJob(code, session, JOB_DOWNLOAD_FILE, path); };
        ASSERT_EQ(ask(REQ_START_JOB), 0);
        ASSERT_NE(m_module->FindJob(m_device, 4, JOB_DOWNLOAD_FILE), nullptr);
        EXPECT_EQ(ask(REQ_STOP_JOB), 0);
        EXPECT_EQ(m_module->JobCount(), 0u);
        // Exactly one event: type 3, kind 12 for a download by file, the device, and -2 for ended.
        // The caller hears the same whether the device took the stop or not, and the job is gone
        // in both cases.
        const std::vector<std::array<int, 4>> expected = {{3, 12, m_device, -2}};
        EXPECT_EQ(log.events, expected);
    }
    CMessageHub::GetInstance()->SetCallback(nullptr, nullptr);
}

namespace {

// Listener for jobs driven without the module. A job's monitor may report from its own thread
// while the test counts, so both sides take the mutex.
struct CJobReports : IPlaybackListener {
    std::mutex mutex;
    std::vector<std::pair<int, int>> reports; // type, value
    void OnJobEvent(int type, CPlaybackJob*, int value) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        reports.emplace_back(type, value);
    }
    int Count(int type, int value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count(reports.begin(), reports.end(), std::make_pair(type, value)));
    }
};

// The time that jobs see. It is atomic because the test moves it on while a job's monitor may be
// reading it.
std::atomic<int64_t> g_jobNow{0};

} // namespace

TEST_F(PlaybackModule, ASilentDownloadIsDoneAbove950AndStalledBelowItSaidOnce)
{
    QTemporaryDir folder;
    struct Case {
        // At 960 of 1000, silence counts as done and brings type 4 with 1000. At 500 it counts as
        // stalled and brings type 9 with 0.
        int done;        // of 1000
        int type, value; // what thirty silent seconds bring
    } cases[] = {{960, 4, 1000}, {500, 9, 0}};
    g_jobNow = 1700000000;
    CPlaybackJob::SetClock([] { return g_jobNow.load(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.done);
        // Declared before the job, so the listener outlives the job that reports to it.
        CJobReports reports;
        CPlaybackJob job(&reports, PlaybackParts());
        const auto session = CPlaybackSessionStore::GetInstance()->GetFileSession(FileSession(m_device, 3));
        ASSERT_TRUE(session.has_value());
        ASSERT_GT(job.StartByFile(true, *session, false, 0, QFile::encodeName(folder.path())), 0);
        m_connection->position(kPlayHandle + 1, 1000, c.done, m_connection->positionUser);
        EXPECT_EQ(reports.Count(4, c.done), 1);
        // The clock is moved instead of waiting. The second round of silence and its pass are
        // there to show that the verdict is not given again.
        g_jobNow += CPlaybackJob::kSilenceSeconds;
        job.MonitorPass();
        g_jobNow += CPlaybackJob::kSilenceSeconds;
        job.MonitorPass();
        // The job's own monitor may be the one saying it, its report still on its way.
        EXPECT_TRUE(waitUntil([&] { return reports.Count(c.type, c.value) == 1; }));
        job.Destroy();
    }
    // The device's end report is 1000 at once, and no silence after it counts.
    CJobReports reports;
    CPlaybackJob job(&reports, PlaybackParts());
    const auto session = CPlaybackSessionStore::GetInstance()->GetFileSession(FileSession(m_device, 3));
    ASSERT_GT(job.StartByFile(true, *session, false, 0, QFile::encodeName(folder.path())), 0);
    // 400 is below the 950 limit, so the later silence would be reported as a stall if the -1 that
    // follows had not ended the download.
    m_connection->position(kPlayHandle + 1, 1000, 400, m_connection->positionUser);
    m_connection->position(kPlayHandle + 1, 1000, -1, m_connection->positionUser);
    EXPECT_EQ(reports.Count(4, 1000), 1);
    g_jobNow += 3 * CPlaybackJob::kSilenceSeconds;
    job.MonitorPass();
    EXPECT_EQ(reports.Count(9, 0), 0);
    job.Destroy();
    // Once the job is gone its callbacks reach nothing.
    m_connection->position(kPlayHandle + 1, 1000, 700, m_connection->positionUser);
    EXPECT_EQ(reports.Count(4, 700), 0);
    // The clock is set for the class and not for one job, so it is put back before other tests
    // run.
    CPlaybackJob::SetClock({});
}

// Traced: 3000000000 * 1000 / 4000000000 is 750, though the product does not fit 32 bits. 5000 of
// 4000 would be 1250 and is held at 1000. 2097153 of 4194304 is slightly over 500 and is rounded
// down. A total of 0 gives 0 instead of a division by zero.
TEST(PlaybackPermille, IsComputedInSixtyFourBitsAndKeptWithinAThousand)
{
    struct Case {
        uint64_t done, total;
        int expected;
    } cases[] = {
        {0, 0, 0},
        {1, 2, 500},
        {3000000000u, 4000000000u, 750},
        {4294967295u, 4294967295u, 1000},
        {5000, 4000, 1000},
        {2097153, 4194304, 500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPlaybackJob::Permille(c.done, c.total), c.expected) << c.done << "/" << c.total;
}

TEST(DownloadTarget, NamesFromDevicesAndCallersStayOneFileName)
{
    // Both kinds of slash and control characters become underscores, and a leading dot goes, so no
    // result is a path or a hidden file. In "../x" the two dots leave one underscore and the slash
    // another. An empty name stays empty.
    struct Case {
        QByteArray in, out;
    } cases[] = {
        {"Hall_1_202459753.h264", "Hall_1_202459753.h264"},
        {"../x", "__x"},
        {"a/b\\c", "a_b_c"},
        {".hidden", "hidden"},
        {"..", "_"},
        {"tab\there\x01", "tab_here_"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeFileName(c.in), c.out) << c.in.constData();
    // Cut at a character boundary: 'é' is two bytes and does not fit the last one.
    EXPECT_EQ(SafeFileName(QByteArray("abc\xC3\xA9"), 4), QByteArray("abc"));
}

TEST(DownloadTarget, AClashGetsASuffixAndNothingThereIsFollowedOrReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray first = CreateFileInFolder(folder, "Hall_1_2024111111.h264");
    EXPECT_EQ(QFileInfo(QFile::decodeName(first)).fileName(), QStringLiteral("Hall_1_2024111111.h264"));
    // The first call already made the file, so the same name clashes here, and the suffix goes in
    // front of the extension: Hall_1_2024111111_1.h264.
    const QByteArray second = CreateFileInFolder(folder, "Hall_1_2024111111.h264");
    EXPECT_EQ(QFileInfo(QFile::decodeName(second)).fileName(), QStringLiteral("Hall_1_2024111111_1.h264"));

    // A link under the wanted name is left alone, and so is the file it points to.
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("link.h264"))));
    const QByteArray third = CreateFileInFolder(folder, "link.h264");
    EXPECT_EQ(QFileInfo(QFile::decodeName(third)).fileName(), QStringLiteral("link_1.h264"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Had the link been followed and its target opened for writing, the content would have been
    // lost.
    EXPECT_EQ(file.readAll(), QByteArray("keep"));

    // A name that climbs out lands inside; a missing folder is made.
    const QByteArray climbed = CreateFileInFolder(folder + "/sub", "../../escape");
    // Taken as a path, "../../escape" under sub would end up above the temporary folder. The
    // file's directory must be sub itself, which did not exist before the call.
    EXPECT_EQ(QFileInfo(QFile::decodeName(climbed)).dir().path(), QDir(dir.path()).filePath(QStringLiteral("sub")));
    // With no name there is nothing to create, and an empty path is the sign of failure.
    EXPECT_TRUE(CreateFileInFolder(folder, "").isEmpty());
}

namespace {

// End reports of downloads with everything they carry.
struct CDownloadEnds {
    struct End {
        int kind, c, reason;
        std::string name, partial;
    };
    std::vector<End> ends;
    static void OnEvent(int type, int kind, int, int, int c, intptr_t p1, intptr_t p2, int d, void* user)
    {
        // Keeps only the end reports of downloads: type 3 with kind 12 by file or kind 13 by time.
        // Other hub events would upset the counts.
        if (type != 3 || (kind != 12 && kind != 13))
            return;
        // The two pointers arrive as integers and are copied into strings at once, because the
        // test reads them after the callback has returned. Null becomes an empty string.
        auto text = [](intptr_t p) { return p ? std::string(reinterpret_cast<const char*>(p)) : std::string(); };
        static_cast<CDownloadEnds*>(user)->ends.push_back({kind, c, d, text(p1), text(p2)});
    }
};

QStringList FilesIn(const QTemporaryDir& folder)
{
    // QDir::System adds entries that QDir::Files alone leaves out, such as broken links, so a
    // leftover of that sort shows up too.
    return QDir(folder.path()).entryList(QDir::Files | QDir::System, QDir::Name);
}

} // namespace

TEST_F(PlaybackModule, ADownloadTheDeviceRefusesEndsAtOnceLeavesNoFileAndKeepsTheChannelFree)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.path());
    CDownloadEnds log;
    CMessageHub::GetInstance()->SetCallback(&CDownloadEnds::OnEvent, &log);
    struct Case {
        const char* what;
        int kind;
        int answer; // of the download by file
    } cases[] = {
        {"by file, refused with 0", JOB_DOWNLOAD_FILE, 0},
        {"by file, refused with a negative code", JOB_DOWNLOAD_FILE, -1},
        {"by file, not supported", JOB_DOWNLOAD_FILE, PELK_ERR_NOT_SUPPORTED},
        // A vendor without downloads by time (the base connection answers -1).
        {"by time, not supported", JOB_DOWNLOAD_TIME, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_connection->downloadAnswer = c.answer;
        log.ends.clear();
        // Twice: a refused start must not leave the channel taken for the next one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            int session = 0;
            if (c.kind == JOB_DOWNLOAD_FILE) {
                session = FileSession(m_device, 5);
            } else {
                PlaybackTimeJob job;
                job.session = ++m_sessionId + 3000;
                job.deviceId = m_device;
                job.channel = 5;
                job.wndNo = -1;
                job.beginTime = 1000;
                job.endTime = 1600;
                CPlaybackSessionStore::GetInstance()->SetTimeSession(job.session, job);
                session = job.session;
            }
            // The module answers -1 whichever way the device refused: with 0, with a negative code
            // or as not supported.
            EXPECT_EQ(AskJob(REQ_START_JOB, session, c.kind, path, "span.h264"), -1);
            const CPlaybackJob* job = m_module->FindJob(m_device, 5, c.kind);
            // A finished job may still be listed or already be gone. What counts is that none is
            // active, since that would keep the channel taken.
            EXPECT_TRUE(!job || !job->IsActive()) << "attempt " << attempt;
        }
        // One end report for each of the two attempts, so the second start really was tried and
        // not turned away as busy.
        ASSERT_EQ(log.ends.size(), 2u);
        for (const CDownloadEnds::End& end : log.ends) {
            EXPECT_EQ(end.kind, c.kind == JOB_DOWNLOAD_FILE ? 12 : 13);
            EXPECT_EQ(end.c, -2) << "ended, not \"being downloaded already\"";
            EXPECT_EQ(end.reason, DOWNLOAD_REFUSED);
            EXPECT_EQ(end.partial, std::string());
        }
        // A refused download must not leave even an empty file in the operator's folder.
        EXPECT_TRUE(FilesIn(folder).isEmpty()) << FilesIn(folder).join(QLatin1Char(' ')).toStdString();
    }
    m_connection->downloadAnswer.reset();
    CMessageHub::GetInstance()->SetCallback(nullptr, nullptr);
}

TEST_F(PlaybackModule, ACancelledDownloadLeavesNoFileAndOneThatBrokeOffKeepsItsPartUnderAPartialName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.path());
    CDownloadEnds log;
    CMessageHub::GetInstance()->SetCallback(&CDownloadEnds::OnEvent, &log);
    enum End { Cancel, BreakOff, FinishThenStop };
    struct Case {
        const char* what;
        End end;
        int reason;
        bool partialKept;
        bool wholeKept;
    } cases[] = {
        {"cancelled by the operator", Cancel, DOWNLOAD_STOPPED, false, false},
        {"the connection dropped", BreakOff, DOWNLOAD_CUT, true, false},
        {"finished, then stopped", FinishThenStop, DOWNLOAD_STOPPED, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.ends.clear();
        const int session = FileSession(m_device, 6);
        auto ask = [&](int32_t code) { return AskJob(code, session, JOB_DOWNLOAD_FILE, path); };
        ASSERT_EQ(ask(REQ_START_JOB), 0);
        CPlaybackJob* job = m_module->FindJob(m_device, 6, JOB_DOWNLOAD_FILE);
        ASSERT_NE(job, nullptr);
        // The path is read while the job exists; after the stop or the break the job is gone, and
        // the file is still to be looked for under this name.
        const QString file = QFile::decodeName(job->Path());
        {
            // What the device's SDK wrote so far.
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::WriteOnly));
            // The inner block closes the file before the job ends, so the content is on disk when
            // the module removes or renames it.
            written.write("half of a recording");
        }
        m_connection->position(kPlayHandle + 1, 1000, 500, m_connection->positionUser);
        switch (c.end) {
        case Cancel:
            EXPECT_EQ(ask(REQ_STOP_JOB), 0);
            break;
        case BreakOff:
            // The SDK gives up on the transfer; the module ends the job on its own thread.
            m_connection->position(kPlayHandle + 1, 1000, -5, m_connection->positionUser);
            // The callback only queues the end of the job. Nothing happens to the file or the job
            // until the module handles that message.
            m_module->ProcessOneMessage();
            break;
        case FinishThenStop:
            // -1 reports the download complete. The stop that follows ends the job with the reason
            // DOWNLOAD_STOPPED, the same as a cancel, yet the whole file must stay.
            m_connection->position(kPlayHandle + 1, 1000, -1, m_connection->positionUser);
            EXPECT_EQ(ask(REQ_STOP_JOB), 0);
            break;
        }
        EXPECT_EQ(m_module->JobCount(), 0u);
        ASSERT_EQ(log.ends.size(), 1u);
        EXPECT_EQ(log.ends[0].c, -2);
        EXPECT_EQ(log.ends[0].reason, c.reason);
        // Under its original name the file survives only when it was finished: a cancelled one is
        // removed, a broken one renamed.
        EXPECT_EQ(QFileInfo::exists(file), c.wholeKept);
        const QString partial = QString::fromStdString(log.ends[0].partial);
        EXPECT_EQ(!partial.isEmpty(), c.partialKept);
        if (c.partialKept) {
            EXPECT_EQ(QFileInfo(partial).dir(), QDir(folder.path()));
            // Only the last extension is taken off, so the partial name keeps .h264 at its end.
            EXPECT_EQ(QFileInfo(partial).fileName(),
                      QFileInfo(file).completeBaseName() + QStringLiteral(".partial.h264"));
            QFile kept(partial);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("half of a recording"));
        }
        // The cases share one folder, so it is emptied for the next one.
        for (const QString& name : FilesIn(folder))
            QFile::remove(folder.filePath(name));
    }
    CMessageHub::GetInstance()->SetCallback(nullptr, nullptr);
}

TEST(DownloadTarget, APartialDownloadIsRenamedBesideTheWholeOnesAndAnEmptyOneRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    // Each call gets the plain name again, because the file made before has been renamed by then.
    // EXPECT is used since ASSERT returns without a value and cannot stand in a lambda that
    // returns one.
    auto make = [&](const QByteArray& content) {
        const QByteArray path = CreateFileInFolder(folder, "Hall_1_2024111111.h264");
        QFile file(QFile::decodeName(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    };
    const QByteArray first = KeepAsPartial(make("part one"));
    EXPECT_EQ(QFileInfo(QFile::decodeName(first)).fileName(), QStringLiteral("Hall_1_2024111111.partial.h264"));
    // A second broken download of the same name does not replace the first part.
    const QByteArray second = KeepAsPartial(make("part two"));
    // The clash suffix comes after the partial mark, and the extension stays last.
    EXPECT_EQ(QFileInfo(QFile::decodeName(second)).fileName(), QStringLiteral("Hall_1_2024111111.partial_1.h264"));
    QFile kept(QFile::decodeName(first));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("part one"));
    // Nothing arrived: nothing is kept.
    const QByteArray empty = make(QByteArray());
    EXPECT_TRUE(KeepAsPartial(empty).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(empty)));
    // A path with no file behind it gives an empty result as well, just like a file without
    // content.
    EXPECT_TRUE(KeepAsPartial(folder + "/gone.h264").isEmpty());
    // Only the two parts with content are left; neither the empty file nor the missing one added
    // an entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}
