// Calls a decode step puts off: made once, after the steps its thread had ready, and only
// for ports that share their thread with their neighbours.
#include "CDecodePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the steps and the put-off call did, in order.
std::mutex g_logMutex;
std::vector<std::string> g_log;

void Log(std::string what)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.push_back(std::move(what));
}

std::vector<std::string> LogNow()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_log;
}

void PutOffCall() { Log("call"); }

class StepJob : public CDecodePool::Job {
public:
    StepJob(unsigned key, std::function<void()> step) : Job(key), m_step(std::move(step)) {}
    std::atomic<bool> deferred{false};

protected:
    bool RunStep() override
    {
        m_step();
        deferred = CDecodePool::Defer(&PutOffCall);
        return false;
    }

private:
    std::function<void()> m_step;
};

bool WaitForLog(size_t entries)
{
    for (int i = 0; i < 5000 && LogNow().size() < entries; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return LogNow().size() >= entries;
}

// Keys of one group of neighbours that no port uses.
constexpr unsigned kGroup = 4000;

TEST(DecodePool, ACallPutOffByNeighboursIsMadeOnceAfterTheStepsThatWereReady)
{
    g_log.clear();
    CDecodePool& pool = CDecodePool::Instance();
    // The first step holds its thread until the others are ready behind it.
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    StepJob first(kGroup, [&] {
        std::unique_lock<std::mutex> lock(gate);
        opened.wait(lock, [&] { return open; });
        Log("first");
    });
    StepJob second(kGroup + 1, [] { Log("second"); });
    StepJob third(kGroup + 2, [] { Log("third"); });
    for (StepJob* job : {&first, &second, &third}) {
        pool.Attach(job);
        ASSERT_TRUE(pool.JoinNeighbours(job));
    }
    pool.Schedule(&first);
    pool.Schedule(&second);
    pool.Schedule(&third);
    {
        std::lock_guard<std::mutex> lock(gate);
        open = true;
    }
    opened.notify_all();
    ASSERT_TRUE(WaitForLog(4));
    EXPECT_EQ(LogNow(), (std::vector<std::string>{"first", "second", "third", "call"}));
    EXPECT_TRUE(first.deferred && second.deferred && third.deferred);

    // The next round puts it off again.
    pool.Schedule(&second);
    ASSERT_TRUE(WaitForLog(6));
    EXPECT_EQ(LogNow().back(), "call");
    for (StepJob* job : {&first, &second, &third})
        pool.Cancel(job);
}

TEST(DecodePool, APortOnAThreadOfItsOwnOrNoStepAtAllMakesTheCallItself)
{
    g_log.clear();
    EXPECT_FALSE(CDecodePool::Defer(&PutOffCall));
    CDecodePool& pool = CDecodePool::Instance();
    StepJob alone(kGroup + 8, [] { Log("alone"); });
    pool.Attach(&alone);
    pool.Schedule(&alone);
    ASSERT_TRUE(WaitForLog(1));
    pool.Cancel(&alone);
    EXPECT_FALSE(alone.deferred);
    EXPECT_EQ(LogNow(), std::vector<std::string>{"alone"});
}

} // namespace
