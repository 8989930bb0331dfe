#pragma once
// Fakes for the routing tests: a module thread whose handlers are test lambdas, a request
// handle that records what the application thread hands it, and a recorder of events
// delivered to the caller's callback.

#include "CComponentRegistryGuard.h"
#include "base/core/CComponentRegistry.h"
#include "base/core/CProcessBase.h"
#include "base/core/IAppReceiver.h"
#include "api/PelkClient.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace routing_test {

// Long enough never to fail on a slow or sanitised build; a passing test never waits it out.
constexpr auto kPatience = std::chrono::seconds(20);

// Looks at `condition` every millisecond until it holds or kPatience has passed; the answer is
// its last value. The waiter sleeps between looks: on a loaded machine of two cores, a waiter
// that spins takes the time from the threads it waits for.
template <typename Condition>
bool PollUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class FakeModule : public CProcessBase
{
public:
    using Handler = std::function<int(FakeModule& self, const ModuleMessage& msg)>;
    using ReplyHandler = std::function<int(FakeModule& self, const ModuleMessage& reply, const ModuleMessage& request)>;

    explicit FakeModule(CProcessBase* owner) : CProcessBase(owner, false) {}
    ~FakeModule() override { StopThread(-1); }

    int HandleRequest(const ModuleMessage& msg) override
    {
        const int r = onRequest ? onRequest(*this, msg) : 0;
        Record(msg);
        return r;
    }
    int HandleNotification(const ModuleMessage& msg) override
    {
        const int r = onNotify ? onNotify(*this, msg) : 0;
        Record(msg);
        return r;
    }
    int HandleReply(const ModuleMessage& reply, const ModuleMessage& request) override
    {
        const int r = onReply ? onReply(*this, reply, request) : 0;
        Record(reply);
        return r;
    }

    std::vector<ModuleMessage> Seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    bool WaitSeen(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, kPatience, [&] { return m_seen.size() >= count; });
    }

    // Seen() lists a message once its handler has returned.
    Handler onRequest;
    Handler onNotify;
    ReplyHandler onReply;

private:
    void Record(const ModuleMessage& msg)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(msg);
        m_cv.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<ModuleMessage> m_seen;
};

class FakeReceiver : public IAppReceiver
{
public:
    struct Reply {
        ModuleMessage request;
        ModuleMessage reply;
    };
    int OnReply(const ModuleMessage& request, const ModuleMessage& reply) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        replies.push_back({request, reply});
        m_cv.notify_all();
        return 0;
    }
    int OnNotify(const ModuleMessage& msg) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        notifications.push_back(msg);
        m_cv.notify_all();
        return 0;
    }
    bool WaitReplies(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, kPatience, [&] { return replies.size() >= count; });
    }
    bool WaitNotifications(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, kPatience, [&] { return notifications.size() >= count; });
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        replies.clear();
        notifications.clear();
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Reply> replies;
    std::vector<ModuleMessage> notifications;
};

struct Event {
    int type, kind, a, b, c;
    intptr_t p1, p2;
    int d;
    void* user;
    unsigned char p1Bytes[16];
};

// Collects events; p1Bytes holds the first bytes behind p1 when the test says p1 is a
// pointer for that event type.
class EventRecorder
{
public:
    static void Callback(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d, void* user)
    {
        auto* self = static_cast<EventRecorder*>(user);
        Event e{type, kind, a, b, c, p1, p2, d, user, {}};
        if (p1 && self->p1IsPointer && self->p1IsPointer(type, kind))
            std::memcpy(e.p1Bytes, reinterpret_cast<const void*>(p1), sizeof(e.p1Bytes));
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_events.push_back(e);
        self->m_cv.notify_all();
    }
    bool WaitCount(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, kPatience, [&] { return m_events.size() >= count; });
    }
    std::vector<Event> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

    std::function<bool(int type, int kind)> p1IsPointer;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Event> m_events;
};

inline ModuleMessage MakeMessage(int32_t code, int32_t direction)
{
    ModuleMessage m;
    m.Clear();
    m.code = code;
    m.direction = direction;
    return m;
}

} // namespace routing_test

#include "CTempBaseFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

namespace routing_test {

inline std::array<FakeReceiver, static_cast<std::size_t>(AppReceiverKind::Count)>& Receivers()
{
    static std::array<FakeReceiver, static_cast<std::size_t>(AppReceiverKind::Count)> receivers;
    return receivers;
}

template <AppReceiverKind Kind>
IAppReceiver* ReceiverAccessor()
{
    return &Receivers()[static_cast<std::size_t>(Kind)];
}

inline FakeReceiver& ReceiverOf(AppReceiverKind kind)
{
    return Receivers()[static_cast<std::size_t>(kind)];
}

// A running library with the fake modules and receivers a test registers.
class LibraryTest : public ::testing::Test
{
protected:
    CComponentRegistryGuard m_registry; // first, so it puts the registry back last
    using Setup = std::function<void(FakeModule&)>;

    void SetUp() override
    {
        CComponentRegistry::Clear();
        for (auto& r : Receivers())
            r.Clear();
        for (auto& m : m_modules)
            m = nullptr;
    }
    void TearDown() override
    {
        Pelk_Client_UnInit();
        CComponentRegistry::Clear();
    }

    // Registers a fake module; `setup` runs before its thread starts.
    void AddModule(int32_t id, Setup setup = {})
    {
        CComponentRegistry::SetModuleFactory(id, [this, id, setup](CProcessBase* owner) {
            auto module = std::make_unique<FakeModule>(owner);
            if (setup)
                setup(*module);
            m_modules[static_cast<std::size_t>(id)] = module.get();
            return std::unique_ptr<CProcessBase>(std::move(module));
        });
    }
    void AddAllReceivers()
    {
        CComponentRegistry::SetReceiver(AppReceiverKind::Monitor, &ReceiverAccessor<AppReceiverKind::Monitor>);
        CComponentRegistry::SetReceiver(AppReceiverKind::Configure, &ReceiverAccessor<AppReceiverKind::Configure>);
        CComponentRegistry::SetReceiver(AppReceiverKind::Playback, &ReceiverAccessor<AppReceiverKind::Playback>);
        CComponentRegistry::SetReceiver(AppReceiverKind::Context, &ReceiverAccessor<AppReceiverKind::Context>);
    }
    void StartLibrary() { ASSERT_EQ(Pelk_Client_Init(0, &EventRecorder::Callback, &m_events, 0), 0); }
    FakeModule* Module(int32_t id) { return m_modules[static_cast<std::size_t>(id)].load(); }

    CTempBaseFolder m_base; // the error log and any data land in a folder of the test's own
    std::array<std::atomic<FakeModule*>, 8> m_modules{};
    EventRecorder m_events;
};

} // namespace routing_test
