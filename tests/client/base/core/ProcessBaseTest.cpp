// The module thread base: automatic replies, pending and parked tables, sequence numbers,
// and stopping within a bound without destroying a running thread.

#include "RoutingTestSupport.h"

#include "base/core/CProcessBase.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace routing_test;

namespace {

// A routing owner that is never started: what reaches it stays in its queue, and
// Drain() reads it back in order.
class CaptureOwner : public CProcessBase
{
public:
    CaptureOwner() : CProcessBase(nullptr, true) {}
    int RouteMessage(const ModuleMessage& msg) override
    {
        routed.push_back(msg);
        return 0;
    }
    std::vector<ModuleMessage> Drain()
    {
        routed.clear();
        while (ProcessOneMessage() == 0) {}
        return routed;
    }
    std::vector<ModuleMessage> routed;
};

} // namespace

TEST(ProcessBase, AutomaticReplyOnlyForNonZeroHandlerResult)
{
    struct Case {
        int handlerResult;
        std::size_t replies;
    };
    for (const Case c : {Case{0, 0}, Case{100, 1}, Case{-7, 1}}) {
        SCOPED_TRACE(c.handlerResult);
        CaptureOwner owner;
        FakeModule module(&owner);
        module.onRequest = [&](FakeModule&, const ModuleMessage&) { return c.handlerResult; };

        ModuleMessage request = MakeMessage(263, MSG_REQUEST);
        request.sequence = 41;
        request.parkKey = 9;
        request.source = MODULE_APP;
        request.destination = MODULE_CONFIGURE;
        request.SetInt(48, 1234);
        module.EnqueueMessage(request);
        EXPECT_EQ(module.ProcessOneMessage(), 0);
        EXPECT_EQ(module.ProcessOneMessage(), 1) << "queue is empty afterwards";

        const auto out = owner.Drain();
        ASSERT_EQ(out.size(), c.replies);
        if (c.replies == 0)
            continue;
        const ModuleMessage& reply = out[0];
        EXPECT_EQ(reply.direction, MSG_REPLY);
        EXPECT_EQ(reply.result, c.handlerResult);
        EXPECT_EQ(reply.code, 263);
        EXPECT_EQ(reply.sequence, 41);
        EXPECT_EQ(reply.parkKey, 9);
        EXPECT_EQ(reply.GetInt(48), 1234);
        EXPECT_EQ(reply.source, MODULE_CONFIGURE);
        EXPECT_EQ(reply.destination, MODULE_APP);
        EXPECT_EQ(module.PendingCount(), 0u) << "an automatic reply is not a request";
    }
}

TEST(ProcessBase, PostWithoutTargetGoesToOwnerAndFailsWithoutOne)
{
    CaptureOwner owner;
    FakeModule module(&owner);
    ModuleMessage request = MakeMessage(202, MSG_REQUEST);
    EXPECT_EQ(module.PostMsg(request), 0);
    EXPECT_EQ(request.sequence, 1);
    EXPECT_EQ(module.PendingCount(), 1u);
    const auto out = owner.Drain();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].sequence, 1);

    ModuleMessage fromRouter = MakeMessage(202, MSG_REQUEST);
    EXPECT_EQ(owner.PostMsg(fromRouter), -1);
    EXPECT_EQ(owner.PendingCount(), 0u) << "nothing is recorded for a message that was not sent";

    ModuleMessage note = MakeMessage(3, MSG_NOTIFY);
    EXPECT_EQ(module.PostMsg(note), 0);
    EXPECT_EQ(note.sequence, 0) << "only requests take a sequence number";
    EXPECT_EQ(module.PendingCount(), 1u);
}

TEST(ProcessBase, ConcurrentRequestsGetDistinctSequences)
{
    CaptureOwner owner;
    FakeModule module(&owner);
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                ModuleMessage m = MakeMessage(202, MSG_REQUEST);
                module.PostMsg(m);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    std::set<int32_t> sequences;
    for (const auto& m : owner.Drain())
        sequences.insert(m.sequence);
    EXPECT_EQ(sequences.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(*sequences.begin(), 1);
    EXPECT_EQ(module.PendingCount(), static_cast<std::size_t>(kThreads * kEach));
}

TEST(ProcessBase, ReplyFindsItsRequestOnceAndUnknownRepliesAreDropped)
{
    CaptureOwner owner;
    FakeModule module(&owner);
    int replies = 0;
    ModuleMessage seenRequest;
    module.onReply = [&](FakeModule&, const ModuleMessage&, const ModuleMessage& request) {
        ++replies;
        seenRequest = request;
        return 0;
    };

    ModuleMessage request = MakeMessage(202, MSG_REQUEST);
    request.SetInt(48, 77);
    module.PostMsg(request);

    ModuleMessage reply;
    CProcessBase::MakeReply(request, reply, 100);
    ModuleMessage stranger = reply;
    stranger.sequence = request.sequence + 1000;

    module.EnqueueMessage(stranger);
    module.EnqueueMessage(reply);
    module.EnqueueMessage(reply); // the same answer twice
    while (module.ProcessOneMessage() == 0) {}
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(seenRequest.GetInt(48), 77);
    EXPECT_EQ(module.PendingCount(), 0u);
}

TEST(ProcessBase, ParkedKeysStartAtOneAndAreTakenOnce)
{
    FakeModule module(nullptr);
    ModuleMessage a = MakeMessage(166, MSG_NOTIFY);
    a.SetInt(48, 1);
    ModuleMessage b = MakeMessage(263, MSG_REQUEST);
    b.SetInt(48, 2);
    const int32_t ka = module.ParkMessage(a);
    const int32_t kb = module.ParkMessage(b);
    EXPECT_EQ(ka, 1);
    EXPECT_EQ(kb, 2);

    ModuleMessage out;
    EXPECT_EQ(module.TakeParkedMessage(99, out), -1);
    ASSERT_EQ(module.TakeParkedMessage(kb, out), 0);
    EXPECT_EQ(out.code, 263);
    EXPECT_EQ(out.GetInt(48), 2);
    EXPECT_EQ(module.TakeParkedMessage(kb, out), -1);
    ASSERT_EQ(module.TakeParkedMessage(ka, out), 0);
    EXPECT_EQ(out.code, 166);
}

TEST(ProcessBase, RunningThreadHandlesMessagesInArrivalOrder)
{
    FakeModule module(nullptr);
    module.Start();
    for (int i = 0; i < 50; ++i) {
        ModuleMessage m = MakeMessage(170, MSG_NOTIFY);
        m.SetInt(16, i);
        module.EnqueueMessage(m);
    }
    ASSERT_TRUE(module.WaitSeen(50));
    const auto seen = module.Seen();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seen[static_cast<std::size_t>(i)].GetInt(16), i);
    EXPECT_TRUE(module.StopThread(-1));
    EXPECT_FALSE(module.isRunning());
}

TEST(ProcessBase, BoundedStopOfABusyHandlerLeavesTheThreadIntact)
{
    std::atomic<bool> release{false};
    std::atomic<bool> entered{false};
    auto module = std::make_unique<FakeModule>(nullptr);
    module->onNotify = [&](FakeModule&, const ModuleMessage&) {
        entered = true;
        while (!release)
            QThread::msleep(1);
        return 0;
    };
    module->Start();
    module->EnqueueMessage(MakeMessage(170, MSG_NOTIFY));
    while (!entered)
        QThread::msleep(1);

    EXPECT_FALSE(module->StopThread(20)) << "the handler is still busy";
    EXPECT_TRUE(module->isRunning());
    EXPECT_TRUE(module->StopRequested());

    std::thread releaser([&] {
        QThread::msleep(20);
        release = true;
    });
    module->WaitUntilEnded();
    EXPECT_FALSE(module->isRunning());
    releaser.join();
    module.reset(); // destroying it now is safe
}

TEST(ProcessBase, DestroyingAStillRunningThreadWaitsForIt)
{
    auto module = std::make_unique<CProcessBase>(nullptr, false);
    module->Start();
    module->EnqueueMessage(MakeMessage(170, MSG_NOTIFY));
    module.reset(); // no StopThread first: destruction must not abort the process
    SUCCEED();
}

// The loop takes what is queued in one go but still tests the stop flag between messages: a
// stop during the fourth leaves the rest queued, ahead of what came later and in order, and a
// restarted thread handles them.
TEST(ProcessBase, StopBetweenQueuedMessagesLeavesTheRestQueuedInOrder)
{
    FakeModule module(nullptr);
    std::promise<void> entered;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    module.onNotify = [&entered, opened](FakeModule&, const ModuleMessage& msg) {
        if (msg.GetInt(16) == 3) {
            entered.set_value();
            opened.wait();
        }
        return 0;
    };
    for (int i = 0; i < 10; ++i) {
        ModuleMessage m = MakeMessage(170, MSG_NOTIFY);
        m.SetInt(16, i);
        module.EnqueueMessage(m);
    }
    module.Start();
    entered.get_future().wait();
    EXPECT_FALSE(module.StopThread(0)); // the fourth message's handler still runs
    ModuleMessage late = MakeMessage(170, MSG_NOTIFY);
    late.SetInt(16, 10);
    module.EnqueueMessage(late);
    gate.set_value();
    module.WaitUntilEnded();

    std::vector<int> handled;
    for (const ModuleMessage& m : module.Seen())
        handled.push_back(m.GetInt(16));
    EXPECT_EQ(handled, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(module.QueuedCount(), 7u);

    module.Start();
    ASSERT_TRUE(module.WaitSeen(11));
    handled.clear();
    for (const ModuleMessage& m : module.Seen())
        handled.push_back(m.GetInt(16));
    EXPECT_EQ(handled, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

namespace {

// Sends `count` messages one at a time, each once the last was handled, so the loop sees dense
// traffic and watches for the next message instead of sleeping.
void FeedOneByOne(FakeModule& module, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::size_t before = module.Seen().size();
        module.EnqueueMessage(MakeMessage(170, MSG_NOTIFY));
        ASSERT_TRUE(module.WaitSeen(before + 1));
    }
}

} // namespace

// Right after dense traffic the loop watches for more without a registration to wake; a stop
// that comes then still ends the loop within the bound.
TEST(ProcessBase, AStopRightAfterDenseTrafficEndsTheLoopWithinItsBound)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto module = std::make_unique<FakeModule>(nullptr);
        module->Start();
        FeedOneByOne(*module, 20);
        EXPECT_TRUE(module->StopThread(-1));
        EXPECT_FALSE(module->isRunning());
    }
}

// A loop that watched after dense traffic and then went to sleep wakes for the next message,
// and messages of several senders still arrive in each sender's order.
TEST(ProcessBase, ALoopAsleepAfterDenseTrafficWakesForTheNextMessage)
{
    FakeModule module(nullptr);
    module.Start();
    FeedOneByOne(module, 50);
    // Long past any watch: the loop has gone to sleep (the test passes either way).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    constexpr int kSenders = 3;
    constexpr int kEach = 200;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&module, s] {
            for (int i = 0; i < kEach; ++i) {
                ModuleMessage m = MakeMessage(171, MSG_NOTIFY);
                m.SetInt(16, s);
                m.SetInt(20, i);
                module.EnqueueMessage(m);
            }
        });
    }
    for (auto& t : senders)
        t.join();
    ASSERT_TRUE(module.WaitSeen(50 + kSenders * kEach));
    std::vector<int> next(kSenders, 0);
    for (const ModuleMessage& m : module.Seen()) {
        if (m.code != 171)
            continue;
        EXPECT_EQ(m.GetInt(20), next[static_cast<std::size_t>(m.GetInt(16))]++) << "sender " << m.GetInt(16);
    }
    EXPECT_TRUE(module.StopThread(-1));
}
