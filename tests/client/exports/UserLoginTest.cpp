/*
 * Drives the exported login, user, device and update calls through a started library and checks
 * their result codes, the events they raise, the files under the base folder and the log. Local
 * accounts are tested on the shared fixture alone; cloud accounts and update checks also talk to a
 * loopback HTTP server that answers as a small fake service. Order matters throughout: a server is
 * started before its address is passed on, settings are written before the call that reads them,
 * and another user is logged in before a user's folder is renamed or removed. Log texts are read
 * only after the log thread has written them out.
 */
#include "ContextTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "api/PelkClient.h"
#include "base/util/TextUtils.h"

#include "CLoopbackHttpServer.h"
#include "CTestCertificates.h"
#include "FileMode.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cstring>
#include <memory>

namespace {

using Reply = CLoopbackHttpServer::Reply;
using Request = CLoopbackHttpServer::Request;

// Only the body is set, so the other fields of the reply keep their defaults.
Reply Json(const QJsonObject& object)
{
    Reply reply;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    return reply;
}

// A cloud account "carol"/"pw" with three devices; every device operation gets
// `deviceAnswer` as its result.
struct FakeCloud {
    // This reaches only the device operations. The list request ignores it, so a cloud that
    // refuses every change still lets carol log in.
    int deviceAnswer = 1;
    QString updateUrl = QStringLiteral("http://127.0.0.1/o.bin");
    // The checks run in a fixed order: update path, user, password, then operation. It is const
    // and changes nothing, so one object can answer any number of requests.
    Reply operator()(const Request& request) const
    {
        // A body that is no JSON object becomes an empty one and so ends at the unknown-user
        // answer below.
        QJsonObject q = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        // Update requests are answered before the account checks because they carry no credentials
        // and would otherwise be refused as an unknown user. The rfind from position 0 is a prefix
        // test.
        if (request.path.rfind("/update/", 0) == 0)
            return Json({{"status", 1}, {"version", "2.0.0"}, {"url", updateUrl}, {"notes", "new"}});
        if (q.value("user").toString() != "carol")
            return Json({{"result", ZELTCLOUD_ERR_NO_USER}});
        // The user is checked before the password, so mallory with the right password still gets
        // the unknown-user code and carol with a wrong one gets the password code.
        if (q.value("password").toString() != "pw")
            return Json({{"result", ZELTCLOUD_ERR_BAD_PASSWORD}});
        if (request.path == "/cloud/v1/devices/list") {
            QJsonArray list;
            for (const char* serial : {"SN1", "SN2", "SN3"})
                list.append(QJsonObject{{"serial", serial},
                                        {"name", QString("cam-") + serial},
                                        {"deviceUser", "admin"},
                                        {"devicePassword", "x"}});
            return Json({{"result", 1}, {"devices", list}});
        }
        return Json({{"result", deviceAnswer}});
    }
};

// A devices.backup with one device in `folder`.
void WriteDeviceBackup(const QString& folder)
{
    // The folder must exist already, since opening a file does not create its parents. A failed
    // ASSERT here leaves only this helper; the calling test goes on.
    QFile file(folder + "/devices.backup");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        "insert into Devices(ID,GroupID,Name,Address,Port,CloudID,MAC,UserName,Password,AnalogChan,DigitalChan,"
        "AlarmChan,DeviceType,LoginType,Vendor,AlarmInputChan) values(5,0,'x','',34567,'','','admin','',0,0,0,2,0,0,0);\n");
}

} // namespace

// The refusals come first and the one accepted login last, so each refusal is met while nobody is
// logged in.
TEST_F(ContextFixture, LoginResultCodes)
{
    struct Case {
        const char* name;
        const char* password;
        int type;
        const char* server;
        int expected;
    };
    // Passwords are compared with their case, so "Tovek" gives -7. A null password counts as a
    // wrong one (-7) and a null name as an unknown user (-8). A cloud login (type 1) without a
    // server gives -1, type 2 gives -25 and the unknown type 7 gives 0.
    const Case cases[] = {
        {"nobody", "tovek", 0, nullptr, -8}, {"admin", "Tovek", 0, nullptr, -7}, {"admin", "", 0, nullptr, -7},
        {"admin", nullptr, 0, nullptr, -7},  {nullptr, "x", 0, nullptr, -8},     {"carol", "pw", 1, nullptr, -1},
        {"carol", "pw", 2, nullptr, -25},    {"carol", "pw", 7, nullptr, 0},     {"admin", "tovek", 0, nullptr, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Login(c.name, c.password, c.type, c.server), c.expected)
            << (c.name ? c.name : "(null)") << " type " << c.type;
}

TEST_F(ContextFixture, LocalLoginMakesOwnerOnlyFoldersAndLoadsOnce)
{
    // Before any login the call still succeeds, but it yields a user with ID 0, who holds no
    // rights.
    Pelk_UserInfo before;
    ASSERT_EQ(Pelk_Client_GetLoginedUser(&before), 1);
    EXPECT_EQ(before.ID, 0);
    EXPECT_FALSE(Pelk_Client_GetUserPower(0));

    ASSERT_EQ(Login("admin", "tovek"), 1);
    // Exactly one 3/21 event is expected for the whole test; the count after the second login is
    // compared with this one.
    ASSERT_TRUE(WaitForEvents(3, 21, 1));
    const QString folder = m_base.Path() + "/data/users/admin";
    // The modes are octal: 0700 lets only the owner enter a folder and 0600 lets only the owner
    // read or write a file. The parent folder is checked too, because it guards everything below
    // it.
    EXPECT_EQ(FileMode(m_base.Path() + "/data"), 0700);
    EXPECT_EQ(FileMode(folder), 0700);
    EXPECT_EQ(FileMode(folder + "/devices.db"), 0600);
    EXPECT_EQ(FileMode(folder + "/alarmSetting.db"), 0600);

    Pelk_UserInfo user;
    ASSERT_EQ(Pelk_Client_GetLoginedUser(&user), 1);
    EXPECT_STREQ(user.Name, "admin");
    EXPECT_EQ(user.accountKind, 0);
    EXPECT_TRUE(Pelk_Client_GetUserPower(9));

    ASSERT_EQ(Login("admin", "tovek"), 1); // the same user again: nothing reloads
    EXPECT_EQ(Count(3, 21), 1);
    EXPECT_EQ(Pelk_Client_GetLoginedUser(nullptr), -1);
}

TEST_F(ContextFixture, RightsBitsFollowTheLoggedInUser)
{
    struct Case {
        int rights;
        int bit;
        bool expected;
    };
    // A right is one bit of the mask: 512 is 2 to the power 9, so bit 9 is set, while 511 fills
    // bits 0 to 8 and leaves it clear. Bits 32 and -1 lie outside a 32-bit mask and must answer
    // false even when the mask is 65535.
    const Case cases[] = {{512, 9, true}, {511, 9, false},    {65535, 3, true},
                          {0, 3, false},  {65535, 32, false}, {65535, -1, false}};
    int n = 0;
    for (const Case& c : cases) {
        // Each row needs a name of its own, because adding a taken name is refused and the rights
        // asked for are those of the user just logged in.
        std::string name = "user" + std::to_string(n++);
        ASSERT_GT(Pelk_Client_AddUser(name.c_str(), "pw", c.rights), 0);
        ASSERT_EQ(Login(name.c_str(), "pw"), 1);
        EXPECT_EQ(Pelk_Client_GetUserPower(c.bit), c.expected) << c.rights << " bit " << c.bit;
    }
}

TEST_F(ContextFixture, UserExportResultCodes)
{
    EXPECT_EQ(Pelk_Client_AddUser(nullptr, "x", 1), -1);
    // A taken name gives -38 when a user is added, but -2 when a user is renamed to it further
    // down.
    EXPECT_EQ(Pelk_Client_AddUser("admin", "x", 1), -38);
    // A user's name becomes the name of a folder under data/users, so a name that carries a path
    // separator is refused before it can point elsewhere.
    EXPECT_EQ(Pelk_Client_AddUser("../escape", "x", 1), -1);
    EXPECT_EQ(Pelk_Client_AddUser("a/b", "x", 1), -1);
    int dora = Pelk_Client_AddUser("dora", "pw", 3);
    EXPECT_GT(dora, 0);
    EXPECT_TRUE(Pelk_Client_CheckUserExist("dora"));
    EXPECT_FALSE(Pelk_Client_CheckUserExist(nullptr));
    // The target name is taken here, the user to edit is unknown in the next line (-8), and the
    // new name is null in the one after (-1).
    EXPECT_EQ(Pelk_Client_EditUser("dora", "admin", "pw", 3), -2);
    EXPECT_EQ(Pelk_Client_EditUser("ghost", "ghost2", "pw", 3), -8);
    EXPECT_EQ(Pelk_Client_EditUser("dora", nullptr, "pw", 3), -1);
    EXPECT_EQ(Pelk_Client_EditUser("dora", "dorothea", "pw2", 7), 1);
    // Logging in with the new name and the new password shows that the edit took both.
    EXPECT_EQ(Login("dorothea", "pw2"), 1);
    EXPECT_EQ(Pelk_Client_RemoveUser("ghost"), -8);
    EXPECT_EQ(Pelk_Client_RemoveUser(nullptr), -1);
    // The user being removed is the one logged in; the removal still succeeds, and the walk below
    // finds the administrator alone.
    EXPECT_EQ(Pelk_Client_RemoveUser("dorothea"), 1);
    EXPECT_EQ(Pelk_Client_AddDeviceToUser(), -25);
    EXPECT_EQ(Pelk_Client_RemoveDeviceFromUser(), -25);

    Pelk_UserInfo user;
    ASSERT_EQ(Pelk_Client_GetFirstUser(&user), 1);
    EXPECT_STREQ(user.Name, "admin");
    // 0 marks the end of the walk, so no user but admin is left.
    EXPECT_EQ(Pelk_Client_GetNextUser(&user), 0);
}

// A user's devices and settings lie in a folder named after the user: a rename takes them along.
TEST_F(ContextFixture, RenameMovesTheUsersDataFolder)
{
    ASSERT_EQ(Login("admin", "tovek"), 1);
    ASSERT_GT(Pelk_Client_AddUser("bob", "bpw", 1), 0);
    ASSERT_EQ(Login("bob", "bpw"), 1);
    ASSERT_GT(Pelk_Client_AddDeviceByIP("10.0.0.1", 34567, "admin", "pw", 0, "B-cam", 0), 0);
    // The administrator logs in again so that bob's stores are closed; the folder of the logged-in
    // user cannot be moved and the rename would be refused.
    ASSERT_EQ(Login("admin", "tovek"), 1);

    EXPECT_EQ(Pelk_Client_EditUser("bob", "robert", "rpw", 1), 1);
    EXPECT_FALSE(QFile::exists(m_base.Path() + "/data/users/bob"));
    EXPECT_TRUE(QFile::exists(m_base.Path() + "/data/users/robert/devices.db"));
    ASSERT_EQ(Login("robert", "rpw"), 1);
    Pelk_DeviceInfo device;
    // The device was stored under the old name and is read back under the new one, so the folder
    // was moved with its contents and not made afresh.
    ASSERT_EQ(Pelk_Client_GetFirstDevice(&device), 1);
    EXPECT_STREQ(device.Name, "B-cam");
}

// A removed user's devices (with their passwords) and settings go with the user: a user added
// later under the same name starts empty, and a rename to the name is no longer refused.
TEST_F(ContextFixture, ARemovedUsersDataGoesWithTheUser)
{
    ASSERT_EQ(Login("admin", "tovek"), 1);
    ASSERT_GT(Pelk_Client_AddUser("erin", "epw", 1), 0);
    ASSERT_GT(Pelk_Client_AddUser("fred", "fpw", 1), 0);
    ASSERT_EQ(Login("erin", "epw"), 1);
    ASSERT_GT(Pelk_Client_AddDeviceByIP("10.0.0.1", 34567, "admin", "secret", 0, "E-cam", 0), 0);
    // With erin still logged in, her folder would be in use and would survive the removal, as the
    // end of this test shows.
    ASSERT_EQ(Login("admin", "tovek"), 1);

    ASSERT_EQ(Pelk_Client_RemoveUser("erin"), 1);
    EXPECT_FALSE(QFile::exists(m_base.Path() + "/data/users/erin"));
    // This rename succeeds only because erin's folder is gone; a folder left behind would make it
    // fail with PELK_ERR_FOLDER_EXISTS.
    EXPECT_EQ(Pelk_Client_EditUser("fred", "erin", "fpw", 1), 1);
    ASSERT_EQ(Login("erin", "fpw"), 1);
    Pelk_DeviceInfo device;
    // 0 means an empty list: the removed user's E-cam has not passed to the new holder of the
    // name.
    EXPECT_EQ(Pelk_Client_GetFirstDevice(&device), 0);

    // The logged-in user's folder is in use and stays.
    EXPECT_EQ(Pelk_Client_RemoveUser("erin"), 1);
    EXPECT_TRUE(QFile::exists(m_base.Path() + "/data/users/erin"));
}

// The account kind belongs to the logged-in user, not to the process: a library started again
// is before any login.
TEST_F(ContextFixture, ALibraryStartedAgainIsBeforeAnyLogin)
{
    // The cloud user is set in the context directly, so the test needs no server and no login.
    Pelk_UserInfo cloud;
    CopyTextBounded("cloudy", cloud.Name);
    cloud.accountKind = CLoggedInUser::CloudAccount;
    ASSERT_TRUE(ClientContext()->SetUser(cloud));
    ASSERT_EQ(CClientContext::AccountKind(), CLoggedInUser::CloudAccount);
    ResetLibrary();
    // Had the kind been kept outside the context that the reset ends, it would still read
    // CloudAccount here.
    EXPECT_EQ(CClientContext::AccountKind(), CLoggedInUser::LocalAccount);
}

TEST_F(ContextFixture, RenameIsRefusedWhereTheDataFolderCannotMove)
{
    ASSERT_EQ(Login("admin", "tovek"), 1);
    ASSERT_GT(Pelk_Client_AddUser("carl", "cpw", 1), 0);
    // A folder of the new name, left by a removed user, is never merged into, and the caller
    // hears why.
    ASSERT_TRUE(QDir().mkpath(m_base.Path() + "/data/users/dave"));
    EXPECT_EQ(Pelk_Client_EditUser("carl", "dave", "cpw", 1), PELK_ERR_FOLDER_EXISTS);
    // The refusal must leave the user list as it was: the old name still exists and the new one
    // was not entered.
    EXPECT_TRUE(Pelk_Client_CheckUserExist("carl"));
    EXPECT_FALSE(Pelk_Client_CheckUserExist("dave"));
    // The logged-in user's stores are open in its folder: the name stays, the password may change.
    EXPECT_EQ(Pelk_Client_EditUser("admin", "boss", "tovek", 65535), -1);
    // Keeping the name means no folder has to move, so this edit is accepted although admin is
    // logged in.
    EXPECT_EQ(Pelk_Client_EditUser("admin", "admin", "new", 65535), 1);
    EXPECT_EQ(Login("admin", "new"), 1);
    // A taken name is reported as such before any folder is looked at.
    EXPECT_EQ(Pelk_Client_EditUser("carl", "admin", "cpw", 1), -2);
}

TEST_F(ContextFixture, AnotherUserNeverSeesTheFirstUsersDevices)
{
    ASSERT_EQ(Login("admin", "tovek"), 1);
    ASSERT_GT(Pelk_Client_AddDeviceByIP("10.0.0.1", 34567, "admin", "pw", 0, "A-cam", 0), 0);
    ASSERT_GT(Pelk_Client_AddUser("bob", "bpw", 1), 0);

    ASSERT_EQ(Login("bob", "bpw"), 1);
    Pelk_DeviceInfo device;
    EXPECT_EQ(Pelk_Client_GetFirstDevice(&device), 0);
    // Both users store the same address, so only the names tell which list a device was read from.
    ASSERT_GT(Pelk_Client_AddDeviceByIP("10.0.0.1", 34567, "admin", "pw", 0, "B-cam", 0), 0);

    ASSERT_EQ(Login("admin", "tovek"), 1);
    ASSERT_EQ(Pelk_Client_GetFirstDevice(&device), 1);
    EXPECT_STREQ(device.Name, "A-cam");
    // A second device here would mean that bob's B-cam had found its way into the administrator's
    // list.
    EXPECT_EQ(Pelk_Client_GetNextDevice(&device), 0);
    EXPECT_TRUE(QFile::exists(m_base.Path() + "/data/users/bob/devices.db"));
}

TEST_F(ContextFixture, DamagedDeviceFileGivesAMessageNotACrash)
{
    const QString folder = m_base.Path() + "/data/users/admin";
    // No login has made the folder yet. It is built by hand so that the damaged file is in place
    // before the login opens it.
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile file(folder + "/devices.db");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, '\x42'));
    }
    // The login itself succeeds, since the user is known from another file; only the device list
    // is unusable.
    ASSERT_EQ(Login("admin", "tovek"), 1);
    ASSERT_TRUE(WaitForEvents(3, 21, 1));
    bool reported = false;
    // Messages for the user arrive as events of type 7; the test looks for one that names the file
    // and leaves the rest of the wording open.
    for (const Event& e : Events())
        reported = reported || (e.type == 7 && e.text.find("devices.db") != std::string::npos);
    EXPECT_TRUE(reported);
    // The add is refused as one the device list cannot take, naming the file.
    EXPECT_EQ(Pelk_Client_AddDeviceByIP("10.0.0.9", 34567, nullptr, nullptr, 0, nullptr, 0),
              PELK_ERR_DEVICE_LIST_WRITE);
    char why[512] = {};
    ASSERT_EQ(Pelk_Client_GetDeviceListWriteError(why, sizeof why), 1);
    EXPECT_NE(std::string(why).find("devices.db"), std::string::npos) << why;
    // Nothing can be imported into it, and the caller hears so.
    WriteDeviceBackup(folder);
    EXPECT_EQ(Pelk_Client_ImportDevicesDB(folder), -1);
}

// The limit is 63 bytes for both name and password: 63 are accepted and usable for a login, 70 are
// refused whole.
TEST_F(ContextFixture, UserTextsThatWouldBeCutAreRefused)
{
    const std::string fits(63, 'u');
    const std::string longer(70, 'v');
    EXPECT_EQ(Pelk_Client_AddUser(longer.c_str(), "pw", 1), -1);
    EXPECT_EQ(Pelk_Client_AddUser("quinn", longer.c_str(), 1), -1);
    // Had the long name been cut and stored, a user with its first 63 characters would exist now.
    EXPECT_FALSE(Pelk_Client_CheckUserExist(longer.substr(0, 63).c_str()));
    EXPECT_FALSE(Pelk_Client_CheckUserExist("quinn"));

    ASSERT_GT(Pelk_Client_AddUser(fits.c_str(), fits.c_str(), 1), 0);
    EXPECT_EQ(Login(fits.c_str(), fits.c_str()), 1);
    EXPECT_EQ(Pelk_Client_EditUser(fits.c_str(), longer.c_str(), "pw", 1), -1);
    EXPECT_EQ(Pelk_Client_EditUser(fits.c_str(), "quinn", longer.c_str(), 1), -1);
    EXPECT_TRUE(Pelk_Client_CheckUserExist(fits.c_str()));
    // After two refused edits the old name and password still log in, so neither edit was applied
    // in part.
    EXPECT_EQ(Login(fits.c_str(), fits.c_str()), 1);
}

// Fixture for tests that need a cloud or update service. It owns the cloud server and holds its
// address, both empty until StartCloud is called, which some tests never do.
class CloudLoginTest : public ContextFixture
{
protected:
    // The address is taken only once the server runs. A second call replaces the server and the
    // address, so the test that calls this in a loop stops the old server first.
    void StartCloud(FakeCloud cloud = {})
    {
        m_server = std::make_unique<CLoopbackHttpServer>(cloud);
        ASSERT_TRUE(m_server->Start());
        m_address = m_server->Address();
    }
    void TearDown() override
    {
        // The library goes down first, while its service can still answer. The CA file is then
        // cleared because it is set for the client library as a whole and would carry over into
        // the next test.
        ContextFixture::TearDown();
        ZeltCloudClient_SetCaFile(nullptr);
        if (m_server)
            m_server->Stop();
    }
    // Makes `server` (not started yet) an https:// service whose private authority the
    // configuration trusts; the update service is asked over TLS only.
    void ServeTls(CLoopbackHttpServer& server)
    {
        CTestCertificates authority(m_base.Path().toStdString(), "updates");
        ASSERT_TRUE(authority.IsValid());
        CTestCertificates::Issued certificate;
        ASSERT_TRUE(authority.Issue("updates", "IP:127.0.0.1", certificate));
        ASSERT_TRUE(server.UseTls(certificate.certFile, certificate.keyFile));
        // The settings object writes config.ini at the latest when it is destroyed at the end of
        // this function, so the value is on disk before the library looks for it.
        QSettings settings(m_base.Path() + "/config.ini", QSettings::IniFormat);
        settings.setValue("Cloud/CaFile", QString::fromStdString(authority.CaFile()));
    }
    // Starts `server` as the update service the configuration names.
    void StartUpdateService(CLoopbackHttpServer& server)
    {
        // TLS has to be set up before the server starts. The wrapper is needed because a failed
        // ASSERT inside ServeTls returns from that helper only, and this function would go on with
        // a server lacking its certificate.
        ASSERT_NO_FATAL_FAILURE(ServeTls(server));
        ASSERT_TRUE(server.Start());
        QSettings settings(m_base.Path() + "/config.ini", QSettings::IniFormat);
        settings.setValue("Cloud/UpdateServer", QString::fromStdString("https://" + server.Address()));
    }
    std::unique_ptr<CLoopbackHttpServer> m_server;
    // Kept as a member so that the pointers tests take with c_str() stay valid for the whole test,
    // as long as StartCloud is not called again.
    std::string m_address;
};

TEST_F(CloudLoginTest, AcceptedAccountBringsItsDevices)
{
    StartCloud();
    ASSERT_EQ(Login("carol", "pw", 1, m_address.c_str()), 1);
    ASSERT_TRUE(WaitForEvents(3, 21, 1));
    Pelk_UserInfo user;
    Pelk_Client_GetLoginedUser(&user);
    EXPECT_EQ(user.accountKind, 1);
    // 65535 sets all sixteen low rights bits, so a cloud account holds every right that mask can
    // express.
    EXPECT_EQ(user.Right, 65535);

    Pelk_DeviceInfo devices[8];
    // On the way in, count is the room in the array; the result of the call is the number of
    // devices, three here.
    int count = 8;
    ASSERT_EQ(Pelk_Client_GetLocalDeviceList(0, devices, &count), 3);
    for (int i = 0; i < 3; ++i) {
        // IDs are given from 1 upwards in the order of the service's list, so SN1 to SN3 become 1
        // to 3.
        EXPECT_EQ(devices[i].ID, i + 1);
        EXPECT_EQ(devices[i].LoginType, 2);
        EXPECT_EQ(devices[i].GroupID, 0);
        EXPECT_EQ(FieldString(devices[i].Name), "cam-SN" + std::to_string(i + 1));
    }
    EXPECT_TRUE(QDir(m_base.Path() + "/data/cloudusers/carol").exists());
    // The devices of a cloud account come from the service at login. The folder is made, but no
    // device file is written into it.
    EXPECT_FALSE(QFile::exists(m_base.Path() + "/data/cloudusers/carol/devices.db"));
}

TEST_F(CloudLoginTest, ImportIntoACloudAccountIsRefusedAndCreatesNothing)
{
    StartCloud();
    ASSERT_EQ(Login("carol", "pw", 1, m_address.c_str()), 1);
    const QString folder = m_base.Path() + "/data/cloudusers/carol";
    WriteDeviceBackup(folder);
    EXPECT_EQ(Pelk_Client_ImportDevicesDB(folder), -1);
    EXPECT_FALSE(QFile::exists(folder + "/devices.db"));
    Pelk_DeviceInfo devices[8];
    int count = 8;
    // Still the three devices of the service: the backup's row would have made it four.
    EXPECT_EQ(Pelk_Client_GetLocalDeviceList(0, devices, &count), 3);
}

TEST_F(CloudLoginTest, RefusedOrUnreachableAccountKeepsThePreviousUser)
{
    StartCloud();
    ASSERT_EQ(Login("admin", "tovek"), 1);
    ASSERT_GT(Pelk_Client_AddDeviceByIP("10.0.0.1", 34567, nullptr, nullptr, 0, "kept", 0), 0);

    std::string down;
    {
        // This server is started only to obtain an address and is gone at the end of the block, so
        // a login there finds nobody listening. Its null handler is never needed.
        CLoopbackHttpServer gone(nullptr);
        ASSERT_TRUE(gone.Start());
        down = gone.Address();
    }
    CLoopbackHttpServer garbage([](const Request&) {
        Reply r;
        // The raw text is sent in place of a whole HTTP reply, so the client connects but cannot
        // parse what it gets.
        r.raw = "garbage";
        return r;
    });
    ASSERT_TRUE(garbage.Start());
    const std::string garbageAddress = garbage.Address();

    struct Case {
        const char* name;
        const char* password;
        const char* server;
        int expected;
    };
    // An answer that refuses keeps its own code, -7 or -8. A dead server, an unreadable reply and
    // an empty address all give -5.
    const Case cases[] = {
        {"carol", "wrong", m_address.c_str(), -7},
        {"mallory", "pw", m_address.c_str(), -8},
        {"carol", "pw", down.c_str(), -5},
        {"carol", "pw", garbageAddress.c_str(), -5},
        {"carol", "pw", "", -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(Login(c.name, c.password, 1, c.server), c.expected);
        Pelk_UserInfo user;
        Pelk_Client_GetLoginedUser(&user);
        EXPECT_STREQ(user.Name, "admin");
        EXPECT_EQ(user.accountKind, 0);
        Pelk_DeviceInfo device;
        // Not only the user but also the open device list must be untouched, so a failed login may
        // not close the old stores before the new account is accepted.
        ASSERT_EQ(Pelk_Client_GetFirstDevice(&device), 1);
        EXPECT_STREQ(device.Name, "kept");
    }
    garbage.Stop();
}

TEST_F(CloudLoginTest, CloudDeviceChangesGoToTheServiceFirst)
{
    FakeCloud refusing;
    // The login below still succeeds, as the device list is served whatever this value is; only
    // the changes that follow are refused.
    refusing.deviceAnswer = ZELTCLOUD_ERR_BAD_PASSWORD;
    StartCloud(refusing);
    ASSERT_EQ(Login("carol", "pw", 1, m_address.c_str()), 1);

    // The part before the underscore is the serial under which the cloud knows the device, hence
    // the lookup by "SN9" after the refusal.
    EXPECT_EQ(Pelk_Client_AddDeviceByID("SN9_00aabbccddee", "admin", "x", 0, "new", 0), -7);
    Pelk_DeviceInfo device;
    EXPECT_EQ(Pelk_Client_GetDeviceByCloudID("SN9", &device), 0);

    EXPECT_EQ(Pelk_Client_RemoveDevice(1), -7); // refused by the service: the device stays
    EXPECT_EQ(Pelk_Client_GetDeviceInfo(1, &device), 1);
    // An ID that is not in the list gives -2, distinct from the service's refusal.
    EXPECT_EQ(Pelk_Client_RemoveDevice(77), -2);

    Pelk_DeviceInfo changed = device;
    CopyTextBounded("renamed", changed.Name);
    EXPECT_EQ(Pelk_Client_EditDevice(1, &changed), -7);
    // The record is read again, since the edit was made on a copy; the old name shows that the
    // list was not changed ahead of the service's answer.
    Pelk_Client_GetDeviceInfo(1, &device);
    EXPECT_STREQ(device.Name, "cam-SN1");
}

TEST_F(CloudLoginTest, PlainRefusalOfTheServiceIsNeverReadAsDone)
{
    // 0 is the service's plain "no"; -1 its unexplained failure.
    for (int answer : {0, -1}) {
        SCOPED_TRACE(answer);
        FakeCloud refusing;
        refusing.deviceAnswer = answer;
        StartCloud(refusing);
        ASSERT_EQ(Login("carol", "pw", 1, m_address.c_str()), 1);

        // RemoveDevice reports success as 0, so a service's 0 handed through unchanged would read
        // as done. The test asks only for a negative result, whichever code it is.
        EXPECT_LT(Pelk_Client_RemoveDevice(1), 0);
        Pelk_DeviceInfo device;
        EXPECT_EQ(Pelk_Client_GetDeviceInfo(1, &device), 1);

        Pelk_DeviceInfo changed = device;
        CopyTextBounded("renamed", changed.Name);
        EXPECT_LT(Pelk_Client_EditDevice(1, &changed), 0);
        Pelk_Client_GetDeviceInfo(1, &device);
        EXPECT_STREQ(device.Name, "cam-SN1");

        EXPECT_LT(Pelk_Client_AddDeviceByID("SN9_00aabbccddee", "admin", "x", 0, "new", 0), 0);
        EXPECT_EQ(Pelk_Client_GetDeviceByCloudID("SN9", &device), 0);
        m_server->Stop();
    }
}

TEST_F(CloudLoginTest, AccountCallsGoToTheAccountsServiceOnly)
{
    // Counts the requests to one path whose body holds "pw" in quotes, which is carol's password
    // as JSON writes it.
    auto credentialsSent = [](const CLoopbackHttpServer& server, const char* path) {
        int n = 0;
        for (const Request& r : server.Requests())
            n += (r.path == path && r.body.find("\"pw\"") != std::string::npos) ? 1 : 0;
        return n;
    };
    StartCloud();
    ASSERT_EQ(Login("carol", "pw", 1, m_address.c_str()), 1);

    // An update check asks a service of its own.
    CLoopbackHttpServer updates{FakeCloud{}};
    ASSERT_NO_FATAL_FAILURE(StartUpdateService(updates));
    Pelk_UpdateCheckInfo info;
    CopyTextBounded("1.0.0", info.version);
    // The check is made between the login and the removal on purpose: if it changed the address
    // used for the account, the removal would go to the update server and the count below would
    // stay 0.
    ASSERT_EQ(Pelk_Client_CheckKestrup(&info, nullptr, nullptr, 0), 1);
    EXPECT_EQ(Pelk_Client_RemoveDevice(1), 0);
    EXPECT_EQ(credentialsSent(*m_server, "/cloud/v1/devices/delete"), 1);

    // A refused login at another service leaves the logged-in account's service in place.
    CLoopbackHttpServer other{FakeCloud{}};
    ASSERT_TRUE(other.Start());
    EXPECT_EQ(Login("carol", "wrong", 1, other.Address().c_str()), -7);
    EXPECT_EQ(Pelk_Client_RemoveDevice(2), 0);
    // The count is a running total: one removal after the update check and one after the refused
    // login.
    EXPECT_EQ(credentialsSent(*m_server, "/cloud/v1/devices/delete"), 2);

    for (const Request& r : updates.Requests()) {
        EXPECT_EQ(r.path, "/update/v1/check");
        EXPECT_EQ(r.body.find("\"pw\""), std::string::npos);
    }
    // The other server saw only the login attempt, which asks for the device list; the removal of
    // device 2 never reached it.
    for (const Request& r : other.Requests())
        EXPECT_EQ(r.path, "/cloud/v1/devices/list");
    updates.Stop();
    other.Stop();
}

TEST_F(CloudLoginTest, AcceptedCloudDeviceChanges)
{
    StartCloud();
    ASSERT_EQ(Login("carol", "pw", 1, m_address.c_str()), 1);
    int id = Pelk_Client_AddDeviceByID("SN9_00aabbccddee", "admin", "x", 0, nullptr, 0);
    // The three devices of the service hold IDs 1 to 3, so the next free one is 4.
    ASSERT_EQ(id, 4);
    Pelk_DeviceInfo device;
    ASSERT_EQ(Pelk_Client_GetDeviceByID("SN9_00aabbccddee", &device), 0); // no LAN record: MAC stays empty
    ASSERT_EQ(Pelk_Client_GetDeviceByCloudID("SN9", &device), 1);
    // No name was passed, so the serial stands in for it.
    EXPECT_STREQ(device.Name, "SN9");
    EXPECT_EQ(Pelk_Client_RemoveDevice(id), 0);
    EXPECT_EQ(Pelk_Client_GetDeviceInfo(id, &device), -2);
    bool sawDelete = false;
    for (const Request& r : m_server->Requests())
        sawDelete = sawDelete || r.path == "/cloud/v1/devices/delete";
    EXPECT_TRUE(sawDelete);
}

TEST_F(CloudLoginTest, UpdateCheckAsksTheConfiguredService)
{
    EXPECT_EQ(Pelk_Client_CheckKestrup(nullptr, nullptr, nullptr, 0), -1);
    Pelk_UpdateCheckInfo info;
    CopyTextBounded("1.0.0", info.version);
    EXPECT_EQ(Pelk_Client_CheckKestrup(&info, nullptr, nullptr, 0), -1); // no update service configured
    // A failed check leaves the caller's version as it was; a successful one overwrites the same
    // field with the version on offer.
    EXPECT_STREQ(info.version, "1.0.0");

    CLoopbackHttpServer updates{FakeCloud{}};
    ASSERT_NO_FATAL_FAILURE(StartUpdateService(updates));
    EXPECT_EQ(Pelk_Client_CheckKestrup(&info, nullptr, nullptr, 0), 1);
    EXPECT_STREQ(info.version, "2.0.0");
    EXPECT_STREQ(info.downloadUrl, "http://127.0.0.1/o.bin");
    EXPECT_STREQ(info.releaseNotes, "new");
}

// The address carries the installer's digest at its end: cut to the record's field, the digest
// is cut too, and the update offered could never be installed.
TEST_F(CloudLoginTest, AnUpdateAnswerWhoseAddressDoesNotFitIsRefusedAndLogged)
{
    const QString digest = QStringLiteral("#sha256=") + QString(64, QLatin1Char('a'));
    // The scheme and host take 18 characters and the digest part 8 + 64 = 72, so 127 - 18 - 72 =
    // 37 letters fill the address to exactly 127.
    const QString fits =
        QStringLiteral("https://127.0.0.1/") + QString(127 - 18 - digest.size(), QLatin1Char('o')) + digest;
    ASSERT_EQ(fits.size(), 127);
    struct Case {
        QString url;
        int expected;
    };
    // The second address has one more letter: its 19 leading characters and the 109 that mid(18)
    // leaves of the first make 128, one more than fits.
    for (const Case& c : {Case{fits, 1}, Case{QStringLiteral("https://127.0.0.1/o") + fits.mid(18), -1}}) {
        SCOPED_TRACE(c.url.toStdString());
        CLoopbackHttpServer updates{FakeCloud{1, c.url}};
        ASSERT_NO_FATAL_FAILURE(StartUpdateService(updates));
        Pelk_UpdateCheckInfo info;
        CopyTextBounded("1.0.0", info.version);
        EXPECT_EQ(Pelk_Client_CheckKestrup(&info, nullptr, nullptr, 0), c.expected);
        // A refused answer leaves the address empty; no shortened one is handed out.
        EXPECT_EQ(QString::fromUtf8(info.downloadUrl), c.expected > 0 ? c.url : QString());
        updates.Stop();
    }
    CWriteLogThread* log = CWriteLogThread::GetInstance();
    log->WaitUntilWritten();
    QFile file(log->FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(
        "update check refused: the service's answer names a download address longer than 127 bytes"));
}

// Whoever can change a plain answer on the way chooses the installer that runs: a plain
// service is never asked, whatever its address says.
TEST_F(CloudLoginTest, UpdateServiceWithoutTlsIsRefusedAndLogged)
{
    StartCloud();
    for (const std::string& address : {m_address, "http://" + m_address, " " + m_address}) {
        SCOPED_TRACE(address);
        {
            QSettings settings(m_base.Path() + "/config.ini", QSettings::IniFormat);
            settings.setValue("Cloud/UpdateServer", QString::fromStdString(address));
        }
        Pelk_UpdateCheckInfo info;
        CopyTextBounded("1.0.0", info.version);
        EXPECT_EQ(Pelk_Client_CheckKestrup(&info, nullptr, nullptr, 0), -1);
        EXPECT_STREQ(info.version, "1.0.0");
        EXPECT_STREQ(info.downloadUrl, "");
    }
    // The server is running and would have answered, so zero requests shows that the refusal comes
    // before any connection is made.
    EXPECT_EQ(m_server->RequestCount(), 0);
    CWriteLogThread* log = CWriteLogThread::GetInstance();
    log->WaitUntilWritten();
    QFile file(log->FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("update check refused: the update service \"http://"
                                        + QByteArray::fromStdString(m_address)))
        << "the log names the refused address";
}

TEST_F(ContextFixture, AdministratorsFirstPasswordIsASetting)
{
    {
        // The setting must be on disk before the first login, because that is when the user file
        // is made; the inner block ends the settings object in time.
        QSettings settings(m_base.Path() + "/config.ini", QSettings::IniFormat);
        settings.setValue("Security/InitialAdminPassword", "s3cret-start");
    }
    EXPECT_EQ(Login("admin", "tovek"), -7);
    EXPECT_EQ(Login("admin", "s3cret-start"), 1);
}

// The first password is read once, when the user file is made: a blank one is the default, and
// one the password field would cut makes no administrator until it fits.
TEST_F(ContextFixture, AdministratorsFirstPasswordIsTakenWholeOrNotAtAll)
{
    const std::string longest(63, 'p');
    // The limit counts bytes, not characters: the euro sign takes three bytes in UTF-8, so 22 of
    // them make 66 and do not fit although the text looks short.
    const std::string euros = [] {
        std::string text;
        for (int i = 0; i < 22; ++i)
            text += "\u20ac"; // 66 bytes in 22 characters
        return text;
    }();
    const struct Case {
        const char* name;
        std::string configured;
        std::string loginPassword; // empty: no administrator is made
    } cases[] = {
        {"blank", "", "tovek"},
        {"63 bytes", longest, longest},
        {"64 bytes", longest + "p", ""},
        {"multi-byte over the field", euros, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a first start. The library is reset before its data folder is deleted,
        // so no store is open in it, and the callback is set again afterwards for the new library.
        ResetLibrary();
        QDir(m_base.Path() + "/data").removeRecursively();
        {
            QSettings settings(m_base.Path() + "/config.ini", QSettings::IniFormat);
            settings.setValue("Security/InitialAdminPassword", QString::fromStdString(c.configured));
        }
        CMessageHub::GetInstance()->SetCallback(&ContextFixture::OnEvent, this);
        if (!c.loginPassword.empty()) {
            // A blank setting must fall back to the default and not make an account that opens
            // with an empty password.
            EXPECT_EQ(Login("admin", ""), -7);
            EXPECT_EQ(Login("admin", c.loginPassword.c_str()), 1);
            continue;
        }
        // If the setting had been cut to the field, these 63 bytes would log in. The result is -8
        // and not -7, which means there is no administrator at all, not merely another password.
        EXPECT_EQ(Login("admin", c.configured.substr(0, 63).c_str()), -8);
        EXPECT_EQ(Login("admin", ""), -8);
        CWriteLogThread* log = CWriteLogThread::GetInstance();
        log->WaitUntilWritten();
        QFile file(log->FileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains("Security/InitialAdminPassword refused: longer than 63 bytes"));

        // Set right, the next start makes the administrator.
        ResetLibrary();
        {
            QSettings settings(m_base.Path() + "/config.ini", QSettings::IniFormat);
            // The data folder is kept this time, so this also shows that the refused start left
            // nothing behind that would stop the administrator from being made.
            settings.setValue("Security/InitialAdminPassword", "fits");
        }
        CMessageHub::GetInstance()->SetCallback(&ContextFixture::OnEvent, this);
        EXPECT_EQ(Login("admin", "fits"), 1);
    }
}

TEST_F(ContextFixture, DamagedUserFileGivesAMessageAndNoLogin)
{
    ASSERT_TRUE(QDir().mkpath(m_base.Path() + "/data/users"));
    {
        QFile file(m_base.Path() + "/data/users/users.db");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, '\x13'));
    }
    // With no readable user file nobody is known, so even the default administrator gets the
    // unknown-user code.
    EXPECT_EQ(Login("admin", "tovek"), -8);
    // Adding a user reports 0 here, whereas a successful add returns a positive number.
    EXPECT_EQ(Pelk_Client_AddUser("eve", "pw", 1), 0);
    bool reported = false;
    for (const Event& e : Events())
        reported = reported || (e.type == 7 && e.text.find("users.db") != std::string::npos);
    EXPECT_TRUE(reported);
    // Support staff see why every login is refused.
    CWriteLogThread* log = CWriteLogThread::GetInstance();
    log->WaitUntilWritten();
    QFile file(log->FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The line break in front ties the match to the start of a log line.
    EXPECT_TRUE(file.readAll().contains("\r\ndatabase users open failed, last error = "));
}
