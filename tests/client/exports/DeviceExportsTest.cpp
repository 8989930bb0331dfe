/*
 * Calls the exported device and group functions as a client program would and checks their return
 * codes together with what the store, the context and the play windows hold afterwards. The adds
 * and edits run against one device store, so ids, name clashes and the device limit depend on what
 * earlier calls in the same test left behind. Removals go through the DeviceServices callbacks:
 * the export asks closeDevice for a logout, and the outcome comes back through ReportRemoveResult,
 * possibly from another thread. The services must therefore be set before the removal or edit that
 * uses them. Two further tests release several threads at once to check that uniqueness and the
 * limit hold under parallel adds.
 */
#include "ContextTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "base/core/CPlayWindow.h"
#include "api/PelkClient.h"
#include "base/util/TextUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The base SetUp has to run first, since the login needs its context. A failed login is a fatal
// failure in SetUp, so GoogleTest skips the test body and the device checks do not report errors
// that are really login errors.
class DeviceExports : public ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        ASSERT_EQ(Login("admin", "tovek"), 1);
    }
};

} // namespace

TEST_F(DeviceExports, AddResultCodes)
{
    // Takes id 1, the name "Hall" and the address 10.0.0.1. The first cases below clash with this
    // row.
    ASSERT_EQ(Pelk_Client_AddDeviceByIP("10.0.0.1", 34567, nullptr, nullptr, 0, "Hall", 0), 1);
    // A real group id is needed for the "in a group" case; group 0, used elsewhere, exists without
    // being added.
    int floor = Pelk_Client_AddGroup("Floor 1");
    ASSERT_GT(floor, 0);

    struct Case {
        const char* what;
        const char* address;
        // Null and empty differ: a null name is replaced by the address, while an empty one is
        // stored as given and takes part in the clash check.
        const char* name;
        int group;
        // The ids count up from Hall's 1, and a refused add uses none up: after three refusals
        // "Fourth" still gets 2. Adding, dropping or moving a row therefore shifts the expected
        // values after it.
        int expected; // > 0: a new id
    };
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
    // The rows share one store and run in order. "second empty name" is refused with -12 only
    // because the row before it stored an empty name, whereas two empty addresses may stand side
    // by side as ids 3 and 4.
    for (const Case& c : cases)
        EXPECT_EQ(Pelk_Client_AddDeviceByIP(c.address, 34567, nullptr, nullptr, 0, c.name, c.group), c.expected)
            << c.what;

    Pelk_DeviceInfo device;
    // Id 5 is the row added with a null name and a null user: the address was taken as its name
    // and "admin" as its user name.
    ASSERT_EQ(Pelk_Client_GetDeviceInfo(5, &device), 1);
    EXPECT_STREQ(device.Name, "10.0.0.5");
    EXPECT_STREQ(device.UserName, "admin");
    EXPECT_EQ(device.LoginType, 0);
    // Addresses are not limited to dotted IPv4 text.
    ASSERT_GT(Pelk_Client_AddDeviceByIP("fe80::1", 34567, nullptr, nullptr, 0, "v6", 0), 0);
    // The result is ignored on purpose of the test: an id without an underscore only has to come
    // back without harm.
    Pelk_Client_GetDeviceByID("nothing", &device);
    EXPECT_EQ(Pelk_Client_AddDeviceByID("no-underscore", nullptr, nullptr, 0, nullptr, 0), -1);
    EXPECT_EQ(Pelk_Client_AddDeviceByUUID(nullptr, nullptr, nullptr, 0, nullptr, 0), -1);
    // A device added by UUID is told apart by login type 4, against 0 for one added by address,
    // and its UUID is kept in CloudID.
    int uuid = Pelk_Client_AddDeviceByUUID("uuid-123", nullptr, nullptr, 0, nullptr, floor);
    ASSERT_GT(uuid, 0);
    Pelk_Client_GetDeviceInfo(uuid, &device);
    EXPECT_EQ(device.LoginType, 4);
    EXPECT_STREQ(device.CloudID, "uuid-123");
}

TEST_F(DeviceExports, NewDeviceTakesTheFirstIdleWindow)
{
    CMessageHub* hub = CMessageHub::GetInstance();
    // Window 0 is busy through its play state alone and window 1 through its bound flag alone, so
    // either one is enough to make the add pass a window over. Window 2 is the first with neither.
    hub->GetPlayWindow(0)->SetPlayState(CPlayWindow::Binding::PlayKind::Live);
    hub->GetPlayWindow(1)->SetBound(1);
    int id = Pelk_Client_AddDeviceByIP("10.0.0.1", 34567, nullptr, nullptr, 0, "cam", 0);
    ASSERT_GT(id, 0);
    CPlayWindow* window = hub->GetPlayWindow(2);
    // The add ties the window to the new device before any login: it is bound and marked as
    // waiting for a reconnect, on stream 1.
    EXPECT_EQ(window->GetDeviceId(), id);
    EXPECT_EQ(window->GetBound(), 1);
    EXPECT_EQ(window->GetWaitReconnect(), 1);
    EXPECT_EQ(window->GetStream(), 1);
}

// A device removed while it is not logged in gives back the window its add kept for it and the
// windows that waited for it to come back; another device's window keeps its binding.
TEST_F(DeviceExports, ARemovedDeviceThatIsNotLoggedInFreesTheWindowsKeptForIt)
{
    CMessageHub* hub = CMessageHub::GetInstance();
    // The order of the two adds matters: "other" takes window 0 and "cam" window 1, which the
    // checks below rely on.
    const int other = Pelk_Client_AddDeviceByIP("10.0.0.2", 34567, nullptr, nullptr, 0, "other", 0);
    const int id = Pelk_Client_AddDeviceByIP("10.0.0.1", 34567, nullptr, nullptr, 0, "cam", 0);
    ASSERT_GT(other, 0);
    ASSERT_GT(id, 0);
    ASSERT_EQ(hub->GetPlayWindow(1)->GetDeviceId(), id);
    // A window of the device that went offline while it played channel 3.
    hub->GetPlayWindow(9)->Update([id](CPlayWindow::Binding& b) {
        // The window is bound and waiting but gets no play state here, unlike a window that is
        // showing a picture.
        b.DeviceId = id;
        b.Channel = 3;
        b.Bound = 1;
        b.WaitReconnect = 1;
    });
    // A window kept for a device counts as playing even while it only waits, so the removal has to
    // clear the binding or the window would stay occupied.
    EXPECT_EQ(Pelk_Client_IsWindowPlaying(1), 1);
    EXPECT_EQ(Pelk_Client_IsWindowPlaying(9), 1);

    // 0 is the result for a device without a login handle, where no logout is needed. It does not
    // mean that nothing happened, as the freed windows show.
    EXPECT_EQ(Pelk_Client_RemoveDevice(id), 0);
    for (int wnd : {1, 9}) {
        EXPECT_EQ(Pelk_Client_IsWindowPlaying(wnd), 0) << wnd;
        EXPECT_EQ(hub->GetPlayWindow(wnd)->GetDeviceId(), 0) << wnd;
    }
    EXPECT_EQ(hub->GetPlayWindow(0)->GetDeviceId(), other);
    // The next device added takes the freed window.
    const int next = Pelk_Client_AddDeviceByIP("10.0.0.3", 34567, nullptr, nullptr, 0, "next", 0);
    ASSERT_GT(next, 0);
    // Window 0 still belongs to "other", so window 1 is the first idle one again.
    EXPECT_EQ(hub->GetPlayWindow(1)->GetDeviceId(), next);
}

TEST_F(DeviceExports, ThousandDevicesIsTheLimit)
{
    // An in-memory store fills quickly; the limit is the exports' own.
    auto store = CDeviceInfoManager::openInstance(m_base.Path(), 1);
    // The rows go straight into the store, past the name check of the exports; a thousand devices
    // with the same default name would otherwise be refused.
    for (int i = 0; i < 1000; ++i) {
        Pelk_DeviceInfo device;
        ASSERT_TRUE(store->insertDevice(device));
    }
    // The limit is tested before the arguments: the null id in the second call gives -100 here,
    // not the -1 that a bad argument gives while there is room.
    EXPECT_EQ(Pelk_Client_AddDeviceByIP("10.0.0.1", 1, nullptr, nullptr, 0, "x", 0), -100);
    EXPECT_EQ(Pelk_Client_AddDeviceByID(nullptr, nullptr, nullptr, 0, nullptr, 0), -100);
    EXPECT_EQ(Pelk_Client_AddDeviceByUUID("u", nullptr, nullptr, 0, nullptr, 0), -100);
}

TEST_F(DeviceExports, EditResultCodes)
{
    // "Hall" is not edited; it only holds the name that the edit of "Gate" runs into.
    int hall = Pelk_Client_AddDeviceByIP("10.0.0.1", 34567, nullptr, nullptr, 0, "Hall", 0);
    int gate = Pelk_Client_AddDeviceByIP("10.0.0.2", 34567, nullptr, nullptr, 0, "Gate", 0);
    std::vector<int> relogins;
    CClientContext::DeviceServices services;
    // Records each relogin the edit asks for, so the test can tell an edit that disturbs the
    // connection from one that does not.
    services.reloginDevice = [&relogins](int id) { relogins.push_back(id); };
    CClientContext::SetDeviceServices(services);

    Pelk_DeviceInfo device;
    ASSERT_EQ(Pelk_Client_GetDeviceInfo(gate, &device), 1);
    EXPECT_EQ(Pelk_Client_EditDevice(gate, nullptr), -1);
    // An unknown id gives 0, which sets it apart from the -1 for a null argument and the -12 for a
    // name in use.
    EXPECT_EQ(Pelk_Client_EditDevice(999, &device), 0);
    CopyTextBounded("Hall", device.Name);
    EXPECT_EQ(Pelk_Client_EditDevice(gate, &device), -12);
    // The quotes in the name must survive being stored; they would end a text literal early if the
    // name were pasted into an SQL statement.
    CopyTextBounded("Gate 'B'", device.Name);
    EXPECT_EQ(Pelk_Client_EditDevice(gate, &device), 1);
    EXPECT_TRUE(relogins.empty()); // a new name needs no new login
    // The port is part of how the device is reached, so this edit must ask for a login. The list
    // then holds gate exactly once, which also shows that the earlier edits asked for none.
    device.Port = 8000;
    EXPECT_EQ(Pelk_Client_EditDevice(gate, &device), 1);
    EXPECT_EQ(relogins, std::vector<int>{gate});
    EXPECT_GE(Count(1, 1), 2);

    // No stored device has this id, so the edit finds nothing and gives 0; a null id is refused as
    // an argument with -1.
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
    CClientContext* context = ClientContext();
    // The login handle makes these four count as logged in, so their removal asks for a logout and
    // waits for the answer. "idle" keeps its default handle and is removed with 0, with no answer
    // sent for it.
    for (int id : {a, b, silent, failing})
        context->ModifyDevice(id, [](Pelk_DeviceInfo& d) { d.loginHandle = 7; });
    // The keys begin with a device id, and a is 1 as the first device added. Removing it must
    // clear "1:0" but leave "12:0", which a comparison of the bare prefix "1" would also hit.
    context->SetChannelOpenState("1:0", 1, 0);
    context->SetChannelOpenState("12:0", 1, 0);

    // The logout answers arrive from another thread: b's before a's, and only once both
    // removals have asked (so a's waiter sees an answer that is not its own); one device never
    // answers. The two removals ask from their own threads at once.
    std::mutex askedMutex;
    // Guarded by askedMutex together with answers, because closeDevice runs on both removing
    // threads.
    std::vector<int> asked;
    std::vector<std::thread> answers;
    CClientContext::DeviceServices services;
    // Returning true only says that the logout was asked for. The result that RemoveDevice returns
    // comes later through ReportRemoveResult, or not at all for "silent".
    services.closeDevice = [&](int id) {
        if (id == silent)
            return true;
        std::lock_guard<std::mutex> lock(askedMutex);
        if (id == failing) {
            // The failure is reported from a thread of its own, so the removal really waits for it
            // instead of finding it ready on return.
            answers.emplace_back([id] { ClientContext()->ReportRemoveResult(id, -1); });
            return true;
        }
        asked.push_back(id);
        // The first removal to ask finds a size of 1 and gets no answer yet; the second makes it 2
        // and starts the thread that answers both. If removals ran one after the other, the first
        // would wait in vain and end with -4.
        if (asked.size() == 2) {
            answers.emplace_back([a, b] {
                ClientContext()->ReportRemoveResult(b, 1);
                ClientContext()->ReportRemoveResult(a, 1);
            });
        }
        return true;
    };
    CClientContext::SetDeviceServices(services);

    // 99 is none of the expected results, so a removal that stored nothing would fail the checks
    // below.
    std::atomic<int> resultA{99}, resultB{99};
    std::thread removeA([&] { resultA = Pelk_Client_RemoveDevice(a); });
    std::thread removeB([&] { resultB = Pelk_Client_RemoveDevice(b); });
    removeA.join();
    removeB.join();
    EXPECT_EQ(resultA.load(), 1);
    EXPECT_EQ(resultB.load(), 1);
    // No answer comes, so this call blocks until the removal's own time limit ends it with -4.
    EXPECT_EQ(Pelk_Client_RemoveDevice(silent), -4);
    // The failed logout is passed on as -1, the value that was reported.
    EXPECT_EQ(Pelk_Client_RemoveDevice(failing), -1);
    EXPECT_EQ(Pelk_Client_RemoveDevice(idle), 0);
    EXPECT_EQ(Pelk_Client_RemoveDevice(12345), -2);
    // All removals have returned by now, so nothing adds to answers any more and it can be read
    // without the lock. Each thread must be joined, since destroying a joinable std::thread ends
    // the program.
    for (auto& t : answers)
        t.join();

    Pelk_DeviceInfo device;
    // Only a confirmed logout removes the row: a is gone with -2, while "silent" and "failing" are
    // still stored.
    EXPECT_EQ(Pelk_Client_GetDeviceInfo(a, &device), -2);
    EXPECT_EQ(Pelk_Client_GetDeviceInfo(silent, &device), 1);
    EXPECT_EQ(Pelk_Client_GetDeviceInfo(failing, &device), 1);
    int open = 0, stream = 0;
    EXPECT_FALSE(context->GetChannelOpenState("1:0", open, stream));
    EXPECT_TRUE(context->GetChannelOpenState("12:0", open, stream));
    EXPECT_EQ(Pelk_Client_RemoveDeviceByID("no-underscore"), 0);
}

// A removal that gave up keeps its device; the logout it had asked for may still come, and then
// takes the kept device offline: it is logged in again. A late failure, or an answer for a
// device no longer stored, changes nothing.
TEST_F(DeviceExports, ALogoutAnsweredAfterTheRemovalGaveUpLogsTheKeptDeviceInAgain)
{
    const int late = Pelk_Client_AddDeviceByIP("10.0.0.6", 1, nullptr, nullptr, 0, "late", 0);
    CClientContext* context = ClientContext();
    context->ModifyDevice(late, [](Pelk_DeviceInfo& d) { d.loginHandle = 7; });
    std::vector<int> queued;
    CClientContext::DeviceServices services;
    // Stands for the login queue, so the test sees each new login the context asks for without one
    // taking place.
    services.queueLogin = [&queued](int id) { queued.push_back(id); };
    services.closeDevice = [](int) { return true; };
    CClientContext::SetDeviceServices(services);

    // closeDevice accepts the request but nobody answers, so the removal gives up and leaves the
    // device stored with its login handle.
    EXPECT_EQ(Pelk_Client_RemoveDevice(late), -4);
    context->ReportRemoveResult(late, 1);
    // The logout has now taken place although the device stays, so exactly one login is queued.
    EXPECT_EQ(queued, std::vector<int>{late});
    context->ReportRemoveResult(late, -1);
    // No device has this id, so even a successful logout has nothing to log in again.
    context->ReportRemoveResult(late + 1000, 1);
    EXPECT_EQ(queued, std::vector<int>{late});

    // Answered in time, the removal goes through as before.
    services.closeDevice = [](int id) {
        // The answer comes on the removing thread, before closeDevice has returned. The removal
        // must count an answer that arrives before it starts to wait, or it would run into its
        // time limit.
        ClientContext()->ReportRemoveResult(id, 1);
        return true;
    };
    CClientContext::SetDeviceServices(services);
    EXPECT_EQ(Pelk_Client_RemoveDevice(late), 1);
    Pelk_DeviceInfo device;
    EXPECT_EQ(Pelk_Client_GetDeviceInfo(late, &device), -2);
    // An answer that a removal was waiting for queues no login; the single entry is still the one
    // from the late answer.
    EXPECT_EQ(queued, std::vector<int>{late});
}

TEST_F(DeviceExports, GroupsAndLists)
{
    EXPECT_EQ(Pelk_Client_AddGroup(nullptr), -1);
    int one = Pelk_Client_AddGroup("One");
    // The quotes and the "%1" must be stored as they stand. SQL text would trip over the quotes,
    // and QString::arg would treat "%1" as a place to fill in.
    int two = Pelk_Client_AddGroup("Two 'quoted' %1");
    EXPECT_EQ(Pelk_Client_AddGroup("One"), -1);
    ASSERT_GT(one, 0);
    ASSERT_GT(two, one);
    Pelk_Client_AddDeviceByIP("10.0.0.1", 1, nullptr, nullptr, 0, "in-two", two);
    Pelk_Client_AddDeviceByIP("10.0.0.2", 1, nullptr, nullptr, 0, "in-default", 0);

    Pelk_DeviceGroupInfo groups[4];
    // On input, count is the room in the array. With room for one, only the default group, id 0,
    // is returned although three exist.
    int count = 1;
    EXPECT_EQ(Pelk_Client_GetGroupList(groups, &count), 1);
    EXPECT_EQ(groups[0].ID, 0);
    // No room is an error, not an empty list.
    count = 0;
    EXPECT_EQ(Pelk_Client_GetGroupList(groups, &count), -1);
    EXPECT_EQ(count, 0);
    count = 4;
    // The default group comes first, then "One" and "Two", which is why index 2 holds the quoted
    // name.
    EXPECT_EQ(Pelk_Client_GetGroupList(groups, &count), 3);
    EXPECT_STREQ(groups[2].Name, "Two 'quoted' %1");

    Pelk_DeviceInfo devices[4];
    count = 4;
    EXPECT_EQ(Pelk_Client_GetLocalDeviceList(two, devices, &count), 1);
    EXPECT_STREQ(devices[0].Name, "in-two");
    count = 4;
    // An existing but empty group gives 0 and sets count to 0, so a caller must not go on reading
    // with the 4 it passed in.
    EXPECT_EQ(Pelk_Client_GetLocalDeviceList(one, devices, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Pelk_Client_GetLocalDeviceList(one, nullptr, &count), -1);

    // A group can be removed while it still holds a device. The second call finds nothing and
    // gives 0.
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
    // Each text serves as both name and address, and "two's" carries a quote through the export
    // and import.
    for (const char* name : {"one", "two's", "drei"})
        ASSERT_GT(Pelk_Client_AddDeviceByIP(name, 1, nullptr, "pw", 0, name, 0), 0);
    QTemporaryDir backup;
    // 0 means success for the export and the import, unlike the adds, where a positive id does.
    ASSERT_EQ(Pelk_Client_ExportDevicesDB(backup.path()), 0);
    EXPECT_EQ(Pelk_Client_RemoveAllDevice(), 1);
    Pelk_DeviceInfo device;
    // Shows that the wipe emptied the list, so whatever is found after the import must come from
    // the backup.
    EXPECT_EQ(Pelk_Client_GetFirstDevice(&device), 0);

    EXPECT_EQ(Pelk_Client_ImportDevicesDB(backup.path()), 0);
    EXPECT_EQ(Pelk_Client_ImportDevicesDB(backup.path() + "/missing"), -1);
    {
        QFile file(backup.path() + "/devices.backup");
        // Appending keeps the three good lines and adds two statements that an import must not
        // run.
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("drop table Devices;\nattach database 'x' as y;\n");
    }
    // The result counts refused lines. The three device lines are read a second time while their
    // devices are already stored; they are neither counted as refused nor added again.
    EXPECT_EQ(Pelk_Client_ImportDevicesDB(backup.path()), 2); // two lines refused, none added twice

    // The imported devices show at once, without a reload by hand.
    ASSERT_EQ(Pelk_Client_GetFirstDevice(&device), 1);
    EXPECT_STREQ(device.Name, "one");
    EXPECT_STREQ(device.Password, "pw");
    // GetFirstDevice starts the walk and each GetNextDevice moves one on. The 0 after the third
    // device proves that the second import left no duplicates.
    ASSERT_EQ(Pelk_Client_GetNextDevice(&device), 1);
    EXPECT_STREQ(device.Name, "two's");
    ASSERT_EQ(Pelk_Client_GetNextDevice(&device), 1);
    EXPECT_EQ(Pelk_Client_GetNextDevice(&device), 0);
}

namespace {

// Runs `body(thread number)` on `count` threads released at once.
void RunAtOnce(int count, const std::function<void(int)>& body)
{
    std::mutex mutex;
    std::condition_variable go;
    // Counts the threads that have arrived; it is read and changed only under mutex.
    int ready = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t) {
        // t is captured by value because the loop goes on changing it while the threads start. The
        // rest can be taken by reference, as the threads are joined before this function returns.
        threads.emplace_back([&, t] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++ready;
                go.notify_all();
                // With a count of 8, seven threads sleep here and the eighth finds the condition
                // true and passes straight through, its notify waking the others. The condition
                // also covers spurious wake-ups.
                go.wait(lock, [&] { return ready == count; });
            }
            // Runs after the lock is released; inside it the bodies would take turns and no race
            // could occur.
            body(t);
        });
    }
    for (auto& thread : threads)
        thread.join();
}

int CountDevices(const std::function<bool(const Pelk_DeviceInfo&)>& match)
{
    // Goes through the whole list instead of stopping at the first match, so a duplicate shows up
    // as 2.
    int n = 0;
    for (const Pelk_DeviceInfo& device : ClientContext()->GetDevices())
        n += match(device) ? 1 : 0;
    return n;
}

} // namespace

TEST_F(DeviceExports, AddsAtOnceStoreEachNameAddressAndGroupOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 6;
    // Successes over all threads. There are 8 * 6 = 48 tries for each kind but only 6 different
    // values, so exactly 6 may win.
    std::atomic<int> namesWon{0}, addressesWon{0}, groupsWon{0};
    RunAtOnce(kThreads, [&](int t) {
        for (int k = 0; k < kRounds; ++k) {
            // Round k: every thread wants name N<k> (own address), address 10.1.<k>.1 (own
            // name) and group G<k>.
            const std::string own = std::to_string(t) + "-" + std::to_string(k);
            const std::string name = "N" + std::to_string(k);
            const std::string address = "10.1." + std::to_string(k) + ".1";
            const std::string group = "G" + std::to_string(k);
            // Only the name is contested here; the address, such as "10.2.3-2" for thread 3 in
            // round 2, is unique. The one refusal allowed is therefore -12, and -13 in the next
            // call, where the roles are swapped.
            int rc = Pelk_Client_AddDeviceByIP(("10.2." + own).c_str(), 1, nullptr, nullptr, 0, name.c_str(), 0);
            EXPECT_TRUE(rc > 0 || rc == -12) << rc;
            namesWon += rc > 0;
            rc = Pelk_Client_AddDeviceByIP(address.c_str(), 1, nullptr, nullptr, 0, ("own " + own).c_str(), 0);
            EXPECT_TRUE(rc > 0 || rc == -13) << rc;
            addressesWon += rc > 0;
            rc = Pelk_Client_AddGroup(group.c_str());
            EXPECT_TRUE(rc > 0 || rc == -1) << rc;
            groupsWon += rc > 0;
        }
    });
    // A check and an insert done as separate steps could let two threads store the same name, and
    // the sum would then exceed 6.
    EXPECT_EQ(namesWon.load(), kRounds);
    EXPECT_EQ(addressesWon.load(), kRounds);
    EXPECT_EQ(groupsWon.load(), kRounds);
    CDeviceInfoManager::getInstance()->readAllDevices(); // what the file holds, not only memory
    CDeviceInfoManager::getInstance()->readAllGroups();
    for (int k = 0; k < kRounds; ++k) {
        const std::string name = "N" + std::to_string(k);
        const std::string address = "10.1." + std::to_string(k) + ".1";
        EXPECT_EQ(CountDevices([&](const Pelk_DeviceInfo& d) { return FieldString(d.Name) == name; }), 1) << name;
        EXPECT_EQ(CountDevices([&](const Pelk_DeviceInfo& d) { return FieldString(d.Address) == address; }), 1)
            << address;
        int groups = 0;
        for (const Pelk_DeviceGroupInfo& g : ClientContext()->GetGroups())
            groups += FieldString(g.Name) == "G" + std::to_string(k);
        EXPECT_EQ(groups, 1) << k;
    }
}

TEST_F(DeviceExports, AddsAtOnceStopAtTheDeviceLimit)
{
    auto store = CDeviceInfoManager::getInstance();
    std::vector<QVariantList> rows;
    // Leaves exactly four free places. The rows go in as one batch, with the name as the only
    // bound value.
    for (int i = 0; i < CDeviceInfoManager::kMaxDevices - 4; ++i)
        rows.push_back({QString("held %1").arg(i)});
    ASSERT_TRUE(
        store->ExecBatch("INSERT INTO Devices (GroupID,Name,Port,UserName,LoginType) VALUES(0,?,1,'admin',0)", rows));
    // The rows were written by plain SQL, so the list is read again before the adds are measured
    // against it.
    ASSERT_TRUE(store->readAllDevices());

    std::atomic<int> added{0}, full{0};
    RunAtOnce(8, [&](int t) {
        const std::string name = "late " + std::to_string(t);
        // Names and addresses differ per thread, which leaves the limit as the only expected
        // reason for a refusal.
        int rc =
            Pelk_Client_AddDeviceByIP(("10.3.0." + std::to_string(t)).c_str(), 1, nullptr, nullptr, 0, name.c_str(), 0);
        added += rc > 0;
        full += rc == -100;
    });
    // Eight threads compete for four places. Both sums are checked, so a refusal with some other
    // code would show up too.
    EXPECT_EQ(added.load(), 4);
    EXPECT_EQ(full.load(), 4);
    // Read again from the store, so the count covers the rows really written.
    ASSERT_TRUE(store->readAllDevices());
    EXPECT_EQ(store->deviceCount(), CDeviceInfoManager::kMaxDevices);
}

TEST_F(DeviceExports, RemoveByIdKeepsADeviceWhoseLogoutFailed)
{
    CClientContext* context = ClientContext();
    Pelk_DeviceInfo device;
    // Built by hand because the lookup below needs both a CloudID and a MAC; the id is the two
    // joined by an underscore, SN7_00aabbccddee.
    CopyTextBounded("cam", device.Name);
    CopyTextBounded("SN7", device.CloudID);
    CopyTextBounded("00aabbccddee", device.MAC);
    const int id = DeviceRules()->AddDevice(device);
    ASSERT_GT(id, 0);
    context->ModifyDevice(id, [](Pelk_DeviceInfo& d) { d.loginHandle = 9; });
    CClientContext::DeviceServices services;
    services.closeDevice = [](int deviceId) {
        ClientContext()->ReportRemoveResult(deviceId, -1);
        return true;
    };
    CClientContext::SetDeviceServices(services);

    // The export by id reports a failed logout as 0, where RemoveDevice passes on the -1.
    EXPECT_EQ(Pelk_Client_RemoveDeviceByID("SN7_00aabbccddee"), 0);
    Pelk_DeviceInfo kept;
    ASSERT_EQ(Pelk_Client_GetDeviceByID("SN7_00aabbccddee", &kept), 1);
    // The handle is unchanged, so a failed removal leaves the device logged in and not merely
    // stored.
    EXPECT_EQ(kept.loginHandle, 9);

    services.closeDevice = [](int deviceId) {
        ClientContext()->ReportRemoveResult(deviceId, 1);
        return true;
    };
    CClientContext::SetDeviceServices(services);
    EXPECT_EQ(Pelk_Client_RemoveDeviceByID("SN7_00aabbccddee"), 1);
    EXPECT_EQ(Pelk_Client_GetDeviceByID("SN7_00aabbccddee", &kept), 0);
}

TEST_F(DeviceExports, TextsThatWouldBeCutOrBreakALineAreRefused)
{
    // 63 characters and the terminator fill a 64-byte field; one character more would have to be
    // cut, so it is refused.
    const std::string fits(63, 'a');
    const std::string longer(64, 'b');
    const char* tooLong = longer.c_str();
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    // Each row has a single bad text and is otherwise acceptable, so the -1 can be put down to
    // that text.
    const Case cases[] = {
        {"address", [&] { return Pelk_Client_AddDeviceByIP(tooLong, 1, nullptr, nullptr, 0, "n1", 0); }},
        {"name", [&] { return Pelk_Client_AddDeviceByIP("10.0.0.1", 1, nullptr, nullptr, 0, tooLong, 0); }},
        {"user", [&] { return Pelk_Client_AddDeviceByIP("10.0.0.1", 1, tooLong, nullptr, 0, "n1", 0); }},
        {"password", [&] { return Pelk_Client_AddDeviceByIP("10.0.0.1", 1, nullptr, tooLong, 0, "n1", 0); }},
        {"name by id", [&] { return Pelk_Client_AddDeviceByID("SN1_00aa", nullptr, nullptr, 0, tooLong, 0); }},
        {"password by id", [&] { return Pelk_Client_AddDeviceByID("SN1_00aa", nullptr, tooLong, 0, nullptr, 0); }},
        {"uuid", [&] { return Pelk_Client_AddDeviceByUUID(tooLong, nullptr, nullptr, 0, "n1", 0); }},
        {"user by uuid", [&] { return Pelk_Client_AddDeviceByUUID("u1", tooLong, nullptr, 0, "n1", 0); }},
        {"group", [&] { return Pelk_Client_AddGroup(tooLong); }},
        {"line break in a name",
         [&] { return Pelk_Client_AddDeviceByIP("10.0.0.1", 1, nullptr, nullptr, 0, "a\nb", 0); }},
        {"line break in a password",
         [&] { return Pelk_Client_AddDeviceByIP("10.0.0.1", 1, nullptr, "p\r", 0, "n1", 0); }},
        {"control in an id's name",
         [&] { return Pelk_Client_AddDeviceByID("SN1_00aa", nullptr, nullptr, 0, "x\ty", 0); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), -1) << c.what;
    // None of the refused adds left a device behind.
    EXPECT_EQ(ClientContext()->GetDeviceCount(), 0);

    const int id = Pelk_Client_AddDeviceByIP("10.0.0.1", 1, fits.c_str(), fits.c_str(), 0, fits.c_str(), 0);
    ASSERT_GT(id, 0);
    // The same unknown id gives 0 when the texts fit, so the length is checked before the device
    // is looked up.
    EXPECT_EQ(Pelk_Client_EditDeviceByID("SN_00", tooLong, "p", "n"), -1);
    Pelk_DeviceInfo device;
    ASSERT_EQ(Pelk_Client_GetDeviceInfo(id, &device), 1);
    EXPECT_EQ(FieldString(device.Name), fits);
    EXPECT_EQ(FieldString(device.Password), fits);

    Pelk_DeviceInfo edited = device;
    std::memset(edited.Name, 'c', sizeof edited.Name); // filled to the end: no room for a terminator
    EXPECT_EQ(Pelk_Client_EditDevice(id, &edited), -1);
    // Starts again from the stored device, so that each edit carries one bad field and not the one
    // before it as well.
    edited = device;
    CopyTextBounded("two\nlines", edited.Name);
    EXPECT_EQ(Pelk_Client_EditDevice(id, &edited), -1);
    edited = device;
    CopyTextBounded("10.0.0.9\r", edited.Address);
    EXPECT_EQ(Pelk_Client_EditDevice(id, &edited), -1);
    // Read back to show that the refused edits changed neither the name nor the address.
    ASSERT_EQ(Pelk_Client_GetDeviceInfo(id, &device), 1);
    EXPECT_EQ(FieldString(device.Name), fits);
    EXPECT_STREQ(device.Address, "10.0.0.1");
}
