// What routing holds after a burst: the queues it grew give their memory back once they have
// stayed empty for a while, and every message still arrives, once each and in order.

#include "RoutingTestSupport.h"

#include "base/core/CMessageHub.h"
#include "base/core/CProcessBase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace routing_test;

namespace {

constexpr int kBurstProducers = 4;
constexpr int kBurstPerProducer = 5000;

// Polls `done` until it holds or the patience runs out.
bool BurstSettles(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void ProduceBurst(const std::function<void(int32_t)>& send)
{
    std::vector<std::thread> producers;
    for (int p = 0; p < kBurstProducers; ++p) {
        producers.emplace_back([&send, p] {
            for (int i = 0; i < kBurstPerProducer; ++i)
                send(p * kBurstPerProducer + i);
        });
    }
    for (auto& t : producers)
        t.join();
}

// The application's side of routing, on a running library.
class AppIncomingAfterBurst : public LibraryTest
{
};

} // namespace

TEST(RoutingAfterBurst, AModuleQueueGivesBackWhatABurstGrewAndStillDeliversEverything)
{
    FakeModule module(nullptr);
    module.Start();
    const std::size_t standing = module.QueueCapacity();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ProduceBurst([&](int32_t n) {
            ModuleMessage note = MakeMessage(354, MSG_NOTIFY);
            note.SetInt(48, n);
            module.EnqueueMessage(note);
        });
        ASSERT_TRUE(module.WaitSeen(static_cast<std::size_t>(round * kBurstProducers * kBurstPerProducer)));
        EXPECT_TRUE(BurstSettles([&] { return module.QueueCapacity() == standing; }))
            << "holds room for " << module.QueueCapacity() << " messages after the burst, " << standing << " before";
    }
    // In each round, every producer's messages arrived once each, in the order it sent them.
    const std::vector<ModuleMessage> seen = module.Seen();
    const std::size_t perRound = kBurstProducers * kBurstPerProducer;
    ASSERT_EQ(seen.size(), 2 * perRound);
    for (std::size_t round = 0; round < 2; ++round) {
        std::vector<int32_t> next(kBurstProducers, 0);
        for (std::size_t i = round * perRound; i < (round + 1) * perRound; ++i) {
            const int32_t n = seen[i].GetInt(48);
            auto& expected = next[static_cast<std::size_t>(n / kBurstPerProducer)];
            ASSERT_EQ(n % kBurstPerProducer, expected) << "round " << round << ", message " << i;
            ++expected;
        }
    }
}

TEST_F(AppIncomingAfterBurst, TheApplicationsIncomingTableGivesBackWhatABurstGrew)
{
    AddAllReceivers();
    StartLibrary();
    CMessageHub* hub = CMessageHub::Existing();
    ASSERT_NE(hub, nullptr);
    const std::size_t standing = hub->IncomingCapacity();
    ProduceBurst([&](int32_t) { hub->PushModuleMessage(MakeMessage(NOTE_DEVICE_RECORD_CHANGED, MSG_NOTIFY)); });
    ASSERT_TRUE(ReceiverOf(AppReceiverKind::Context).WaitNotifications(kBurstProducers * kBurstPerProducer));
    EXPECT_TRUE(BurstSettles([&] { return hub->IncomingCapacity() == standing; }))
        << "holds room for " << hub->IncomingCapacity() << " messages after the burst, " << standing << " before";
}
