// Start and end of the library, its capability exports, and a request that really travels
// handle -> router -> module thread -> answer -> application thread -> user callback.

#include "RoutingTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "handles/CAlarmHandle.h"
#include "handles/CAppThread.h"
#include "base/util/CBaseFolder.h"
#include "handles/CClientContext.h"
#include "base/util/CWriteLogThread.h"
#include "handles/CDevCtrlHandle.h"
#include "base/core/CMessageHub.h"
#include "media/CDecodeManager.h"
#include "exports/ClientLifecycle.h"
#include "storage/CUserInfoManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <thread>
#include <vector>

using namespace routing_test;

namespace {

// The fake device-control module answers a reboot as the real one does: notification 22
// with the result (1 done) for the device.
void RebootAnswers(FakeModule& m)
{
    m.onRequest = [](FakeModule& self, const ModuleMessage& req) {
        if (req.code != 355)
            return -1;
        ModuleMessage done = MakeMessage(22, MSG_NOTIFY);
        done.SetInt(48, req.GetInt(48));
        done.result = 1;
        done.source = MODULE_DEVCTRL;
        done.destination = MODULE_APP;
        self.PostMsg(done);
        return 0;
    };
}

class Lifecycle : public LibraryTest
{
};

} // namespace

TEST_F(Lifecycle, RequestRoundTripReachesTheUserCallback)
{
    AddModule(MODULE_DEVCTRL, RebootAnswers);
    StartLibrary();
    EXPECT_EQ(DevCtrlHandle()->RebootDevice(27), PELK_OK);
    ASSERT_TRUE(m_events.WaitCount(1));
    const Event e = m_events.Events()[0];
    EXPECT_EQ(e.type, 1);
    EXPECT_EQ(e.kind, 7);
    EXPECT_EQ(e.a, 27);
    EXPECT_EQ(e.c, 1);
    EXPECT_EQ(e.user, &m_events);
    ASSERT_TRUE(Module(MODULE_DEVCTRL)->WaitSeen(1)); // its handler may still be returning
    const ModuleMessage seen = Module(MODULE_DEVCTRL)->Seen().at(0);
    EXPECT_EQ(seen.source, MODULE_APP);
    EXPECT_EQ(seen.GetInt(48), 27);
    EXPECT_GT(seen.sequence, 0) << "requests are numbered on the way in";
}

TEST_F(Lifecycle, RepliesReachTheAskingHandleWithItsRequest)
{
    AddModule(MODULE_DEVCTRL,
              [](FakeModule& m) { m.onRequest = [](FakeModule&, const ModuleMessage&) { return 100; }; });
    AddAllReceivers();
    StartLibrary();
    EXPECT_EQ(DevCtrlHandle()->StartTalk(4), PELK_OK);
    FakeReceiver& monitor = ReceiverOf(AppReceiverKind::Monitor);
    ASSERT_TRUE(monitor.WaitReplies(1));
    std::lock_guard<std::mutex> lock(monitor.m_mutex);
    EXPECT_EQ(monitor.replies[0].request.code, 352);
    EXPECT_EQ(monitor.replies[0].request.GetInt(48), 4);
    EXPECT_EQ(monitor.replies[0].request.GetInt(16), 2) << "talk mode";
    EXPECT_EQ(monitor.replies[0].reply.result, 100);
    EXPECT_EQ(CMessageHub::Existing()->PendingCount(), 0u);
}

TEST_F(Lifecycle, InitAndUnInitCanBeRepeated)
{
    AddModule(MODULE_DEVCTRL, RebootAnswers);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        StartLibrary();
        CAppThread* first = CAppThread::Instance();
        ASSERT_NE(first, nullptr);
        // A second Init replaces callback and user but builds nothing twice.
        EventRecorder other;
        EXPECT_EQ(Pelk_Client_Init(0, &EventRecorder::Callback, &other, 1), 0);
        EXPECT_EQ(CAppThread::Instance(), first);
        EXPECT_EQ(CMessageHub::Existing()->GetProcessRole(), 1);
        EXPECT_EQ(DevCtrlHandle()->RebootDevice(round), PELK_OK);
        ASSERT_TRUE(other.WaitCount(1));
        EXPECT_EQ(other.Events()[0].a, round);
        EXPECT_EQ(Pelk_Client_UnInit(), 0);
        EXPECT_EQ(CAppThread::Instance(), nullptr);
        EXPECT_EQ(CMessageHub::Existing(), nullptr);
    }
    EXPECT_TRUE(m_events.Events().empty()) << "the replaced callback saw nothing";
}

TEST_F(Lifecycle, UnInitWithoutInitDoesNothing)
{
    EXPECT_EQ(Pelk_Client_UnInit(), 0);
    EXPECT_EQ(Pelk_Client_UnInit(), 0);
    EXPECT_EQ(CAppThread::Instance(), nullptr);
}

TEST_F(Lifecycle, NoEventsBeforeInitOrAfterUnInit)
{
    AddModule(MODULE_DEVCTRL, RebootAnswers);
    EXPECT_EQ(DevCtrlHandle()->RebootDevice(1), PELK_ERR_INVALID_PARAM) << "nothing can be posted before Init";
    CMessageHub::GetInstance()->CallUserCallback(1, 7, 1, 0, 1, 0, 0, 0);
    CMessageHub::Release();

    StartLibrary();
    EXPECT_EQ(Pelk_Client_UnInit(), 0);
    EXPECT_EQ(DevCtrlHandle()->RebootDevice(1), PELK_ERR_INVALID_PARAM);
    CMessageHub::GetInstance()->CallUserCallback(1, 7, 1, 0, 1, 0, 0, 0);
    CMessageHub::Release();
    EXPECT_TRUE(m_events.Events().empty());
}

TEST_F(Lifecycle, RequestForAModuleThisBuildLacksIsNotSupported)
{
    StartLibrary();
    CDevCtrlHandle* handle = DevCtrlHandle();
    EXPECT_EQ(handle->StartTalk(1), PELK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(handle->StopTalk(1), PELK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(handle->RebootDevice(1), PELK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(handle->SyncDeviceTime(1), PELK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(CMessageHub::Existing()->PendingCount(), 0u) << "nothing waits for an answer";
}

TEST_F(Lifecycle, ShutDownWaitsForABusyModuleHandler)
{
    // A handler inside a slow device call when UnInit comes: shut-down waits for it
    // rather than destroying its thread.
    std::atomic<bool> entered{false};
    AddModule(MODULE_DEVCTRL, [&](FakeModule& m) {
        m.onRequest = [&](FakeModule&, const ModuleMessage&) {
            entered = true;
            QThread::msleep(300);
            return 0;
        };
    });
    StartLibrary();
    EXPECT_EQ(DevCtrlHandle()->RebootDevice(1), PELK_OK);
    while (!entered)
        QThread::msleep(1);
    EXPECT_EQ(Pelk_Client_UnInit(), 0);
    EXPECT_EQ(CMessageHub::Existing(), nullptr);
}

TEST_F(Lifecycle, EveryStartHasAnErrorLogFileWithItsFirstLine)
{
    const QDir folder(CBaseFolder::ErrorLogFolder());
    StartLibrary();
    CWriteLogThread::GetInstance()->WaitUntilWritten();
    const QStringList files = folder.entryList({QStringLiteral("Orvane_Error_Log_*.txt")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << "a file right after Init";
    CWriteLogThread::Log(QStringLiteral("line queued just before shut-down"));
    EXPECT_EQ(Pelk_Client_UnInit(), 0);
    QFile file(folder.filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray expected =
        CWriteLogThread::FirstLine().toUtf8() + "\r\n" + QByteArrayLiteral("line queued just before shut-down\r\n");
    EXPECT_EQ(file.readAll(), expected);
}

// The library plugs its handles and modules in when it is loaded, not when a handle's own file
// happens to be linked: before any start, every receiver the application thread hands messages
// to and every module the router builds (each with its parts) are registered.
TEST(LoadedLibrary, PlugsInEveryHandleAndModuleWithItsPartsBeforeTheFirstStart)
{
    const CComponentRegistry::Registration loaded = CComponentRegistry::Current();
    for (std::size_t kind = 0; kind < loaded.receivers.size(); ++kind)
        EXPECT_NE(loaded.receivers[kind], nullptr) << "receiver of kind " << kind;
    for (const int32_t module : CComponentRegistry::ModuleOrder())
        EXPECT_TRUE(loaded.modules[static_cast<std::size_t>(module)]) << "module " << module;
}

// A channel reports its window's state from the player's threads whenever it changes, also
// while no library runs: the pool the library builds posts it to the hub, made by the post when
// there is none, so the application thread finds it once it runs.
TEST(LoadedLibrary, TheDecodePoolPostsWindowStatesToAHubMadeOnFirstUse)
{
    CMessageHub::Release();
    ASSERT_EQ(CMessageHub::Existing(), nullptr);
    // Two states in a row: the second differs from the first, so it is posted whatever an
    // earlier test left as the window's last state.
    ProcessDecodePool()->PostWindowStatus(9, 4);
    ProcessDecodePool()->PostWindowStatus(9, 5);
    CMessageHub* hub = CMessageHub::Existing();
    ASSERT_NE(hub, nullptr);
    bool posted = false;
    ModuleMessage msg;
    while (hub->TakeModuleMessage(msg) == 0) {
        posted = posted
            || (msg.code == NOTE_WINDOW_STATUS && msg.GetInt(WindowStatusSlot::Window) == 9
                && msg.GetInt(WindowStatusSlot::Status) == 5);
    }
    EXPECT_TRUE(posted);
    CMessageHub::Release();
}

TEST(ClientCapabilities, FixedWithOrWithoutTheLibraryRunning)
{
    CTempBaseFolder base;
    EXPECT_EQ(Pelk_Client_GetVendorCap(), 143);
    EXPECT_EQ(Pelk_Client_GetPlatformCap(), 3);
    ASSERT_EQ(Pelk_Client_Init(0, nullptr, nullptr, 0), 0);
    EXPECT_EQ(Pelk_Client_GetVendorCap(), 143);
    EXPECT_EQ(Pelk_Client_GetPlatformCap(), 3);
    EXPECT_EQ(Pelk_Client_UnInit(), 0);
}

namespace {
void GeneralA(void*) {}
void GeneralB(void*) {}
} // namespace

TEST(ClientCapabilities, RegisterAllCallbackStoresKindsZeroAndOneOnly)
{
    CTempBaseFolder base;
    ASSERT_EQ(Pelk_Client_Init(0, nullptr, nullptr, 0), 0);
    CMessageHub* hub = CMessageHub::Existing();
    int userA = 0;
    int userB = 0;
    EXPECT_EQ(Pelk_Client_RegisterAllCallback(0, &GeneralA, &userA), 1);
    EXPECT_EQ(Pelk_Client_RegisterAllCallback(1, &GeneralB, &userB), 1);
    EXPECT_EQ(hub->GetGeneralCallback(0), &GeneralA);
    EXPECT_EQ(hub->GetGeneralCallback(1), &GeneralB);
    EXPECT_EQ(hub->GetGeneralCallbackUser(), &userB) << "one user slot shared by both";
    for (int kind : {2, -1, 1000}) {
        EXPECT_EQ(Pelk_Client_RegisterAllCallback(kind, &GeneralA, nullptr), 1);
        EXPECT_EQ(hub->GetGeneralCallback(kind), nullptr);
    }
    EXPECT_EQ(hub->GetGeneralCallbackUser(), &userB) << "other kinds store nothing";
    EXPECT_EQ(Pelk_Client_UnInit(), 0);
}

TEST_F(Lifecycle, ServicesStartAroundTheRouterAndStopInTheirStages)
{
    // Back-end services (connection, decode pool) come before the router and go after the
    // hub; handle services come once the router runs and go before it stops.
    std::vector<std::string> steps;
    auto note = [&](const char* what) {
        return [&steps, what] {
            const bool router = CMessageHub::Existing() && CMessageHub::Existing()->ExistingLogicMdl();
            steps.push_back(std::string(what) + (router ? " with router" : " without router"));
        };
    };
    const int backend = CComponentRegistry::AddService(
        {CComponentRegistry::Stage::Backend, note("backend start"), note("backend release")});
    const int handle = CComponentRegistry::AddService(
        {CComponentRegistry::Stage::Handle, note("handle start"), note("handle release")});
    StartLibrary();
    EXPECT_EQ(Pelk_Client_UnInit(), 0);
    CComponentRegistry::RemoveService(backend);
    CComponentRegistry::RemoveService(handle);
    EXPECT_EQ(steps,
              (std::vector<std::string>{"backend start without router", "handle start with router",
                                        "handle release with router", "backend release without router"}));
}

TEST_F(Lifecycle, UnInitWhileOtherThreadsKeepPostingIsSafe)
{
    AddModule(MODULE_DEVCTRL, RebootAnswers);
    StartLibrary();
    std::atomic<bool> go{true};
    std::atomic<int> posted{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&] {
            while (go) {
                const int r = DevCtrlHandle()->RebootDevice(3);
                (r == PELK_OK ? posted : refused)++;
            }
        });
    }
    while (posted < 200)
        QThread::msleep(1);
    EXPECT_EQ(Pelk_Client_UnInit(), 0);
    while (refused == 0)
        QThread::msleep(1);
    go = false;
    for (auto& t : posters)
        t.join();
    EXPECT_EQ(CAppThread::Instance(), nullptr);
    EXPECT_EQ(DevCtrlHandle()->RebootDevice(3), PELK_ERR_INVALID_PARAM);
}

TEST_F(Lifecycle, InitOpensTheContextAndTheGlobalUserStore)
{
    CUserInfoManager::destroyInstance(); // an earlier test's store, on another base folder
    StartLibrary();
    EXPECT_NE(CClientContext::Existing(), nullptr);
    EXPECT_NE(CUserInfoManager::getInstance(), nullptr);
    EXPECT_TRUE(QFile::exists(m_base.Path() + QStringLiteral("/data/users/users.db")));
    EXPECT_EQ(Pelk_Client_UnInit(), 0);
    EXPECT_EQ(CClientContext::Existing(), nullptr);
    CUserInfoManager::destroyInstance();
}
