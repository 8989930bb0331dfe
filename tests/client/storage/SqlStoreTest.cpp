#include "StoreTestUtil.h"

#include "storage/CAlarmManager.h"
#include "storage/CDeviceInfoManager.h"
#include "storage/CUserInfoManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

using Columns = std::vector<std::pair<std::string, std::string>>;

TEST(SqlStore, SchemasMatchTheStoredFileFormats)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CDeviceInfoManager devices(dir.path(), 0);
    CAlarmManager alarms(dir.path());
    CUserInfoManager users(dir.path());

    struct Case {
        QString file;
        QString table;
        Columns columns;
    };
    const Case cases[] = {
        // clang-format off
        {dir.path() + "/devices.db", "Devices",
         {{"ID", "INTEGER"}, {"GroupID", "INTEGER"}, {"Name", "VARCHAR(64)"}, {"Address", "VARCHAR(32)"}, {"Port", "INTEGER"},
          {"CloudID", "VARCHAR(64)"}, {"MAC", "VARCHAR(32)"}, {"UserName", "VARCHAR(64)"}, {"Password", "VARCHAR(64)"},
          {"AnalogChan", "INTEGER"}, {"DigitalChan", "INTEGER"}, {"AlarmChan", "INTEGER"}, {"DeviceType", "INTEGER"},
          {"LoginType", "INTEGER"}, {"Vendor", "INTEGER"}, {"AlarmInputChan", "INTEGER"}, {"AllowBasicRtsp", "INTEGER"}}},
        {dir.path() + "/devices.db", "Groups", {{"ID", "INTEGER"}, {"Name", "VARCHAR(64)"}}},
        {dir.path() + "/alarmSetting.db", "Alarm",
         {{"ID", "INTEGER"}, {"DevID", "INTEGER"}, {"Channel", "INTEGER"}, {"Type", "INTEGER"}, {"Enable", "INTEGER"},
          {"Sound", "INTEGER"}, {"SoundFile", "VARCHAR(256)"}, {"MaxWnd", "INTEGER"}}},
        {dir.path() + "/data/users/users.db", "Users",
         {{"ID", "INTEGER"}, {"Name", "VARCHAR(64)"}, {"Password", "VARCHAR(64)"}, {"Type", "INTEGER"}, {"Right", "INTEGER"}}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        EXPECT_EQ(TableInfo(c.file, c.table), c.columns);
    }
}

TEST(SqlStore, FilesAreOwnerOnly)
{
    QTemporaryDir dir;
    CDeviceInfoManager devices(dir.path(), 0);
    CUserInfoManager users(dir.path());
    for (const QString& path : {dir.path() + "/devices.db", dir.path() + "/data/users/users.db"}) {
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path.toStdString();
    }
    struct stat folder = {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.path() + "/data/users").constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

// A devices.db that is no database, or another program's database at its name: the store
// names the file and why in one report, reads nothing out of it, writes nothing into it, and
// leaves every byte as it was for mending.
TEST(SqlStore, DamagedOrForeignFileIsReportedAndKeptNotReplaced)
{
    struct Case {
        const char* what;
        QStringList statements; // empty: bytes that are no database
        QStringList reasons;
    };
    const Case cases[] = {
        {"no database", {}, {"file is not a database"}},
        {"another program's tables of the same names",
         {"CREATE TABLE Devices(id INTEGER PRIMARY KEY, name TEXT, ip TEXT, port INTEGER)",
          "CREATE TABLE Groups(gid INTEGER PRIMARY KEY, title BLOB)",
          "INSERT INTO Devices VALUES(1, 'gate', '10.0.0.9', 554)", "INSERT INTO Groups VALUES(4, x'00ff')"},
         {"not a store of this program",
          "table Devices lacks the columns GroupID, Address, CloudID, MAC, UserName, Password, AnalogChan, "
          "DigitalChan, AlarmChan, DeviceType, LoginType, Vendor, AlarmInputChan",
          "table Groups lacks the columns ID, Name"}},
        {"our columns in another order",
         {"CREATE TABLE Devices (GroupID INTEGER,ID INTEGER PRIMARY KEY,Name,Address,Port,CloudID,MAC,UserName,"
          "Password,AnalogChan,DigitalChan,AlarmChan,DeviceType,LoginType,Vendor,AlarmInputChan)"},
         {"table Devices holds its columns in another order"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.path() + "/devices.db";
        if (c.statements.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, '\x5a'));
        } else {
            ASSERT_TRUE(SqlRun(path, c.statements));
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        StoreReports reports;
        {
            CDeviceInfoManager store(dir.path(), 0);
            EXPECT_FALSE(store.IsOpen());
            ASSERT_EQ(reports.Events().size(), 1);
            EXPECT_TRUE(reports.Events()[0].startsWith(path + ": ")) << reports.Events()[0].toStdString();
            for (const QString& reason : c.reasons)
                EXPECT_TRUE(reports.Events()[0].contains(reason)) << reports.Events()[0].toStdString();
            EXPECT_TRUE(reports.Lines().join('\n').contains("database devices open failed, last error = "));

            // The store keeps answering: reads find nothing, writes report failure.
            EXPECT_FALSE(store.readAllDevices());
            EXPECT_FALSE(store.readAllGroups());
            Pelk_DeviceInfo device;
            std::strcpy(device.Name, "cam");
            EXPECT_FALSE(store.insertDevice(device));
            Pelk_DeviceGroupInfo group;
            std::strcpy(group.Name, "hall");
            EXPECT_FALSE(store.insertGroup(group));
            EXPECT_EQ(store.deviceCount(), 0);
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << "nothing of the file is lost or added";
    }
}

// A link at a store's name (dangling, or to a database elsewhere): SQLite would follow it and
// make or change the database where it leads. The store is refused, said why, and nothing is
// made or changed there.
TEST(SqlStore, ALinkAtAStoresNameIsRefusedAndNotFollowed)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
    const QString dangling = elsewhere.path() + "/planted.db";
    const QString existing = elsewhere.path() + "/other.db";
    {
        CAlarmManager other(elsewhere.path());
        ASSERT_TRUE(QFile::rename(elsewhere.path() + "/alarmSetting.db", existing));
    }
    const QByteArray before = [&] {
        QFile file(existing);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const QString& target : {dangling, existing}) {
        SCOPED_TRACE(target.toStdString());
        QFile::remove(dir.path() + "/alarmSetting.db");
        ASSERT_TRUE(QFile::link(target, dir.path() + "/alarmSetting.db"));
        StoreReports reports;
        CAlarmManager store(dir.path());
        EXPECT_FALSE(store.IsOpen());
        ASSERT_EQ(reports.Events().size(), 1);
        EXPECT_TRUE(reports.Events()[0].contains("not a regular file"));
        Pelk_AlarmSettings settings;
        EXPECT_FALSE(store.updateAlarmSettings(settings));
    }
    EXPECT_FALSE(QFileInfo::exists(dangling));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST(SqlStore, MissingFolderIsReportedOnce)
{
    QTemporaryDir dir;
    StoreReports reports;
    CAlarmManager store(dir.path() + "/no/such/folder");
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(reports.Events().size(), 1);
    Pelk_AlarmSettings settings;
    EXPECT_FALSE(store.updateAlarmSettings(settings));
}

TEST(SqlStore, EachThreadUsesItsOwnConnection)
{
    QTemporaryDir dir;
    auto store = CDeviceInfoManager::openInstance(dir.path(), 0);
    std::vector<std::thread> threads;
    std::atomic<int> added{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                Pelk_DeviceInfo device;
                std::snprintf(device.Name, sizeof device.Name, "t%d-%d", t, i);
                if (store->insertDevice(device))
                    ++added;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(added.load(), 100);
    EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT count(*) FROM Devices").toInt(), 100);
    CDeviceInfoManager::destroyInstance();
}
