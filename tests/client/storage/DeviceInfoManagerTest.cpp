/*
 * Tests the device store on real files in temporary folders: device and group writes, lookups,
 * devices held in memory only, and backup export and import. A CDeviceInfoManager takes a folder
 * and a mode; here mode 0 works on devices.db in that folder and mode 1 creates no such file. The
 * store also holds records in memory, so tests check the disk either with SqlValue queries or by
 * opening a second store and calling readAllDevices() before any lookup. Import tests write a
 * devices.backup themselves and then compare the returned count, the skipped count and the rows.
 */
#include "StoreTestUtil.h"

#include "base/util/TextUtils.h"
#include "storage/CDeviceInfoManager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include <sys/stat.h>

namespace {

// Leaves ID unset, as insertDevice() fills it in. The channel counts and the password are fixed so
// that tests can check them after a reload and search files for the clear text "secret".
Pelk_DeviceInfo StoredDevice(const char* name, const char* address, int group = 0)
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

// Gives an empty text when the file can't be opened, so an absent backup shows up as a failed
// comparison in the caller.
QString BackupText(const QString& folder)
{
    QFile file(folder + "/devices.backup");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The start of every line of devices.backup, up to the first value.
const QString head = "insert into Devices(ID,GroupID,Name,Address,Port,CloudID,MAC,UserName,Password,AnalogChan,"
                     "DigitalChan,AlarmChan,DeviceType,LoginType,Vendor,AlarmInputChan) values(";

// Callers supply the line ends themselves. A failed ASSERT_TRUE returns from this helper only: the
// test is marked as failed but its body carries on.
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
    // Quotes, QString::arg placeholders, non-ASCII letters and a text that would drop the table if
    // it were pasted into a statement; each has to come back unchanged.
    const char* names[] = {"Gate 'north'", "50%1 %2 done", "Caméra – Halle 東", "x'); DROP TABLE Devices; --"};
    // 63 characters plus the terminator, so Password must hold at least 64 bytes for the
    // comparison below to pass.
    const char* longPassword = "a-password-of-sixty-three-characters-that-the-old-store-cut-off";
    {
        // The block ends this store before the second one opens, so the second one can know the
        // devices from the file alone.
        CDeviceInfoManager store(dir.path(), 0);
        int n = 0;
        for (const char* name : names) {
            Pelk_DeviceInfo device = StoredDevice(name, "");
            // The first device gets port 1000 and leaves n at 1, which is why n == 1 below picks
            // the first name for the long password. After the increment n also equals the ID
            // expected from the new table, 1 to 4.
            device.Port = 1000 + n++;
            if (n == 1)
                CopyTextBounded(longPassword, device.Password);
            ASSERT_TRUE(store.insertDevice(device)) << name;
            EXPECT_EQ(device.ID, n);
        }
    }
    CDeviceInfoManager store(dir.path(), 0);
    // Fills the store's memory from the file; the count and the lookups below rely on it.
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
    // Row 2 is the second name, which kept the password "secret" from StoredDevice().
    EXPECT_FALSE(stored.contains("secret"));
    // Equal to its own upper-case form, so the stored text has no lower-case letters.
    EXPECT_EQ(stored, stored.toUpper());
}

TEST(DeviceStore, WritesReportWhatTheStatementDid)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    Pelk_DeviceInfo device = StoredDevice("cam", "10.0.0.1");
    ASSERT_TRUE(store.insertDevice(device));

    Pelk_DeviceInfo unknown = device;
    // SQLite reports success for an UPDATE or DELETE that matches no row, so the two refusals
    // below need more than the statement's own result.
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
    // insertGroup() has put the new ID into group; ten above it belongs to no group, as this is
    // the only one.
    EXPECT_FALSE(store.deleteGroup(group.ID + 10));
    EXPECT_TRUE(store.deleteGroup(group.ID));
}

TEST(DeviceStore, GroupsHoldTheDefaultGroupInMemoryOnly)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    ASSERT_TRUE(store.readAllGroups());
    auto groups = store.groups();
    // The new file has no group rows, so the single entry with ID 0 is one the store adds itself.
    // The count at the end shows that it isn't written back.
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
        Pelk_DeviceInfo device = StoredDevice(name, "");
        ASSERT_TRUE(store.insertDevice(device));
    }
    EXPECT_EQ(store.devices()[2].ID, 3);
    // Leaves IDs 2 and 3 held. The next insert gets 4, so the freed ID 1 isn't handed out again
    // here.
    ASSERT_TRUE(store.deleteDevice(1));
    Pelk_DeviceInfo d = StoredDevice("D", "");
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
    Pelk_DeviceInfo device = StoredDevice("cam", "");
    CopyTextBounded("SN123", device.CloudID);
    CopyTextBounded("00aabbccddee", device.MAC);
    ASSERT_TRUE(store.insertDevice(device));
    struct Case {
        const char* key;
        bool found;
    };
    // The key is CloudID, an underscore and MAC, and both halves must match in full. The last key
    // starts with the complete right one, so a comparison by prefix would accept it.
    const Case cases[] = {
        {"SN123_00aabbccddee", true},
        {"SN123", false},
        {"SN123_", false},
        {"_00aabbccddee", false},
        {"SN123_00aabbccddff", false},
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
        Pelk_DeviceInfo device = StoredDevice(name, "");
        ASSERT_TRUE(store.insertDevice(device));
    }
    Pelk_DeviceInfo out;
    // The store itself keeps the position of the walk: getFirstDeviceInfo() starts it and
    // getNextDeviceInfo() moves it on, with no cursor in the caller's hands.
    ASSERT_TRUE(store.getFirstDeviceInfo(out));
    EXPECT_STREQ(out.Name, "a");
    // Removes the very record that is due next. The walk must go from "a" straight to "c" and then
    // report its end with false.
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
        // The name doubles as the address, so quotes and non-ASCII text pass through two columns.
        // Group 7 is just a number here; no such group is created.
        Pelk_DeviceInfo device = StoredDevice(name, name, 7);
        ASSERT_TRUE(store.insertDevice(device));
    }
    ASSERT_EQ(store.exportDevicesDB(dir.path()), 0);
    QStringList lines = BackupText(dir.path()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines) {
        EXPECT_TRUE(
            line.startsWith("insert into Devices(ID,GroupID,Name,Address,Port,CloudID,MAC,UserName,Password,"
                            "AnalogChan,DigitalChan,AlarmChan,DeviceType,LoginType,Vendor,AlarmInputChan) values("));
        EXPECT_TRUE(line.endsWith(");"));
        EXPECT_FALSE(line.contains("secret"));
    }
    // SQL writes a quote inside a literal as two quotes, and the import has to turn them back into
    // one.
    EXPECT_TRUE(lines[1].contains("'O''Brien''s shop'"));

    // Includes the password as stored, in cipher text. The import must therefore put it back as it
    // stands; encrypting it once more would change this string.
    const QString before =
        SqlValue(dir.path() + "/devices.db", "SELECT group_concat(ID||Name||Password||GroupID, '|') FROM Devices")
            .toString();
    ASSERT_TRUE(store.Exec("DELETE FROM Devices"));
    // Starts at -1 so that the 0 expected below has to be written by the import.
    int skipped = -1;
    EXPECT_EQ(store.importDevicesDB(dir.path(), &skipped), 3);
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT group_concat(ID||Name||Password||GroupID, '|') FROM Devices")
                  .toString(),
              before);

    EXPECT_EQ(store.importDevicesDB(dir.path(), &skipped), 0); // a second import adds none
    EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT count(*) FROM Devices").toInt(), 3);

    // Reads the imported rows into memory before the lookup, which must also give the password
    // decrypted again.
    ASSERT_TRUE(store.readAllDevices());
    Pelk_DeviceInfo restored;
    ASSERT_TRUE(store.getDeviceInfoByName("O'Brien's shop", restored));
    EXPECT_STREQ(restored.Password, "secret");
    EXPECT_EQ(restored.GroupID, 7);
}

// A folder other users can write (a shared stick, /tmp): what they left at the backup's name
// gets neither the backup written through it nor read as one.
TEST(DeviceBackup, ExportReplacesALinkAndImportReadsOnlyARegularFile)
{
    QTemporaryDir dir;
    // Three folders keep the parts separate: the store's own database, the folder the backup goes
    // to, and the file that a link there points at.
    QTemporaryDir shared;
    QTemporaryDir elsewhere;
    CDeviceInfoManager store(dir.path(), 0);
    Pelk_DeviceInfo device = StoredDevice("Hall", "10.0.0.5", 0);
    ASSERT_TRUE(store.insertDevice(device));
    const QString backup = shared.path() + "/devices.backup";

    // A link to another user's file: the backup replaces the link; the file keeps its bytes.
    const QString victim = elsewhere.path() + "/chosen";
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's file\n");
    }
    // The link is named devices.backup and points at the other file. Opening that name for writing
    // would follow the link and truncate the file behind it.
    ASSERT_TRUE(QFile::link(victim, backup));
    ASSERT_EQ(store.exportDevicesDB(shared.path()), 0);
    EXPECT_FALSE(QFileInfo(backup).isSymLink());
    EXPECT_TRUE(BackupText(shared.path()).contains("'Hall'"));
    // The backup holds addresses, user names and encrypted passwords, so neither the group nor
    // others may read it, even in a folder they share.
    EXPECT_EQ(QFileInfo(backup).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    QFile original(victim);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), "someone else's file\n");

    // A link to a device, a pipe: the export refuses them and the import reads nothing.
    ASSERT_TRUE(QFile::remove(backup));
    // A plain open for reading on a pipe blocks until some process opens it for writing, so an
    // import that skipped the file type check would hang the test here instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(backup).constData(), 0666), 0);
    EXPECT_EQ(store.exportDevicesDB(shared.path()), -1);
    EXPECT_EQ(store.importDevicesDB(shared.path()), -1); // did not wait for a writer
    ASSERT_TRUE(QFile::remove(backup));
    ASSERT_TRUE(QFile::link("/dev/zero", backup));
    EXPECT_EQ(store.importDevicesDB(shared.path()), -1); // did not read without end
}

TEST(DeviceBackup, HostileLinesChangeNothing)
{
    const QString cols = "ID,GroupID,Name,Address,Port,CloudID,MAC,UserName,Password,AnalogChan,DigitalChan,AlarmChan,"
                         "DeviceType,LoginType,Vendor,AlarmInputChan";
    // A complete set of 16 values in the order of cols. Several entries below are this set with
    // one thing changed, so each is refused for that one thing.
    const QString good = "(5,0,'x','',34567,'','','admin','',0,0,0,2,0,0,0)";
    // The reader takes the form the export writes, not SQL in general. Refused are other
    // statements and tables, a second statement after a good one, wrong column or value counts
    // (one line has 15 values for 16 columns), bare words, expressions, prefixed or unclosed
    // literals, and a number too large for a 32-bit int. The last line is good SQL that differs
    // from an exported line just in its upper-case keywords.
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
        // A new folder and store per line, so that the effect of one line can't blur the counts
        // for the next.
        QTemporaryDir dir;
        CDeviceInfoManager store(dir.path(), 0);
        Pelk_DeviceInfo device = StoredDevice("kept", "1.2.3.4");
        ASSERT_TRUE(store.insertDevice(device));
        WriteBackup(dir.path(), line + "\n");
        int skipped = 0;
        EXPECT_EQ(store.importDevicesDB(dir.path(), &skipped), 0);
        EXPECT_EQ(skipped, 1);
        EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT count(*) FROM Devices").toInt(), 1);
        // Catches a line whose first statement is refused while the insert into Groups behind it
        // still runs.
        EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT count(*) FROM Groups").toInt(), 0);
        EXPECT_EQ(
            SqlValue(dir.path() + "/devices.db", "SELECT count(*) FROM sqlite_master WHERE name='Devices'").toInt(), 1);
    }
}

TEST(DeviceBackup, MissingFileOrFolderGivesMinusOne)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    // -1 means that no backup could be read or written; 0 from an import means that one was read
    // and added nothing.
    EXPECT_EQ(store.importDevicesDB(dir.path() + "/nowhere"), -1);
    EXPECT_EQ(store.exportDevicesDB(dir.path() + "/nowhere"), -1);
}

TEST(DeviceStore, UpdateChangesOnlyTheStoredFields)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    Pelk_DeviceInfo device = StoredDevice("cam", "10.0.0.1");
    ASSERT_TRUE(store.insertDevice(device));
    Pelk_DeviceInfo read;
    // This copy is taken before the login below, so its login fields are out of date by the time
    // it is passed to updateDevice().
    ASSERT_TRUE(store.getDeviceInfo(device.ID, read));

    // A login ends between the caller's read and its update.
    store.modifyDevice(device.ID, [](Pelk_DeviceInfo& d) {
        d.loginHandle = 7;
        d.loginResult = 1;
        d.connectMode = 2;
        d.upgradeHandle = 5;
        d.reserved = 1;
    });
    CopyTextBounded("cam renamed", read.Name);
    read.Port = 8000;
    // Must write the edited name and port without carrying the copy's old login fields back into
    // the held record; otherwise a finished login would be lost.
    ASSERT_TRUE(store.updateDevice(read));

    Pelk_DeviceInfo held;
    ASSERT_TRUE(store.getDeviceInfo(device.ID, held));
    EXPECT_STREQ(held.Name, "cam renamed");
    EXPECT_EQ(held.Port, 8000);
    EXPECT_EQ(held.loginHandle, 7);
    EXPECT_EQ(held.loginResult, 1);
    EXPECT_EQ(held.connectMode, 2);
    EXPECT_EQ(held.upgradeHandle, 5);
    EXPECT_EQ(held.reserved, 1);
    EXPECT_EQ(read.loginHandle, 7); // the caller sees the record as held
    Pelk_DeviceInfo byHandle;
    // The lookup by handle still finds the device, which it couldn't if the update had put the old
    // handle back.
    EXPECT_TRUE(store.getDeviceInfoByLoginHandle(7, byHandle));
    EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT Port FROM Devices WHERE ID=1").toInt(), 8000);
}

// Whether a device's stream may use Basic is kept with the device. A devices.db of an earlier
// version, without that column, still opens with its devices, which refuse Basic until told.
TEST(DeviceStore, BasicForTheStreamIsKeptPerDeviceAndEarlierFilesRefuseIt)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/devices.db";
    {
        const QString name = QStringLiteral("earlier-devices-db");
        {
            // The database and query objects live in this inner block because Qt wants none left
            // when removeDatabase() is called; otherwise it warns that the connection is still in
            // use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            // Has the 16 columns of a backup line and none for allowBasicRtsp, which the store
            // must cope with when it opens the file.
            ASSERT_TRUE(
                query.exec("CREATE TABLE Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT,GroupID INTEGER NOT NULL,"
                           "Name VARCHAR(64) NOT NULL,Address VARCHAR(32),Port INTEGER NOT NULL,CloudID VARCHAR(64),"
                           "MAC VARCHAR(32),UserName VARCHAR(64) NOT NULL,Password VARCHAR(64),AnalogChan INTEGER,"
                           "DigitalChan INTEGER,AlarmChan INTEGER,DeviceType INTEGER,LoginType INTEGER NOT NULL,"
                           "Vendor INTEGER,AlarmInputChan INTEGER)"));
            ASSERT_TRUE(query.exec(
                "INSERT INTO Devices VALUES(7,0,'old camera','10.0.0.7',80,'','','admin','',1,0,0,2,0,1,0)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    {
        CDeviceInfoManager store(dir.path(), 0);
        ASSERT_TRUE(store.readAllDevices());
        Pelk_DeviceInfo old;
        ASSERT_TRUE(store.getDeviceInfo(7, old));
        EXPECT_STREQ(old.Name, "old camera");
        EXPECT_EQ(old.Vendor, 1);
        // The old row has no value for this setting, so it has to read as 0, which refuses Basic.
        EXPECT_EQ(old.allowBasicRtsp, 0);
        old.allowBasicRtsp = 1;
        ASSERT_TRUE(store.updateDevice(old));
        Pelk_DeviceInfo fresh = StoredDevice("new camera", "10.0.0.8");
        ASSERT_TRUE(store.insertDevice(fresh));
    }
    // A second store on the same file: the 1 set on device 7 and the 0 of the new camera are read
    // from disk, not from the first store's memory.
    CDeviceInfoManager store(dir.path(), 0);
    ASSERT_TRUE(store.readAllDevices());
    Pelk_DeviceInfo read;
    ASSERT_TRUE(store.getDeviceInfo(7, read));
    EXPECT_EQ(read.allowBasicRtsp, 1);
    ASSERT_TRUE(store.getDeviceInfoByName(QStringLiteral("new camera"), read));
    EXPECT_EQ(read.allowBasicRtsp, 0) << "refused unless asked for";
}

TEST(DeviceStore, ControlCharactersInTextsAreRefused)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    Pelk_DeviceInfo kept = StoredDevice("kept", "10.0.0.1");
    ASSERT_EQ(store.addDevice(kept), CDeviceInfoManager::AddResult::Added);

    // Covers characters below 0x20, DEL at 0x7f, and U+0085, which UTF-8 stores as the two bytes
    // c2 85. A check for bytes below 0x20 alone would let the last two through. Line breaks matter
    // most for the backup, which is read line by line: one inside a name would cut its statement
    // in two.
    const char* texts[] = {"line\nbreak", "carriage\rreturn", "tab\there",
                           "bell\a",      "del\x7f",          "c1 \xc2\x85 next line"};
    for (const char* text : texts) {
        for (int field = 0; field < 6; ++field) {
            SCOPED_TRACE(std::string(text) + " in field " + std::to_string(field));
            // Puts the text into one of the six text fields chosen by field, with MAC as the
            // default case. The rest of the record stays valid, so a refusal is down to that
            // field.
            auto put = [&](Pelk_DeviceInfo& d) {
                switch (field) {
                case 0:
                    CopyTextBounded(text, d.Name);
                    break;
                case 1:
                    CopyTextBounded(text, d.Address);
                    break;
                case 2:
                    CopyTextBounded(text, d.UserName);
                    break;
                case 3:
                    CopyTextBounded(text, d.Password);
                    break;
                case 4:
                    CopyTextBounded(text, d.CloudID);
                    break;
                default:
                    CopyTextBounded(text, d.MAC);
                    break;
                }
            };
            Pelk_DeviceInfo added = StoredDevice("new", "10.0.0.2");
            put(added);
            // addDevice() names the reason, while updateDevice() just answers false.
            EXPECT_EQ(store.addDevice(added), CDeviceInfoManager::AddResult::BadText);
            Pelk_DeviceInfo edited = kept;
            put(edited);
            EXPECT_FALSE(store.updateDevice(edited));
        }
    }
    // After 36 refused adds and 36 refused edits the store still holds the one device, with its
    // name and address unchanged.
    EXPECT_EQ(store.deviceCount(), 1);
    Pelk_DeviceInfo held;
    ASSERT_TRUE(store.getDeviceInfo(kept.ID, held));
    EXPECT_STREQ(held.Name, "kept");
    EXPECT_STREQ(held.Address, "10.0.0.1");

    // Every device a store holds survives the backup's round trip.
    ASSERT_EQ(store.exportDevicesDB(dir.path()), 0);
    ASSERT_TRUE(store.Exec("DELETE FROM Devices"));
    int skipped = -1;
    EXPECT_EQ(store.importDevicesDB(dir.path(), &skipped), 1);
    EXPECT_EQ(skipped, 0);
}

TEST(DeviceStore, InsertAndReloadLeaveTheirErrorLogLines)
{
    // Declared before the stores so that it also collects the lines they log.
    StoreReports reports;
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    Pelk_DeviceInfo device = StoredDevice("cam", "");
    ASSERT_TRUE(store.insertDevice(device));
    ASSERT_TRUE(store.readAllDevices());
    // Mode 1 on a subfolder that the test doesn't create; the insert must work all the same.
    CDeviceInfoManager cloud(dir.path() + "/cloud", 1);
    ASSERT_TRUE(cloud.insertDevice(device));
    const QStringList lines = reports.Lines();
    // The number in the line is the store's mode. QStringList::contains() compares whole lines, so
    // the exact wording, including "real" further down, is part of what is checked.
    EXPECT_TRUE(lines.contains("database insert device, type = 0")) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains("database insert device, type = 1")) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains("real all devices from db, query size = 1")) << lines.join('|').toStdString();
}

TEST(DeviceBackup, StoresThatTakeNoImportSayNoAndCreateNothing)
{
    QTemporaryDir dir;
    const QString line = head + "5,0,'x','',34567,'','','admin','',0,0,0,2,0,0,0);\n";
    // The line is well formed, so the refusals below come from the state of the store and not from
    // the backup.
    WriteBackup(dir.path(), line);
    {
        CDeviceInfoManager cloud(dir.path(), 1);
        EXPECT_EQ(cloud.importDevicesDB(dir.path()), -1);
    }
    EXPECT_FALSE(QFile::exists(dir.path() + "/devices.db"));

    StoreReports reports; // the damaged file's report stays out of the test's output
    {
        QFile damaged(dir.path() + "/devices.db");
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        // These bytes are no SQLite header, so the store constructed below exists but isn't open.
        damaged.write(QByteArray(8192, '\x42'));
    }
    CDeviceInfoManager local(dir.path(), 0);
    ASSERT_FALSE(local.IsOpen());
    EXPECT_EQ(local.importDevicesDB(dir.path()), -1);
    // Nor does its export empty a good backup.
    EXPECT_EQ(local.exportDevicesDB(dir.path()), -1);
    // The export has to give up before it replaces or truncates the old backup; the line written
    // at the start is still there in full.
    EXPECT_EQ(BackupText(dir.path()), line);
}

TEST(DeviceBackup, InsertsFailingForAnotherReasonThanATakenIdAreRefused)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    Pelk_DeviceInfo present = StoredDevice("present", "");
    ASSERT_TRUE(store.insertDevice(present));
    // Makes one insert fail although its ID is free. The import must tell this apart from a taken
    // ID, where the device counts as already present.
    ASSERT_TRUE(store.Exec("CREATE TRIGGER refuse BEFORE INSERT ON Devices WHEN NEW.Name='bad' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    WriteBackup(dir.path(),
                head + "1,0,'present','',1,'','','admin','',0,0,0,2,0,0,0);\n" // id taken: here already
                    + head + "2,0,'bad','',1,'','','admin','',0,0,0,2,0,0,0);\n" + head
                    + "3,0,'good','',1,'','','admin','',0,0,0,2,0,0,0);\n");
    int skipped = -1;
    // Of the three lines, ID 1 is taken and counts neither as added nor as skipped, ID 2 is
    // refused by the trigger and is the one skipped, and ID 3 is the one added. The failure in the
    // middle doesn't stop the line after it.
    EXPECT_EQ(store.importDevicesDB(dir.path(), &skipped), 1);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT group_concat(Name, ',') FROM Devices").toString(),
              "present,good");
}

TEST(DeviceBackup, AnOverlongLineIsRefusedWhole)
{
    const QString smuggled = head + "9,0,'smuggled','',1,'','','admin','',0,0,0,2,0,0,0);";
    // The smuggled statement starts where a reader in 64 KiB pieces would start a new "line".
    for (int padding : {65535, 65536, 3 * 65536 - 1, 3 * 65536}) {
        SCOPED_TRACE(padding);
        QTemporaryDir dir;
        CDeviceInfoManager store(dir.path(), 0);
        WriteBackup(dir.path(),
                    head + "1,0,'first','',1,'','','admin','',0,0,0,2,0,0,0);\n" + QString(padding, 'x') + smuggled
                        + "\n" + head + "2,0,'last','',1,'','','admin','',0,0,0,2,0,0,0);\n");
        int skipped = -1;
        EXPECT_EQ(store.importDevicesDB(dir.path(), &skipped), 2);
        // The long line counts as a single refusal, however many pieces it is read in, and the
        // good lines before and after it are still imported.
        EXPECT_EQ(skipped, 1);
        EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT group_concat(Name, ',') FROM Devices").toString(),
                  "first,last");
    }
}

TEST(DeviceBackup, ImportStopsAtTheDeviceLimit)
{
    QTemporaryDir dir;
    CDeviceInfoManager store(dir.path(), 0);
    // Takes ID 1, so the first line of the backup below finds its device already here.
    Pelk_DeviceInfo present = StoredDevice("present", "");
    ASSERT_TRUE(store.insertDevice(present));
    QString text;
    for (int id = 1; id <= 5000; ++id)
        text += CDeviceInfoManager::BackupLine(
                    {id, 0, QString("cam %1").arg(id), "", 1, "", "", "admin", "", 0, 0, 0, 2, 0, 0, 0})
            + '\n';
    WriteBackup(dir.path(), text);
    int skipped = -1;
    // The device already here uses one place. With a limit of 1000, for example, 999 lines would
    // be added, one would be already present, and 5000 - 1000 = 4000 would be skipped.
    EXPECT_EQ(store.importDevicesDB(dir.path(), &skipped), CDeviceInfoManager::kMaxDevices - 1);
    EXPECT_EQ(skipped, 5000 - CDeviceInfoManager::kMaxDevices);
    EXPECT_EQ(SqlValue(dir.path() + "/devices.db", "SELECT count(*) FROM Devices").toInt(),
              CDeviceInfoManager::kMaxDevices);
    // Again: the devices already here are no refusals, the rest still are.
    EXPECT_EQ(store.importDevicesDB(dir.path(), &skipped), 0);
    // The store is full now, yet lines whose IDs it holds must still count as present. If the
    // limit were applied before looking at the ID, all 5000 lines would be reported as skipped.
    EXPECT_EQ(skipped, 5000 - CDeviceInfoManager::kMaxDevices);
}
