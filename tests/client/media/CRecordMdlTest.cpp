// The record module's disk watch, plan check and workers, with a fake free-space answer and a
// fake clock, and the plan items' schedule table.
#include "media/CRecordMdl.h"
#include "api/PelkClient.h"
#include "base/util/CWriteLogThread.h"
#include "exports/ClientLifecycle.h"
#include "media/RecordDisk.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/CStorageManager.h"

#include "CTempBaseFolder.h"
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
#include <set>
#include <vector>

#include <unistd.h>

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
    std::vector<std::pair<QString, int>> notices;       // (disks, notice) told to the operator
    std::vector<int> alarmKinds;                        // the alarm each notice raised
    std::vector<std::pair<QString, int64_t>> cleanRuns; // (disk, MiB wanted)
    int64_t freesMb = 300;                              // what each run of the cleaner frees
    std::function<void(const QString& root, int64_t freed)> onClean;
    QStringList recording; // files being written
    bool windowsOpen = true;

    std::vector<std::pair<QString, int>> Notices()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return notices;
    }
    std::vector<int> AlarmKinds()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return alarmKinds;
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
    actions.diskAlarm = [&calls](const QString& disks, int alarmKind, int notice) {
        {
            std::lock_guard<std::mutex> lock(calls.mutex);
            calls.notices.emplace_back(disks, notice);
            calls.alarmKinds.push_back(alarmKind);
        }
        ++calls.diskFull;
    };
    actions.clean = [&calls](const QString& root, int64_t wantedMb, int) {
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

class RecordModule : public ::testing::Test
{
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
        // Every disk the fake plays is mounted, but those a case takes out.
        record_disk::SetMountCheck([this](const QString& root) {
            std::lock_guard<std::mutex> lock(m_spaceMutex);
            return m_unmounted.count(root) == 0;
        });
    }
    void TearDown() override
    {
        record_disk::SetSpaceQuery({});
        record_disk::SetMountCheck({});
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
    std::set<QString> m_unmounted;
    Calls m_calls;
};

TEST_F(RecordModule, TheFirstDiskWithAGigabyteAboveTheLeaveSpaceBecomesTheRecordPath)
{
    // Margins -4400 and 3000: the second disk is chosen.
    Disks({{QStringLiteral("/c"), 600}, {QStringLiteral("/d"), 8000}});
    CRecordMdl module(RecordParts(), Record(m_calls), {}, false);
    EXPECT_EQ(module.DiskPass(), CRecordMdl::kDiskPassMs);
    EXPECT_EQ(RecordPath(), record_disk::RecordPathOf(QStringLiteral("/d")));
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
    CRecordMdl module(RecordParts(), actions, {}, false);
    indexOpen = true;
    module.DiskPass();
    module.DiskPass();
    // This user's folder of each disk, and the folder of the older layout the users shared.
    const std::vector<std::pair<QString, QString>> expected{
        {record_disk::RecordPathOf(QStringLiteral("/c")), QString()},
        {QStringLiteral("/c/Records"), QString()},
        {record_disk::RecordPathOf(QStringLiteral("/d")), QString()},
        {QStringLiteral("/d/Records"), QString()}};
    EXPECT_EQ(looked, expected) << "once each, before the disk watch chose a record path";
    EXPECT_EQ(RecordPath(), record_disk::RecordPathOf(QStringLiteral("/c")));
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
    ASSERT_EQ(looked.size(), 8u);
    for (std::size_t i : {4u, 6u})
        EXPECT_EQ(looked[i].first, record_disk::RecordPathOf(QStringLiteral("/e"))) << i;
    for (std::size_t i : {5u, 7u})
        EXPECT_EQ(looked[i].first, QStringLiteral("/e/Records")) << i;
}

// With overwriting the disk keeps the GiB above the reserve it is chosen with (and the record
// settings window asks of a disk): the cleaner starts as soon as the next pass would leave that
// or less, not only once the reserve itself is reached.
TEST_F(RecordModule, LowSpaceCleansBackToTheMarginAndFullStopsWithoutOverwriting)
{
    constexpr int64_t kKeep = CRecordMdl::kMarginMb + CRecordMdl::kMinPaceMb;
    struct Case {
        const char* what;
        int64_t freeMb; // on the only disk, leave space 5000
        bool cover;
        bool recording; // a file is being written to the disk
        bool queryWorks;
        int64_t wantedMb; // what the cleaner is asked for; 0: it does not run
        bool full;
    } cases[] = {
        {"the margin after the next pass, cover, recording", 5000 + kKeep, true, true, true, 0, false},
        {"margin a GiB, cover, recording", 5000 + 1024, true, true, true, CRecordMdl::kMinPaceMb, false},
        {"margin 500, cover, recording", 5500, true, true, true, kKeep - 500, false},
        {"margin 5, cover, recording", 5005, true, true, true, kKeep - 5, false},
        {"margin 5, cover, nothing recording", 5005, true, false, true, 0, false},
        {"margin 5, no cover", 5005, false, true, true, 0, false},
        {"no margin, cover, recording: recordings are left to delete", 4000, true, true, true, kKeep + 1000, false},
        {"no margin, cover, nothing recording", 4000, true, false, true, 0, false},
        {"no margin, no cover", 4000, false, true, true, 0, true},
        {"a disk that cannot be asked", 9000, false, false, false, 0, true},
        {"a disk that cannot be asked, cover, recording: nothing is deleted", 9000, true, true, false, 0, true},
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
            calls.recording = {root + QStringLiteral("/Records/1/20240316120000000.avi")};
        CRecordMdl module(RecordParts(), Record(calls), {}, false);
        module.DiskPass();
        if (c.wantedMb > 0) {
            EXPECT_TRUE(waitUntil([&] { return calls.cleaned.load() == 1; })) << c.what;
        }
        module.stopRecordThread();
        EXPECT_EQ(calls.cleaned, c.wantedMb > 0 ? 1 : 0) << c.what;
        EXPECT_EQ(calls.stopAll, c.full ? 1 : 0) << c.what;
        EXPECT_EQ(calls.diskFull, c.full ? 1 : 0) << c.what;
        EXPECT_EQ(Allowed(), !c.full) << c.what;
        if (c.full) {
            EXPECT_EQ(calls.Notices(), (std::vector<std::pair<QString, int>>{{root, CRecordMdl::kNoRoomLeft}}))
                << c.what << ": the operator is told which disk";
        }
        if (c.wantedMb > 0) {
            EXPECT_EQ(calls.CleanRuns(), (std::vector<std::pair<QString, int64_t>>{{root, c.wantedMb}}))
                << c.what << ": the margin back after the next pass, on the disk that needs it";
        }
    }
}

// Overwrite makes room only while a recording needs it.
TEST_F(RecordModule, NothingIsDeletedWhileNoWindowRecordsToTheDisk)
{
    const QString root = QStringLiteral("/e");
    Disks({{root, 5000 + 2}}, true); // no room for a pass of recording, and it stays so
    Pelk_RecordPlan plan;
    plan.Wnd = 0;
    plan.Enable = 1;
    plan.bDaysWeek = 1; // every day: the plan applies now
    AddPlan(plan);
    m_calls.windowsOpen = false; // but its window shows nothing
    CRecordMdl module(RecordParts(), Record(m_calls), {}, false);
    for (int pass = 0; pass < 8; ++pass) {
        module.DiskPass();
        QThread::msleep(5);
    }
    module.stopRecordThread();
    EXPECT_EQ(m_calls.cleaned, 0) << "no window records, or is about to";
    EXPECT_TRUE(m_calls.Notices().empty());
}

// 17 recordings with the real index on a disk with less than a GiB above the reserve,
// overwriting allowed, a plan for every day, on a volume that does not give back what is
// deleted (the files are sparse, the free space the test's). While no window records nothing is
// deleted. Once one does, one run deletes the oldest toward the margin, rows with files; seeing
// that the free space did not grow, the cleaner deletes no more: the history is not emptied for
// nothing.
TEST_F(RecordModule, OverwriteStopsMakingTheMarginWhereDeletingDoesNotRaiseTheFreeSpace)
{
    QTemporaryDir data;
    QTemporaryDir disk;
    ASSERT_TRUE(data.isValid() && disk.isValid());
    CStorageManager store(data.path(), RecordPlans());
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
    Disks({{root, 5000 + 500}}, true);
    Pelk_RecordPlan plan;
    plan.Wnd = 0;
    plan.Enable = 1;
    plan.bDaysWeek = 1;
    AddPlan(plan);
    m_calls.windowsOpen = false;
    CRecordMdl::Actions actions = Record(m_calls);
    actions.clean = [&store, this](const QString& disk, int64_t wantedMb, int maxFiles) {
        ++m_calls.cleaned;
        return store.freeRecordSpace(disk, qint64{wantedMb} << 20, Paths(), maxFiles).bytes >> 20;
    };
    actions.recordedMb = [&store](const QString& disk) { return store.recordedBytes(disk) >> 20; };
    CRecordMdl module(RecordParts(), actions, {}, false);
    // The files there, oldest first, as a string of 1 (there) and 0 (gone).
    const auto present = [&files] {
        std::string there;
        for (const QString& file : files)
            there += QFileInfo::exists(file) ? '1' : '0';
        return there;
    };
    const auto rows = [&store] {
        QList<RecordFileItem> out;
        return store.queryRecordFilesByChannel(4, 1, 0, INT_MAX, out, 0);
    };
    // The margin is 524 MiB short after a pass: three files of 256 MiB.
    const struct {
        bool windowOpen;
        std::string present;
        int cleaned;
    } spells[] = {{false, std::string(kFiles, '1'), 0}, {true, "000" + std::string(kFiles - 3, '1'), 1}};
    for (const auto& spell : spells) {
        {
            std::lock_guard<std::mutex> lock(m_calls.mutex);
            m_calls.windowsOpen = spell.windowOpen;
        }
        for (int pass = 0; pass < 8; ++pass) {
            module.DiskPass();
            ASSERT_TRUE(waitUntil([&] { return !module.CleanerRunning(); }));
        }
        EXPECT_EQ(present(), spell.present) << "a window records: " << spell.windowOpen;
        EXPECT_EQ(rows(), std::count(spell.present.begin(), spell.present.end(), '1'))
            << "a window records: " << spell.windowOpen;
        EXPECT_EQ(m_calls.cleaned, spell.cleaned) << "a window records: " << spell.windowOpen;
    }
    module.stopRecordThread();
    EXPECT_TRUE(m_calls.Notices().empty());
    EXPECT_TRUE(Allowed());
}

TEST_F(RecordModule, AWindowAboutToRecordGetsRoomOnTheDiskThePlansRecordTo)
{
    // The first disk has too little room for the margin, the second none at all; the plans
    // recorded on the second.
    Disks({{QStringLiteral("/d"), 5000 + 700}, {QStringLiteral("/e"), 5000 - 300}}, true);
    {
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        QMutexLocker lock(&scheduler->Mutex());
        scheduler->m_recordPath = record_disk::RecordPathOf(QStringLiteral("/e"));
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
    CRecordMdl module(RecordParts(), Record(m_calls), {}, false);
    for (int pass = 0; pass < 6; ++pass) {
        module.DiskPass();
        ASSERT_TRUE(waitUntil([&] { return !module.CleanerRunning(); }));
    }
    module.stopRecordThread();
    EXPECT_EQ(m_calls.CleanRuns(),
              (std::vector<std::pair<QString, int64_t>>{
                  {QStringLiteral("/e"), CRecordMdl::kMarginMb + CRecordMdl::kMinPaceMb + 300}}))
        << "once, the margin back after a starting recording's pass";
    EXPECT_EQ(RecordPath(), record_disk::RecordPathOf(QStringLiteral("/e")));
    EXPECT_TRUE(Allowed());
    EXPECT_TRUE(m_calls.Notices().empty());
}

// Whoever fills the disk, recordings are deleted as long as any is left, and recording goes on
// without a word to the operator; once none is left recording stops, the operator is told once
// naming the disk, and again only after the disk had room in between.
TEST_F(RecordModule, RecordingStopsOnlyWhenNoRecordingIsLeftToDeleteAndTheOperatorIsToldOnce)
{
    const QString root = QStringLiteral("/e");
    Disks({{root, 5000 - 500}}, true); // the free space never grows, whatever is deleted
    {
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        QMutexLocker lock(&scheduler->Mutex());
        scheduler->m_recordingAllowed = true; // the disk was chosen on an earlier pass
        scheduler->m_recordPath = record_disk::RecordPathOf(QStringLiteral("/e"));
    }
    m_calls.recording = {QStringLiteral("/e/Records/2/20240316120000000.avi")};
    CRecordMdl module(RecordParts(), Record(m_calls), {}, false);
    const auto passes = [&](int count) {
        for (int pass = 0; pass < count; ++pass) {
            module.DiskPass();
            ASSERT_TRUE(waitUntil([&] { return !module.CleanerRunning(); }));
        }
    };
    passes(8);
    EXPECT_EQ(m_calls.cleaned, 8) << "a run every pass while recordings are deleted";
    EXPECT_TRUE(m_calls.Notices().empty()) << "no alarm on a disk that still records";
    EXPECT_TRUE(Allowed());
    EXPECT_EQ(m_calls.stopAll, 0);

    {
        std::lock_guard<std::mutex> lock(m_calls.mutex);
        m_calls.freesMb = 0; // nothing is left to delete
    }
    passes(5);
    EXPECT_EQ(m_calls.Notices(), (std::vector<std::pair<QString, int>>{{root, CRecordMdl::kNoRoomLeft}}));
    EXPECT_FALSE(Allowed());
    EXPECT_GE(m_calls.stopAll, 1);

    // New recordings to delete do not start recording again on a disk without the margin.
    {
        std::lock_guard<std::mutex> lock(m_calls.mutex);
        m_calls.freesMb = 300;
        m_calls.recording.clear();
    }
    passes(3);
    EXPECT_FALSE(Allowed());

    // Once the operator made room the disk records, and is told again for the next spell.
    Disks({{root, 5000 + 2000}}, true);
    passes(1);
    EXPECT_TRUE(Allowed());
    {
        std::lock_guard<std::mutex> lock(m_calls.mutex);
        m_calls.freesMb = 0;
        m_calls.recording = {QStringLiteral("/e/Records/2/20240316130000000.avi")};
    }
    Disks({{root, 5000 - 400}}, true);
    passes(3);
    module.stopRecordThread();
    EXPECT_EQ(m_calls.diskFull, 2);
    EXPECT_FALSE(Allowed());
}

// A record disk played in full for many passes of the disk watch: real (sparse) recordings in
// a folder, indexed in a real index as each closes, and a free space the test keeps: the disk's
// size less other data and the recordings, less the leave space of 5000 MiB.
class SimulatedRecordDisk
{
public:
    SimulatedRecordDisk(const QString& root, CStorageManager& store, int windows, int64_t kibPerPass, int passesPerFile)
        : m_root(root), m_store(store), m_windows(windows), m_kibPerPass(kibPerPass), m_passesPerFile(passesPerFile)
    {
        for (int wnd = 1; wnd <= windows; ++wnd)
            QDir().mkpath(QStringLiteral("%1/Records/%2").arg(root).arg(wnd));
    }
    // Closed recordings of an earlier day, oldest first.
    bool History(int files, int64_t mb)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < files; ++i) {
            const QString path = Create(1, m_start - 86400 + i * 60);
            if (path.isEmpty() || !QFile::resize(path, mb << 20))
                return false;
            m_usedBytes += mb << 20;
            Close(path, m_start - 86400 + i * 60, mb << 20);
        }
        return true;
    }
    // One pass of recording, while the module allows it: every window's file grows, and a file
    // that is long enough is closed (indexed) and the next one begun.
    void Record(bool allowed)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_pass;
        if (!allowed) {
            CloseAll();
            return;
        }
        if (m_open.empty()) {
            for (int wnd = 1; wnd <= m_windows; ++wnd)
                m_open.push_back({Create(wnd, m_start + m_pass), m_start + m_pass, 0});
        }
        for (OpenFile& file : m_open) {
            file.bytes += m_kibPerPass << 10;
            QFile::resize(file.path, file.bytes);
            m_usedBytes += m_kibPerPass << 10;
        }
        if (m_pass % m_passesPerFile == 0)
            CloseAll();
    }
    void AddOther(int64_t mb)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_otherMb += mb;
    }
    int64_t UsedMb()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_usedBytes >> 20;
    }
    int64_t FreeMb(int64_t sizeMb)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return sizeMb - m_otherMb - (m_usedBytes >> 20);
    }
    QStringList Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList paths;
        for (const OpenFile& file : m_open)
            paths << file.path;
        return paths;
    }
    // The cleaner's run: the oldest recordings go from the index and the disk.
    CStorageManager::Freed Clean(int64_t wantedMb, int maxFiles)
    {
        const QStringList open = Open();
        const CStorageManager::Freed freed = m_store.freeRecordSpace(m_root, qint64{wantedMb} << 20, open, maxFiles);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_usedBytes -= freed.bytes;
        m_deleted += freed.files;
        return freed;
    }
    // Whether exactly the `m_deleted` oldest closed recordings are gone.
    bool OldestGone()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::size_t gone = static_cast<std::size_t>(m_deleted);
        return gone <= m_closed.size() && (gone == 0 || !QFileInfo::exists(m_closed[gone - 1]))
            && (gone == m_closed.size() || QFileInfo::exists(m_closed[gone]));
    }
    int Deleted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_deleted;
    }
    int Closed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_closed.size());
    }

private:
    struct OpenFile {
        QString path;
        qint64 start;
        qint64 bytes;
    };
    QString Create(int wnd, qint64 start)
    {
        const QString path = QStringLiteral("%1/Records/%2/%3.avi")
                                 .arg(m_root)
                                 .arg(wnd)
                                 .arg(QDateTime::fromSecsSinceEpoch(start).toString(QStringLiteral("yyyyMMddhhmmss")));
        QFile file(path);
        return file.open(QIODevice::WriteOnly) ? path : QString();
    }
    void Close(const QString& path, qint64 start, qint64 bytes)
    {
        RecordFileItem row;
        row.DevID = 4;
        row.Channel = 1;
        row.Type = 3;
        row.StartTime = static_cast<int32_t>(start);
        row.EndTime = static_cast<int32_t>(start + 60);
        row.FileSize = static_cast<int32_t>(bytes >> 10);
        std::snprintf(row.FilePath, sizeof row.FilePath, "%s", path.toUtf8().constData());
        m_store.insertRecordFile(row);
        m_closed.push_back(path);
    }
    void CloseAll()
    {
        std::vector<OpenFile> closing;
        closing.swap(m_open);
        for (const OpenFile& file : closing)
            Close(file.path, file.start, file.bytes);
    }

    const QString m_root;
    CStorageManager& m_store;
    const int m_windows;
    const int64_t m_kibPerPass;
    const int m_passesPerFile;
    const qint64 m_start = QDateTime(kSaturday, QTime(8, 0, 0)).toSecsSinceEpoch();
    std::mutex m_mutex;
    int m_pass = 0;
    int64_t m_otherMb = 0;
    qint64 m_usedBytes = 0;
    int m_deleted = 0;
    std::vector<OpenFile> m_open;
    std::vector<QString> m_closed; // oldest first
};

// Overwrite over up to an hour of passes of the disk watch (one a second), as the operator's
// disks see it: 16 windows recording by plan, files closed every minute. The history is deleted
// oldest first, at most ten files a run, to keep the GiB above the reserve after the next pass
// and no more, where the recordings can give it back; where they cannot (other data took it),
// only at the pace the recordings need, never while the next pass fits above the reserve.
// Recording never stops while a recording is left to delete, whoever fills the disk, and stops
// (told once, naming the disk) when none is left.
TEST_F(RecordModule, OverwriteKeepsTheMarginFromTheRecordingsWhoeverFillsTheDisk)
{
    constexpr int kWindows = 16;
    constexpr int64_t kKibPerPass = 256; // each window: 2 Mbit/s
    constexpr int64_t kPaceMb = kWindows * kKibPerPass / 1024;
    constexpr int kPassesPerFile = 60;
    constexpr int64_t kFileMb = kKibPerPass * kPassesPerFile / 1024;
    struct Shape {
        const char* what;
        int historyFiles;
        int64_t historyMb; // each
        int64_t marginMb;  // above the reserve at the start
        int64_t otherMbPerPass;
        int otherPasses;
        int passes;
        bool stops;
        bool keepsMargin; // the recordings can give the margin back
    } shapes[] = {
        // A small history on a volume shared with the system: all of it is less than the margin.
        {"a small history, under a GiB above the reserve", 49, 1, 700, 0, 0, 3600, false, false},
        // Another writer takes 600 MB at once of a disk just above the margin.
        {"the margin falling to 500 beside a history", 100, kFileMb, 1100, 600, 1, 600, false, true},
        // Other data arrives fast (1 GB in under a minute) beside a large history.
        {"other data arriving fast beside a large history", 400, kFileMb, 39, 40, 27, 3600, false, true},
        // Other data keeps arriving until nothing of the recordings is left.
        {"other data taking the whole disk", 20, kFileMb, 300, 40, 100000, 120, true, false},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        Calls calls;
        QTemporaryDir data;
        QTemporaryDir disk;
        ASSERT_TRUE(data.isValid() && disk.isValid());
        CStorageManager store(data.path(), RecordPlans());
        const QString root = disk.path();
        SimulatedRecordDisk day(root, store, kWindows, kKibPerPass, kPassesPerFile);
        ASSERT_TRUE(day.History(shape.historyFiles, shape.historyMb));
        const int64_t sizeMb = day.UsedMb() + 5000 + shape.marginMb;
        {
            CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
            QMutexLocker lock(&scheduler->Mutex());
            scheduler->m_disks = {root.toStdString()};
            scheduler->m_cover = true;
            scheduler->m_recordPath = record_disk::RecordPathOf(root);
            scheduler->m_recordingAllowed = true; // the disk had room when the day began
        }
        record_disk::SetSpaceQuery([&](const QString& asked, uint64_t& freeBytes, uint64_t& totalBytes) {
            if (asked != root)
                return false;
            freeBytes = static_cast<uint64_t>(std::max<int64_t>(day.FreeMb(sizeMb), 0)) << 20;
            totalBytes = static_cast<uint64_t>(sizeMb) << 20;
            return true;
        });
        CRecordMdl::Actions actions = Record(calls);
        struct Run {
            int64_t wantedMb;
            int64_t freedMb;
            int files;
        };
        std::vector<Run> runs; // on the cleaner's thread
        std::mutex runsMutex;
        actions.clean = [&](const QString& asked, int64_t wantedMb, int maxFiles) -> int64_t {
            EXPECT_EQ(asked, root);
            const CStorageManager::Freed freed = day.Clean(wantedMb, maxFiles);
            std::lock_guard<std::mutex> lock(runsMutex);
            runs.push_back({wantedMb, freed.bytes >> 20, freed.files});
            return (freed.bytes + (qint64{1} << 20) - 1) >> 20;
        };
        actions.recordedMb = [&store](const QString& asked) { return store.recordedBytes(asked) >> 20; };
        actions.recordingFiles = [&day] { return day.Open(); };
        CRecordMdl module(RecordParts(), actions, {}, false);

        const int64_t pace = std::max(kPaceMb, CRecordMdl::kMinPaceMb);
        const int64_t keep = pace + (shape.keepsMargin ? CRecordMdl::kMarginMb : 0);
        int stoppedAt = -1;
        int closedBefore = day.Closed(); // when the cleaner last ran
        int64_t lowest = INT64_MAX;
        int marginBackAt = -1; // the first pass after the other data with the margin
        for (int pass = 0; pass < shape.passes; ++pass) {
            day.Record(Allowed());
            const int closed = day.Closed();
            if (pass < shape.otherPasses)
                day.AddOther(shape.otherMbPerPass);
            const int64_t margin = day.FreeMb(sizeMb) - 5000;
            std::size_t runsBefore = 0;
            {
                std::lock_guard<std::mutex> lock(runsMutex);
                runsBefore = runs.size();
            }
            module.DiskPass();
            ASSERT_TRUE(waitUntil([&] { return !module.CleanerRunning(); }));
            ASSERT_TRUE(day.OldestGone()) << "pass " << pass << ": the oldest recordings go first";
            {
                std::lock_guard<std::mutex> lock(runsMutex);
                if (runs.size() > runsBefore) {
                    ASSERT_LT(margin, keep) << "pass " << pass << ": deleted while the next pass kept the room";
                    ASSERT_LE(runs.back().wantedMb, keep - margin) << "pass " << pass;
                    ASSERT_LE(runs.back().freedMb, runs.back().wantedMb + std::max(kFileMb, shape.historyMb))
                        << "pass " << pass << ": no more than the room wanted, to a whole file";
                    ASSERT_LE(runs.back().files, CRecordMdl::kCleanFiles) << "pass " << pass;
                }
            }
            if (pass > 0 && pass >= shape.otherPasses)
                lowest = std::min(lowest, margin);
            if (marginBackAt >= 0) {
                ASSERT_GE(margin, CRecordMdl::kMarginMb) << "pass " << pass << ": the margin was lost again";
            } else if (shape.keepsMargin && pass >= shape.otherPasses && margin >= CRecordMdl::kMarginMb) {
                marginBackAt = pass;
            }
            if (Allowed()) {
                ASSERT_EQ(stoppedAt, -1) << "pass " << pass << ": recording again without room";
            } else if (stoppedAt < 0) {
                stoppedAt = pass;
                ASSERT_GE(day.Deleted(), closedBefore)
                    << "pass " << pass << ": stopped while recordings were left to delete";
            }
            closedBefore = closed;
            if (stoppedAt < 0) {
                ASSERT_TRUE(calls.Notices().empty()) << "pass " << pass << ": an alarm on a disk that records";
            }
        }
        module.stopRecordThread();
        record_disk::SetSpaceQuery({});
        if (shape.stops) {
            EXPECT_GE(stoppedAt, 0);
            EXPECT_EQ(calls.Notices(), (std::vector<std::pair<QString, int>>{{root, CRecordMdl::kNoRoomLeft}}));
            continue;
        }
        EXPECT_EQ(stoppedAt, -1);
        EXPECT_EQ(calls.stopAll, 0);
        EXPECT_GT(day.Deleted(), 0) << "the disk filled up";
        EXPECT_LT(day.Deleted(), day.Closed()) << "the newest recordings are kept";
        // Only as much as was wanted: the disk stays full to the room kept and a file, and the
        // recordings never went into the reserve.
        const int64_t margin = day.FreeMb(sizeMb) - 5000;
        EXPECT_LE(margin, keep + std::max(kFileMb, shape.historyMb));
        EXPECT_GE(lowest, 0) << "recordings made room before they needed it";
        if (shape.keepsMargin) {
            EXPECT_GE(marginBackAt, 0) << "the margin came back";
            EXPECT_GE(margin, CRecordMdl::kMarginMb);
        }
    }
}

// A disk that failed or was taken out leaves its empty mount folder on the volume above.
TEST(RecordDisk, OnlyAFolderWhereAFileSystemIsMountedIsARecordDisk)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        QString root;
        bool mounted;
    } cases[] = {
        {QStringLiteral("/"), true},
        {QStringLiteral("/proc"), true},
        {folder.path(), false},
        {folder.path() + QStringLiteral("/missing"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(record_disk::IsMounted(c.root), c.mounted) << c.root.toStdString();
}

// A disk an earlier run recorded on is not mounted when the program starts: its empty mount
// folder is no record disk, however much room the volume above has, and the operator is told
// which disk it is. A folder never seen with a file system of its own records as it is.
TEST_F(RecordModule, AnEmptyMountFolderIsNeverRecordedOntoAndTheOperatorIsToldWhichDisk)
{
    // The system's own answer, for folders on the volume the tests run on; the volume has room.
    QTemporaryDir gone;
    QTemporaryDir folder;
    ASSERT_TRUE(gone.isValid() && folder.isValid());
    record_disk::SetMountCheck({});
    QStringList saved;
    CRecordMdl::Actions actions = Record(m_calls);
    actions.loadMountPoints = [&] { return QStringList{gone.path()}; };
    actions.saveMountPoints = [&](const QStringList& roots) { saved = roots; };

    Disks({{gone.path(), 9000}}, true);
    {
        CRecordMdl module(RecordParts(), actions, {}, false);
        for (int pass = 0; pass < 3; ++pass)
            module.DiskPass();
        EXPECT_FALSE(module.PlanThreadRunning());
    }
    EXPECT_EQ(RecordPath(), QString());
    EXPECT_FALSE(Allowed());
    EXPECT_EQ(m_calls.Notices(), (std::vector<std::pair<QString, int>>{{gone.path(), CRecordMdl::kNotMounted}}));

    Disks({{folder.path(), 9000}}, true);
    CRecordMdl module(RecordParts(), actions, {}, false);
    module.DiskPass();
    EXPECT_EQ(RecordPath(), record_disk::RecordPathOf(folder.path()));
    EXPECT_TRUE(saved.isEmpty());
    // The system volume itself is a disk of its own; it is kept among the disks seen mounted.
    Disks({{QStringLiteral("/"), 9000}}, true);
    module.DiskPass();
    EXPECT_EQ(saved, (QStringList{QStringLiteral("/"), gone.path()}));
    EXPECT_EQ(m_calls.Notices().size(), 1u);
}

// A disk shared by the desktop users of the machine, whose "Records" another user made with an
// older version (its own, open to reading only): this user cannot record there, so the disk is
// passed over for the next one and the operator is told once which disk it is, until the other
// user opens the folder to all as the new version does; then the plans record there again.
TEST_F(RecordModule, ADiskWhoseRecordsFolderAnotherUserKeepsClosedIsPassedOverAndNamed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to leave a folder of another user on the record disk";
    // The closed disk comes first in the list.
    QTemporaryDir disks;
    ASSERT_TRUE(disks.isValid());
    const QDir closed(disks.filePath(QStringLiteral("a")));
    const QDir open(disks.filePath(QStringLiteral("b")));
    const QString shared = record_disk::SharedRecordPathOf(closed.path());
    ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(open.path()));
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 4242, 4242), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0755), 0);
    Disks({{closed.path(), 9000}, {open.path(), 9000}});
    CRecordMdl module(RecordParts(), Record(m_calls), {}, false);
    for (int pass = 0; pass < 3; ++pass)
        module.DiskPass();
    EXPECT_EQ(RecordPath(), record_disk::RecordPathOf(open.path()));
    EXPECT_TRUE(Allowed());
    EXPECT_EQ(m_calls.Notices(), (std::vector<std::pair<QString, int>>{{closed.path(), CRecordMdl::kNotShared}}));
    EXPECT_FALSE(QFileInfo::exists(record_disk::RecordPathOf(closed.path())));

    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    module.DiskPass();
    EXPECT_EQ(RecordPath(), record_disk::RecordPathOf(closed.path()));
    EXPECT_EQ(m_calls.Notices().size(), 1u);
}

// While a plan records on a disk, the disk changes under it as an operator or another desktop
// user may change it: the disk is dropped, and the operator and the error log are told what is
// wrong with it, once. A disk that is refused or not mounted raises a disk-error alarm whatever
// room it has; only a disk without room raises disk full.
TEST_F(RecordModule, ADiskRefusedOrNotMountedWhileRecordingIsNamedForWhatItIsAndIsADiskError)
{
    const bool root = ::geteuid() == 0;
    const QString own = QStringLiteral("u%1").arg(::geteuid());
    // Each case's change, made on the disk `d` the plans record to (its Records exists, open
    // to all, with this user's folder in it).
    const auto rm = [](const QString& path) { return QDir(path).removeRecursively() || QFile::remove(path); };
    const auto link = [&](const QString& path, const QString& to) {
        return rm(path) && QDir().mkpath(to) && QFile::link(to, path);
    };
    const auto file = [&](const QString& path) {
        QFile f(path);
        return rm(path) && f.open(QIODevice::WriteOnly);
    };
    const auto give = [](const QString& path, mode_t mode) {
        return ::chown(QFile::encodeName(path).constData(), 4242, 4242) == 0
            && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    };
    struct Case {
        const char* what;
        bool needsRoot;
        std::function<bool(const QString& d, std::set<QString>& unmounted)> change;
        int notice;
        int alarm;
        QString said; // what the error log says after "record disk <d>" (<d>: the disk)
    };
    const Case cases[] = {
        {"this user's folder replaced by a link to a folder of this user", false,
         [&](const QString& d, std::set<QString>&) {
             return link(d + QStringLiteral("/Records/") + own, d + QStringLiteral("/moved"));
         },
         CRecordMdl::kOwnFolderLink, PELK_ALARM_DISK_ERROR,
         QStringLiteral(": this user's folder <d>/Records/%1 is a link").arg(own)},
        {"this user's folder replaced by a file", false,
         [&](const QString& d, std::set<QString>&) { return file(d + QStringLiteral("/Records/") + own); },
         CRecordMdl::kOwnNoFolder, PELK_ALARM_DISK_ERROR,
         QStringLiteral(": this user's folder <d>/Records/%1 is no folder").arg(own)},
        {"Records replaced by a link", false,
         [&](const QString& d, std::set<QString>&) {
             return link(d + QStringLiteral("/Records"), d + QStringLiteral("/elsewhere"));
         },
         CRecordMdl::kRecordsLink, PELK_ALARM_DISK_ERROR, QStringLiteral(": its Records folder is a link")},
        {"Records replaced by a file", false,
         [&](const QString& d, std::set<QString>&) { return file(d + QStringLiteral("/Records")); },
         CRecordMdl::kRecordsNoFolder, PELK_ALARM_DISK_ERROR, QStringLiteral(": its Records is no folder")},
        {"Records given to another user and closed", true,
         [&](const QString& d, std::set<QString>&) { return give(d + QStringLiteral("/Records"), 0755); },
         CRecordMdl::kNotShared, PELK_ALARM_DISK_ERROR,
         QStringLiteral(": its Records folder is another user's and not shared")},
        {"this user's folder given to another user", true,
         [&](const QString& d, std::set<QString>&) { return give(d + QStringLiteral("/Records/") + own, 0700); },
         CRecordMdl::kOwnFolderOthers, PELK_ALARM_DISK_ERROR,
         QStringLiteral(": this user's folder <d>/Records/%1 is another user's").arg(own)},
        {"the disk unmounted", false,
         [](const QString& d, std::set<QString>& unmounted) { return unmounted.insert(d).second; },
         CRecordMdl::kNotMounted, PELK_ALARM_DISK_ERROR, QStringLiteral(" is not mounted")},
    };
    CTempBaseFolder base;
    ASSERT_TRUE(base.IsValid());
    CWriteLogThread::Release(); // a writer of an earlier case writes in its own base folder
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only root can leave a folder of another user on the disk; the row is left out else.
        if (c.needsRoot && !root)
            continue;
        QTemporaryDir disk;
        ASSERT_TRUE(disk.isValid());
        const QString d = disk.path();
        Calls calls;
        ResetScheduler();
        Disks({{d, 9000}});
        CRecordMdl module(RecordParts(), Record(calls), {}, false);
        module.DiskPass();
        ASSERT_EQ(RecordPath(), record_disk::RecordPathOf(d));
        ASSERT_TRUE(record_disk::MakeRecordPath(RecordPath())) << "the plans' record folder";

        {
            std::lock_guard<std::mutex> lock(m_spaceMutex);
            ASSERT_TRUE(c.change(d, m_unmounted));
        }
        for (int pass = 0; pass < 3; ++pass)
            module.DiskPass();
        EXPECT_FALSE(Allowed()) << "nothing records on the disk";
        EXPECT_EQ(calls.Notices(), (std::vector<std::pair<QString, int>>{{d, c.notice}}));
        EXPECT_EQ(calls.AlarmKinds(), std::vector<int>{c.alarm}) << "disk error, not disk full";
        CWriteLogThread* log = CWriteLogThread::GetInstance();
        log->WaitUntilWritten();
        QFile text(log->FileName());
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        const QString said = QString::fromUtf8(text.readAll());
        const QString line = QStringLiteral("record disk ") + d + QString(c.said).replace(QStringLiteral("<d>"), d)
            + QStringLiteral(": nothing is recorded onto it");
        EXPECT_TRUE(said.contains(line)) << said.toStdString() << "\nwants: " << line.toStdString();
        EXPECT_EQ(said.count(QStringLiteral("record disk ") + d), 1) << "told once";
        std::lock_guard<std::mutex> lock(m_spaceMutex);
        m_unmounted.clear();
    }
    CWriteLogThread::Release();

    // A disk truly without room stays a full disk.
    Calls calls;
    ResetScheduler();
    Disks({{QStringLiteral("/d"), 100}});
    CRecordMdl module(RecordParts(), Record(calls), {}, false);
    module.DiskPass();
    EXPECT_EQ(calls.Notices(), (std::vector<std::pair<QString, int>>{{QStringLiteral("/d"), CRecordMdl::kNoRoomLeft}}));
    EXPECT_EQ(calls.AlarmKinds(), std::vector<int>{PELK_ALARM_DISK_FULL});
    CWriteLogThread::Release();
}

TEST_F(RecordModule, ADiskThatIsUnmountedWhileRecordingStopsItThereAndIsNamed)
{
    for (bool cover : {false, true}) {
        SCOPED_TRACE(cover ? "overwrite" : "stop recording");
        Calls calls;
        ResetScheduler();
        const QString d = QStringLiteral("/d");
        const QString e = QStringLiteral("/e");
        const auto mount = [this](const QString& root, bool mounted) {
            std::lock_guard<std::mutex> lock(m_spaceMutex);
            if (mounted)
                m_unmounted.erase(root);
            else
                m_unmounted.insert(root);
        };
        Disks({{d, 9000}, {e, 9000}}, cover);
        calls.recording = {QStringLiteral("/d/Records/1/20240316120000000.avi")};
        CRecordMdl module(RecordParts(), Record(calls), {}, false);
        module.DiskPass();
        EXPECT_EQ(RecordPath(), record_disk::RecordPathOf(QStringLiteral("/d")));

        // The first disk goes: the plans record on the second, and the operator hears of it once.
        mount(d, false);
        for (int pass = 0; pass < 3; ++pass)
            module.DiskPass();
        EXPECT_EQ(RecordPath(), record_disk::RecordPathOf(QStringLiteral("/e")));
        EXPECT_TRUE(Allowed());
        EXPECT_EQ(calls.Notices(), (std::vector<std::pair<QString, int>>{{d, CRecordMdl::kNotMounted}}));

        // Then the second: nothing records, and it is named.
        mount(e, false);
        for (int pass = 0; pass < 3; ++pass)
            module.DiskPass();
        EXPECT_FALSE(Allowed());
        EXPECT_GE(calls.stopAll, 1);
        EXPECT_EQ(calls.Notices(),
                  (std::vector<std::pair<QString, int>>{{d, CRecordMdl::kNotMounted}, {e, CRecordMdl::kNotMounted}}));

        // Mounted again, the disk records again; taken out again, it is named again.
        mount(d, true);
        module.DiskPass();
        EXPECT_TRUE(Allowed());
        EXPECT_EQ(RecordPath(), record_disk::RecordPathOf(QStringLiteral("/d")));
        mount(d, false);
        module.DiskPass();
        module.stopRecordThread();
        EXPECT_EQ(calls.Notices().size(), 3u);
        EXPECT_EQ(calls.cleaned, 0) << "nothing is deleted on a disk that is not there";
        mount(d, true);
        mount(e, true);
    }
}

TEST_F(RecordModule, WithoutDisksTheWatchPollsAndStopsWhatRecordedWhenTheDisksGo)
{
    CRecordMdl module(RecordParts(), Record(m_calls), {}, false);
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
    CRecordMdl module(RecordParts(), Record(m_calls), {}, false);
    Disks({{root, 4000}});
    for (int pass = 0; pass < 3; ++pass)
        module.DiskPass();
    EXPECT_EQ(m_calls.stopAll, 3) << "every pass makes sure nothing records";
    EXPECT_EQ(m_calls.diskFull, 1);

    Disks({{root, 5000 + CRecordMdl::kMarginMb}});
    module.DiskPass();
    EXPECT_TRUE(Allowed());
    EXPECT_EQ(RecordPath(), record_disk::RecordPathOf(QStringLiteral("/e")));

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
    item.Assign(plan, nullptr);
    EXPECT_FALSE(item.Held());
    EXPECT_FALSE(item.Applies(saturdayNoon));
    plan.Enable = 1;
    item.Assign(plan, nullptr);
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
    CRecordMdl module(
        RecordParts(), Record(m_calls), [&now] { return now; }, false);
    module.PlanPass();
    EXPECT_TRUE(m_calls.started.empty() && m_calls.stopped.empty()) << "no disk chosen yet";

    Disks({{QStringLiteral("/d"), 8000}});
    module.DiskPass();
    module.PlanPass();
    const QString path = record_disk::RecordPathOf(QStringLiteral("/d"));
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
    Disks({{QStringLiteral("/d"), 5000 + 1024 + 1}}, true);
    // A file is being written to the disk: it needs room.
    m_calls.recording = {QStringLiteral("/d/Records/1/20240316120000000.avi")};
    Pelk_RecordPlan plan;
    plan.Wnd = 0;
    plan.Enable = 1;
    plan.bDaysWeek = 1;
    AddPlan(plan);
    CRecordMdl module(RecordParts(), Record(m_calls), {}, true);
    // The disk watch chooses the disk and starts the plan check.
    ASSERT_TRUE(waitUntil([&] { return module.PlanThreadRunning(); }));
    // No room above the leave space from now on: the cleaner runs.
    {
        std::lock_guard<std::mutex> lock(m_spaceMutex);
        m_freeMb[QStringLiteral("/d")] = 5000;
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
