// The record module's disk watch, plan check and workers, with a fake free-space answer and a
// fake clock, and the plan items' schedule table.
#include "media/CRecordMdl.h"
#include "media/RecordDisk.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/CStorageManager.h"

#include "ReleaseLibrary.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Saturday 16 March 2024.
const QDate kSaturday(2024, 3, 16);
const QDate kSunday(2024, 3, 17);

struct Calls {
    std::mutex mutex;
    std::vector<std::pair<int, QString>> started;
    std::vector<int> stopped;
    std::atomic<int> stopAll{0};
    std::atomic<int> diskFull{0};
    std::atomic<int> cleaned{0};
    std::vector<std::pair<QString, int>> notices;      // (disks, notice) told to the operator
    std::vector<std::pair<QString, int64_t>> cleanRuns; // (disk, MiB wanted)
    int64_t freesMb = 300;                             // what each run of the cleaner frees
    std::function<void(const QString& root, int64_t freed)> onClean;
    QStringList recording;                             // files being written
    bool windowsOpen = true;

    std::vector<std::pair<QString, int>> Notices()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return notices;
    }
    std::vector<std::pair<QString, int64_t>> CleanRuns()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return cleanRuns;
    }
};

CRecordMdl::Actions Record(Calls& calls)
{
    CRecordMdl::Actions actions;
    actions.startPlan = [&calls](int wnd, const QString& folder) {
        std::lock_guard<std::mutex> lock(calls.mutex);
        calls.started.emplace_back(wnd, folder);
    };
    actions.stopPlan = [&calls](int wnd) {
        std::lock_guard<std::mutex> lock(calls.mutex);
        calls.stopped.push_back(wnd);
    };
    actions.stopAll = [&calls] { ++calls.stopAll; };
    actions.diskFull = [&calls](const QString& disks, int notice) {
        {
            std::lock_guard<std::mutex> lock(calls.mutex);
            calls.notices.emplace_back(disks, notice);
        }
        ++calls.diskFull;
    };
    actions.clean = [&calls](const QString& root, int64_t wantedMb) {
        int64_t freed = 0;
        std::function<void(const QString&, int64_t)> onClean;
        {
            std::lock_guard<std::mutex> lock(calls.mutex);
            calls.cleanRuns.emplace_back(root, wantedMb);
            freed = std::min(calls.freesMb, wantedMb);
            onClean = calls.onClean;
        }
        if (onClean)
            onClean(root, freed);
        ++calls.cleaned;
        return freed;
    };
    actions.recordingFiles = [&calls] {
        std::lock_guard<std::mutex> lock(calls.mutex);
        return calls.recording;
    };
    actions.windowOpen = [&calls](int) {
        std::lock_guard<std::mutex> lock(calls.mutex);
        return calls.windowsOpen;
    };
    return actions;
}

class RecordModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetScheduler();
        record_disk::SetSpaceQuery([this](const QString& root, uint64_t& freeBytes, uint64_t& totalBytes) {
            std::lock_guard<std::mutex> lock(m_spaceMutex);
            auto it = m_freeMb.find(root);
            if (it == m_freeMb.end())
                return false;
            freeBytes = static_cast<uint64_t>(it->second) << 20;
            totalBytes = freeBytes;
            return true;
        });
    }
    void TearDown() override
    {
        record_disk::SetSpaceQuery({});
        ResetScheduler();
    }
    // Every case starts from the scheduler's defaults whatever ran before.
    static void ResetScheduler() { ResetRecordPlanScheduler(); }
    void Disks(std::map<QString, int64_t> freeMb, bool cover = false)
    {
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        QMutexLocker lock(&scheduler->Mutex());
        scheduler->m_disks.clear();
        for (const auto& [root, space] : freeMb)
            scheduler->m_disks.push_back(root.toStdString());
        scheduler->m_cover = cover;
        std::lock_guard<std::mutex> spaceLock(m_spaceMutex);
        m_freeMb = std::move(freeMb);
    }
    QStringList Paths()
    {
        std::lock_guard<std::mutex> lock(m_calls.mutex);
        return m_calls.recording;
    }
    static QString RecordPath()
    {
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        QMutexLocker lock(&scheduler->Mutex());
        return scheduler->m_recordPath;
    }
    static bool Allowed()
    {
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        QMutexLocker lock(&scheduler->Mutex());
        return scheduler->m_recordingAllowed;
    }
    static void AddPlan(const Pelk_RecordPlan& plan)
    {
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        auto item = std::make_shared<CRecordPlanItem>(plan.Wnd);
        item->SetLoaded(plan);
        QMutexLocker lock(&scheduler->Mutex());
        scheduler->m_plans[plan.Wnd] = item;
    }

    std::mutex m_spaceMutex;
    std::map<QString, int64_t> m_freeMb;
    Calls m_calls;
};

TEST_F(RecordModule, TheFirstDiskWithAGigabyteAboveTheLeaveSpaceBecomesTheRecordPath)
{
    // Margins -4400 and 3000: the second disk is chosen.
    Disks({{QStringLiteral("/c"), 600}, {QStringLiteral("/d"), 8000}});
    CRecordMdl module(Record(m_calls), {}, false);
    EXPECT_EQ(module.DiskPass(), CRecordMdl::kDiskPassMs);
    EXPECT_EQ(RecordPath(), QStringLiteral("/d/Records"));
    EXPECT_TRUE(Allowed());
    EXPECT_TRUE(module.PlanThreadRunning());
    EXPECT_EQ(m_calls.stopAll, 0);
    EXPECT_EQ(m_calls.diskFull, 0);
    EXPECT_FALSE(module.CleanerRunning());
    EXPECT_EQ(m_calls.cleaned, 0);
}

TEST_F(RecordModule, EachRecordFolderIsRecoveredOnceBeforeItIsRecordedInto)
{
    Disks({{QStringLiteral("/c"), 8000}, {QStringLiteral("/d"), 8000}});
    std::vector<std::pair<QString, QString>> looked; // folder, the plan record path at that moment
    bool indexOpen = false;
    qint64 before = 0;
    CRecordMdl::Actions actions = Record(m_calls);
    actions.recover = [&](const QString& folder, qint64 changedBefore) {
        looked.emplace_back(folder, RecordPath());
        before = changedBefore;
        return indexOpen;
    };
    const qint64 created = QDateTime::currentMSecsSinceEpoch();
    CRecordMdl module(actions, {}, false);
    indexOpen = true;
    module.DiskPass();
    module.DiskPass();
    const std::vector<std::pair<QString, QString>> expected{{QStringLiteral("/c/Records"), QString()},
                                                            {QStringLiteral("/d/Records"), QString()}};
    EXPECT_EQ(looked, expected) << "once each, before the disk watch chose a record path";
    EXPECT_EQ(RecordPath(), QStringLiteral("/c/Records"));
    EXPECT_GE(before, created) << "files of this run are not an earlier run's";
    EXPECT_LE(before, QDateTime::currentMSecsSinceEpoch());

    // A disk added later is looked at with its first pass; without an open index (no user
    // logged in) it is asked for again at the next.
    indexOpen = false;
    Disks({{QStringLiteral("/c"), 8000}, {QStringLiteral("/e"), 8000}});
    module.DiskPass();
    indexOpen = true;
    module.DiskPass();
    module.DiskPass();
    ASSERT_EQ(looked.size(), 4u);
    EXPECT_EQ(looked[2].first, QStringLiteral("/e/Records"));
    EXPECT_EQ(looked[3].first, QStringLiteral("/e/Records"));
}

TEST_F(RecordModule, LowSpaceCleansWhenOverwritingIsAllowedAndARecordingNeedsItAndFullStopsEverything)
{
    struct Case {
        const char* what;
        int64_t freeMb; // on the only disk, leave space 5000
        bool cover;
        bool recording; // a file is being written to the disk
        bool queryWorks;
        bool cleans;
        bool full;
    } cases[] = {
        {"margin 500, cover, recording", 5500, true, true, true, true, false},
        {"margin 500, cover, nothing recording", 5500, true, false, true, false, false},
        {"margin 500, no cover", 5500, false, true, true, false, false},
        {"no margin, cover, recording", 4000, true, true, true, true, true},
        {"no margin, cover, nothing recording", 4000, true, false, true, false, true},
        {"no margin, no cover", 4000, false, true, true, false, true},
        {"a disk that cannot be asked", 9000, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        Calls calls;
        const QString root = c.queryWorks ? QStringLiteral("/e") : QStringLiteral("/unknown");
        Disks({{QStringLiteral("/e"), c.freeMb}}, c.cover);
        {
            CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
            QMutexLocker lock(&scheduler->Mutex());
            scheduler->m_disks = {root.toStdString()};
            scheduler->m_recordingAllowed = true; // a disk was chosen on an earlier pass
        }
        if (c.recording)
            calls.recording = {QStringLiteral("/e/Records/1/20240316120000000.avi")};
        CRecordMdl module(Record(calls), {}, false);
        module.DiskPass();
        if (c.cleans) {
            EXPECT_TRUE(waitUntil([&] { return calls.cleaned.load() == 1; })) << c.what;
        }
        module.stopRecordThread();
        EXPECT_EQ(calls.cleaned, c.cleans ? 1 : 0) << c.what;
        EXPECT_EQ(calls.stopAll, c.full ? 1 : 0) << c.what;
        EXPECT_EQ(calls.diskFull, c.full ? 1 : 0) << c.what;
        EXPECT_EQ(Allowed(), !c.full) << c.what << ": a small margin keeps recording allowed";
        if (c.full) {
            EXPECT_EQ(calls.Notices(), (std::vector<std::pair<QString, int>>{{root, CRecordMdl::kNoRoomLeft}}))
                << c.what << ": the operator is told which disk";
        }
        if (c.cleans) {
            const int64_t margin = c.freeMb - 5000;
            EXPECT_EQ(calls.CleanRuns(), (std::vector<std::pair<QString, int64_t>>{
                                             {root, CRecordMdl::kMarginMb + CRecordMdl::kCleanSlackMb - margin}}))
                << c.what << ": as much room as the margin needs, on the disk that needs it";
        }
    }
}

// Overwrite on a disk that other data fills: the recordings are deleted only while a recording
// needs the room, only as much as it needs, and no more once deleting does not make room.
TEST_F(RecordModule, NothingIsDeletedWhileNoWindowRecordsToTheDisk)
{
    const QString root = QStringLiteral("/e");
    Disks({{root, 5000 + 500}}, true); // less than a GiB above the reserve, and it stays so
    Pelk_RecordPlan plan;
    plan.Wnd = 0;
    plan.Enable = 1;
    plan.bDaysWeek = 1; // every day: the plan applies now
    AddPlan(plan);
    m_calls.windowsOpen = false; // but its window shows nothing
    CRecordMdl module(Record(m_calls), {}, false);
    for (int pass = 0; pass < 8; ++pass) {
        module.DiskPass();
        QThread::msleep(5);
    }
    module.stopRecordThread();
    EXPECT_EQ(m_calls.cleaned, 0) << "no window records, or is about to";
    EXPECT_TRUE(m_calls.Notices().empty());
}

// The case of the report with the real index: 17 recordings on a disk with less than a GiB
// above the reserve, overwriting allowed, a plan for every day, no window recording. Several
// passes later every recording and its row are still there; once a window records, only the
// oldest that make the room it needs go, and no more after deleting did not help.
TEST_F(RecordModule, OverwriteOnADiskThatOtherDataFillsKeepsTheRecordingHistory)
{
    QTemporaryDir data;
    QTemporaryDir disk;
    ASSERT_TRUE(data.isValid() && disk.isValid());
    CStorageManager store(data.path());
    const QString root = disk.path();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Records/1")));
    constexpr int kFiles = 17;
    constexpr qint64 kFileBytes = qint64{256} << 20;
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const QDateTime start(kSaturday, QTime(1 + i, 0, 0));
        files << root + QStringLiteral("/Records/1/") + start.toString(QStringLiteral("yyyyMMddhhmmsszzz"))
                + QStringLiteral(".avi");
        QFile file(files.back());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kFileBytes)); // sparse: no room taken for real
        RecordFileItem row;
        row.DevID = 4;
        row.Channel = 1;
        row.Type = 3;
        row.StartTime = static_cast<int32_t>(start.toSecsSinceEpoch());
        row.EndTime = row.StartTime + 3600;
        row.FileSize = static_cast<int32_t>(kFileBytes / 1024);
        std::snprintf(row.FilePath, sizeof row.FilePath, "%s", files.back().toUtf8().constData());
        ASSERT_TRUE(store.insertRecordFile(row));
    }
    Disks({{root, 5000 + 500}}, true); // other data keeps the disk at that, whatever is deleted
    Pelk_RecordPlan plan;
    plan.Wnd = 0;
    plan.Enable = 1;
    plan.bDaysWeek = 1;
    AddPlan(plan);
    m_calls.windowsOpen = false;
    CRecordMdl::Actions actions = Record(m_calls);
    actions.clean = [&store, this](const QString& disk, int64_t wantedMb) {
        ++m_calls.cleaned;
        return store.freeRecordSpace(disk, qint64{wantedMb} << 20, Paths()).bytes >> 20;
    };
    CRecordMdl module(actions, {}, false);
    const auto present = [&files] {
        int n = 0;
        for (const QString& file : files)
            n += QFileInfo::exists(file) ? 1 : 0;
        return n;
    };
    const auto rows = [&store] {
        QList<RecordFileItem> out;
        return store.queryRecordFilesByChannel(4, 1, 0, INT_MAX, out, 0);
    };
    for (int pass = 0; pass < 8; ++pass) {
        module.DiskPass();
        ASSERT_TRUE(waitUntil([&] { return !module.CleanerRunning(); }));
    }
    EXPECT_EQ(present(), kFiles);
    EXPECT_EQ(rows(), kFiles);

    // A window records to the disk now.
    {
        std::lock_guard<std::mutex> lock(m_calls.mutex);
        m_calls.windowsOpen = true;
    }
    for (int pass = 0; pass < 8; ++pass) {
        module.DiskPass();
        ASSERT_TRUE(waitUntil([&] { return !module.CleanerRunning(); }));
    }
    module.stopRecordThread();
    // 780 MiB wanted: the four oldest files of 256 MiB.
    EXPECT_EQ(present(), kFiles - 4);
    EXPECT_EQ(rows(), kFiles - 4);
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(QFileInfo::exists(files[i]), i >= 4) << i;
    EXPECT_EQ(m_calls.cleaned, 1);
    EXPECT_EQ(m_calls.Notices(), (std::vector<std::pair<QString, int>>{{root, CRecordMdl::kDeletingDoesNotHelp}}));
}

TEST_F(RecordModule, AWindowAboutToRecordGetsRoomOnTheDiskThePlansRecordTo)
{
    // The first disk has too little room, the second none; the plans recorded on the second.
    Disks({{QStringLiteral("/d"), 5000 + 700}, {QStringLiteral("/e"), 5000 + 300}}, true);
    {
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        QMutexLocker lock(&scheduler->Mutex());
        scheduler->m_recordPath = QStringLiteral("/e/Records");
    }
    Pelk_RecordPlan plan;
    plan.Wnd = 3;
    plan.Enable = 1;
    plan.bDaysWeek = 1;
    AddPlan(plan);
    // The disk's free space grows by what the cleaner frees.
    m_calls.onClean = [this](const QString& disk, int64_t freed) {
        std::lock_guard<std::mutex> lock(m_spaceMutex);
        m_freeMb[disk] += freed;
    };
    m_calls.freesMb = 10000;
    CRecordMdl module(Record(m_calls), {}, false);
    module.DiskPass();
    ASSERT_TRUE(waitUntil([&] { return m_calls.cleaned.load() == 1 && !module.CleanerRunning(); }));
    EXPECT_EQ(m_calls.CleanRuns(), (std::vector<std::pair<QString, int64_t>>{
                                       {QStringLiteral("/e"), CRecordMdl::kMarginMb + CRecordMdl::kCleanSlackMb - 300}}));
    module.DiskPass();
    EXPECT_EQ(RecordPath(), QStringLiteral("/e/Records")) << "the disk has its margin again";
    for (int pass = 0; pass < 4; ++pass)
        module.DiskPass();
    module.stopRecordThread();
    EXPECT_EQ(m_calls.cleaned, 1) << "no more than needed";
    EXPECT_TRUE(m_calls.Notices().empty());
}

TEST_F(RecordModule, DeletingStopsWhenTheFreeSpaceDoesNotGrowAndTheOperatorIsToldOnce)
{
    const QString root = QStringLiteral("/e");
    Disks({{root, 5000 + 500}}, true); // the free space never grows, whatever is deleted
    {
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        QMutexLocker lock(&scheduler->Mutex());
        scheduler->m_recordingAllowed = true; // the disk was chosen on an earlier pass
    }
    m_calls.recording = {QStringLiteral("/e/Records/2/20240316120000000.avi")};
    CRecordMdl module(Record(m_calls), {}, false);
    for (int pass = 0; pass < 8; ++pass) {
        module.DiskPass();
        ASSERT_TRUE(waitUntil([&] { return !module.CleanerRunning(); }));
    }
    EXPECT_EQ(m_calls.cleaned, 1) << "one run, then no more";
    EXPECT_EQ(m_calls.CleanRuns().front().second, CRecordMdl::kMarginMb + CRecordMdl::kCleanSlackMb - 500);
    EXPECT_EQ(m_calls.Notices(), (std::vector<std::pair<QString, int>>{{root, CRecordMdl::kDeletingDoesNotHelp}}));
    EXPECT_TRUE(Allowed()) << "what is left records on";

    // Once the operator made room the disk is cleaned again when it needs it.
    Disks({{root, 5000 + 2000}}, true);
    module.DiskPass();
    Disks({{root, 5000 + 400}}, true);
    module.DiskPass();
    ASSERT_TRUE(waitUntil([&] { return m_calls.cleaned.load() == 2 && !module.CleanerRunning(); }));
    module.DiskPass();
    module.stopRecordThread();
    EXPECT_EQ(m_calls.diskFull, 2) << "told again for the new spell";
}

TEST_F(RecordModule, NothingLeftToDeleteStopsTheCleanerToo)
{
    const QString root = QStringLiteral("/e");
    Disks({{root, 5000 + 500}}, true);
    m_calls.recording = {QStringLiteral("/e/Records/2/20240316120000000.avi")};
    m_calls.freesMb = 0;
    CRecordMdl module(Record(m_calls), {}, false);
    for (int pass = 0; pass < 5; ++pass) {
        module.DiskPass();
        ASSERT_TRUE(waitUntil([&] { return !module.CleanerRunning(); }));
    }
    module.stopRecordThread();
    EXPECT_EQ(m_calls.cleaned, 1);
    EXPECT_EQ(m_calls.Notices(), (std::vector<std::pair<QString, int>>{{root, CRecordMdl::kDeletingDoesNotHelp}}));
}

// The disk had room, then other data took it while the recordings grew by little: nothing is
// deleted for it at all, and the operator is told.
TEST_F(RecordModule, RoomOtherDataTookSinceTheDiskHadRoomIsNotMadeFromTheRecordings)
{
    const QString root = QStringLiteral("/e");
    m_calls.recording = {QStringLiteral("/e/Records/2/20240316120000000.avi")};
    std::atomic<int64_t> recordedMb{40000};
    CRecordMdl::Actions actions = Record(m_calls);
    actions.recordedMb = [&recordedMb](const QString&) { return recordedMb.load(); };
    CRecordMdl module(actions, {}, false);
    Disks({{root, 5000 + 3000}}, true);
    module.DiskPass();
    recordedMb += 50;
    Disks({{root, 5000 + 500}}, true); // 2500 MiB gone, 50 of them to the recordings
    for (int pass = 0; pass < 4; ++pass) {
        module.DiskPass();
        ASSERT_TRUE(waitUntil([&] { return !module.CleanerRunning(); }));
    }
    module.stopRecordThread();
    EXPECT_EQ(m_calls.cleaned, 0);
    EXPECT_EQ(m_calls.Notices(), (std::vector<std::pair<QString, int>>{{root, CRecordMdl::kDeletingDoesNotHelp}}));
    EXPECT_EQ(RecordPath(), QStringLiteral("/e/Records")) << "recording goes on while there is room";
}

// Deleting made room, and then other data took it faster than the recordings grew: the room
// is not made again out of the recordings.
TEST_F(RecordModule, RoomThatOtherDataTakesIsNotMadeAgainFromTheRecordings)
{
    const QString root = QStringLiteral("/e");
    Disks({{root, 5000 + 500}}, true);
    m_calls.recording = {QStringLiteral("/e/Records/2/20240316120000000.avi")};
    m_calls.onClean = [this](const QString& disk, int64_t freed) {
        std::lock_guard<std::mutex> lock(m_spaceMutex);
        m_freeMb[disk] += freed;
    };
    m_calls.freesMb = 10000;
    std::atomic<int64_t> recordedMb{40000};
    CRecordMdl::Actions actions = Record(m_calls);
    actions.recordedMb = [&recordedMb](const QString&) { return recordedMb.load(); };
    CRecordMdl module(actions, {}, false);
    module.DiskPass();
    ASSERT_TRUE(waitUntil([&] { return m_calls.cleaned.load() == 1 && !module.CleanerRunning(); }));
    module.DiskPass(); // the run helped: the free space grew by what it deleted

    // The recordings grow by 100 MiB while 1100 MiB go.
    recordedMb += 100;
    Disks({{root, 5000 + 500 + 780 - 1100}}, true);
    for (int pass = 0; pass < 4; ++pass) {
        module.DiskPass();
        ASSERT_TRUE(waitUntil([&] { return !module.CleanerRunning(); }));
    }
    module.stopRecordThread();
    EXPECT_EQ(m_calls.cleaned, 1) << "no second run";
    EXPECT_EQ(m_calls.Notices(), (std::vector<std::pair<QString, int>>{{root, CRecordMdl::kDeletingDoesNotHelp}}));

    // Recordings that took the room themselves get it made again.
    Calls calls;
    calls.recording = m_calls.recording;
    calls.onClean = m_calls.onClean;
    calls.freesMb = 10000;
    Disks({{root, 5000 + 500}}, true);
    CRecordMdl::Actions again = Record(calls);
    again.recordedMb = [&recordedMb](const QString&) { return recordedMb.load(); };
    CRecordMdl second(again, {}, false);
    second.DiskPass();
    ASSERT_TRUE(waitUntil([&] { return calls.cleaned.load() == 1 && !second.CleanerRunning(); }));
    second.DiskPass();
    recordedMb += 1000;
    Disks({{root, 5000 + 500 + 780 - 1000}}, true);
    second.DiskPass();
    ASSERT_TRUE(waitUntil([&] { return calls.cleaned.load() == 2 && !second.CleanerRunning(); }));
    second.stopRecordThread();
    EXPECT_TRUE(calls.Notices().empty());
}

TEST_F(RecordModule, WithoutDisksTheWatchPollsAndStopsWhatRecordedWhenTheDisksGo)
{
    CRecordMdl module(Record(m_calls), {}, false);
    EXPECT_EQ(module.DiskPass(), CRecordMdl::kNoDiskPollMs);
    EXPECT_EQ(m_calls.stopAll, 0) << "nothing recorded yet";
    Disks({{QStringLiteral("/d"), 8000}});
    EXPECT_EQ(module.DiskPass(), CRecordMdl::kDiskPassMs);
    EXPECT_TRUE(Allowed());
    Disks({});
    EXPECT_EQ(module.DiskPass(), CRecordMdl::kNoDiskPollMs);
    EXPECT_EQ(m_calls.stopAll, 1);
    EXPECT_FALSE(Allowed());
    EXPECT_EQ(module.DiskPass(), CRecordMdl::kNoDiskPollMs);
    EXPECT_EQ(m_calls.stopAll, 1) << "said once";
}

// Recording that stops for want of room is told once, not every second while the disk stays
// full, and again after a disk had room in between. A disk with exactly a GiB above the leave
// space is one the record settings window accepts, so the watch records on it.
TEST_F(RecordModule, ADiskFullStopIsToldOnceAndADiskTheWindowAcceptsIsRecordedOn)
{
    const QString root = QStringLiteral("/e");
    CRecordMdl module(Record(m_calls), {}, false);
    Disks({{root, 4000}});
    for (int pass = 0; pass < 3; ++pass)
        module.DiskPass();
    EXPECT_EQ(m_calls.stopAll, 3) << "every pass makes sure nothing records";
    EXPECT_EQ(m_calls.diskFull, 1);

    Disks({{root, 5000 + CRecordMdl::kMarginMb}});
    module.DiskPass();
    EXPECT_TRUE(Allowed());
    EXPECT_EQ(RecordPath(), QStringLiteral("/e/Records"));

    Disks({{root, 4000}});
    module.DiskPass();
    module.DiskPass();
    EXPECT_EQ(m_calls.diskFull, 2) << "full again after it had room";
}

TEST(RecordPlanItem, AppliesByDayAndTimeOfDay)
{
    struct Case {
        const char* what;
        uint8_t enable;
        uint8_t everyDay;
        bool saturdayOnly;
        int begin;
        int end;
        QDate day;
        QTime time;
        bool applies;
    } cases[] = {
        {"0/0 at midnight", 1, 1, false, 0, 0, kSunday, QTime(0, 0, 0), true},
        {"0/0 at the day's last second", 1, 1, false, 0, 0, kSunday, QTime(23, 59, 59), true},
        {"before 08:00", 1, 1, false, 28800, 64800, kSunday, QTime(7, 59, 59), false},
        {"at 08:00", 1, 1, false, 28800, 64800, kSunday, QTime(8, 0, 0), true},
        {"at 18:00", 1, 1, false, 28800, 64800, kSunday, QTime(18, 0, 0), true},
        {"after 18:00", 1, 1, false, 28800, 64800, kSunday, QTime(18, 0, 1), false},
        {"Saturday only, on Saturday", 1, 0, true, 0, 86399, kSaturday, QTime(12, 0, 0), true},
        {"Saturday only, on Sunday", 1, 0, true, 0, 86399, kSunday, QTime(12, 0, 0), false},
        {"no day at all", 1, 0, false, 0, 86399, kSaturday, QTime(12, 0, 0), false},
        {"disabled", 0, 1, false, 0, 0, kSaturday, QTime(12, 0, 0), false},
    };
    for (const Case& c : cases) {
        Pelk_RecordPlan plan;
        plan.Wnd = 2;
        plan.Enable = c.enable;
        plan.bDaysWeek = c.everyDay;
        plan.bSat = c.saturdayOnly ? 1 : 0;
        plan.Begin = c.begin;
        plan.End = c.end;
        CRecordPlanItem item(2);
        item.SetLoaded(plan);
        EXPECT_EQ(item.Applies(QDateTime(c.day, c.time)), c.applies) << c.what;
    }
}

// The live view's record switch holds the window's plan: it records at any moment whatever
// days and span the plan holds, until the plan is disabled; enabled again without the switch it
// keeps to its schedule.
TEST(RecordPlanItem, AHeldPlanAppliesAtAnyMomentUntilItIsDisabled)
{
    Pelk_RecordPlan plan; // as a fresh record settings window leaves it: no weekday ticked
    plan.Wnd = 4;
    plan.Enable = 1;
    plan.Begin = 3600;
    plan.End = 7200;
    CRecordPlanItem item(4);
    item.SetLoaded(plan);
    const QDateTime saturdayNoon(kSaturday, QTime(12, 0, 0));
    EXPECT_FALSE(item.Applies(saturdayNoon));
    item.SetHeld(true);
    EXPECT_TRUE(item.Applies(saturdayNoon));
    EXPECT_TRUE(item.Applies(QDateTime(kSunday, QTime(23, 59, 59))));

    plan.Enable = 0;
    item.Assign(plan);
    EXPECT_FALSE(item.Held());
    EXPECT_FALSE(item.Applies(saturdayNoon));
    plan.Enable = 1;
    item.Assign(plan);
    EXPECT_FALSE(item.Applies(saturdayNoon)) << "the schedule again, not the switch";
}

TEST_F(RecordModule, ThePlanCheckStartsTheWindowsWhosePlanAppliesAndStopsTheOthers)
{
    Pelk_RecordPlan plan;
    plan.Enable = 1;
    plan.Wnd = 1;
    plan.bDaysWeek = 1;
    plan.End = 0;
    AddPlan(plan);
    plan.Wnd = 2;
    plan.bDaysWeek = 0;
    plan.bSat = 1;
    AddPlan(plan);
    plan.Wnd = 3;
    plan.bSat = 0;
    plan.bSun = 1;
    AddPlan(plan);
    plan.Wnd = 4;
    plan.Enable = 0;
    plan.bDaysWeek = 1;
    AddPlan(plan);

    QDateTime now(kSaturday, QTime(12, 0, 0));
    CRecordMdl module(Record(m_calls), [&now] { return now; }, false);
    module.PlanPass();
    EXPECT_TRUE(m_calls.started.empty() && m_calls.stopped.empty()) << "no disk chosen yet";

    Disks({{QStringLiteral("/d"), 8000}});
    module.DiskPass();
    module.PlanPass();
    const QString path = QStringLiteral("/d/Records");
    EXPECT_EQ(m_calls.started, (std::vector<std::pair<int, QString>>{{1, path}, {2, path}}));
    EXPECT_EQ(m_calls.stopped, (std::vector<int>{3, 4}));

    m_calls.started.clear();
    m_calls.stopped.clear();
    now = QDateTime(kSunday, QTime(12, 0, 0));
    module.PlanPass();
    EXPECT_EQ(m_calls.started, (std::vector<std::pair<int, QString>>{{1, path}, {3, path}}));
    EXPECT_EQ(m_calls.stopped, (std::vector<int>{2, 4}));
}

TEST_F(RecordModule, StoppingEndsEveryWorkerAndNothingRunsAfterwards)
{
    Disks({{QStringLiteral("/d"), 5500 + 1024 + 1}}, true);
    // A file is being written to the disk: it needs room.
    m_calls.recording = {QStringLiteral("/d/Records/1/20240316120000000.avi")};
    Pelk_RecordPlan plan;
    plan.Wnd = 0;
    plan.Enable = 1;
    plan.bDaysWeek = 1;
    AddPlan(plan);
    CRecordMdl module(Record(m_calls), {}, true);
    // The disk watch chooses the disk and starts the plan check.
    ASSERT_TRUE(waitUntil([&] { return module.PlanThreadRunning(); }));
    // Low space from now on: the cleaner runs.
    {
        std::lock_guard<std::mutex> lock(m_spaceMutex);
        m_freeMb[QStringLiteral("/d")] = 5500;
    }
    ASSERT_TRUE(waitUntil([&] { return m_calls.cleaned.load() > 0; }));
    module.stopRecordThread();
    EXPECT_FALSE(module.PlanThreadRunning());
    EXPECT_FALSE(module.CleanerRunning());
    const int cleaned = m_calls.cleaned;
    std::size_t checks = 0;
    {
        std::lock_guard<std::mutex> lock(m_calls.mutex);
        checks = m_calls.started.size();
    }
    QThread::msleep(50);
    EXPECT_EQ(m_calls.cleaned, cleaned);
    std::lock_guard<std::mutex> lock(m_calls.mutex);
    EXPECT_EQ(m_calls.started.size(), checks);
}

} // namespace
