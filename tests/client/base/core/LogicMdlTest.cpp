// The router: code ranges, delivery to modules and to the application, the router's own
// notifications, module-to-module requests with parked messages, and the answer for a
// module this build does not have.

#include "CComponentRegistryGuard.h"
#include "RoutingTestSupport.h"

#include "base/core/CLogicMdl.h"
#include "base/core/ILoginControl.h"
#include "base/core/IRecordingQuery.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace routing_test;

TEST(LogicMdl, CodeRangesChooseTheModule)
{
    struct Case {
        int32_t code;
        int32_t module;
    };
    const Case cases[] = {
        {101, MODULE_ROUTER},    {150, MODULE_ROUTER}, {151, MODULE_ROUTER}, {152, MODULE_MONITOR},
        {199, MODULE_MONITOR},   {200, MODULE_ROUTER}, {201, MODULE_ROUTER}, {202, MODULE_LOGIN},
        {249, MODULE_LOGIN},     {250, MODULE_ROUTER}, {251, MODULE_ROUTER}, {252, MODULE_CONFIGURE},
        {349, MODULE_CONFIGURE}, {350, MODULE_ROUTER}, {351, MODULE_ROUTER}, {352, MODULE_DEVCTRL},
        {399, MODULE_DEVCTRL},   {400, MODULE_ROUTER}, {401, MODULE_ROUTER}, {402, MODULE_PLAYBACK},
        {499, MODULE_PLAYBACK},  {500, MODULE_ROUTER}, {701, MODULE_ROUTER}, {-5, MODULE_ROUTER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModuleForCode(c.code), c.module) << "code " << c.code;
}

namespace {

// A router over fake modules, with the application side captured.
class RouterTest : public ::testing::Test
{
protected:
    CComponentRegistryGuard m_registry; // first, so it puts the registry back last
    void SetUp() override { CComponentRegistry::Clear(); }
    void TearDown() override
    {
        m_router.reset();
        CComponentRegistry::Clear();
    }
    void Build(std::initializer_list<int32_t> modules)
    {
        for (int32_t id : modules) {
            CComponentRegistry::SetModuleFactory(id, [this, id](CProcessBase* owner) {
                auto module = std::make_unique<FakeModule>(owner);
                if (m_setup)
                    m_setup(id, *module);
                m_fakes[static_cast<std::size_t>(id)] = module.get();
                return std::unique_ptr<CProcessBase>(std::move(module));
            });
        }
        m_router = std::make_unique<CLogicMdl>();
        m_router->SetAppCallback(&RouterTest::ToApp, this);
        m_router->StartAll();
    }
    static int ToApp(const ModuleMessage& msg, void* user)
    {
        auto* self = static_cast<RouterTest*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_app.push_back(msg);
        self->m_cv.notify_all();
        return 0;
    }
    bool WaitApp(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, kPatience, [&] { return m_app.size() >= count; });
    }
    std::vector<ModuleMessage> App()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_app;
    }
    FakeModule* Fake(int32_t id) { return m_fakes[static_cast<std::size_t>(id)]; }

    std::function<void(int32_t, FakeModule&)> m_setup;
    std::array<FakeModule*, 8> m_fakes{};
    std::unique_ptr<CLogicMdl> m_router;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<ModuleMessage> m_app;
};

} // namespace

TEST_F(RouterTest, ApplicationRequestsReachTheirModuleWithRoutingFields)
{
    Build({MODULE_MONITOR, MODULE_LOGIN, MODULE_CONFIGURE, MODULE_DEVCTRL, MODULE_PLAYBACK});
    const std::pair<int32_t, int32_t> cases[] = {{166, MODULE_MONITOR},
                                                 {202, MODULE_LOGIN},
                                                 {263, MODULE_CONFIGURE},
                                                 {355, MODULE_DEVCTRL},
                                                 {403, MODULE_PLAYBACK}};
    for (const auto& [code, id] : cases) {
        ModuleMessage m = MakeMessage(code, MSG_REQUEST);
        m.sequence = code;
        m.source = 99; // recomputed on the way in
        m.destination = 99;
        m.SetInt(48, code * 10);
        m_router->PostAppMessage(m);
    }
    for (const auto& [code, id] : cases) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(Fake(id)->WaitSeen(1));
        const ModuleMessage got = Fake(id)->Seen()[0];
        EXPECT_EQ(got.code, code);
        EXPECT_EQ(got.sequence, code);
        EXPECT_EQ(got.GetInt(48), code * 10);
        EXPECT_EQ(got.source, MODULE_APP);
        EXPECT_EQ(got.destination, id);
        EXPECT_EQ(Fake(id)->Seen().size(), 1u);
    }
}

TEST_F(RouterTest, CodesOutsideTheRangesStayWithTheRouterAndAreIgnored)
{
    Build({MODULE_MONITOR, MODULE_LOGIN, MODULE_CONFIGURE, MODULE_DEVCTRL, MODULE_PLAYBACK});
    for (int32_t code : {200, 201, 250, 350, 400, 401, 500})
        m_router->PostAppMessage(MakeMessage(code, MSG_REQUEST));
    // The router handles its queue in order: once this marker arrived, the codes above
    // have been dealt with.
    m_router->PostAppMessage(MakeMessage(152, MSG_REQUEST));
    ASSERT_TRUE(Fake(MODULE_MONITOR)->WaitSeen(1));
    for (int32_t id : {MODULE_MONITOR, MODULE_LOGIN, MODULE_CONFIGURE, MODULE_DEVCTRL, MODULE_PLAYBACK})
        EXPECT_EQ(Fake(id)->Seen().size(), id == MODULE_MONITOR ? 1u : 0u) << "module " << id;
    EXPECT_TRUE(App().empty()) << "the router answers none of them";
}

TEST_F(RouterTest, ModuleAnswersReachTheApplication)
{
    m_setup = [](int32_t, FakeModule& m) {
        m.onRequest = [](FakeModule& self, const ModuleMessage& req) {
            // One notification of its own, then the automatic reply with result 100.
            ModuleMessage note = MakeMessage(3, MSG_NOTIFY);
            note.SetInt(16, req.GetInt(48));
            note.source = MODULE_MONITOR;
            note.destination = MODULE_APP;
            self.PostMsg(note);
            return 100;
        };
    };
    Build({MODULE_MONITOR});
    ModuleMessage m = MakeMessage(166, MSG_REQUEST);
    m.sequence = 5;
    m.SetInt(48, 42);
    m_router->PostAppMessage(m);
    ASSERT_TRUE(WaitApp(2));
    const auto app = App();
    EXPECT_EQ(app[0].code, 3);
    EXPECT_EQ(app[0].direction, MSG_NOTIFY);
    EXPECT_EQ(app[0].GetInt(16), 42);
    EXPECT_EQ(app[1].code, 166);
    EXPECT_EQ(app[1].direction, MSG_REPLY);
    EXPECT_EQ(app[1].sequence, 5);
    EXPECT_EQ(app[1].result, 100);
}

TEST_F(RouterTest, RequestForAModuleThatIsNotBuiltIsAnsweredNotSupported)
{
    Build({MODULE_MONITOR});
    ModuleMessage m = MakeMessage(402, MSG_REQUEST);
    m.sequence = 17;
    m.SetInt(48, 8);
    m_router->PostAppMessage(m);
    m_router->PostAppMessage(MakeMessage(405, MSG_NOTIFY)); // a notification is simply dropped
    ASSERT_TRUE(WaitApp(1));
    const ModuleMessage reply = App()[0];
    EXPECT_EQ(reply.code, 402);
    EXPECT_EQ(reply.direction, MSG_REPLY);
    EXPECT_EQ(reply.sequence, 17);
    EXPECT_EQ(reply.result, PELK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(reply.GetInt(48), 8);
    EXPECT_EQ(reply.destination, MODULE_APP);
}

TEST_F(RouterTest, DeviceClosedNotifiesMonitorAndDeviceControlOnce)
{
    Build({MODULE_MONITOR, MODULE_DEVCTRL, MODULE_LOGIN});
    ModuleMessage closed = MakeMessage(101, MSG_NOTIFY);
    closed.SetInt(48, 31);
    m_router->PostAppMessage(closed);
    m_router->PostAppMessage(MakeMessage(202, MSG_REQUEST)); // marker behind it
    ASSERT_TRUE(Fake(MODULE_LOGIN)->WaitSeen(1));
    ASSERT_TRUE(Fake(MODULE_MONITOR)->WaitSeen(1));
    ASSERT_TRUE(Fake(MODULE_DEVCTRL)->WaitSeen(1));
    const auto monitor = Fake(MODULE_MONITOR)->Seen();
    const auto devctrl = Fake(MODULE_DEVCTRL)->Seen();
    ASSERT_EQ(monitor.size(), 1u);
    ASSERT_EQ(devctrl.size(), 1u);
    EXPECT_EQ(monitor[0].code, 177);
    EXPECT_EQ(devctrl[0].code, 354);
    for (const auto& m : {monitor[0], devctrl[0]}) {
        EXPECT_EQ(m.direction, MSG_NOTIFY);
        EXPECT_EQ(m.source, MODULE_ROUTER);
        EXPECT_EQ(m.GetInt(48), 31);
    }
}

TEST_F(RouterTest, ParkedRequestComesBackWithTheLoginReply)
{
    // The monitor parks a request that needs a device login, asks the login module with
    // the park key, and continues when the reply brings the key back.
    std::mutex mutex;
    std::condition_variable cv;
    bool resumed = false;
    ModuleMessage resumedMsg;
    m_setup = [&](int32_t id, FakeModule& m) {
        if (id == MODULE_LOGIN) {
            m.onRequest = [](FakeModule&, const ModuleMessage&) { return 100; };
            return;
        }
        m.onNotify = [](FakeModule& self, const ModuleMessage& note) {
            ModuleMessage login = MakeMessage(202, MSG_REQUEST);
            login.SetInt(48, note.GetInt(48));
            login.parkKey = self.ParkMessage(note);
            login.source = MODULE_MONITOR;
            login.destination = MODULE_LOGIN;
            self.PostMsg(login);
            return 0;
        };
        m.onReply = [&](FakeModule& self, const ModuleMessage& reply, const ModuleMessage& request) {
            ModuleMessage parked;
            const int found = self.TakeParkedMessage(reply.parkKey, parked);
            std::lock_guard<std::mutex> lock(mutex);
            resumed = found == 0 && reply.result == 100 && request.code == 202;
            resumedMsg = parked;
            cv.notify_all();
            return 0;
        };
    };
    Build({MODULE_MONITOR, MODULE_LOGIN});
    ModuleMessage open = MakeMessage(166, MSG_NOTIFY);
    open.SetInt(48, 12);
    open.SetInt(56, 3);
    m_router->PostAppMessage(open);

    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, kPatience, [&] { return resumedMsg.code != 0; }));
    EXPECT_TRUE(resumed);
    EXPECT_EQ(resumedMsg.code, 166);
    EXPECT_EQ(resumedMsg.GetInt(48), 12);
    EXPECT_EQ(resumedMsg.GetInt(56), 3);
    EXPECT_EQ(Fake(MODULE_MONITOR)->PendingCount(), 0u);
    EXPECT_EQ(Fake(MODULE_MONITOR)->ParkedCount(), 0u);
}

TEST_F(RouterTest, ModuleAskingForAnAbsentModuleGetsNotSupported)
{
    std::atomic<int> result{0};
    m_setup = [&](int32_t, FakeModule& m) {
        m.onNotify = [](FakeModule& self, const ModuleMessage&) {
            ModuleMessage login = MakeMessage(202, MSG_REQUEST);
            login.source = MODULE_MONITOR;
            login.destination = MODULE_LOGIN;
            self.PostMsg(login);
            return 0;
        };
        m.onReply = [&](FakeModule&, const ModuleMessage& reply, const ModuleMessage&) {
            result = reply.result;
            return 0;
        };
    };
    Build({MODULE_MONITOR});
    m_router->PostAppMessage(MakeMessage(166, MSG_NOTIFY));
    ASSERT_TRUE(Fake(MODULE_MONITOR)->WaitSeen(2));
    EXPECT_EQ(result.load(), PELK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(Fake(MODULE_MONITOR)->PendingCount(), 0u);
}

namespace {

// A login module that also takes the direct calls the client context makes.
class FakeLoginModule : public FakeModule, public ILoginControl
{
public:
    using FakeModule::FakeModule;
    void QueueLogin(int deviceId) override { calls.push_back("queue " + std::to_string(deviceId)); }
    void QueueRelogin(int deviceId) override { calls.push_back("requeue " + std::to_string(deviceId)); }
    void ReloginDevice(int deviceId) override { calls.push_back("relogin " + std::to_string(deviceId)); }
    void StartDeviceLinkCheck() override { calls.push_back("link check"); }
    void SetAutoModifyIP(bool enable) override { calls.push_back(enable ? "auto ip on" : "auto ip off"); }
    std::vector<std::string> calls;
};

class FakeMonitorModule : public FakeModule, public IRecordingQuery
{
public:
    using FakeModule::FakeModule;
    int IsRecording(int deviceId, int channel) override { return deviceId == 4 && channel == 2 ? 1 : 0; }
    int IsPlanRecording(int, int) override { return 0; }
};

} // namespace

TEST(LogicMdlForwarders, ReachTheModulesThatImplementThemAndIdleOtherwise)
{
    const CComponentRegistryGuard registry;
    CComponentRegistry::Clear();
    {
        CLogicMdl bare; // no modules at all: nothing to forward to, nothing breaks
        bare.QueueLogin(1);
        bare.StartDeviceLinkCheck();
        EXPECT_FALSE(bare.IsRecording(4, 2));
    }
    FakeLoginModule* login = nullptr;
    CComponentRegistry::SetModuleFactory(MODULE_LOGIN, [&](CProcessBase* owner) {
        auto m = std::make_unique<FakeLoginModule>(owner);
        login = m.get();
        return std::unique_ptr<CProcessBase>(std::move(m));
    });
    CComponentRegistry::SetModuleFactory(
        MODULE_MONITOR, [](CProcessBase* owner) { return std::make_unique<FakeMonitorModule>(owner); });
    {
        CLogicMdl router;
        router.QueueLogin(5);
        router.QueueRelogin(6);
        router.ReloginDevice(7);
        router.StartDeviceLinkCheck();
        router.SetAutoModifyIP(true);
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(login->calls,
                  (std::vector<std::string>{"queue 5", "requeue 6", "relogin 7", "link check", "auto ip on"}));
        EXPECT_TRUE(router.IsRecording(4, 2));
        EXPECT_FALSE(router.IsRecording(4, 3));
    }
    CComponentRegistry::Clear();
}

namespace {

std::mutex g_traceMutex;
std::vector<std::string> g_trace;

void CaptureTrace(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (!context.category || std::string(context.category) != "pelk.router")
        return;
    std::lock_guard<std::mutex> lock(g_traceMutex);
    // Drop the "yyyy-MM-dd hh:mm:ss.zzz " time stamp.
    g_trace.push_back(text.mid(24).toStdString());
}

} // namespace

TEST_F(RouterTest, ShutDownTracesEveryStepWithItsOwnText)
{
    Build({MODULE_MONITOR, MODULE_LOGIN, MODULE_CONFIGURE, MODULE_DEVCTRL, MODULE_PLAYBACK});
    QLoggingCategory::setFilterRules(QStringLiteral("pelk.router.debug=true"));
    g_trace.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&CaptureTrace);
    m_router.reset();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    const std::vector<std::string> expected = {
        "StopThread() before",
        "StopAllThread() before",
        "m_monitorMdl->StopThread() before",
        " m_logDevMdl->StopThread before",
        "m_cfgMdl->StopThread() before",
        "m_devCtrlMdl->StopThread() before",
        "  m_playbackMdl->StopThread() before",
        "  m_playbackMdl->StopThread() after",
        "SAFE_DELETE(m_monitorMdl) before",
        "SAFE_DELETE(m_logDevMdl) before",
        "SAFE_DELETE(m_cfgMdl) before",
        "SAFE_DELETE(m_devCtrlMdl) before",
        "SAFE_DELETE(m_playbackMdl) before",
    };
    std::lock_guard<std::mutex> lock(g_traceMutex);
    EXPECT_EQ(g_trace, expected);
}

// Several threads post through the router to one module, which answers each message to the
// application: nothing is lost while the threads sleep and wake, and every sender's messages
// reach the module in the order it sent them.
TEST_F(RouterTest, MessagesFromManySendersAllArriveInEachSendersOrder)
{
    constexpr int kSenders = 4;
    constexpr int kEach = 5000;
    m_setup = [](int32_t, FakeModule& m) {
        m.onNotify = [](FakeModule& self, const ModuleMessage& note) {
            ModuleMessage answer = MakeMessage(22, MSG_NOTIFY);
            answer.SetInt(48, note.GetInt(48));
            answer.source = MODULE_DEVCTRL;
            answer.destination = MODULE_APP;
            self.PostMsg(answer);
            return 0;
        };
    };
    Build({MODULE_DEVCTRL});
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t) {
        senders.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                ModuleMessage note = MakeMessage(354, MSG_NOTIFY);
                note.SetInt(48, t);
                note.SetInt(52, i);
                m_router->PostAppMessage(note);
                if (i % 500 == 0)
                    std::this_thread::yield(); // lets the module run dry and sleep
            }
        });
    }
    for (auto& s : senders)
        s.join();
    ASSERT_TRUE(WaitApp(kSenders * kEach));
    ASSERT_TRUE(Fake(MODULE_DEVCTRL)->WaitSeen(kSenders * kEach));
    std::vector<int> next(kSenders, 0);
    for (const ModuleMessage& m : Fake(MODULE_DEVCTRL)->Seen()) {
        const int sender = m.GetInt(48);
        ASSERT_GE(sender, 0);
        ASSERT_LT(sender, kSenders);
        EXPECT_EQ(m.GetInt(52), next[static_cast<std::size_t>(sender)]++) << "sender " << sender;
    }
    EXPECT_EQ(App().size(), static_cast<std::size_t>(kSenders * kEach));
}

namespace {

// Counts its calls and how many run at this moment.
struct CallbackWatch {
    static int Deliver(const ModuleMessage&, void* user)
    {
        auto* self = static_cast<CallbackWatch*>(user);
        self->running.fetch_add(1);
        // A delivery that takes a moment, as a busy one does: a little work of its own, not
        // yields, which a loaded machine stretches to a slice of every other thread each.
        for (int i = 0; i < 2000; ++i)
            self->work.fetch_add(1, std::memory_order_relaxed);
        self->calls.fetch_add(1);
        self->running.fetch_sub(1);
        return 0;
    }
    std::atomic<int> running{0};
    std::atomic<long> calls{0};
    std::atomic<long> work{0};
};

// Joins the threads when the test ends, also when an assertion ends it early.
struct JoinedThreads {
    ~JoinedThreads()
    {
        for (auto& t : threads)
            if (t.joinable())
                t.join();
    }
    std::vector<std::thread> threads;
};

} // namespace

// Answers from several modules reach the application through the router; once the callback is
// taken away, no delivery is still running in it and none starts later.
TEST_F(RouterTest, NoDeliveryRunsInTheApplicationCallbackOnceItIsCleared)
{
    m_setup = [](int32_t id, FakeModule& m) {
        m.onNotify = [id](FakeModule& self, const ModuleMessage&) {
            ModuleMessage answer = MakeMessage(3, MSG_NOTIFY);
            answer.source = id;
            answer.destination = MODULE_APP;
            self.PostMsg(answer);
            return 0;
        };
    };
    Build({MODULE_MONITOR, MODULE_DEVCTRL, MODULE_CONFIGURE});
    CallbackWatch watch;
    m_router->SetAppCallback(&CallbackWatch::Deliver, &watch);
    JoinedThreads senders;
    for (int32_t code : {166, 354, 263}) {
        senders.threads.emplace_back([this, code] {
            for (int i = 0; i < 3000; ++i)
                m_router->PostAppMessage(MakeMessage(code, MSG_NOTIFY));
        });
    }
    const bool flowing = PollUntil([&] { return watch.calls.load() >= 300; });
    m_router->SetAppCallback(nullptr, nullptr);
    ASSERT_TRUE(flowing) << watch.calls.load() << " deliveries";
    EXPECT_EQ(watch.running.load(), 0);
    const long callsWhenCleared = watch.calls.load();
    for (auto& s : senders.threads)
        s.join();
    // Everything sent has been handled (and answered into nothing) once this marker was seen.
    const std::size_t seen = Fake(MODULE_MONITOR)->Seen().size();
    m_router->PostAppMessage(MakeMessage(166, MSG_NOTIFY));
    ASSERT_TRUE(Fake(MODULE_MONITOR)->WaitSeen(seen + 1));
    EXPECT_EQ(watch.calls.load(), callsWhenCleared);
}

namespace {

// A module with a worker of its own that keeps sending to the live-view module through the
// router until the module is deleted, as the login module's workers do.
class ChattyModule : public FakeModule
{
public:
    explicit ChattyModule(CProcessBase* owner)
        : FakeModule(owner), m_worker([this] {
            while (!m_stop.load()) {
                ModuleMessage note = MakeMessage(177, MSG_NOTIFY);
                note.source = MODULE_PLAYBACK;
                note.destination = MODULE_MONITOR;
                PostMsg(note);
                sent.fetch_add(1);
                // Paced, so the receiving module's queue stays small however long the
                // shut-down takes.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        })
    {
    }
    ~ChattyModule() override
    {
        m_stop = true;
        m_worker.join();
    }
    std::atomic<long> sent{0};

private:
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};

} // namespace

// The router deletes the live-view module first and this sender last: what the sender posts
// meanwhile must not reach the module being deleted (a sanitised build sees any such use).
TEST(LogicMdlShutDown, SendersStillPostingWhileModulesAreDeletedTouchNone)
{
    const CComponentRegistryGuard registry;
    CComponentRegistry::Clear();
    ChattyModule* chatty = nullptr;
    CComponentRegistry::SetModuleFactory(MODULE_MONITOR,
                                         [](CProcessBase* owner) { return std::make_unique<FakeModule>(owner); });
    CComponentRegistry::SetModuleFactory(MODULE_PLAYBACK, [&](CProcessBase* owner) {
        auto m = std::make_unique<ChattyModule>(owner);
        chatty = m.get();
        return std::unique_ptr<CProcessBase>(std::move(m));
    });
    auto router = std::make_unique<CLogicMdl>();
    router->StartAll();
    ASSERT_NE(chatty, nullptr);
    EXPECT_TRUE(PollUntil([&] { return chatty->sent.load() >= 200; })) << chatty->sent.load() << " sent";
    router.reset();
    CComponentRegistry::Clear();
}

namespace {

// Notes which thread runs the application callback and which thread sent each answer.
struct DeliveryThreads {
    static int Deliver(const ModuleMessage&, void* user)
    {
        auto* self = static_cast<DeliveryThreads*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->callbackThreads.push_back(QThread::currentThread());
        return 0;
    }
    std::mutex mutex;
    std::vector<QThread*> callbackThreads;
    std::vector<QThread*> senderThreads;
};

} // namespace

// Whichever module answers, and from whichever of its threads, the application callback runs on
// the router's own thread, so the callback's lock is always taken before the application's
// incoming table and never on a module's thread.
TEST_F(RouterTest, TheApplicationCallbackRunsOnTheRoutersThread)
{
    DeliveryThreads threads;
    m_setup = [&threads](int32_t id, FakeModule& m) {
        m.onNotify = [id, &threads](FakeModule& self, const ModuleMessage&) {
            {
                std::lock_guard<std::mutex> lock(threads.mutex);
                threads.senderThreads.push_back(QThread::currentThread());
            }
            ModuleMessage answer = MakeMessage(3, MSG_NOTIFY);
            answer.source = id;
            answer.destination = MODULE_APP;
            self.PostMsg(answer);
            return 0;
        };
    };
    Build({MODULE_MONITOR, MODULE_DEVCTRL});
    m_router->SetAppCallback(&DeliveryThreads::Deliver, &threads);
    for (int i = 0; i < 50; ++i) {
        m_router->PostAppMessage(MakeMessage(166, MSG_NOTIFY));
        m_router->PostAppMessage(MakeMessage(354, MSG_NOTIFY));
    }
    ASSERT_TRUE(PollUntil([&] {
        std::lock_guard<std::mutex> lock(threads.mutex);
        return threads.callbackThreads.size() >= 100u;
    }));
    std::lock_guard<std::mutex> lock(threads.mutex);
    for (QThread* sender : threads.senderThreads)
        EXPECT_NE(sender, m_router.get());
    for (QThread* deliverer : threads.callbackThreads)
        ASSERT_EQ(deliverer, m_router.get());
}

// Notices of a closed device, which the router handles itself and answers with a notice of its
// own to the device-control module, are mixed into one sender's messages for that module: the
// module sees everything in the order it was sent, the router's notice in the place of the
// message that caused it.
TEST_F(RouterTest, OneSendersMessagesAndTheRoutersOwnNoticesReachAModuleInOrder)
{
    Build({MODULE_MONITOR, MODULE_DEVCTRL});
    constexpr int kMessages = 4000;
    std::vector<int> expected;
    for (int k = 0; k < kMessages; ++k) {
        ModuleMessage note = MakeMessage(354, MSG_NOTIFY);
        note.SetInt(48, -1);
        note.SetInt(52, k);
        m_router->PostAppMessage(note);
        expected.push_back(k);
        if (k % 10 == 0) {
            ModuleMessage closed = MakeMessage(NOTE_DEVICE_CLOSED, MSG_NOTIFY);
            closed.SetInt(48, kMessages + k);
            m_router->PostAppMessage(closed);
            expected.push_back(kMessages + k);
        }
        if (k % 100 == 0)
            std::this_thread::yield(); // lets the router run dry and go idle
    }
    ASSERT_TRUE(Fake(MODULE_DEVCTRL)->WaitSeen(expected.size()));
    std::vector<int> seen;
    for (const ModuleMessage& m : Fake(MODULE_DEVCTRL)->Seen())
        seen.push_back(m.GetInt(48) == -1 ? m.GetInt(52) : m.GetInt(48));
    EXPECT_EQ(seen, expected);
}
