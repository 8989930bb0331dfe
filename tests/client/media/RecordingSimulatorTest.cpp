// Local recording through the exports against the device simulator, with the library's own
// decode channels and player: manual recordings (the player's AVI), plan recordings by the
// record module's disk watch and plan check (the channel's AVI writer), their package cuts,
// the file notifications and the recording index. Every file is read back with libavformat.
#include "LiveTestSupport.h"

#include "devices/ISocketInterFace.h"
#include "exports/ClientLifecycle.h"
#include "media/CDecodeChannel.h"
#include "media/CRealSession.h"
#include "media/CRecordMdl.h"
#include "media/RecordDisk.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/CStorageManager.h"
#include "storage/OpenRecordFiles.h"
#include "base/util/TextUtils.h"

#include "AviProbe.h"
#include "FileMode.h"
#include "CRtspServer.h"
#include "QuorilWire.h"
#include "WaitUntil.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

using namespace live_test;

namespace {

constexpr int kWindows = 4;
// A few seconds of the simulator's test picture with its sound.
constexpr qint64 kSomeSeconds = 20000;

// Another vendor's connection that reaches the simulator through the maker's: a device of that
// vendor records raw.
class CForwardingConnection : public ISocketInterFace
{
public:
    explicit CForwardingConnection(ISocketInterFace* maker) : m_maker(maker) {}
    int ConnectDevice(Pelk_DeviceInfo& in, Pelk_DeviceInfo& out) override { return m_maker->ConnectDevice(in, out); }
    bool DisconnectDevice(int loginHandle) override { return m_maker->DisconnectDevice(loginHandle); }
    int ConnectChanel(int loginHandle, int channel, int stream, void* window, StreamDataCallback callback,
                      void* user) override
    {
        return m_maker->ConnectChanel(loginHandle, channel, stream, window, callback, user);
    }
    bool DisconnectChanel(int streamHandle, int loginHandle, int channel) override
    {
        return m_maker->DisconnectChanel(streamHandle, loginHandle, channel);
    }
    bool MakeKeyFrame(int loginHandle, int channel, int stream) override
    {
        return m_maker->MakeKeyFrame(loginHandle, channel, stream);
    }
    int RebootDevice(int loginHandle) override { return m_maker->RebootDevice(loginHandle); }
    void SetMessageCallback(int, DeviceMessageCallback, ConnectionEventCallback, void*) override {}

private:
    ISocketInterFace* m_maker;
};

class Recording : public LiveSimulatorTest
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        record_disk::SetSpaceQuery([this](const QString&, uint64_t& freeBytes, uint64_t& totalBytes) {
            freeBytes = static_cast<uint64_t>(m_freeMb.load()) << 20;
            totalBytes = freeBytes * 2;
            return true;
        });
        record_disk::SetMountCheck([](const QString&) { return true; }); // the disk the fake plays
        CRealSession::SetClock([this] { return QDateTime::currentSecsSinceEpoch() + m_clockOffset.load(); });
        StartLibrary(nullptr);
        for (int i = 0; i < kWindows; ++i) {
            m_windows[i] = std::make_unique<QWidget>();
            m_windows[i]->resize(352, 288);
            m_windows[i]->show();
            Pelk_Client_CreatePlayWindow(i, static_cast<uintptr_t>(m_windows[i]->winId()), 0);
        }
    }
    void TearDown() override
    {
        LiveSimulatorTest::TearDown();
        EXPECT_EQ(CRecordMdl::Existing(), nullptr) << "the record module outlived the library";
        record_disk::SetSpaceQuery({});
        record_disk::SetMountCheck({});
        CRealSession::SetClock({});
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        QMutexLocker lock(&scheduler->Mutex());
        scheduler->m_disks.clear();
        scheduler->m_recordPath.clear();
        scheduler->m_recordingAllowed = false;
        scheduler->m_packageTime = 0;
        scheduler->m_plans.clear();
    }

    // Plan recording of window `wnd` on a record disk under the base folder, every day.
    QString PlanRecording(int wnd)
    {
        const QString root = m_base.Path() + QStringLiteral("/disk");
        EXPECT_TRUE(QDir().mkpath(root));
        Pelk_RecordSettings settings;
        settings.LeaveSpace = 5000;
        settings.Disks = {root.toStdString()};
        EXPECT_EQ(Pelk_Client_SetRecordSettings(&settings), 1);
        m_plan.Wnd = wnd;
        m_plan.Enable = 1;
        m_plan.bDaysWeek = 1;
        m_plan.Begin = 0;
        m_plan.End = 0;
        EXPECT_EQ(Pelk_Client_SetRecordPlan(&m_plan), 1);
        return root;
    }
    void EndPlan()
    {
        m_plan.Enable = 0;
        ASSERT_EQ(Pelk_Client_SetRecordPlan(&m_plan), 1);
        const int device = m_device;
        ASSERT_TRUE(m_log.WaitFor(Is(1, 14, device, 0, -1)));
    }

    // Plays channel 0 in the window; a channel of the maker's protocol reports its picture.
    void Play(int wnd, bool maker = true)
    {
        Pelk_Client_StartPreview(m_device, wnd, 0, 0, 0);
        const int device = m_device;
        ASSERT_TRUE(m_log.WaitFor(Is(3, 0, device, 0, wnd)));
        if (maker) {
            ASSERT_TRUE(m_log.WaitFor(Is(3, 7, wnd, 352, 288)));
        }
    }
    static QFileInfoList Files(const QString& folder) { return QDir(folder).entryInfoList(QDir::Files, QDir::Name); }
    // Waits until the newest file of the folder holds more than `bytes`.
    static bool Grows(const QString& folder, qint64 bytes)
    {
        return waitUntil(
            [&] {
                const QFileInfoList files = Files(folder);
                return !files.isEmpty() && QFileInfo(files.last().filePath()).size() > bytes;
            },
            60000);
    }
    // Files of the channel the local search lists, those being written left out.
    int IndexedFiles(int channel, int device = 0)
    {
        Pelk_RecordInfo records[16];
        int count = 16;
        if (Pelk_Client_QureyLocalRecordByChannel(device ? device : m_device, channel, 0, INT_MAX, 0, records, &count)
            == 0)
            return 0;
        const QStringList writing = open_record_files::Paths();
        int indexed = 0;
        for (int i = 0; i < count; ++i)
            indexed += writing.contains(QString::fromUtf8(records[i].fileName)) ? 0 : 1;
        return indexed;
    }

    Pelk_RecordPlan m_plan;
    std::atomic<int64_t> m_freeMb{8000};
    std::atomic<int64_t> m_clockOffset{0};
    std::unique_ptr<QWidget> m_windows[kWindows];
};

// Holds the thread that raises the first event `pred` matches, in the caller's callback, until
// released or gone (a minute at most, so that a failing test never hangs the library).
class CEventHold
{
public:
    CEventHold(EventLog& log, std::function<bool(const Event&)> pred) : m_log(log)
    {
        std::lock_guard<std::mutex> lock(m_log.mutex);
        m_log.before = [state = m_state, pred = std::move(pred)](const Event& e) {
            if (!pred(e))
                return;
            std::unique_lock<std::mutex> lock(state->mutex);
            if (state->held || state->released)
                return;
            state->held = true;
            state->changed.notify_all();
            state->changed.wait_for(lock, std::chrono::minutes(1), [&] { return state->released; });
        };
    }
    ~CEventHold()
    {
        Release();
        std::lock_guard<std::mutex> lock(m_log.mutex);
        m_log.before = nullptr;
    }
    bool WaitHeld()
    {
        return waitUntil([this] {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            return m_state->held;
        });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool released = false;
    };
    EventLog& m_log;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Seconds of the day and day of the month from a key frame's packed time.
int64_t PackedSeconds(uint32_t packed)
{
    return int64_t{(packed >> 17) & 0x1F} * 86400 + int64_t{(packed >> 12) & 0x1F} * 3600
        + int64_t{(packed >> 6) & 0x3F} * 60 + (packed & 0x3F);
}

const QRegularExpression kTimeName(QStringLiteral("^\\d{17}\\.avi$"));

} // namespace

TEST_F(Recording, AManualRecordingIsThePlayersAviAndIsIndexed)
{
    ASSERT_NO_FATAL_FAILURE(Play(0));
    const QString folder = m_base.Path() + QStringLiteral("/manual");
    ASSERT_EQ(Pelk_Client_StartManualRecord(0, 0, folder.toUtf8().constData()), 1);
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_isRecording(0) == 1; }));
    EXPECT_EQ(Pelk_Client_isRecording(1), 0);
    ASSERT_TRUE(Grows(folder + QStringLiteral("/1"), kSomeSeconds));
    ASSERT_EQ(Pelk_Client_StopManualRecord(0), 1);
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_isRecording(0) == 0; }));
    ASSERT_TRUE(waitUntil([this] { return IndexedFiles(0) == 1; }));

    const QFileInfoList files = Files(folder + QStringLiteral("/1"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(kTimeName.match(files[0].fileName()).hasMatch()) << files[0].fileName().toStdString();
    EXPECT_EQ(FileMode(folder + QStringLiteral("/1")), 0700);
    EXPECT_EQ(FileMode(files[0].filePath()), 0600);
    const AviProbe avi = ReadAvi(files[0].filePath().toStdString());
    ASSERT_TRUE(avi.opened);
    EXPECT_EQ(avi.videoCodec, AV_CODEC_ID_H264);
    EXPECT_EQ(avi.width, 352);
    EXPECT_EQ(avi.height, 288);
    EXPECT_GT(avi.videoPackets, 0);
    EXPECT_EQ(avi.videoPackets, avi.videoFramesInHeader);
    EXPECT_EQ(avi.audioCodec, AV_CODEC_ID_PCM_ALAW);
}

// The recording being written is found by the local search before its file closes, with its
// end so far; once closed, its index row lists it instead.
TEST_F(Recording, TheRecordingBeingWrittenIsFoundByTheLocalSearch)
{
    ASSERT_NO_FATAL_FAILURE(Play(0));
    const QString folder = m_base.Path() + QStringLiteral("/writing");
    const int64_t started = QDateTime::currentSecsSinceEpoch();
    ASSERT_EQ(Pelk_Client_StartManualRecord(0, 0, folder.toUtf8().constData()), 1);
    ASSERT_TRUE(Grows(folder + QStringLiteral("/1"), kSomeSeconds));
    Pelk_RecordInfo records[4];
    int count = 4;
    ASSERT_EQ(Pelk_Client_QureyLocalRecordByChannel(m_device, 0, started, INT_MAX, 0, records, &count), 1);
    const QFileInfoList files = Files(folder + QStringLiteral("/1"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QString::fromUtf8(records[0].fileName), files[0].filePath());
    EXPECT_EQ(records[0].recordType, 4);
    EXPECT_EQ(records[0].wndNo, 0);
    EXPECT_GE(records[0].beginTime, started - 1);
    EXPECT_GE(records[0].endTime, records[0].beginTime);
    EXPECT_LE(records[0].endTime, QDateTime::currentSecsSinceEpoch());
    EXPECT_EQ(IndexedFiles(0), 0) << "not indexed yet";

    ASSERT_EQ(Pelk_Client_StopManualRecord(0), 1);
    ASSERT_TRUE(waitUntil([this] { return IndexedFiles(0) == 1; }));
    count = 4;
    EXPECT_EQ(Pelk_Client_QureyLocalRecordByChannel(m_device, 0, started, INT_MAX, 0, records, &count), 1)
        << "listed once";
    EXPECT_TRUE(open_record_files::Paths().isEmpty());
}

TEST_F(Recording, ARecordingStoppedRightBeforeTheShutDownIsIndexed)
{
    ASSERT_NO_FATAL_FAILURE(Play(0));
    const QString folder = m_base.Path() + QStringLiteral("/manual");
    ASSERT_EQ(Pelk_Client_StartManualRecord(0, 0, folder.toUtf8().constData()), 1);
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_isRecording(0) == 1; }));
    ASSERT_TRUE(Grows(folder + QStringLiteral("/1"), kSomeSeconds));

    // As the program ends: the stop is queued, and the library goes at once.
    ASSERT_EQ(Pelk_Client_StopManualRecord(-1), 1);
    Pelk_Client_UnInit();

    auto store = CStorageManager::getInstance();
    ASSERT_TRUE(store);
    QList<RecordFileItem> rows;
    EXPECT_EQ(store->queryRecordFilesByWnd(0, 0, INT_MAX, rows), 1);
    ASSERT_EQ(rows.size(), 1);
    const QFileInfoList files = Files(folder + QStringLiteral("/1"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QString::fromUtf8(rows[0].FilePath), files[0].filePath());
    EXPECT_EQ(rows[0].DevID, static_cast<uint32_t>(m_device));
}

// The program ends while a window records by its plan and by the operator's click, with no stop
// asked for: the library's end closes both files as a stop does, indexes each with its type and
// leaves no tag beside them. A tag left behind made the next start take the files for ones a kill
// had cut off, and log a second end of each recording.
TEST_F(Recording, RecordingsRunningAtTheShutDownAreClosedIndexedAndUntagged)
{
    const QString root = PlanRecording(2);
    ASSERT_NO_FATAL_FAILURE(Play(2));
    const int device = m_device;
    ASSERT_TRUE(m_log.WaitFor(Is(1, 13, device, 0, 2)));
    // As a tile's Record button asks: into the window's folder on the record disk.
    ASSERT_EQ(Pelk_Client_StartManualRecord(2, 0, nullptr), 1);
    const QString folder = record_disk::RecordPathOf(root) + QStringLiteral("/3");
    ASSERT_TRUE(waitUntil([&] { return Files(folder).size() == 2; }));
    ASSERT_TRUE(waitUntil(
        [&] {
            const QFileInfoList files = Files(folder);
            return std::all_of(files.begin(), files.end(),
                               [](const QFileInfo& file) { return QFileInfo(file.filePath()).size() > kSomeSeconds; });
        },
        60000));

    Pelk_Client_UnInit();

    auto store = CStorageManager::getInstance();
    ASSERT_TRUE(store);
    QList<RecordFileItem> rows;
    EXPECT_EQ(store->queryRecordFilesByWnd(2, 0, INT_MAX, rows), 2);
    QStringList indexed;
    for (const RecordFileItem& row : rows)
        indexed << QString::number(row.Type) + QLatin1Char(' ') + QString::fromUtf8(row.FilePath);
    indexed.sort();
    QStringList files;
    for (const QFileInfo& file : Files(folder))
        files << file.filePath();
    ASSERT_EQ(files.size(), 2);
    // The file names are times: the plan's started first.
    EXPECT_EQ(indexed, QStringList({QStringLiteral("3 ") + files[0], QStringLiteral("4 ") + files[1]}));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".*.tag")}, QDir::Files | QDir::Hidden), QStringList());
}

// The operator records a window that its plan records too: the plan's end closes the plan's
// file only, the manual recording goes on and stays marked, and each file is indexed with its
// own type (3 Regular for the plan's, 4 Manual for the operator's).
TEST_F(Recording, APlanEndingBesideAManualRecordingLeavesTheManualOneRunning)
{
    PlanRecording(2);
    ASSERT_NO_FATAL_FAILURE(Play(2));
    const int device = m_device;
    ASSERT_TRUE(m_log.WaitFor(Is(1, 13, device, 0, 2)));
    EXPECT_EQ(Pelk_Client_isManualRecording(2), 0) << "the plan records, the operator does not";
    EXPECT_EQ(Pelk_Client_isPlanRecording(2), 1);
    const QString folder = m_base.Path() + QStringLiteral("/manual");
    ASSERT_EQ(Pelk_Client_StartManualRecord(2, 0, folder.toUtf8().constData()), 1);
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_isManualRecording(2) == 1; }));
    ASSERT_TRUE(Grows(folder + QStringLiteral("/3"), kSomeSeconds));

    ASSERT_NO_FATAL_FAILURE(EndPlan());
    auto indexed = [this](int type) {
        Pelk_RecordInfo records[4];
        int count = 4;
        Pelk_Client_QureyLocalRecordByChannel(m_device, 0, 0, INT_MAX, type, records, &count);
        return count;
    };
    ASSERT_TRUE(waitUntil([&] { return indexed(3) == 1; })) << "the plan's file";
    EXPECT_EQ(Pelk_Client_isManualRecording(2), 1);
    EXPECT_EQ(Pelk_Client_isRecording(2), 1);
    EXPECT_EQ(Pelk_Client_isPlanRecording(2), 0) << "the operator records, the plan no longer does";
    EXPECT_EQ(Pelk_Client_StartManualRecord(2, 0, folder.toUtf8().constData()), -1) << "it records already";
    ASSERT_TRUE(Grows(folder + QStringLiteral("/3"), 2 * kSomeSeconds)) << "the manual file goes on";

    ASSERT_EQ(Pelk_Client_StopManualRecord(2), 1);
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_isRecording(2) == 0; }));
    // The module clears the channel's manual mark before it stops recording.
    EXPECT_EQ(Pelk_Client_isManualRecording(2), 0);
    ASSERT_TRUE(waitUntil([&] { return indexed(4) == 1; })) << "the operator's file";
    EXPECT_EQ(indexed(0), 2);
}

// The operator stops a tile's recording and clicks Record again at once. The library's own
// thread, which takes the module's answers and the closed file's report, is held meanwhile (in
// the report of another window's video), as a busy machine may hold it: the stop reads as done
// as soon as the module has reported it, the new start is taken, and the old file's report,
// handled after the new start, leaves the new recording marked.
TEST_F(Recording, ARecordClickRightAfterAStopStartsANewRecordingThatStaysMarked)
{
    ASSERT_NO_FATAL_FAILURE(Play(0));
    const int device = m_device;
    const QString folder = m_base.Path() + QStringLiteral("/again");
    ASSERT_EQ(Pelk_Client_StartManualRecord(0, 0, folder.toUtf8().constData()), 1);
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_isManualRecording(0) == 1; }));
    ASSERT_TRUE(Grows(folder + QStringLiteral("/1"), kSomeSeconds));

    CEventHold hold(m_log, Is(3, 0, device, 1, 1));
    Pelk_Client_StartPreview(m_device, 1, 1, 1, 0);
    ASSERT_TRUE(hold.WaitHeld());

    auto manual = [device](int kind) {
        return [device, kind](const Event& e) {
            return e.type == 1 && e.kind == kind && e.a == device && e.b == 0 && e.p1 == 1;
        };
    };
    ASSERT_EQ(Pelk_Client_StopManualRecord(0), 1);
    ASSERT_TRUE(m_log.WaitFor(manual(14)));
    EXPECT_EQ(Pelk_Client_isManualRecording(0), 0) << "the stop is reported";
    ASSERT_EQ(Pelk_Client_StartManualRecord(0, 0, folder.toUtf8().constData()), 1) << "a start, not a second stop";
    ASSERT_TRUE(m_log.WaitFor(manual(13), 2));
    EXPECT_EQ(Pelk_Client_isManualRecording(0), 1);

    hold.Release();
    ASSERT_TRUE(waitUntil([this] { return IndexedFiles(0) == 1; })) << "the first file's report is taken";
    EXPECT_EQ(Pelk_Client_isManualRecording(0), 1);
    EXPECT_EQ(Pelk_Client_StartManualRecord(0, 0, folder.toUtf8().constData()), -1) << "it records";
    ASSERT_TRUE(waitUntil([&] { return Files(folder + QStringLiteral("/1")).size() == 2; }));
    ASSERT_TRUE(Grows(folder + QStringLiteral("/1"), kSomeSeconds)) << "the new file is written";

    ASSERT_EQ(Pelk_Client_StopManualRecord(0), 1);
    EXPECT_TRUE(waitUntil([] { return Pelk_Client_isManualRecording(0) == 0; }));
    EXPECT_TRUE(waitUntil([this] { return IndexedFiles(0) == 2; }));
}

// The operator clicks Record on a tile and closes it (or the tour's stop closes every tile) at
// once, before the library's thread has taken the start's answer: the recording the click
// started ends with the tile, reported as ended, and the channel, opened again, records only
// when asked to.
TEST_F(Recording, ARecordClickRightBeforeItsTileClosesEndsWithTheTile)
{
    const int device = m_device;
    const struct {
        const char* name;
        int wnd;     // the tile recorded and closed
        int heldWnd; // the other tile, whose report holds the library's thread
        std::function<void(int)> close;
    } cases[] = {
        {"its tile closes", 0, 1, [](int wnd) { Pelk_Client_StopPreviewByWnd(wnd); }},
        {"the tour stops", 2, 3, [](int) { Pelk_Client_StopTour(); }},
    };
    auto manual = [device](int kind) {
        return [device, kind](const Event& e) {
            return e.type == 1 && e.kind == kind && e.a == device && e.b == 0 && e.p1 == 1;
        };
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Play(c.wnd));
        const int started = m_log.Count(manual(13));
        const int stopped = m_log.Count(manual(14));
        const QString folder = m_base.Path() + QStringLiteral("/closed");
        {
            CEventHold hold(m_log, Is(3, 0, device, 1, c.heldWnd));
            Pelk_Client_StartPreview(m_device, c.heldWnd, 1, 1, 0);
            ASSERT_TRUE(hold.WaitHeld());
            ASSERT_EQ(Pelk_Client_StartManualRecord(c.wnd, 0, folder.toUtf8().constData()), 1);
            c.close(c.wnd);
        }
        ASSERT_TRUE(m_log.WaitFor(Is(3, 1, device, 0, c.wnd))) << "the close is answered";
        EXPECT_EQ(m_log.Count(manual(13)), started + 1) << "the click started a recording";
        EXPECT_EQ(m_log.Count(manual(14)), stopped + 1) << "the recording ended with its tile";
        EXPECT_TRUE(waitUntil([] { return open_record_files::Paths().isEmpty(); })) << "its file is no longer written";

        // Opened again, the channel is not taken for one that records: Record starts a recording.
        Pelk_Client_StartPreview(m_device, c.wnd, 0, 0, 0);
        ASSERT_TRUE(m_log.WaitFor(Is(3, 0, device, 0, c.wnd), 2));
        EXPECT_EQ(Pelk_Client_isManualRecording(c.wnd), 0);
        EXPECT_EQ(Pelk_Client_StartManualRecord(c.wnd, 0, folder.toUtf8().constData()), 1);
        ASSERT_TRUE(m_log.WaitFor(manual(13), started + 2));
        ASSERT_EQ(Pelk_Client_StopManualRecord(c.wnd), 1);
        ASSERT_TRUE(m_log.WaitFor(manual(14), stopped + 2));
        for (const int wnd : {c.wnd, c.heldWnd})
            Pelk_Client_StopPreviewByWnd(wnd);
        ASSERT_TRUE(m_log.WaitFor(Is(3, 1, device, 1, c.heldWnd)));
        ASSERT_TRUE(m_log.WaitFor(Is(3, 1, device, 0, c.wnd), 2));
    }
}

// Two tiles were given the same channel: the one that took it plays it and records. Closing
// the other tile leaves that one playing and recording.
TEST_F(Recording, ClosingAnEarlierTileOfTheChannelLeavesTheTileThatPlaysItRecording)
{
    const int device = m_device;
    ASSERT_NO_FATAL_FAILURE(Play(0));
    ASSERT_NO_FATAL_FAILURE(Play(1));
    const QString folder = m_base.Path() + QStringLiteral("/kept");
    ASSERT_EQ(Pelk_Client_StartManualRecord(1, 0, folder.toUtf8().constData()), 1);
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_isManualRecording(1) == 1; }));
    // The recording's file, in the folder of whichever window the channel was first opened in.
    auto recorded = [&] {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? QFileInfo(it.next()).size() : qint64{0};
    };
    ASSERT_TRUE(waitUntil([&] { return recorded() > kSomeSeconds; }, 60000));

    Pelk_Client_StopPreviewByWnd(0);
    ASSERT_TRUE(m_log.WaitFor(Is(3, 1, device, 0, 0)));
    EXPECT_EQ(m_log.Count([device](const Event& e) { return e.type == 1 && e.kind == 14 && e.a == device; }), 0);
    EXPECT_EQ(Pelk_Client_isRecording(1), 1);
    EXPECT_EQ(Pelk_Client_isManualRecording(1), 1);
    const qint64 before = recorded();
    EXPECT_TRUE(waitUntil([&] { return recorded() > before + kSomeSeconds; }, 60000)) << "tile 1 still records";

    ASSERT_EQ(Pelk_Client_StopManualRecord(1), 1);
    EXPECT_TRUE(waitUntil([this] { return IndexedFiles(0) == 1; }));
}

// The operator records a tile its plan records too, then opens the tile's channel in another
// tile, which takes the channel's video: both recordings go on in new files at once, and the
// files of the first tile are reported and indexed as at a cut, each whole.
TEST_F(Recording, RecordingsGoOnInNewFilesWhenTheirChannelIsOpenedInAnotherTile)
{
    const QString root = PlanRecording(0);
    ASSERT_NO_FATAL_FAILURE(Play(0));
    const int device = m_device;
    ASSERT_TRUE(m_log.WaitFor(Is(1, 13, device, 0, 0)));
    const QString planFolder = record_disk::RecordPathOf(root) + QStringLiteral("/1");
    const QString manualFolder = m_base.Path() + QStringLiteral("/moved/1");
    ASSERT_EQ(Pelk_Client_StartManualRecord(0, 0, (m_base.Path() + QStringLiteral("/moved")).toUtf8().constData()), 1);
    ASSERT_TRUE(Grows(manualFolder, kSomeSeconds));
    ASSERT_TRUE(Grows(planFolder, kSomeSeconds));
    // Files of the type the local search lists, those being written left out.
    auto indexed = [this](int type) {
        Pelk_RecordInfo records[8];
        int count = 8;
        if (Pelk_Client_QureyLocalRecordByChannel(m_device, 0, 0, INT_MAX, type, records, &count) == 0)
            return 0;
        const QStringList writing = open_record_files::Paths();
        return static_cast<int>(std::count_if(records, records + count, [&](const Pelk_RecordInfo& r) {
            return !writing.contains(QString::fromUtf8(r.fileName));
        }));
    };

    ASSERT_NO_FATAL_FAILURE(Play(1));
    EXPECT_TRUE(waitUntil([&] { return indexed(3) == 1 && indexed(4) == 1; })) << "the first tile's files";
    EXPECT_EQ(Pelk_Client_isManualRecording(1), 1);
    EXPECT_EQ(Pelk_Client_isRecording(1), 1);
    for (const QString& folder : {manualFolder, planFolder}) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(waitUntil([&] { return Files(folder).size() == 2; })) << "a new file at once, not at the cut";
        ASSERT_TRUE(Grows(folder, kSomeSeconds));
    }

    ASSERT_EQ(Pelk_Client_StopManualRecord(1), 1);
    ASSERT_NO_FATAL_FAILURE(EndPlan());
    ASSERT_TRUE(waitUntil([&] { return indexed(3) == 2 && indexed(4) == 2; }));
    for (const QString& folder : {manualFolder, planFolder}) {
        for (const QFileInfo& file : Files(folder)) {
            const AviProbe avi = ReadAvi(file.filePath().toStdString());
            EXPECT_TRUE(avi.opened && avi.videoPackets > 0) << file.filePath().toStdString();
        }
    }
}

TEST_F(Recording, AManualRecordingIsCutAfterItsPackageTimeAndGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(Play(1));
    const QString folder = m_base.Path() + QStringLiteral("/cut");
    ASSERT_EQ(Pelk_Client_StartManualRecord(1, 0, folder.toUtf8().constData()), 1);
    ASSERT_TRUE(Grows(folder + QStringLiteral("/2"), kSomeSeconds));
    m_clockOffset += 3 * 60;
    ASSERT_TRUE(waitUntil([&] { return Files(folder + QStringLiteral("/2")).size() == 2; }, 30000));
    ASSERT_TRUE(waitUntil([this] { return IndexedFiles(0) == 1; }));
    EXPECT_EQ(Pelk_Client_isRecording(1), 1) << "the recording goes on in the new file";
    ASSERT_TRUE(Grows(folder + QStringLiteral("/2"), kSomeSeconds));
    Pelk_Client_StopManualRecord(1);
    ASSERT_TRUE(waitUntil([this] { return IndexedFiles(0) == 2; }));
    for (const QFileInfo& file : Files(folder + QStringLiteral("/2"))) {
        const AviProbe avi = ReadAvi(file.filePath().toStdString());
        EXPECT_TRUE(avi.opened && avi.videoPackets > 0) << file.fileName().toStdString();
    }
}

TEST_F(Recording, AManualRecordingWhoseNextFileCannotBeMadeEndsAndSaysWhy)
{
    // The record folder goes while the operator records (its disk taken away: a file stands
    // where the folder was): at the package cut no new file can be made. The recording ends
    // as any other end does, with its reason, and the tile that showed it recording is told;
    // before, the tile stayed marked while nothing was written and no stop was logged.
    constexpr int kWnd = 1;
    ASSERT_NO_FATAL_FAILURE(Play(kWnd));
    const QString folder = m_base.Path() + QStringLiteral("/gone");
    ASSERT_EQ(Pelk_Client_StartManualRecord(kWnd, 0, folder.toUtf8().constData()), 1);
    ASSERT_TRUE(Grows(folder + QStringLiteral("/2"), kSomeSeconds));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile standsInItsPlace(folder);
    ASSERT_TRUE(standsInItsPlace.open(QIODevice::WriteOnly));
    standsInItsPlace.close();
    m_clockOffset += 3 * 60;
    const int device = m_device;
    // Its window is named: the tile that showed it recording is told.
    EXPECT_TRUE(m_log.WaitFor([device](const Event& e) {
        return e.type == 1 && e.kind == 14 && e.a == device && e.b == 0 && e.c == kWnd && e.p1 == 1
            && e.d == PELK_RECORD_STOP_NO_FILE;
    }));
    EXPECT_EQ(Pelk_Client_isManualRecording(kWnd), 0);
}

TEST_F(Recording, TheApplicationDropsFilesOf2048BytesOrLessAndIndexesLargerOnes)
{
    ASSERT_NO_FATAL_FAILURE(Play(2));
    const QString folder = m_base.Path() + QStringLiteral("/small");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/3")));
    struct Case {
        const char* name;
        int bytes;
        bool kept;
    } cases[] = {{"20240501101500001.avi", 2048, false}, {"20240501101500002.avi", 2049, true}};
    for (const Case& c : cases) {
        QFile file(folder + QStringLiteral("/3/") + QString::fromLatin1(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(c.bytes, 'x'));
        file.close();
        ModuleMessage note;
        note.code = NOTE_RECORD_FILE_CLOSED;
        note.direction = MSG_NOTIFY;
        note.source = MODULE_MONITOR;
        note.destination = MODULE_APP;
        note.SetInt(Slot::Device, m_device);
        note.SetInt(Slot::Channel, 0);
        note.SetInt(RecordFileSlot::Window, 2);
        note.SetInt(RecordFileSlot::Type, 4);
        note.SetInt(RecordFileSlot::Start, 1714550100);
        note.SetInt(RecordFileSlot::End, 1714550160);
        std::strcpy(reinterpret_cast<char*>(note.Area(RecordFileSlot::FileName)), c.name);
        std::strcpy(reinterpret_cast<char*>(note.Area(RecordFileSlot::Folder)), folder.toUtf8().constData());
        CMessageHub::Existing()->PushModuleMessage(note);
    }
    ASSERT_TRUE(waitUntil([this] { return IndexedFiles(0) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(folder + QStringLiteral("/3/") + cases[0].name); }));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/3/") + cases[1].name));
}

TEST_F(Recording, APlanRecordsItsWindowInPackagesWithoutGapsUntilThePlanEnds)
{
    const QString root = PlanRecording(3);
    ASSERT_NO_FATAL_FAILURE(Play(3));

    const int device = m_device;
    ASSERT_TRUE(m_log.WaitFor(Is(1, 13, device, 0, 3)));
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_isRecording(3) == 1; }));
    const QString folder = record_disk::RecordPathOf(root) + QStringLiteral("/4");
    for (int cut = 1; cut <= 2; ++cut) {
        ASSERT_TRUE(Grows(folder, kSomeSeconds)) << "file " << cut;
        m_clockOffset += 3 * 60; // the package time 0 cuts every 3 minutes
        ASSERT_TRUE(waitUntil([&] { return Files(folder).size() == static_cast<qsizetype>(cut + 1); }, 30000));
    }
    ASSERT_TRUE(Grows(folder, kSomeSeconds));
    ASSERT_NO_FATAL_FAILURE(EndPlan());
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_isRecording(3) == 0; }));
    ASSERT_TRUE(waitUntil([this] { return IndexedFiles(0) == 3; }));
    EXPECT_EQ(m_log.Count([device](const Event& e) { return e.type == 3 && e.kind == 4 && e.a == device; }), 3);

    const QFileInfoList files = Files(folder);
    ASSERT_EQ(files.size(), 3);
    // The record disk may be shared by the users of the machine: its Records folder is open to
    // all of them as /tmp is, this user's folder in it, the window's folder and its recordings
    // are this user's only.
    EXPECT_EQ(FileMode(record_disk::SharedRecordPathOf(root)), 0777);
    EXPECT_TRUE(HasStickyBit(record_disk::SharedRecordPathOf(root)));
    EXPECT_EQ(FileMode(record_disk::RecordPathOf(root)), 0700);
    EXPECT_EQ(FileMode(folder), 0700);
    for (const QFileInfo& file : files)
        EXPECT_EQ(FileMode(file.filePath()), 0600) << file.fileName().toStdString();
    int64_t lastKey = -1;
    for (const QFileInfo& file : files) {
        EXPECT_TRUE(kTimeName.match(file.fileName()).hasMatch()) << file.fileName().toStdString();
        const AviProbe avi = ReadAvi(file.filePath().toStdString());
        ASSERT_TRUE(avi.opened) << file.fileName().toStdString();
        EXPECT_EQ(avi.videoCodec, AV_CODEC_ID_H264);
        EXPECT_EQ(avi.width, 352);
        EXPECT_EQ(avi.height, 288);
        EXPECT_EQ(avi.videoPackets, avi.videoFramesInHeader);
        EXPECT_EQ(avi.audioCodec, AV_CODEC_ID_PCM_S16LE);
        ASSERT_FALSE(avi.keyTimes.empty());
        // The next file begins with the key frame after the last one of the file before (one
        // second apart in the simulator's stream, stamped to the second).
        if (lastKey >= 0) {
            EXPECT_LE(PackedSeconds(avi.keyTimes.front()) - lastKey, 2) << file.fileName().toStdString();
        }
        lastKey = PackedSeconds(avi.keyTimes.back());
    }
}

namespace {

// Video frames of a raw recording from its first key frame on, as a converter takes them.
int64_t RawVideoFrames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t size = static_cast<size_t>(bytes.size());
    int64_t frames = 0;
    bool keySeen = false;
    for (size_t at = 0; at < size;) {
        quoril::wire::FrameInfo info;
        if (!quoril::wire::ParseFrameHeader(data + at, size - at, info)
            || info.headerSize + info.payloadLength > size - at) {
            ++at;
            continue;
        }
        keySeen = keySeen || info.kind == quoril::wire::kKeyFrameKind;
        if (keySeen && info.kind != quoril::wire::kAudioFrameKind)
            ++frames;
        at += info.headerSize + info.payloadLength;
    }
    return frames;
}

const QRegularExpression kRawName(QStringLiteral("^\\d{17}\\.h264$"));

} // namespace

TEST_F(Recording, AnotherVendorsPlanRecordingIsRawAndConvertsToAviFrameForFrame)
{
    Pelk_DeviceInfo device;
    ASSERT_TRUE(CClientContext::Existing()->GetDeviceInfo(m_device, device));
    ISocketInterFace::InstallSocketInterFace(
        1, std::make_unique<CForwardingConnection>(ISocketInterFace::GetSocketInterFace(device.DeviceType, 0)));
    struct Restore {
        ~Restore() { ISocketInterFace::InstallSocketInterFace(1, nullptr); }
    } restore;
    CClientContext::Existing()->ModifyDevice(m_device, [](Pelk_DeviceInfo& d) { d.Vendor = 1; });

    const QString root = PlanRecording(2);
    ASSERT_NO_FATAL_FAILURE(Play(2, false));
    const QString folder = record_disk::RecordPathOf(root) + QStringLiteral("/3");
    ASSERT_TRUE(Grows(folder, kSomeSeconds));
    ASSERT_NO_FATAL_FAILURE(EndPlan());
    ASSERT_TRUE(waitUntil([this] { return IndexedFiles(0) == 1; }));
    const QFileInfoList files = Files(folder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(kRawName.match(files[0].fileName()).hasMatch()) << files[0].fileName().toStdString();
    const int64_t frames = RawVideoFrames(files[0].filePath());
    ASSERT_GT(frames, 0);

    const QString target = root + QStringLiteral("/converted.avi");
    ASSERT_EQ(Pelk_Client_ChangedRecordFormatFromH264ToAVI(files[0].filePath(), target), 1);
    const AviProbe avi = ReadAvi(target.toStdString());
    ASSERT_TRUE(avi.opened);
    EXPECT_EQ(avi.videoCodec, AV_CODEC_ID_H264);
    EXPECT_EQ(avi.videoPackets, frames);
    EXPECT_EQ(avi.audioCodec, AV_CODEC_ID_PCM_ALAW);

    const QString notStream = root + QStringLiteral("/notes.h264");
    QFile text(notStream);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'n'));
    text.close();
    EXPECT_EQ(Pelk_Client_ChangedRecordFormatFromH264ToAVI(notStream, root + QStringLiteral("/bad.avi")), -1);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/bad.avi")));
}

// The two other vendors' libraries hand out frames in the maker's private framing: their
// plan recordings are AVI files from a key frame on, as the maker's are, and no raw stream
// that starts in the middle of a picture group.
TEST_F(Recording, TheOtherVendorsLibrariesRecordAviFilesFromAKeyFrame)
{
    Pelk_DeviceInfo device;
    ASSERT_TRUE(CClientContext::Existing()->GetDeviceInfo(m_device, device));
    const QString root = PlanRecording(0);
    struct Case {
        int vendor;
        int wnd;
        int channel;
    } cases[] = {{2, 1, 0}, {3, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor);
        ISocketInterFace::InstallSocketInterFace(
            c.vendor,
            std::make_unique<CForwardingConnection>(ISocketInterFace::GetSocketInterFace(device.DeviceType, 0)));
        struct Restore {
            int vendor;
            ~Restore() { ISocketInterFace::InstallSocketInterFace(vendor, nullptr); }
        } restore{c.vendor};
        CClientContext::Existing()->ModifyDevice(m_device, [&c](Pelk_DeviceInfo& d) { d.Vendor = c.vendor; });
        m_plan.Wnd = c.wnd;
        m_plan.Enable = 1;
        ASSERT_EQ(Pelk_Client_SetRecordPlan(&m_plan), 1);
        const int id = m_device;
        Pelk_Client_StartPreview(id, c.wnd, c.channel, 0, 0);
        ASSERT_TRUE(m_log.WaitFor(Is(3, 0, id, c.channel, c.wnd)));
        ASSERT_TRUE(m_log.WaitFor(Is(1, 13, id, c.channel, c.wnd)));
        const QString folder = record_disk::RecordPathOf(root) + QStringLiteral("/%1").arg(c.wnd + 1);
        ASSERT_TRUE(Grows(folder, kSomeSeconds));
        m_plan.Enable = 0;
        ASSERT_EQ(Pelk_Client_SetRecordPlan(&m_plan), 1);
        ASSERT_TRUE(m_log.WaitFor(Is(1, 14, id, c.channel, -1)));
        ASSERT_TRUE(waitUntil([&] { return IndexedFiles(c.channel) == 1; }));

        const QFileInfoList files = Files(folder);
        ASSERT_EQ(files.size(), 1);
        const QString file = files[0].filePath();
        EXPECT_TRUE(kTimeName.match(files[0].fileName()).hasMatch()) << file.toStdString();
        const AviProbe avi = ReadAvi(file.toStdString());
        ASSERT_TRUE(avi.opened) << file.toStdString();
        EXPECT_EQ(avi.videoCodec, AV_CODEC_ID_H264);
        EXPECT_GT(avi.videoPackets, 0);
        EXPECT_FALSE(avi.keyTimes.empty()) << "key frames with their times, the first chunk among them";
    }
}

class RecordingH265 : public Recording
{
protected:
    void SetUp() override
    {
        m_simOptions.extra = {QStringLiteral("--h265")};
        Recording::SetUp();
    }
};

TEST_F(RecordingH265, AnH265PlanRecordingBecomesARawH265File)
{
    const QString root = PlanRecording(1);
    ASSERT_NO_FATAL_FAILURE(Play(1));
    const QString folder = record_disk::RecordPathOf(root) + QStringLiteral("/2");
    ASSERT_TRUE(Grows(folder, kSomeSeconds));
    ASSERT_NO_FATAL_FAILURE(EndPlan());
    ASSERT_TRUE(waitUntil([this] { return IndexedFiles(0) == 1; }));
    const QFileInfoList files = Files(folder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{17}\\.h265$")).match(files[0].fileName()).hasMatch())
        << files[0].fileName().toStdString();
    EXPECT_GT(RawVideoFrames(files[0].filePath()), 0);
}

// The channel moves an H.265 recording from the name it opened with to its raw ".h265" file: while
// it is written the local search lists that file, as it lists the AVI recordings being written,
// and it plays as far as it is written.
TEST_F(RecordingH265, TheRawH265FileBeingWrittenIsListedAndPlays)
{
    const QString root = PlanRecording(1);
    ASSERT_NO_FATAL_FAILURE(Play(1));
    const QString folder = record_disk::RecordPathOf(root) + QStringLiteral("/2");
    ASSERT_TRUE(Grows(folder, kSomeSeconds));
    const QFileInfoList files = Files(folder);
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(files[0].suffix(), QStringLiteral("h265"));

    Pelk_RecordInfo records[4];
    int count = 4;
    ASSERT_EQ(Pelk_Client_QureyLocalRecordByChannel(m_device, 0, 0, INT_MAX, 0, records, &count), 1);
    EXPECT_EQ(QString::fromUtf8(records[0].fileName), files[0].filePath());
    EXPECT_EQ(records[0].recordType, 3);
    EXPECT_GE(records[0].fileSize, kSomeSeconds / 1024);
    EXPECT_GE(records[0].endTime, records[0].beginTime);

    QWidget window;
    window.resize(352, 288);
    window.show();
    Pelk_Client_CreatePlayWindow(256, static_cast<uintptr_t>(window.winId()), 1);
    ASSERT_EQ(Pelk_Client_PlaybackByFile(256, records, 1, 0, nullptr, nullptr), 1);
    const int device = m_device;
    EXPECT_TRUE(m_log.WaitFor(Is(3, 15, device, 0, 0)));
    CDecodeChannel* channel = ProcessDecodePool()->GetChannel(256);
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(waitUntil([&] { return channel->GetPlayedTime(0, 0, nullptr) >= records[0].beginTime; }));
    Pelk_Client_StopPlayback(256);
    ASSERT_NO_FATAL_FAILURE(EndPlan());
}

// Overwrite while a plan records, through the library: with 2 GiB above the reserve nothing is
// deleted; when other data leaves 500 MiB, the oldest recordings go (the disk gains what each
// held) until a GiB above the reserve is free again, and no more, passing over the one the
// operator has open in a playback window; when other data takes the whole disk, every recording
// goes, oldest first, and only then recording stops and the operator is told once which disk.
TEST_F(Recording, WithOverwritingAllowedTheOldestRecordingsMakeTheRoomARecordingNeedsUntilNoneIsLeft)
{
    // A recording the player can open, made as the operator makes one.
    ASSERT_NO_FATAL_FAILURE(Play(0));
    const QString manual = m_base.Path() + QStringLiteral("/manual");
    ASSERT_EQ(Pelk_Client_StartManualRecord(0, 0, manual.toUtf8().constData()), 1);
    ASSERT_TRUE(Grows(manual + QStringLiteral("/1"), kSomeSeconds));
    ASSERT_EQ(Pelk_Client_StopManualRecord(0), 1);
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_isRecording(0) == 0; }));
    const QFileInfoList recorded = Files(manual + QStringLiteral("/1"));
    ASSERT_EQ(recorded.size(), 1);

    const QString root = m_base.Path() + QStringLiteral("/full");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Records/1")));
    auto index = CStorageManager::getInstance();
    ASSERT_TRUE(index);
    QStringList paths;
    constexpr qint64 kFileMb = 100;
    for (int i = 0; i < 12; ++i) {
        const QString path = root + QStringLiteral("/Records/1/2024050110%1.avi").arg(i, 7, 10, QLatin1Char('0'));
        if (i == 0) {
            ASSERT_TRUE(QFile::copy(recorded[0].filePath(), path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(kFileMb << 20)); // sparse: no room taken for real
        }
        RecordFileItem item;
        item.DevID = static_cast<uint32_t>(m_device);
        item.Type = 4;
        item.StartTime = 1714550000 + i * 180; // the oldest first
        item.EndTime = item.StartTime + 180;
        std::strcpy(item.FilePath, path.toUtf8().constData());
        item.FileSize = static_cast<int32_t>((kFileMb << 20) / 1024);
        ASSERT_TRUE(index->insertRecordFile(item));
        paths << path;
    }
    const auto gone = [paths] {
        int n = 0;
        for (const QString& path : paths)
            n += QFileInfo::exists(path) ? 0 : 1;
        return n;
    };
    // The disk gains what the deleted recordings held. The library asks until it stops, after
    // this body: the answer holds what it reads.
    const auto otherFree = std::make_shared<std::atomic<int64_t>>(5000 + 2048);
    record_disk::SetSpaceQuery([otherFree, gone](const QString&, uint64_t& freeBytes, uint64_t& totalBytes) {
        freeBytes = static_cast<uint64_t>(std::max<int64_t>(otherFree->load() + kFileMb * gone(), 0)) << 20;
        totalBytes = uint64_t{100000} << 20;
        return true;
    });
    const QString disk = QDir::cleanPath(root);
    const auto alarms = [this] { return m_log.Count([](const Event& e) { return e.type == 8 && e.kind == 5; }); };
    Pelk_RecordSettings settings;
    settings.LeaveSpace = 5000;
    settings.IsCover = 1;
    settings.Disks = {root.toStdString()};
    ASSERT_EQ(Pelk_Client_SetRecordSettings(&settings), 1);

    // A plan of window 0 for every day, and the window plays.
    m_plan.Wnd = 0;
    m_plan.Enable = 1;
    m_plan.bDaysWeek = 1;
    ASSERT_EQ(Pelk_Client_SetRecordPlan(&m_plan), 1);
    ASSERT_NO_FATAL_FAILURE(Play(0));
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_isRecording(0) == 1; }));
    QThread::msleep(3 * CRecordMdl::kDiskPassMs);
    EXPECT_EQ(gone(), 0) << "the next pass of recording fits above the reserve";

    // The operator plays the oldest recording and pauses it.
    QWidget player;
    player.resize(352, 288);
    player.show();
    Pelk_Client_CreatePlayWindow(256, static_cast<uintptr_t>(player.winId()), 1);
    Pelk_RecordInfo played;
    played.deviceId = m_device;
    played.source = 0;
    played.recordType = 4;
    CopyTextBounded(paths[0].toStdString(), played.fileName);
    played.beginTime = 1714550000;
    played.endTime = played.beginTime + 180;
    ASSERT_EQ(Pelk_Client_PlaybackByFile(256, &played, 1, 0, nullptr, nullptr), 1);
    Pelk_Client_PasuePlayback(256);

    otherFree->store(5000 + 500);
    ASSERT_TRUE(waitUntil([&] { return 500 + kFileMb * gone() >= 1024; }));
    QThread::msleep(3 * CRecordMdl::kDiskPassMs);
    const int made = gone();
    EXPECT_LT(500 + kFileMb * (made - 1), 1024 + kFileMb) << "no more than the GiB above the reserve needs";
    EXPECT_TRUE(QFileInfo::exists(paths[0])) << "the recording the operator has open is kept";
    for (int i = 1; i < paths.size(); ++i)
        EXPECT_EQ(QFileInfo::exists(paths[i]), i > made) << "the oldest go first: " << i;

    // Closed, it goes with the others when the disk has no room at all.
    Pelk_Client_StopPlayback(256);
    EXPECT_EQ(alarms(), 0) << "no alarm while the disk records";
    EXPECT_EQ(Pelk_Client_isRecording(0), 1);

    otherFree->store(5000 - 2000);
    ASSERT_TRUE(m_log.WaitFor([&disk](const Event& e) {
        return e.type == 8 && e.kind == 5 && e.a == 0 && e.b == -1 && e.d == 0 && e.path == disk.toStdString();
    }));
    EXPECT_EQ(gone(), 12) << "recording stopped only once no recording was left";
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_isRecording(0) == 0; }));
    QThread::msleep(3 * CRecordMdl::kDiskPassMs);
    EXPECT_EQ(alarms(), 1) << "told once";
    m_plan.Enable = 0;
    ASSERT_EQ(Pelk_Client_SetRecordPlan(&m_plan), 1);
}

namespace {

// A raw recording's video frames: whether the first is a key frame, and each picture's time.
struct RawPictures {
    bool startsWithKey = false;
    std::vector<int64_t> ticks; // -1 for a picture without its time
};

RawPictures ReadRawPictures(const QString& path, bool hevc)
{
    RawPictures pictures;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return pictures;
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t size = static_cast<size_t>(bytes.size());
    for (size_t at = 0; at < size;) {
        quoril::wire::FrameInfo info;
        if (!quoril::wire::ParseFrameHeader(data + at, size - at, info)
            || info.headerSize + info.payloadLength > size - at)
            break;
        if (info.kind != quoril::wire::kAudioFrameKind) {
            if (pictures.ticks.empty())
                pictures.startsWithKey = info.kind == quoril::wire::kKeyFrameKind;
            int64_t ticks = -1;
            quoril::wire::FindPictureTime(data + at + info.headerSize, info.payloadLength, hevc, ticks);
            pictures.ticks.push_back(ticks);
        }
        at += info.headerSize + info.payloadLength;
    }
    return pictures;
}

// An ONVIF camera: the RTSP server behind the simulator's ONVIF front, at the case's rate,
// codec and size.
struct OnvifCamera {
    const char* name;
    int rate;
    bool h265;
    const char* size; // of the main stream, "" for 704x576
    int width;
    int height;
    int bFrames = 0; // B-pictures between references, sent out of order with their times
    const char* profile = "";
};

void PrintTo(const OnvifCamera& camera, std::ostream* out)
{
    *out << camera.name;
}

class OnvifRecording : public Recording, public ::testing::WithParamInterface<OnvifCamera>
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        REQUIRE_RTSP_SERVER();
        CRtspServer::Options options;
        options.rate = GetParam().rate;
        options.h265 = GetParam().h265;
        options.mainSize = QString::fromLatin1(GetParam().size);
        options.bFrames = GetParam().bFrames;
        options.profile = QString::fromLatin1(GetParam().profile);
        ASSERT_TRUE(m_rtsp.Start(options)) << m_rtsp.Output().toStdString();
        m_simOptions.portOptions << QStringLiteral("--onvif-port");
        m_simOptions.extra << QStringLiteral("--rtsp-url") << m_rtsp.Url();
        Recording::SetUp();
        if (HasFatalFailure())
            return;
        m_onvif = Pelk_Client_AddDeviceByIP("localhost", m_sim.OptionPort(QStringLiteral("--onvif-port")), "admin",
                                            "admin", 1, "Onvif", 0);
        ASSERT_GT(m_onvif, 0);
        const int id = m_onvif;
        ASSERT_TRUE(m_log.WaitFor([id](const Event& e) { return e.type == 1 && e.kind == 3 && e.a == id && e.c > 0; }));
    }

    CRtspServer m_rtsp;
    int m_onvif = 0;
};

} // namespace

// The camera's manual recording (the player's AVI) and plan recording (its raw stream) of the
// same window: both start at a key frame, keep each picture at the time the camera gave it (the
// AVI's rate is the camera's, also when B-pictures come out of order), keep the picture's size
// past the frame header's 2040, and an H.265 stream's raw file is named ".h265".
TEST_P(OnvifRecording, RecordingsKeepTheCamerasPaceAndSizeAndStartAtAKeyFrame)
{
    const OnvifCamera& camera = GetParam();
    const QString root = PlanRecording(0);
    const int device = m_onvif;
    Pelk_Client_StartPreview(device, 0, 0, 0, 0);
    ASSERT_TRUE(m_log.WaitFor(Is(3, 0, device, 0, 0)));
    ASSERT_TRUE(m_log.WaitFor(Is(1, 13, device, 0, 0)));
    const QString manual = m_base.Path() + QStringLiteral("/manual");
    ASSERT_EQ(Pelk_Client_StartManualRecord(0, 0, manual.toUtf8().constData()), 1);
    // Some seconds of pictures: the server sends some 50 KB a second at any rate.
    const QString plan = record_disk::RecordPathOf(root) + QStringLiteral("/1");
    ASSERT_TRUE(Grows(manual + QStringLiteral("/1"), 200000));
    ASSERT_TRUE(Grows(plan, 200000));
    ASSERT_EQ(Pelk_Client_StopManualRecord(0), 1);
    m_plan.Enable = 0;
    ASSERT_EQ(Pelk_Client_SetRecordPlan(&m_plan), 1);
    ASSERT_TRUE(m_log.WaitFor(Is(1, 14, device, 0, -1)));
    ASSERT_TRUE(waitUntil([&] { return IndexedFiles(0, device) == 2; }));

    const QFileInfoList manualFiles = Files(manual + QStringLiteral("/1"));
    ASSERT_EQ(manualFiles.size(), 1);
    const AviProbe avi = ReadAvi(manualFiles[0].filePath().toStdString());
    ASSERT_TRUE(avi.opened);
    EXPECT_EQ(avi.videoCodec, camera.h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    EXPECT_EQ(avi.statedWidth, camera.width);
    EXPECT_EQ(avi.statedHeight, camera.height);
    EXPECT_TRUE(avi.firstPictureKey);
    EXPECT_EQ(avi.frameRate.num, camera.rate);
    EXPECT_EQ(avi.frameRate.den, 1);
    ASSERT_GE(avi.pictureSeconds.size(), 3u);
    for (size_t i = 0; i < avi.pictureSeconds.size(); ++i)
        ASSERT_NEAR(avi.pictureSeconds[i] - avi.pictureSeconds[0], static_cast<double>(i) / camera.rate,
                    0.5 / camera.rate)
            << "picture " << i;

    const QFileInfoList planFiles = Files(plan);
    ASSERT_EQ(planFiles.size(), 1);
    const QString extension = camera.h265 ? QStringLiteral("h265") : QStringLiteral("h264");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{17}\\.") + extension + QLatin1Char('$'))
                    .match(planFiles[0].fileName())
                    .hasMatch())
        << planFiles[0].fileName().toStdString();
    // The index files the recording under the name it has on the disk.
    Pelk_RecordInfo records[4];
    int count = 4;
    Pelk_Client_QureyLocalRecordByChannel(device, 0, 0, INT_MAX, 0, records, &count);
    bool indexed = false;
    for (int i = 0; i < count; ++i)
        indexed = indexed || QString::fromUtf8(records[i].fileName).endsWith(planFiles[0].fileName());
    EXPECT_TRUE(indexed) << planFiles[0].fileName().toStdString();
    RawPictures raw = ReadRawPictures(planFiles[0].filePath(), camera.h265);
    EXPECT_TRUE(raw.startsWithKey);
    ASSERT_GE(raw.ticks.size(), 3u);
    EXPECT_EQ(std::is_sorted(raw.ticks.begin(), raw.ticks.end()), camera.bFrames == 0)
        << "B-pictures come after the pictures they refer to";
    // The times the pictures are shown, to the RTP clock's tick, give or take the rounding of
    // the sender reports' mapping. The last pictures of a file cut before the B-pictures shown
    // ahead of them came leave a hole at its end.
    std::sort(raw.ticks.begin(), raw.ticks.end());
    for (size_t i = 1; i + camera.bFrames < raw.ticks.size(); ++i)
        ASSERT_NEAR(raw.ticks[i] - raw.ticks[i - 1], quoril::wire::kPictureClock / camera.rate, 2) << "picture " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, OnvifRecording,
    ::testing::Values(OnvifCamera{"at30", 30, false, "", 704, 576}, OnvifCamera{"at60", 60, false, "", 704, 576},
                      OnvifCamera{"at1", 1, false, "", 704, 576}, OnvifCamera{"h265", 25, true, "", 704, 576},
                      OnvifCamera{"uhd", 5, false, "3840x2160", 3840, 2160},
                      OnvifCamera{"main_b2", 25, false, "", 704, 576, 2, "main"},
                      OnvifCamera{"high_b3", 30, false, "", 704, 576, 3, "high"},
                      OnvifCamera{"h265_b3", 25, true, "", 704, 576, 3}),
    [](const ::testing::TestParamInfo<OnvifCamera>& info) { return std::string(info.param.name); });
