// The record module's disk watch, plan check and workers, with a fake free-space answer and a
// fake clock, and the plan items' schedule table.
#include "media/CRecordMdl.h"
#include "media/RecordDisk.h"
#include "storage/CRecordPlanScheduler.h"

#include "ReleaseLibrary.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QDateTime>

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
    actions.diskFull = [&calls] { ++calls.diskFull; };
    actions.clean = [&calls] { ++calls.cleaned; };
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
    const qint64 created = QDateTime::currentSecsSinceEpoch();
    CRecordMdl module(actions, {}, false);
    indexOpen = true;
    module.DiskPass();
    module.DiskPass();
    const std::vector<std::pair<QString, QString>> expected{{QStringLiteral("/c/Records"), QString()},
                                                            {QStringLiteral("/d/Records"), QString()}};
    EXPECT_EQ(looked, expected) << "once each, before the disk watch chose a record path";
    EXPECT_EQ(RecordPath(), QStringLiteral("/c/Records"));
    EXPECT_GE(before, created - 1) << "files of this run are not an earlier run's";
    EXPECT_LE(before, created + 1);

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

TEST_F(RecordModule, LowSpaceCleansWhenOverwritingIsAllowedAndFullStopsEverything)
{
    struct Case {
        const char* what;
        int64_t freeMb; // on the only disk, leave space 5000
        bool cover;
        bool queryWorks;
        bool cleans;
        bool full;
    } cases[] = {
        {"margin 500, cover", 5500, true, true, true, false},
        {"margin 500, no cover", 5500, false, true, false, false},
        {"no margin, cover", 4000, true, true, true, true},
        {"no margin, no cover", 4000, false, true, false, true},
        {"a disk that cannot be asked", 9000, false, false, false, true},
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
    }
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
    Pelk_RecordPlan plan;
    plan.Wnd = 0;
    plan.Enable = 1;
    plan.bDaysWeek = 1;
    AddPlan(plan);
    CRecordMdl module(Record(m_calls), {}, true);
    // The disk watch chooses the disk and starts the plan check.
    ASSERT_TRUE(waitUntil([&] { return module.PlanThreadRunning(); }));
    // Low space from now on: the cleaner runs every pass.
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
