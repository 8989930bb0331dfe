// The library's threads keep off the allocator arena of the thread that started the library
// (the GUI thread): a thread seated there makes the GUI thread's allocations wait whenever it is
// preempted holding the arena's lock. A program of its own: glibc fixes its arena limit once,
// when a ninth arena is first needed, so no other test may start threads before this one.

#include "RoutingTestSupport.h"

#include "SanitizerAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace routing_test;

namespace {

class ThreadArenas : public LibraryTest
{
};

// glibc marks a block of any arena but the main thread's in its size word (bit 2).
bool FromMainArena(uintptr_t block)
{
    // Read as the allocator's header, which the compiler cannot see written.
    const auto* sizeWord = reinterpret_cast<const volatile size_t*>(block - sizeof(size_t));
    return (*sizeWord & 4) == 0;
}

} // namespace

TEST_F(ThreadArenas, ThreadsBeyondEightPerCoreDoNotShareTheStartingThreadsArena)
{
    if (kSanitizerAllocator)
        GTEST_SKIP() << "the sanitizer's allocator has arenas of its own";
    StartLibrary();
    // More threads than glibc's own limit of eight arenas per core, all alive at once, as a
    // wall of windows runs them.
    const int threads = 8 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) + 16;
    if (threads > 400)
        GTEST_SKIP() << "this machine's own arena limit already covers the library's threads";

    std::mutex mutex;
    std::condition_variable changed;
    int allocated = 0;
    bool release = false;
    std::atomic<int> onMainArena{0};
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        pool.emplace_back([&] {
            void* block = std::malloc(256);
            if (block && FromMainArena(reinterpret_cast<uintptr_t>(block)))
                ++onMainArena;
            std::unique_lock<std::mutex> lock(mutex);
            ++allocated;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
            lock.unlock();
            std::free(block);
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return allocated == threads; });
        release = true;
    }
    changed.notify_all();
    for (std::thread& thread : pool)
        thread.join();
    EXPECT_EQ(onMainArena.load(), 0);
}
