// When closed ports' memory goes back: on a thread of its own while other ports still play, at
// once after the last close, never two give-backs side by side. The player's own trim is watched
// by standing in for the C allocator's malloc_trim in this program.
#include "CMemoryGiveBack.h"

#include "CRendaxTestStream.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

// How many trims ran, in all and on each thread. The counts live as long as the program, so a
// case compares them with what they were when it began.
struct TrimLog {
    std::mutex mutex;
    std::map<std::thread::id, int> threads;
    int trims = 0;
};

TrimLog& Trims()
{
    static TrimLog log;
    return log;
}

int TrimCount()
{
    std::lock_guard<std::mutex> lock(Trims().mutex);
    return Trims().trims;
}

int TrimsOn(std::thread::id thread)
{
    std::lock_guard<std::mutex> lock(Trims().mutex);
    const auto found = Trims().threads.find(thread);
    return found == Trims().threads.end() ? 0 : found->second;
}

// A give-back that counts its runs and the threads they ran on.
struct Counted {
    std::mutex mutex;
    int runs = 0;
    std::set<std::thread::id> threads;
    CMemoryGiveBack::Action Action()
    {
        return [this] {
            std::lock_guard<std::mutex> lock(mutex);
            ++runs;
            threads.insert(std::this_thread::get_id());
        };
    }
    int Runs()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return runs;
    }
};

} // namespace

// The player's trims come here; the allocator's own runs as well, so memory still goes back.
extern "C" int malloc_trim(size_t pad) noexcept
{
    using Trim = int (*)(size_t);
    static const Trim real = reinterpret_cast<Trim>(dlsym(RTLD_NEXT, "malloc_trim"));
    {
        std::lock_guard<std::mutex> lock(Trims().mutex);
        ++Trims().trims;
        ++Trims().threads[std::this_thread::get_id()];
    }
    return real ? real(pad) : 0;
}

TEST(MemoryGiveBack, TheLastCloseGivesBackBeforeItReturnsOnItsOwnThread)
{
    Counted counted;
    CMemoryGiveBack giveBack(counted.Action());
    giveBack.Closed(0);
    EXPECT_EQ(counted.Runs(), 1);
    EXPECT_EQ(giveBack.Done(), 1);
    std::lock_guard<std::mutex> lock(counted.mutex);
    EXPECT_EQ(counted.threads.count(std::this_thread::get_id()), 1u);
}

TEST(MemoryGiveBack, ACloseThatLeavesPortsOpenGivesBackOnAnotherThread)
{
    Counted counted;
    CMemoryGiveBack giveBack(counted.Action());
    giveBack.Closed(3);
    ASSERT_TRUE(WaitFor([&] { return counted.Runs() >= 1; }));
    std::lock_guard<std::mutex> lock(counted.mutex);
    EXPECT_EQ(counted.threads.count(std::this_thread::get_id()), 0u);
}

TEST(MemoryGiveBack, ACloseWhileAGiveBackRunsHasItGoRoundOnceMoreInsteadOfBesideIt)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int running = 0;
    int most = 0;
    int runs = 0;
    CMemoryGiveBack giveBack([&] {
        std::unique_lock<std::mutex> lock(mutex);
        most = std::max(most, ++running);
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        --running;
        ++runs;
    });
    // The first give-back runs on a thread of the test and waits there.
    std::thread first([&] { giveBack.Closed(0); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return running == 1; }));
    }
    // Closes meanwhile return at once, without one of their own.
    giveBack.Closed(0);
    giveBack.Closed(0);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    first.join();
    EXPECT_EQ(most, 1);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(giveBack.Done(), 2);
}

// The last close of a wall comes while the give-back's own thread still trims for the closes
// before it: that round may have passed the last port's arena already, so the close returns only
// after the round more that takes it in.
TEST(MemoryGiveBack, TheLastCloseWhileTheOwnThreadTrimsReturnsAfterTheRoundThatTakesItIn)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    bool running = false;
    int runs = 0;
    CMemoryGiveBack giveBack([&] {
        std::unique_lock<std::mutex> lock(mutex);
        running = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        running = false;
        ++runs;
    });
    giveBack.Closed(5);
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return running; }));
    }
    int runsWhenReturned = -1;
    std::atomic<bool> closing{false};
    std::thread last([&] {
        closing = true;
        giveBack.Closed(0);
        std::lock_guard<std::mutex> lock(mutex);
        runsWhenReturned = runs;
    });
    ASSERT_TRUE(WaitFor([&] { return closing.load(); }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    last.join();
    EXPECT_EQ(runsWhenReturned, 2);
    EXPECT_EQ(giveBack.Done(), 2);
}

// A wall of windows closed one by one: the closing thread trims only after the last; a window
// closed while others play has its memory given back on another thread.
TEST(RendaxGiveBack, ClosingWindowsWhileOthersPlayLeavesTheTrimToAnotherThread)
{
    const std::thread::id self = std::this_thread::get_id();
    constexpr int kWindows = 6;
    const unsigned char header = 0;
    for (int port = 0; port < kWindows; ++port)
        ASSERT_EQ(Rendax_OpenStream(port, &header, 1, 4096000), 1);
    const int before = TrimCount();
    const int mine = TrimsOn(self);
    for (int port = 1; port < kWindows; ++port)
        ASSERT_EQ(Rendax_CloseStream(port), 1);
    EXPECT_EQ(TrimsOn(self), mine);
    // What they freed goes back though a window still plays.
    ASSERT_TRUE(WaitFor([&] { return TrimCount() > before; }));
    EXPECT_EQ(TrimsOn(self), mine);

    const int beforeLast = TrimCount();
    ASSERT_EQ(Rendax_CloseStream(0), 1);
    EXPECT_GT(TrimCount(), beforeLast);
}
