/*
 * Checks the record plan store, whose two sides share database tables and a hand-shake number kept
 * in the base folder. Role 0 is the GUI, which saves devices and times; role 1 is the recording
 * side, which reads them again when told to. The worker saves what was queued while the number is
 * 0, then writes 1 for devices or 3 for times; the recording side answers 4, and the GUI's poll
 * turns that into 0. Some tests run the worker between start and stopWorker, others call the save
 * and poll methods directly so that nothing depends on timing.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <cstring>
#include <vector>

#include "base/util/CBaseFolder.h"
#include "storage/CRecordPlanManager.h"
#include "ThreadWakeups.h"

namespace {

// The id is the slot, stored as the row's ID. The quote and %1 in the password would break a
// statement put together as text.
Pelk_RecordPlanDevice PlanSlot(int id, int deviceId, int channel, const char* name = "NVR")
{
    Pelk_RecordPlanDevice device;
    device.ID = id;
    device.DeviceID = deviceId;
    device.RecordChannel = channel;
    std::strcpy(device.Name, name);
    std::strcpy(device.UserName, "admin");
    std::strcpy(device.Password, "pa'ss %1");
    device.Port = 34567;
    return device;
}

Pelk_RecordPlanTime Times(int deviceId, int channel)
{
    Pelk_RecordPlanTime times;
    times.DeviceID = deviceId;
    times.Channel = channel;
    for (int day = 0; day < 7; ++day) {
        times.days[day].PeriodNum = 1;
        // Each day gets its own minute, so mixed-up days show: day 2 runs from 7200 to 7260.
        times.days[day].periods[0] = {2, 3600 * day, 3600 * day + 60};
    }
    return times;
}

// Gives the first field of the first row as a number, so it also serves to read a single value; -1
// means a failed query or no row.
int Count(CSqlStore& store, const QString& sql)
{
    QSqlQuery query = store.Query();
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

// Each test gets its own base folder (config.ini with the hand-shake key) and data folder.
class RecordPlanStore : public ::testing::Test
{
protected:
    void SetUp() override { CBaseFolder::SetPath(m_base.path()); }
    // The path is shared by the whole process, so it is reset before m_base deletes the folder it
    // names.
    void TearDown() override { CBaseFolder::SetPath(QString()); }
    QTemporaryDir m_base;
    QTemporaryDir m_data;
};

} // namespace

TEST_F(RecordPlanStore, SchemaAndNoTablesForACloudAccount)
{
    CRecordPlanManager store(m_data.path(), 0, 0);
    QSqlQuery query = store.Query();
    ASSERT_TRUE(query.exec("PRAGMA table_info(Devices)"));
    QStringList names;
    while (query.next()) {
        names << query.value(1).toString();
    }
    EXPECT_EQ(names,
              QStringList({"ID", "DeviceID", "Name", "Address", "Port", "CloudID", "MAC", "UserName", "Password",
                           "RecordChannel", "ChannelName", "DeviceType", "LoginType", "VendorType", "RecordLen",
                           "AlarmRecordLen"}));
    EXPECT_EQ(Count(store, "SELECT count(*) FROM pragma_table_info('Time')"), 23);

    // A folder of its own is needed, because the store above has already made the tables in
    // m_data.
    QTemporaryDir cloud;
    CRecordPlanManager cloudStore(cloud.path(), 0, 1);
    // A result of 0 rather than -1 also shows that the cloud store's database can still be
    // queried.
    EXPECT_EQ(Count(cloudStore, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='Devices'"), 0);
}

TEST_F(RecordPlanStore, HandShakeStepsByRole)
{
    struct Case {
        int role;
        int before;
        int after;
    };
    // Role 1 answers 1 and 3 with 4, role 0 leaves them for the other side, and both turn 4 into
    // 0. The 9 shows that role 0 also resets a value outside the hand-shake.
    const Case cases[] = {
        {0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 3}, {0, 4, 0}, {0, 9, 0},
        {1, 0, 0}, {1, 1, 4}, {1, 2, 2}, {1, 3, 4}, {1, 4, 0},
    };
    for (const Case& c : cases) {
        // A new store for each case keeps anything remembered from the previous poll out of the
        // result.
        CRecordPlanManager store(m_data.path(), c.role, 0);
        CRecordPlanManager::writePlanType(c.before);
        store.pollPlanType();
        EXPECT_EQ(CRecordPlanManager::readPlanType(), c.after) << "role " << c.role << " value " << c.before;
    }
}

TEST_F(RecordPlanStore, WorkerSavesThirtySixSlotsThenSignalsOne)
{
    CRecordPlanManager store(m_data.path(), 0, 0);
    CRecordPlanManager::writePlanType(0);
    for (int slot = 1; slot <= 36; ++slot) {
        store.queueDevice(PlanSlot(slot, 100 + slot, slot % 4, slot % 2 ? "odd" : "even"));
    }
    store.start();
    // Both conditions are awaited because the queue can be empty before the signal is written. The
    // loop gives up after 3000 × 10 ms, about 30 seconds, and leaves the verdict to the checks
    // below.
    for (int i = 0; i < 3000 && (store.pendingDevices() > 0 || CRecordPlanManager::readPlanType() != 1); ++i) {
        QThread::msleep(10);
    }
    // The worker is stopped before the rows are counted, so no save is still running.
    store.stopWorker();
    EXPECT_EQ(store.pendingDevices(), 0);
    EXPECT_EQ(Count(store, "SELECT count(*) FROM Devices"), 36);
    EXPECT_EQ(Count(store, "SELECT DeviceID FROM Devices WHERE ID=5"), 105);
}

TEST_F(RecordPlanStore, AnIdleWorkerSleepsUntilSomethingIsQueued)
{
    CRecordPlanManager store(m_data.path(), 0, 0);
    CRecordPlanManager::writePlanType(0);
    store.start();
    // A worker that read the hand-shake on a clock would wake several times in a second.
    const long long wakeups = ThreadWakeupsWhileIdle("RecordPlanSave", 1000);
    EXPECT_GE(wakeups, 0) << "no thread of that name";
    // One wakeup is tolerated; a thread that cannot be found gives a negative number, which the
    // check above catches.
    EXPECT_LE(wakeups, 1);
    // Nothing but this call can wake the sleeping worker, so a lost notification ends in the
    // timeout below.
    store.queueTimes(Times(2, 1));
    for (int i = 0; i < 3000 && CRecordPlanManager::readPlanType() != 3; ++i) {
        QThread::msleep(10);
    }
    store.stopWorker();
    EXPECT_EQ(Count(store, "SELECT count(*) FROM Time WHERE DeviceID=2 AND Channel=1"), 7);
}

TEST_F(RecordPlanStore, QueuesWaitWhileTheOtherSideIsReading)
{
    CRecordPlanManager store(m_data.path(), 0, 0);
    CRecordPlanManager::writePlanType(4);
    // Queued while the number is still 4, so the worker finds work at once but must hold it back.
    store.queueTimes(Times(1, 0));
    store.start();
    store.pollPlanType(); // the GUI's poll turns 4 into 0, then the worker may write
    for (int i = 0; i < 3000 && CRecordPlanManager::readPlanType() != 3; ++i) {
        QThread::msleep(10);
    }
    store.stopWorker();
    EXPECT_EQ(CRecordPlanManager::readPlanType(), 3);
    EXPECT_EQ(Count(store, "SELECT count(*) FROM Time WHERE DeviceID=1 AND Channel=0"), 7);
}

TEST_F(RecordPlanStore, ChangedSlotChannelDropsOldTimesSameChannelKeepsThem)
{
    CRecordPlanManager store(m_data.path(), 0, 0);
    Pelk_RecordPlanDevice slot = PlanSlot(1, 7, 0);
    ASSERT_TRUE(store.saveDevice(slot));
    ASSERT_TRUE(store.saveTimes(Times(7, 0)));
    ASSERT_TRUE(store.saveTimes(Times(7, 0))); // saving again updates, adds no rows
    EXPECT_EQ(Count(store, "SELECT count(*) FROM Time"), 7);

    ASSERT_TRUE(store.saveDevice(slot)); // same channel: its times stay
    EXPECT_EQ(Count(store, "SELECT count(*) FROM Time WHERE DeviceID=7 AND Channel=0"), 7);
    // Slot 1 moves from channel 0 to channel 2 of the same device, so the seven rows for device 7,
    // channel 0 no longer belong to a slot and are deleted.
    Pelk_RecordPlanDevice moved = PlanSlot(1, 7, 2);
    ASSERT_TRUE(store.saveDevice(moved));
    EXPECT_EQ(Count(store, "SELECT count(*) FROM Time WHERE DeviceID=7 AND Channel=0"), 0);
    EXPECT_EQ(Count(store, "SELECT RecordChannel FROM Devices WHERE ID=1"), 2);
    // The slot's ID decides the row, so three saves of slot 1 leave one row.
    EXPECT_EQ(Count(store, "SELECT count(*) FROM Devices"), 1);
}

TEST_F(RecordPlanStore, PasswordIsStoredEncipheredAndReadBackPlain)
{
    CRecordPlanManager gui(m_data.path(), 0, 0);
    Pelk_RecordPlanDevice slot = PlanSlot(3, 9, 1);
    ASSERT_TRUE(gui.saveDevice(slot));
    QSqlQuery query = gui.Query();
    ASSERT_TRUE(query.exec("SELECT Password FROM Devices WHERE ID=3") && query.next());
    EXPECT_NE(query.value(0).toString(), "pa'ss %1");
    EXPECT_FALSE(query.value(0).toString().isEmpty());

    // A second store has nothing cached, so what it returns must come from the table and be
    // deciphered on the way.
    CRecordPlanManager reader(m_data.path(), 0, 0);
    ASSERT_TRUE(reader.readAllDevices());
    Pelk_RecordPlanDevice out[36];
    ASSERT_EQ(reader.getAllDevices(out, 36), 1);
    EXPECT_STREQ(out[0].Password, "pa'ss %1");
    EXPECT_STREQ(out[0].Name, "NVR");
    // The device and channel are looked up and the slot comes back: device 9, channel 1 sits in
    // row 3.
    EXPECT_EQ(reader.getDeviceRowID(9, 1, CRecordPlanManager::FromTable), 3);
    EXPECT_TRUE(reader.hasDevice(9, CRecordPlanManager::FromCache));
}

TEST_F(RecordPlanStore, RecordingSideStopsWindowsOfDevicesNoLongerRecorded)
{
    CRecordPlanManager gui(m_data.path(), 0, 0);
    CRecordPlanManager recorder(m_data.path(), 1, 0);
    std::vector<int> stopped;
    int reloads = 0;
    recorder.m_stopWindow = [&](int wnd) { stopped.push_back(wnd); };
    recorder.m_devicesChanged = [&] { ++reloads; };

    Pelk_RecordPlanDevice a = PlanSlot(1, 10, 0);
    Pelk_RecordPlanDevice b = PlanSlot(2, 20, 0);
    ASSERT_TRUE(gui.saveDevice(a));
    ASSERT_TRUE(gui.saveDevice(b));
    // The devices were saved directly and not by the worker, so the test writes the signal itself.
    CRecordPlanManager::writePlanType(1);
    recorder.pollPlanType();
    EXPECT_EQ(CRecordPlanManager::readPlanType(), 4);
    // The first read has no earlier list to compare with, so no window is stopped although both
    // devices are new.
    EXPECT_TRUE(stopped.empty());
    EXPECT_EQ(reloads, 1);

    Pelk_RecordPlanDevice c = PlanSlot(2, 30, 0); // slot 2 now records another device
    ASSERT_TRUE(gui.saveDevice(c));
    CRecordPlanManager::writePlanType(1);
    recorder.pollPlanType();
    // Windows count from 0 and slots from 1: slot 2 lost device 20, so window 2 - 1 = 1 stops,
    // while slot 1 is unchanged and goes on.
    EXPECT_EQ(stopped, std::vector<int>{1});
    EXPECT_EQ(recorder.getDeviceRowID(30, 0, CRecordPlanManager::FromCache), 2);
}

TEST_F(RecordPlanStore, TimesReReadSkipsDaysOutsideTheWeek)
{
    CRecordPlanManager store(m_data.path(), 1, 0);
    ASSERT_TRUE(store.saveTimes(Times(4, 1)));
    // Day 6 becomes day 7, one past the end of the array of seven, and the 9 marks the row so that
    // its data would be noticed in another day.
    ASSERT_TRUE(store.Exec("UPDATE Time SET WeekDay=7, PeriodNum=9 WHERE WeekDay=6"));
    ASSERT_TRUE(store.readAllTimes());
    Pelk_RecordPlanTime out;
    ASSERT_EQ(store.getTimes(out, 4, 1, CRecordPlanManager::FromCache), 1);
    // No row is left for day 6, so it reads as a day without periods.
    EXPECT_EQ(out.days[6].PeriodNum, 0);
    EXPECT_EQ(out.days[2].periods[0].StartTime, 7200);
    EXPECT_EQ(store.getTimes(out, 5, 1, CRecordPlanManager::FromCache), 0);
}
