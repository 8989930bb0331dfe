#include "StoreTestUtil.h"

#include "storage/CAlarmManager.h"
#include "storage/CDeviceInfoManager.h"
#include "storage/CUserInfoManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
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

namespace {

// What `body` returns when run in a child process as a user without rights to this process's
// files, as an operator's account meets root's: root passes every permission bit. A plain
// user is refused by the bits of its own files as well, so the child keeps it.
QString AsAnotherUser(const std::function<QString()>& body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const gid_t nobody = 65534;
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0
                || ::setresuid(nobody, nobody, nobody) != 0))
            ::_exit(2);
        const QByteArray told = body().toUtf8();
        const bool written = ::write(pipeFds[1], told.constData(), told.size()) == told.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeFds[1]);
    QByteArray told;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0)
        told.append(chunk, static_cast<qsizetype>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child failed");
    return QString::fromUtf8(told);
}

} // namespace

// Each way a device list's file can be out of this user's reach: the store names the file and
// the system's own reason (not "not a regular file" for a file the user may not reach), reads
// what it may, and an add it cannot keep names the file and why.
TEST(SqlStore, AFileOutOfReachIsNamedWithTheReason)
{
    struct Case {
        const char* what;
        // Makes the case in `folder` (devices.db holds the device "gate" first); the path the
        // store opens, relative to `folder`.
        std::function<bool(const QString& folder)> make;
        QString opened;
        bool anotherUser;
        bool readsGate; // the file's device is listed
        QString reason;
    };
    const auto chmodOf = [](const QString& path, mode_t mode) {
        return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    };
    const QString notRegular = QStringLiteral("not a regular file (a link, a folder, a pipe or a device)");
    const Case cases[] = {
        {"a folder on its way closed to the user", [&](const QString& folder) { return chmodOf(folder + "/data", 0); },
         "data", true, false, "no permission to reach it (a folder on its way is closed to this user)"},
        {"a file the user may not read", [&](const QString& folder) { return chmodOf(folder + "/data/devices.db", 0); },
         "data", true, false, "no permission to read it"},
        {"a file the user may only read",
         [&](const QString& folder) { return chmodOf(folder + "/data/devices.db", 0444); }, "data", true, true,
         "no permission to write it"},
        {"a folder the user may not add to",
         [&](const QString& folder) {
             return QFile::remove(folder + "/data/devices.db") && chmodOf(folder + "/data", 0555);
         },
         "data", true, false, "no permission to create it"},
        {"a path through a file", [](const QString&) { return true; }, "data/devices.db", false, false,
         "a part of its path is not a folder"},
        {"a named pipe",
         [](const QString& folder) {
             return QFile::remove(folder + "/data/devices.db")
                 && ::mkfifo(QFile::encodeName(folder + "/data/devices.db").constData(), 0600) == 0;
         },
         "data", false, false, notRegular},
        {"a link to a database",
         [](const QString& folder) {
             return QFile::rename(folder + "/data/devices.db", folder + "/elsewhere.db")
                 && QFile::link(folder + "/elsewhere.db", folder + "/data/devices.db");
         },
         "data", false, false, notRegular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Reachable for the other user down to the case's own folder.
        ASSERT_TRUE(chmodOf(dir.path(), 0755));
        const QString data = dir.path() + "/data";
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(chmodOf(data, 0777));
        {
            CDeviceInfoManager store(data, 0);
            Pelk_DeviceInfo gate;
            std::strcpy(gate.Name, "gate");
            ASSERT_EQ(store.addDevice(gate), CDeviceInfoManager::AddResult::Added);
        }
        ASSERT_TRUE(chmodOf(data + "/devices.db", 0644));
        ASSERT_TRUE(c.make(dir.path()));
        const QString folder = dir.path() + "/" + c.opened;
        const QString file = folder + "/devices.db";

        const auto told = [&] {
            StoreReports reports;
            CDeviceInfoManager store(folder, 0);
            store.readAllDevices();
            Pelk_DeviceInfo device;
            std::strcpy(device.Name, "door");
            const bool refused = store.addDevice(device) == CDeviceInfoManager::AddResult::StoreFailed;
            Pelk_DeviceInfo held;
            return QStringList{reports.Events().join(" | "), store.getDeviceInfoByName("gate", held) ? "gate" : "",
                               refused ? store.addFailure() : "added"}
                .join('\n');
        };
        const QStringList result = (c.anotherUser ? AsAnotherUser(told) : told()).split('\n');
        ASSERT_EQ(result.size(), 3) << result.join('\n').toStdString();
        // The start's report: the file and the reason, said once.
        EXPECT_EQ(result[0].count(file + ": "), 1) << result[0].toStdString();
        EXPECT_TRUE(result[0].contains(file + ": " + c.reason)) << result[0].toStdString();
        EXPECT_EQ(result[1] == "gate", c.readsGate);
        // The add's own failure: the file and the reason again, from the moment of the add.
        EXPECT_TRUE(result[2].startsWith(file + ": " + c.reason)) << result[2].toStdString();
        chmodOf(data, 0700);
    }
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
