#include "StoreTestUtil.h"

#include "api/TextUtils.h"
#include "storage/CDeviceInfoManager.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>

namespace {

Pelk_DeviceInfo Device(const char* name, const char* address, int group = 0)
{
    Pelk_DeviceInfo device;
    CopyTextBounded(name, device.Name);
    CopyTextBounded(address, device.Address);
    device.GroupID = group;
    CopyTextBounded("secret", device.Password);
    device.AnalogChan = 4;
    device.AlarmInputChan = 2;
    return device;
}

QString BackupText(const QString& folder)
{
    QFile file(folder + "/devices.backup");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void WriteBackup(const QString& folder, const QString& text)
{
    QFile file(folder + "/devices.backup");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

TEST(DeviceStore, TextsAndPasswordsSurviveAReload)
{
    QTemporaryDir dir;
    const char* names[] = {"Gate 'north'", "50%1 %2 done", "Caméra – Halle 東", "x'); DROP TABLE Devices; --"};
    const char* longPassword = "a-password-of-sixty-three-characters-that-the-old-store-cut-off";
    {
        CDeviceInfoManager store(dir.path(), 0);
        int n = 0;
        for (const char* name : names) {
            Pelk_DeviceInfo device = Device(name, "");
            device.Port = 1000 + n++;
            if (n == 1)
                CopyTextBounded(longPassword, device.Password);
            ASSERT_TRUE(store.insertDevice(device)) << name;
            EXPECT_EQ(device.ID, n);
        }
    }
    CDeviceInfoManager store(dir.path(), 0);
    ASSERT_TRUE(store.readAllDevices());
    ASSERT_EQ(store.deviceCount(), 4);
    for (const char* name : names) {
        Pelk_DeviceInfo device;
        ASSERT_TRUE(store.getDeviceInfoByName(QString::fromUtf8(name), device)) << name;
        EXPECT_STREQ(device.Name, name);
        EXPECT_EQ(device.AnalogChan, 4);
        EXPECT_EQ(device.AlarmInputChan, 2);
    }
    Pelk_DeviceInfo first;
    ASSERT_TRUE(store.getDeviceInfo(1, first));
    EXPECT_STREQ(first.Password, longPassword);
    // The file holds the cipher text, never the password.
    QString stored = SqlValue(dir.path() + "/devices.db", "SELECT Password FROM Devices WHERE ID=2").toString();
    EXPECT_FALSE(stored.contains("secret"));
    EXPECT_EQ(stored, stored.toUpper());
}

TEST(DeviceStore, WritesReportWhatTheStatementDid)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    Pelk_DeviceInfo device = Device("cam", "10.0.0.1");
    ASSERT_TRUE(store.insertDevice(device));

    Pelk_DeviceInfo unknown = device;
    unknown.ID = 99;
    EXPECT_FALSE(store.updateDevice(unknown));
    EXPECT_FALSE(store.deleteDevice(99));

    CopyTextBounded("cam renamed", device.Name);
    EXPECT_TRUE(store.updateDevice(device));
    EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT Name FROM Devices WHERE ID=1").toString(), "cam renamed");
    EXPECT_TRUE(store.deleteDevice(device.ID));
    EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT count(*) FROM Devices").toInt(), 0);

    Pelk_DeviceGroupInfo group;
    CopyTextBounded("Floor 1", group.Name);
    ASSERT_TRUE(store.insertGroup(group));
    EXPECT_GT(group.ID, 0);
    EXPECT_FALSE(store.deleteGroup(group.ID + 10));
    EXPECT_TRUE(store.deleteGroup(group.ID));
}

TEST(DeviceStore, GroupsHoldTheDefaultGroupInMemoryOnly)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    ASSERT_TRUE(store.readAllGroups());
    auto groups = store.groups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].ID, 0);
    EXPECT_STREQ(groups[0].Name, "Default Group");
    EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT count(*) FROM Groups").toInt(), 0);
}

TEST(DeviceStore, CloudAccountKeepsDevicesInMemoryWithFreeIds)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 1);
    for (const char* name : {"A", "B", "C"}) {
        Pelk_DeviceInfo device = Device(name, "");
        ASSERT_TRUE(store.insertDevice(device));
    }
    EXPECT_EQ(store.devices()[2].ID, 3);
    ASSERT_TRUE(store.deleteDevice(1));
    Pelk_DeviceInfo d = Device("D", "");
    ASSERT_TRUE(store.insertDevice(d));
    EXPECT_EQ(d.ID, 4); // count + 1 would be 3, which is held
    Pelk_DeviceInfo c;
    ASSERT_TRUE(store.getDeviceInfo(3, c));
    EXPECT_STREQ(c.Name, "C");
    EXPECT_FALSE(QFile::exists(dir.path() + "/devices.db"));
}

TEST(DeviceStore, LookupByCloudIdAndMac)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    Pelk_DeviceInfo device = Device("cam", "");
    CopyTextBounded("SN123", device.CloudID);
    CopyTextBounded("00aabbccddee", device.MAC);
    ASSERT_TRUE(store.insertDevice(device));
    struct Case
    {
        const char* key;
        bool found;
    };
    const Case cases[] = {
        {"SN123_00aabbccddee", true},   {"SN123", false},         {"SN123_", false},
        {"_00aabbccddee", false},       {"SN123_00aabbccddff", false},
        {"SN123_00aabbccddee_and_then_more_text", false}, // 36 characters or more
    };
    for (const Case& c : cases) {
        Pelk_DeviceInfo out;
        EXPECT_EQ(store.getDeviceInfoByID(c.key, out), c.found) << c.key;
    }
}

TEST(DeviceStore, WalkSkipsARecordRemovedMidway)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    for (const char* name : {"a", "b", "c"}) {
        Pelk_DeviceInfo device = Device(name, "");
        ASSERT_TRUE(store.insertDevice(device));
    }
    Pelk_DeviceInfo out;
    ASSERT_TRUE(store.getFirstDeviceInfo(out));
    EXPECT_STREQ(out.Name, "a");
    store.deleteDevice(2);
    ASSERT_TRUE(store.getNextDeviceInfo(out));
    EXPECT_STREQ(out.Name, "c");
    EXPECT_FALSE(store.getNextDeviceInfo(out));
}

TEST(DeviceBackup, ExportWipeImportRestoresTheSameDevices)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    const char* names[] = {"Hall", "O'Brien's shop", "Gare 東 50%1"};
    for (const char* name : names) {
        Pelk_DeviceInfo device = Device(name, name, 7);
        ASSERT_TRUE(store.insertDevice(device));
    }
    ASSERT_EQ(store.exportDevicesDB(dir.path()), 0);
    QStringList lines = BackupText(dir.path()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith("insert into Devices(ID,GroupID,Name,Address,Port,CloudID,MAC,UserName,Password,"
                                    "AnalogChan,DigitalChan,AlarmChan,DeviceType,LoginType,Vendor,AlarmInputChan) values("));
        EXPECT_TRUE(line.endsWith(");"));
        EXPECT_FALSE(line.contains("secret"));
    }
    EXPECT_TRUE(lines[1].contains("'O''Brien''s shop'"));

    const QString before = SqlValue(dir.path() + "/devices.db", "SELECT group_concat(ID||Name||Password||GroupID, '|') FROM Devices").toString();
    ASSERT_TRUE(store.Exec("DELETE FROM Devices"));
    int skipped = -1;
    EXPECT_EQ(store.importDevicesDB(dir.path(), &skipped), 3);
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT group_concat(ID||Name||Password||GroupID, '|') FROM Devices").toString(), before);

    EXPECT_EQ(store.importDevicesDB(dir.path(), &skipped), 0); // a second import adds none
    EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT count(*) FROM Devices").toInt(), 3);

    ASSERT_TRUE(store.readAllDevices());
    Pelk_DeviceInfo restored;
    ASSERT_TRUE(store.getDeviceInfoByName("O'Brien's shop", restored));
    EXPECT_STREQ(restored.Password, "secret");
    EXPECT_EQ(restored.GroupID, 7);
}

TEST(DeviceBackup, HostileLinesChangeNothing)
{
    const QString cols = "ID,GroupID,Name,Address,Port,CloudID,MAC,UserName,Password,AnalogChan,DigitalChan,AlarmChan,"
                         "DeviceType,LoginType,Vendor,AlarmInputChan";
    const QString good = "(5,0,'x','',34567,'','','admin','',0,0,0,2,0,0,0)";
    const QString hostile[] = {
        "drop table Devices;",
        "DELETE FROM Devices;",
        "attach database '/tmp/evil.db' as evil;",
        "insert into Devices(" + cols + ") values" + good + "; drop table Devices;",
        "insert into Devices(" + cols + ") values" + good + ";insert into Groups(Name) values('g');",
        "insert into Groups(ID,Name) values(9,'g');",
        "insert into Devices(ID,Name) values(6,'short');",
        "insert into Devices(" + cols + ",Extra) values(5,0,'x','',34567,'','','admin','',0,0,0,2,0,0,0,1);",
        "insert into Devices(" + cols + ") values(5,0,'x','',34567,'','','admin','',0,0,0,2,0,0);",
        "insert into Devices(" + cols + ") values(5,0,x,'',34567,'','','admin','',0,0,0,2,0,0,0);",
        "insert into Devices(" + cols + ") values(5,0,'x'||(select 1),'',34567,'','','admin','',0,0,0,2,0,0,0);",
        "insert into Devices(" + cols + ") values(5,0,'unterminated,'',34567,'','','admin','',0,0,0,2,0,0,0);",
        "insert into Devices(" + cols + ") values(5,0,E'41','',34567,'','','admin','',0,0,0,2,0,0,0);",
        "insert into Devices(" + cols + ") values(99999999999,0,'x','',34567,'','','admin','',0,0,0,2,0,0,0);",
        "INSERT INTO Devices(" + cols + ") VALUES" + good + ";",
    };
    for (const QString& line : hostile) {
        SCOPED_TRACE(line.toStdString());
        QTemporaryDir dir;
        CDeviceInfoManager store(dir.path(), 0);
        Pelk_DeviceInfo device = Device("kept", "1.2.3.4");
        ASSERT_TRUE(store.insertDevice(device));
        WriteBackup(dir.path(), line + "\n");
        int skipped = 0;
        EXPECT_EQ(store.importDevicesDB(dir.path(), &skipped), 0);
        EXPECT_EQ(skipped, 1);
        EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT count(*) FROM Devices").toInt(), 1);
        EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT count(*) FROM Groups").toInt(), 0);
        EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT count(*) FROM sqlite_master WHERE name='Devices'").toInt(), 1);
    }
}

TEST(DeviceBackup, MissingFileOrFolderGivesMinusOne)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    EXPECT_EQ(store.importDevicesDB(dir.path() + "/nowhere"), -1);
    EXPECT_EQ(store.exportDevicesDB(dir.path() + "/nowhere"), -1);
}
