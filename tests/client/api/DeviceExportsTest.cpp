/*
 * Checks the exported device and group calls by their result codes and by what they leave behind:
 * stored records, play windows, channel states and lists. Each test starts logged in and adds its
 * own devices, so the literal ids it expects follow from the order of its adds. Where a call needs
 * something done at a device, the test hands its own functions to
 * CClientContext::SetDeviceServices; these note the request or answer it from another thread
 * through ReportRemoveResult. Records are then read back through the exports to show which changes
 * took effect.
 */
#include "ContextTestSupport.h"

#include "api/CPlayWindow.h"
#include "api/PelkClient.h"
#include "api/TextUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

class DeviceExports : public ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test here runs without
        // its login.
        ASSERT_EQ(Login("admin", "tovek"), 1);
    }
};

} // namespace

TEST_F(DeviceExports, AddResultCodes)
{
    // Takes id 1, and with it the name and address the first two rows clash with.
    ASSERT_EQ(Pelk_Client_AddDeviceByIP("10.0.0.1", 34567, nullptr, nullptr, 0, "Hall", 0), 1);
    int floor = Pelk_Client_AddGroup("Floor 1");
    ASSERT_GT(floor, 0);

    struct Case
    {
        const char* what;
        const char* address;
        const char* name;
        int group;
        int expected; // > 0: a new id
    };
    // The rows run in order against one store, and a refused add uses up no id: Hall has 1, the
    // first three rows fail, so Fourth gets 2 and the next four adds get 3 to 6. An empty address
    // may repeat, but an empty name counts as a name, so the second one is -12.
    const Case cases[] = {
        {"name in use", "10.0.0.2", "Hall", 0, -12},
        {"address in use", "10.0.0.1", "Other", 0, -13},
        {"no such group", "10.0.0.3", "Third", 99, -6},
        {"in a group", "10.0.0.4", "Fourth", floor, 2},
        {"empty address is no clash", "", "NoAddr1", 0, 3},
        {"second empty address", "", "NoAddr2", 0, 4},
        {"null name takes the address", "10.0.0.5", nullptr, 0, 5},
        {"empty name", "10.0.0.6", "", 0, 6},
        {"second empty name", "10.0.0.7", "", 0, -12},
        {"null address", nullptr, "x", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pelk_Client_AddDeviceByIP(c.address, 34567, nullptr, nullptr, 0, c.name, c.group), c.expected) << c.what;

    // Id 5 is the row added with a null name and a null user: the name fell back to the address,
    // and the user to "admin".
    Pelk_DeviceInfo device;
    ASSERT_EQ(Pelk_Client_GetDeviceInfo(5, &device), 1);
    EXPECT_STREQ(device.Name, "10.0.0.5");
    EXPECT_STREQ(device.UserName, "admin");
    EXPECT_EQ(device.LoginType, 0);
    ASSERT_GT(Pelk_Client_AddDeviceByIP("fe80::1", 34567, nullptr, nullptr, 0, "v6", 0), 0);
    Pelk_Client_GetDeviceByID("nothing", &device);
    EXPECT_EQ(Pelk_Client_AddDeviceByID("no-underscore", nullptr, nullptr, 0, nullptr, 0), -1);
    EXPECT_EQ(Pelk_Client_AddDeviceByUUID(nullptr, nullptr, nullptr, 0, nullptr, 0), -1);
    // The UUID is kept in CloudID, and login type 4 tells such a device from one added by address,
    // which has 0.
    int uuid = Pelk_Client_AddDeviceByUUID("uuid-123", nullptr, nullptr, 0, nullptr, floor);
    ASSERT_GT(uuid, 0);
    Pelk_Client_GetDeviceInfo(uuid, &device);
    EXPECT_EQ(device.LoginType, 4);
    EXPECT_STREQ(device.CloudID, "uuid-123");
}

TEST_F(DeviceExports, NewDeviceTakesTheFirstIdleWindow)
{
    CMessageHub* hub = CMessageHub::GetInstance();
    // Windows 0 and 1 are each made busy in a different way, one by its play state and one by its
    // bound flag. Either must be enough to pass a window over, which leaves window 2 for the new
    // device.
    hub->GetPlayWindow(0)->SetPlayState(1);
    hub->GetPlayWindow(1)->SetBound(1);
    int id = Pelk_Client_AddDeviceByIP("10.0.0.1", 34567, nullptr, nullptr, 0, "cam", 0);
    ASSERT_GT(id, 0);
    CPlayWindow* window = hub->GetPlayWindow(2);
    EXPECT_EQ(window->GetDeviceId(), id);
    EXPECT_EQ(window->GetBound(), 1);
    EXPECT_EQ(window->GetWaitReconnect(), 1);
    EXPECT_EQ(window->GetStream(), 1);
}

TEST_F(DeviceExports, ThousandDevicesIsTheLimit)
{
    // An in-memory store fills quickly; the limit is the exports' own.
    auto store = CDeviceInfoManager::openInstance(m_base.Path(), 1);
    // These records go straight into the store, all with the same empty name. The store accepts
    // that, while the exports would answer -12 from the second one on.
    for (int i = 0; i < 1000; ++i) {
        Pelk_DeviceInfo device;
        ASSERT_TRUE(store->insertDevice(device));
    }
    EXPECT_EQ(Pelk_Client_AddDeviceByIP("10.0.0.1", 1, nullptr, nullptr, 0, "x", 0), -100);
    // A full store is reported even for a null id, so the limit comes before any complaint about
    // the argument.
    EXPECT_EQ(Pelk_Client_AddDeviceByID(nullptr, nullptr, nullptr, 0, nullptr, 0), -100);
    EXPECT_EQ(Pelk_Client_AddDeviceByUUID("u", nullptr, nullptr, 0, nullptr, 0), -100);
}

TEST_F(DeviceExports, EditResultCodes)
{
    int hall = Pelk_Client_AddDeviceByIP("10.0.0.1", 34567, nullptr, nullptr, 0, "Hall", 0);
    int gate = Pelk_Client_AddDeviceByIP("10.0.0.2", 34567, nullptr, nullptr, 0, "Gate", 0);
    std::vector<int> relogins;
    CClientContext::DeviceServices services;
    // The vector is captured by reference, so it has to outlive every call of this service.
    services.reloginDevice = [&relogins](int id) { relogins.push_back(id); };
    CClientContext::SetDeviceServices(services);

    Pelk_DeviceInfo device;
    ASSERT_EQ(Pelk_Client_GetDeviceInfo(gate, &device), 1);
    EXPECT_EQ(Pelk_Client_EditDevice(gate, nullptr), -1);
    EXPECT_EQ(Pelk_Client_EditDevice(999, &device), 0);
    // The edit starts from gate's own record, so the name is the only difference, and it belongs
    // to the other device.
    CopyTextBounded("Hall", device.Name);
    EXPECT_EQ(Pelk_Client_EditDevice(gate, &device), -12);
    CopyTextBounded("Gate 'B'", device.Name);
    EXPECT_EQ(Pelk_Client_EditDevice(gate, &device), 1);
    EXPECT_TRUE(relogins.empty()); // a new name needs no new login
    // The port is part of how the device is reached, so this edit asks for one new login, and for
    // gate only.
    device.Port = 8000;
    EXPECT_EQ(Pelk_Client_EditDevice(gate, &device), 1);
    EXPECT_EQ(relogins, std::vector<int>{gate});
    // (1, 1) is the pair of PELK_EVENT_DEVICE_EDITED; two edits were accepted above, hence at
    // least two.
    EXPECT_GE(Count(1, 1), 2);

    EXPECT_EQ(Pelk_Client_EditDeviceByID("SN_00", "u", "p", "n"), 0);
    EXPECT_EQ(Pelk_Client_EditDeviceByID(nullptr, "u", "p", "n"), -1);
    (void)hall;
}

TEST_F(DeviceExports, RemoveWaitsForItsOwnLogoutWithinBounds)
{
    int a = Pelk_Client_AddDeviceByIP("10.0.0.1", 1, nullptr, nullptr, 0, "a", 0);
    int b = Pelk_Client_AddDeviceByIP("10.0.0.2", 1, nullptr, nullptr, 0, "b", 0);
    int silent = Pelk_Client_AddDeviceByIP("10.0.0.3", 1, nullptr, nullptr, 0, "silent", 0);
    int failing = Pelk_Client_AddDeviceByIP("10.0.0.4", 1, nullptr, nullptr, 0, "failing", 0);
    int idle = Pelk_Client_AddDeviceByIP("10.0.0.5", 1, nullptr, nullptr, 0, "idle", 0);
    CClientContext* context = CClientContext::GetInstance();
    // A non-zero login handle makes these four count as logged in. The idle device keeps the 0 of
    // a new record, so its removal returns 0 without waiting for a logout answer.
    for (int id : {a, b, silent, failing})
        context->ModifyDevice(id, [](Pelk_DeviceInfo& d) { d.loginHandle = 7; });
    // Device a has id 1. "12:0" begins with the same digit but belongs to another device, so
    // removing 1 must compare the whole id before the colon and leave that state alone.
    context->SetChannelOpenState("1:0", 1, 0);
    context->SetChannelOpenState("12:0", 1, 0);

    // The logout answers arrive from another thread: b's before a's, and only once both
    // removals have asked (so a's waiter sees an answer that is not its own); one device never
    // answers. The two removals ask from their own threads at once.
    std::mutex askedMutex;
    std::vector<int> asked;
    std::vector<std::thread> answers;
    CClientContext::DeviceServices services;
    services.closeDevice = [&](int id) {
        if (id == silent)
            return true;
        // Both removal threads may be in here at once, and the lock covers asked and answers. The
        // silent device returns earlier because it touches neither.
        std::lock_guard<std::mutex> lock(askedMutex);
        if (id == failing) {
            answers.emplace_back([id] { CClientContext::GetInstance()->ReportRemoveResult(id, -1); });
            return true;
        }
        asked.push_back(id);
        if (asked.size() == 2) {
            answers.emplace_back([a, b] {
                CClientContext::GetInstance()->ReportRemoveResult(b, 1);
                CClientContext::GetInstance()->ReportRemoveResult(a, 1);
            });
        }
        return true;
    };
    CClientContext::SetDeviceServices(services);

    std::atomic<int> resultA{99}, resultB{99};
    // Each removal blocks until its answer comes, and the answers are sent only after both have
    // asked. Run one after the other, the first would wait for an answer that the second has yet
    // to trigger.
    std::thread removeA([&] { resultA = Pelk_Client_RemoveDevice(a); });
    std::thread removeB([&] { resultB = Pelk_Client_RemoveDevice(b); });
    removeA.join();
    removeB.join();
    EXPECT_EQ(resultA.load(), 1);
    EXPECT_EQ(resultB.load(), 1);
    // The codes tell the endings apart: -4 when no answer came in time, the logout's own -1 passed
    // through, 0 for a device that was not logged in, and -2 for an unknown id.
    EXPECT_EQ(Pelk_Client_RemoveDevice(silent), -4);
    EXPECT_EQ(Pelk_Client_RemoveDevice(failing), -1);
    EXPECT_EQ(Pelk_Client_RemoveDevice(idle), 0);
    EXPECT_EQ(Pelk_Client_RemoveDevice(12345), -2);
    // Destroying a std::thread that is still joinable ends the program, so each one is joined
    // before the vector goes.
    for (auto& t : answers)
        t.join();

    Pelk_DeviceInfo device;
    // Only the confirmed logout removed its device; after silence or a failed logout the record
    // stays.
    EXPECT_EQ(Pelk_Client_GetDeviceInfo(a, &device), -2);
    EXPECT_EQ(Pelk_Client_GetDeviceInfo(silent, &device), 1);
    EXPECT_EQ(Pelk_Client_GetDeviceInfo(failing, &device), 1);
    int open = 0, stream = 0;
    EXPECT_FALSE(context->GetChannelOpenState("1:0", open, stream));
    EXPECT_TRUE(context->GetChannelOpenState("12:0", open, stream));
    EXPECT_EQ(Pelk_Client_RemoveDeviceByID("no-underscore"), 0);
}

TEST_F(DeviceExports, GroupsAndLists)
{
    EXPECT_EQ(Pelk_Client_AddGroup(nullptr), -1);
    int one = Pelk_Client_AddGroup("One");
    // The quotes and the %1 would upset a statement put together from text, so the name has to
    // come back unchanged below.
    int two = Pelk_Client_AddGroup("Two 'quoted' %1");
    EXPECT_EQ(Pelk_Client_AddGroup("One"), -1);
    ASSERT_GT(one, 0);
    ASSERT_GT(two, one);
    Pelk_Client_AddDeviceByIP("10.0.0.1", 1, nullptr, nullptr, 0, "in-two", two);
    Pelk_Client_AddDeviceByIP("10.0.0.2", 1, nullptr, nullptr, 0, "in-default", 0);

    Pelk_DeviceGroupInfo groups[4];
    // The count goes in as the capacity of the array and is written by the call, so it is set
    // again before each use. With room for one, the list holds just the default group, id 0; with
    // room for four it holds that group and the two added here.
    int count = 1;
    EXPECT_EQ(Pelk_Client_GetGroupList(groups, &count), 1);
    EXPECT_EQ(groups[0].ID, 0);
    count = 0;
    EXPECT_EQ(Pelk_Client_GetGroupList(groups, &count), -1);
    EXPECT_EQ(count, 0);
    count = 4;
    EXPECT_EQ(Pelk_Client_GetGroupList(groups, &count), 3);
    EXPECT_STREQ(groups[2].Name, "Two 'quoted' %1");

    Pelk_DeviceInfo devices[4];
    count = 4;
    EXPECT_EQ(Pelk_Client_GetLocalDeviceList(two, devices, &count), 1);
    EXPECT_STREQ(devices[0].Name, "in-two");
    count = 4;
    EXPECT_EQ(Pelk_Client_GetLocalDeviceList(one, devices, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Pelk_Client_GetLocalDeviceList(one, nullptr, &count), -1);

    EXPECT_EQ(Pelk_Client_RemoveGroup(two), 1);
    EXPECT_EQ(Pelk_Client_RemoveGroup(two), 0);
    EXPECT_EQ(Pelk_Client_GetGroupInfo(two, &groups[0]), 0);
    EXPECT_EQ(Pelk_Client_GetGroupInfo(one, &groups[0]), 1);
    EXPECT_EQ(Pelk_Client_EditGroup(), 0);
    EXPECT_EQ(Pelk_Client_RemoveGroupByName(), 0);
    EXPECT_EQ(Pelk_Client_GetCloudDeviceList(), -25);
    EXPECT_EQ(Pelk_Client_EnableAutoModDeviceIP(true), 0); // no login module runs here
}

TEST_F(DeviceExports, ExportWipeImportThroughTheExports)
{
    // Each name doubles as the address, which keeps both distinct and avoids -12 and -13.
    for (const char* name : {"one", "two's", "drei"})
        ASSERT_GT(Pelk_Client_AddDeviceByIP(name, 1, nullptr, "pw", 0, name, 0), 0);
    QTemporaryDir backup;
    ASSERT_EQ(Pelk_Client_ExportDevicesDB(backup.path()), 0);
    EXPECT_EQ(Pelk_Client_RemoveAllDevice(), 1);
    Pelk_DeviceInfo device;
    EXPECT_EQ(Pelk_Client_GetFirstDevice(&device), 0);

    EXPECT_EQ(Pelk_Client_ImportDevicesDB(backup.path()), 0);
    EXPECT_EQ(Pelk_Client_ImportDevicesDB(backup.path() + "/missing"), -1);
    {
        // The inner scope closes the file, and so flushes the added lines, before the import reads
        // it.
        QFile file(backup.path() + "/devices.backup");
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("drop table Devices;\nattach database 'x' as y;\n");
    }
    EXPECT_EQ(Pelk_Client_ImportDevicesDB(backup.path()), 2); // two lines refused, none added twice

    CClientContext::GetInstance()->ReloadDevices();
    // The walk yields the devices in the order they were added and ends after the third, so the
    // second import doubled none.
    ASSERT_EQ(Pelk_Client_GetFirstDevice(&device), 1);
    EXPECT_STREQ(device.Name, "one");
    EXPECT_STREQ(device.Password, "pw");
    ASSERT_EQ(Pelk_Client_GetNextDevice(&device), 1);
    EXPECT_STREQ(device.Name, "two's");
    ASSERT_EQ(Pelk_Client_GetNextDevice(&device), 1);
    EXPECT_EQ(Pelk_Client_GetNextDevice(&device), 0);
}
