// The message path from an export to the caller's callback takes no memory per message once
// its queues and tables have seen their busiest moment, and the ring under it keeps the order.
#include "base/core/CMessageHub.h"
#include "base/core/CMessageRing.h"
#include "base/core/CProcessBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Allocations made by this thread while counting is on.
thread_local bool t_counting = false;
// Thread-local, so allocations by other threads do not disturb a measurement. The constant initial
// value matters too, because operator new may run before other objects are constructed.
thread_local long t_allocations = 0;

// Works on malloc directly, since using new here would call back into this function.
void* Allocate(std::size_t size)
{
    if (t_counting)
        ++t_allocations;
    // operator new must return a usable pointer even for size 0, whereas malloc(0) may return
    // null; hence the request for one byte.
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (t_counting)
        ++t_allocations;
    const auto align = static_cast<std::size_t>(alignment);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes
    // at alignment 64 become (100 + 63) / 64 * 64 = 128.
    if (void* block = std::aligned_alloc(align, (size + align - 1) / align * align))
        return block;
    throw std::bad_alloc();
}

// Counts the allocations `body` makes on this thread.
template <typename Body>
long AllocationsOf(Body body)
{
    t_allocations = 0;
    t_counting = true;
    body();
    t_counting = false;
    return t_allocations;
}

// A module whose thread is never started: the tests pump its queue themselves, so all the work
// happens on the thread being counted. The handlers only count and return 0, which also keeps
// automatic replies from being sent.
class Module : public CProcessBase
{
public:
    explicit Module(CProcessBase* owner) : CProcessBase(owner, false) {}
    int HandleNotification(const ModuleMessage&) override
    {
        ++notes;
        return 0;
    }
    int HandleReply(const ModuleMessage&, const ModuleMessage&) override
    {
        ++replies;
        return 0;
    }
    long notes = 0;
    long replies = 0;
};

// Slot 48 carries the running number, which the hub test reads back to check the order.
ModuleMessage Note(int32_t n)
{
    ModuleMessage msg;
    msg.code = 354;
    msg.direction = MSG_NOTIFY;
    msg.SetInt(48, n);
    return msg;
}

} // namespace

// Replaces the global operator for the whole test program, so allocations inside the classes under
// test and the standard containers are seen too.
void* operator new(std::size_t size)
{
    return Allocate(size);
}
// Over-aligned types come through this form and would escape the count without it.
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
// Plain and aligned blocks alike come from the C allocator, so every form of delete can hand them
// to free.
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}

TEST(MessageRing, KeepsArrivalOrderThroughWrapGrowthAndErase)
{
    CMessageRing<int> ring(4);
    std::vector<int> expected;
    int next = 0;
    // Fill and drain unevenly so the oldest record wanders round the block before it grows.
    for (int round = 0; round < 6; ++round) {
        // Round r adds r + 2 records and removes 2, so the rounds end with 0, 1, 3, 6, 10 and 15
        // records left.
        for (int i = 0; i < round + 2; ++i) {
            ring.push_back(next);
            expected.push_back(next++);
        }
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(ring.front(), expected.front());
            ring.pop_front();
            expected.erase(expected.begin());
        }
    }
    ASSERT_EQ(ring.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(ring.at(i), expected[i]) << i;

    // The oldest, one in the middle, the newest.
    for (const auto position : {+[](std::size_t) { return std::size_t{0}; }, +[](std::size_t n) { return n / 2; },
                                +[](std::size_t n) { return n - 1; }}) {
        // The size is read anew for each erase: position 0 of 15, then 7 of 14, then 12 of 13,
        // leaving 12 records.
        const std::size_t at = position(ring.size());
        ring.erase(at);
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
    }
    ring.erase(ring.size()); // past the end: nothing
    std::vector<int> left;
    while (!ring.empty()) {
        left.push_back(ring.front());
        ring.pop_front();
    }
    EXPECT_EQ(left, expected);
    ring.pop_front(); // empty: nothing
    EXPECT_TRUE(ring.empty());
}

TEST(MessagePath, AModuleQueueTakesNoMemoryPerMessage)
{
    Module module(nullptr);
    long sent = 0;
    const auto burst = [&](int depth) {
        for (int i = 0; i < depth; ++i)
            module.EnqueueMessage(Note(i));
        sent += depth;
        while (module.ProcessOneMessage() == 0) {}
    };
    // Depth 200 is well above the measured bursts, which reach at most 1 + 49 = 50, so any growth
    // happens before counting starts.
    burst(200); // the queue's busiest moment
    EXPECT_EQ(AllocationsOf([&] {
                  for (int round = 0; round < 100; ++round)
                      burst(1 + round % 50);
              }),
              0);
    EXPECT_EQ(module.notes, sent); // every message handled, none lost
}

TEST(MessagePath, RequestsAndRepliesTakeNoMemoryPerMessage)
{
    Module asker(nullptr);
    Module answerer(&asker);
    // Sized once for the largest batch, so storing the numbers takes no memory during the
    // measurement.
    std::vector<int32_t> sequences(64);
    const auto roundTrips = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ModuleMessage request;
            request.code = 22;
            request.direction = MSG_REQUEST;
            // Posting files the request as pending with the asker, writes its sequence number back
            // and queues it at the answerer.
            asker.PostMsg(request, &answerer);
            sequences[static_cast<std::size_t>(i)] = request.sequence;
        }
        while (answerer.ProcessOneMessage() == 0) {}
        for (int i = 0; i < count; ++i) {
            ModuleMessage reply;
            // Only direction and sequence are filled in, because a reply finds its request by
            // sequence number.
            reply.direction = MSG_REPLY;
            reply.sequence = sequences[static_cast<std::size_t>(i)];
            asker.EnqueueMessage(reply);
            asker.ProcessOneMessage();
        }
    };
    roundTrips(64);
    // The warm-up has already produced replies, so the later check works on the difference.
    const long replied = asker.replies;
    EXPECT_EQ(AllocationsOf([&] {
                  for (int round = 0; round < 20; ++round)
                      roundTrips(32);
              }),
              0);
    EXPECT_EQ(asker.replies - replied, 20 * 32);
    EXPECT_EQ(asker.PendingCount(), 0u);
}

TEST(MessagePath, TheHubsTablesTakeNoMemoryPerMessage)
{
    CMessageHub* hub = CMessageHub::GetInstance();
    std::vector<int32_t> sequences(128);
    long wrong = 0;
    const auto traffic = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ModuleMessage request;
            request.code = 22;
            hub->AddPendingRequest(request);
            sequences[static_cast<std::size_t>(i)] = request.sequence;
            hub->PushModuleMessage(Note(i));
        }
        ModuleMessage out;
        int taken = 0;
        // Mismatches are only added up inside the measured code and judged once at the end. The
        // notes must come out as 0, 1, 2 and so on.
        while (hub->TakeModuleMessage(out) == 0)
            wrong += out.GetInt(48) != taken++ ? 1 : 0;
        wrong += taken != count ? 1 : 0;
        for (int i = 0; i < count; ++i)
            wrong += hub->TakePendingRequest(sequences[static_cast<std::size_t>(i)], out) != 0 ? 1 : 0;
    };
    // 128 messages exceed the largest measured round, 1 + 19 * 6 = 115.
    traffic(128);
    EXPECT_EQ(AllocationsOf([&] {
                  for (int round = 0; round < 20; ++round)
                      traffic(1 + round * 6);
              }),
              0);
    EXPECT_EQ(wrong, 0) << "messages out of order, lost, or requests not found";
    // This test has no fixture, so it must release the hub itself; the next user then starts with
    // a new one.
    CMessageHub::Release();
}
