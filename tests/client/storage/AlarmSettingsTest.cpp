/*
 * Runs the alarm-settings cache on a real SQLite file in a temporary folder and compares its
 * answers with the rows on disk. The fixture opens the alarm store first and then the cache, whose
 * source function hands it the store. SQL sent to the file by path changes rows unseen by the
 * cache, or installs triggers that make chosen writes fail. Closing and opening again mid-test
 * empties memory, so what the cache then answers must come from the file.
 */
#include "StoreTestUtil.h"

#include "storage/CAlarmManager.h"
#include "storage/CAlarmSettingsCache.h"

#include <gtest/gtest.h>

namespace {

struct AlarmFixture : ::testing::Test {
    // Called by the tests themselves rather than from SetUp, because one of them must put a
    // damaged file in the folder before the store opens it.
    void Open()
    {
        CAlarmManager::openInstance(dir.path());
        CAlarmSettingsCache::openInstance(CStoreSource<CAlarmManager>([] { return CAlarmManager::getInstance(); }));
    }
    // Undoes Open() in reverse order, the cache before the store it works on. Test bodies also
    // call it, followed by Open(), to go on with nothing but what the file holds.
    void TearDown() override
    {
        CAlarmSettingsCache::destroyInstance();
        CAlarmManager::destroyInstance();
    }
    // The condition is pasted into the SQL as it stands; the default "1" is true for every row, so
    // the whole table is counted.
    int Rows(const QString& where = "1") const
    {
        return SqlValue(dir.path() + "/alarmSetting.db", "SELECT count(*) FROM Alarm WHERE " + where).toInt();
    }
    // gtest builds a new fixture object for each test, so each one starts with an empty folder.
    QTemporaryDir dir;
};

// Derives the values from the type so that mixed-up rows show: type 3 gets Enable 1, MaxWnd 0 and
// a path ending in 3, and type 2 alone gets MaxWnd 1. Device and channel stay unset here; store()
// takes them as arguments.
Pelk_AlarmSettings Settings(const std::string& sound)
{
    Pelk_AlarmSettings settings;
    for (int type = 0; type < PELK_ALARM_TYPES; ++type) {
        settings.entries[type].Type = type;
        settings.entries[type].Enable = type % 2;
        settings.entries[type].Sound = 0;
        settings.entries[type].MaxWnd = type == 2;
        settings.entries[type].SoundFile = sound + std::to_string(type);
    }
    return settings;
}

} // namespace

TEST_F(AlarmFixture, StoreWritesSevenRowsOnceAndReloads)
{
    Open();
    auto cache = CAlarmSettingsCache::getInstance();
    // A quote ends an SQL literal and %1 is a placeholder to QString::arg, so this path is a hard
    // case for a statement put together as text.
    ASSERT_TRUE(cache->store(3, 2, Settings("/snd/Sirène 'a' %1-")));
    EXPECT_EQ(Rows(), 7);
    ASSERT_TRUE(cache->store(3, 2, Settings("/snd/other-")));
    EXPECT_EQ(Rows(), 7); // updated, none added
    ASSERT_TRUE(cache->store(3, 150, Settings("/snd/wide-")));
    ASSERT_TRUE(cache->store(4, 50, Settings("/snd/four-")));
    // Three device and channel pairs with seven types each: 3 * 7 = 21.
    EXPECT_EQ(Rows(), 21);

    TearDown();
    Open();
    cache = CAlarmSettingsCache::getInstance();
    ASSERT_TRUE(cache->load());
    // One item stands for a device and channel, not for a row: 21 rows load as 3 items.
    EXPECT_EQ(cache->itemCount(), 3);
    Pelk_AlarmSettings out;
    ASSERT_TRUE(cache->get(3, 2, out));
    EXPECT_EQ(out.DevID, 3);
    EXPECT_EQ(out.Channel, 2);
    for (int type = 0; type < PELK_ALARM_TYPES; ++type) {
        EXPECT_EQ(out.entries[type].Type, type);
        EXPECT_EQ(out.entries[type].Enable, type % 2);
        EXPECT_EQ(out.entries[type].Sound, 0);
        EXPECT_EQ(out.entries[type].SoundFile, "/snd/other-" + std::to_string(type));
    }
    // Channel 150 of device 3 and channel 50 of device 4 would share key 450 under the old rule.
    ASSERT_TRUE(cache->get(3, 150, out));
    EXPECT_EQ(out.entries[0].SoundFile, "/snd/wide-0");
    ASSERT_TRUE(cache->get(4, 50, out));
    EXPECT_EQ(out.entries[0].SoundFile, "/snd/four-0");
    EXPECT_FALSE(cache->get(9, 9, out));
}

TEST_F(AlarmFixture, NonAsciiSoundFileRoundTrips)
{
    Open();
    Pelk_AlarmSettings settings = Settings("/home/ölaf/警报");
    ASSERT_TRUE(CAlarmSettingsCache::getInstance()->store(1, 0, settings));
    Pelk_AlarmSettings out;
    // Asks the store directly, past the cache, so the text compared below has been through the
    // file.
    EXPECT_EQ(CAlarmManager::getInstance()->getAlarmSettings(1, 0, out), 1);
    EXPECT_EQ(out.entries[6].SoundFile, "/home/ölaf/警报6");
}

TEST(AlarmSettingsKey, KeepsOldKeysAndSeparatesWideChannels)
{
    // Below channel 100 the key stays device * 100 + channel: 3 * 100 + 2 = 302.
    EXPECT_EQ(CAlarmSettingsCache::Key(3, 2), 302);
    EXPECT_EQ(CAlarmSettingsCache::Key(0, 99), 99);
    EXPECT_NE(CAlarmSettingsCache::Key(3, 150), CAlarmSettingsCache::Key(4, 50));
    EXPECT_NE(CAlarmSettingsCache::Key(3, 150), CAlarmSettingsCache::Key(3, 151));
}

TEST_F(AlarmFixture, WritesOnAnUnusableFileReportFailure)
{
    {
        // 2048 bytes of 'z' lack the header of an SQLite file, so it can't be used as a database.
        // The inner block closes the file, and so flushes it, before Open().
        QFile file(dir.path() + "/alarmSetting.db");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'z'));
    }
    // Must exist before Open(), since the one expected event is raised while the store opens.
    StoreReports reports;
    Open();
    EXPECT_EQ(reports.Events().size(), 1);
    EXPECT_FALSE(CAlarmSettingsCache::getInstance()->store(1, 1, Settings("x")));
    EXPECT_FALSE(CAlarmSettingsCache::getInstance()->load());
}

TEST_F(AlarmFixture, OnlyWrittenSettingsAreCachedAndAFailedFirstSaveIsNotLost)
{
    Open();
    const QString file = dir.path() + "/alarmSetting.db";
    // While the switch table holds a row, every new row of the table is refused.
    SqlValue(file, "CREATE TABLE refuse (x INTEGER)");
    SqlValue(file, "INSERT INTO refuse VALUES (1)");
    // The trigger counts the rows of refuse at each insert, so emptying that table later lets
    // inserts through without dropping the trigger.
    SqlValue(file,
             "CREATE TRIGGER refuseRows BEFORE INSERT ON Alarm WHEN (SELECT count(*) FROM refuse) > 0 "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto cache = CAlarmSettingsCache::getInstance();
    EXPECT_FALSE(cache->store(3, 2, Settings("/snd/first-")));
    Pelk_AlarmSettings out;
    EXPECT_FALSE(cache->get(3, 2, out)); // nothing written, nothing cached
    EXPECT_EQ(Rows(), 0);

    SqlValue(file, "DELETE FROM refuse");
    ASSERT_TRUE(cache->store(3, 2, Settings("/snd/second-")));
    // Seven rows after a refused first save mean that the second one inserted them instead of
    // updating rows that aren't there.
    EXPECT_EQ(Rows(), 7);

    TearDown();
    Open();
    cache = CAlarmSettingsCache::getInstance();
    ASSERT_TRUE(cache->load());
    ASSERT_TRUE(cache->get(3, 2, out));
    EXPECT_EQ(out.entries[4].SoundFile, "/snd/second-4");
}

TEST_F(AlarmFixture, ASaveThatReachesNoRowWritesTheRows)
{
    Open();
    auto cache = CAlarmSettingsCache::getInstance();
    ASSERT_TRUE(cache->store(5, 1, Settings("/snd/a-")));
    // The rows go behind the cache's back (another program, a restored file ...).
    SqlValue(dir.path() + "/alarmSetting.db", "DELETE FROM Alarm WHERE Type IN (0, 3)");
    // Five of the seven rows are left for an update to reach; the rows for types 0 and 3 have to
    // be inserted again.
    ASSERT_TRUE(cache->store(5, 1, Settings("/snd/b-")));
    EXPECT_EQ(Rows("DevID=5 AND Channel=1"), 7);
    EXPECT_EQ(Rows("SoundFile LIKE '/snd/b-%'"), 7);

    // A refused save leaves the cached values as the file has them.
    SqlValue(dir.path() + "/alarmSetting.db",
             "CREATE TRIGGER refuseUpdates BEFORE UPDATE ON Alarm "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(cache->store(5, 1, Settings("/snd/c-")));
    Pelk_AlarmSettings out;
    ASSERT_TRUE(cache->get(5, 1, out));
    EXPECT_EQ(out.entries[0].SoundFile, "/snd/b-0");
}

// The cache reads and writes the alarm store its source answers at each operation: none before a
// login opened one (nothing is cached then), the one of the moment after.
TEST_F(AlarmFixture, TheCacheWritesToTheAlarmStoreOfTheMomentAndToNoneBeforeOneIsOpen)
{
    std::shared_ptr<CAlarmManager> current;
    // The lambda holds current by reference, so assigning to it changes the store the cache gets
    // at its next call. current is declared first and so outlives the cache.
    CAlarmSettingsCache cache(CStoreSource<CAlarmManager>([&current] { return current; }));
    Pelk_AlarmSettings out;
    EXPECT_FALSE(cache.load());
    EXPECT_FALSE(cache.store(2, 1, Settings("/snd/none-")));
    EXPECT_FALSE(cache.get(2, 1, out));
    EXPECT_EQ(cache.itemCount(), 0);

    // Built directly, not through openInstance(), so TearDown() runs here with no instance opened
    // and must accept that.
    current = std::make_shared<CAlarmManager>(dir.path());
    ASSERT_TRUE(cache.store(2, 1, Settings("/snd/a-")));
    ASSERT_TRUE(cache.store(2, 1, Settings("/snd/b-"))); // through the channel's item
    EXPECT_EQ(Rows("DevID=2 AND Channel=1 AND SoundFile LIKE '/snd/b-%'"), 7);

    current.reset();
    EXPECT_FALSE(cache.store(2, 1, Settings("/snd/c-")));
    ASSERT_TRUE(cache.get(2, 1, out));
    EXPECT_EQ(out.entries[0].SoundFile, "/snd/b-0") << "a save that reached no store leaves the item as the file";
}
