// Calls a decode step puts off: made once, after the steps its thread had ready, and only
// for ports that share their thread with their neighbours; light streams spread over the
// shared threads; the threads' priority while windows open and after.
#include "CDecodePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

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

void PutOffCall()
{
    Log("call");
}

class StepJob : public CDecodePool::Job
{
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
    // Every shared thread but one carries a full load already: the three share the last.
    std::vector<std::unique_ptr<StepJob>> full;
    for (size_t i = 1; i < pool.SharedLanes(); ++i) {
        full.push_back(std::make_unique<StepJob>(kGroup + 100 + static_cast<unsigned>(i), [] {}));
        pool.Attach(full.back().get());
        ASSERT_TRUE(pool.JoinNeighbours(full.back().get(), 1));
    }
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
    for (const auto& job : full)
        pool.Cancel(job.get());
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

// The nice value of the calling thread.
int ThreadNice()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return errno == 0 ? nice : -100;
}

// A job whose steps note the thread and the nice value they ran with.
class NotingJob : public CDecodePool::Job
{
public:
    using Job::Job;
    std::mutex mutex;
    std::vector<pid_t> threads; // kernel thread ids: a new thread never takes an old one's at once
    std::vector<int> nices;
    size_t Steps()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return threads.size();
    }
    bool WaitForSteps(size_t steps)
    {
        for (int i = 0; i < 5000 && Steps() < steps; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return Steps() >= steps;
    }

protected:
    bool RunStep() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        threads.push_back(gettid());
        nices.push_back(ThreadNice());
        return false;
    }
};

// The threads the steps of `jobs` ran on, with how many of the jobs each ran.
std::map<pid_t, int> StreamsPerThread(const std::vector<std::unique_ptr<NotingJob>>& jobs)
{
    std::map<pid_t, int> perThread;
    for (const auto& job : jobs) {
        if (!job->WaitForSteps(1))
            return {};
        ++perThread[job->threads.front()];
    }
    return perThread;
}

TEST(DecodePool, ASmallWallSharesOneThreadAndALargeOneSpreadsEvenlyOverEverySharedThread)
{
    CDecodePool& pool = CDecodePool::Instance();
    const size_t lanes = pool.SharedLanes();
    ASSERT_GE(lanes, 1u);
    const int share = static_cast<int>(CDecodePool::kLaneShare);
    // Walls on consecutive keys, as a page's windows open: light streams (CIF), and streams of
    // D1 size, which weigh four of them. A small wall wakes one thread per burst of its
    // packets; one larger than every thread's share is spread over all of them.
    struct Case {
        unsigned neighbours;
        int streams;
        std::map<int, int> threadsByStreams; // how many threads ran that many streams
    };
    const int d1Share = share / static_cast<int>(CDecodePool::kLightNeighbours / CDecodePool::kNeighbours);
    const int large = static_cast<int>(lanes) * (share + 1);
    const Case cases[] = {
        {CDecodePool::kLightNeighbours, share, {{share, 1}}},
        {CDecodePool::kLightNeighbours, share + 1, {{share, 1}, {1, 1}}},
        {CDecodePool::kNeighbours, d1Share, {{d1Share, 1}}},
        {CDecodePool::kLightNeighbours, large, {{share + 1, static_cast<int>(lanes)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.streams << " streams of " << c.neighbours << " a thread");
        if (lanes == 1 && c.threadsByStreams.size() > 1)
            continue;
        std::vector<std::unique_ptr<NotingJob>> jobs;
        for (int i = 0; i < c.streams; ++i) {
            jobs.push_back(std::make_unique<NotingJob>(kGroup + 32 + static_cast<unsigned>(i)));
            pool.Attach(jobs.back().get());
            ASSERT_TRUE(pool.JoinNeighbours(jobs.back().get(), c.neighbours));
        }
        for (const auto& job : jobs)
            pool.Schedule(job.get());
        std::map<int, int> threadsByStreams;
        for (const auto& [thread, streams] : StreamsPerThread(jobs))
            ++threadsByStreams[streams];
        EXPECT_EQ(threadsByStreams, c.threadsByStreams);
        for (const auto& job : jobs)
            pool.Cancel(job.get());
    }

    // A stream closed in a large wall leaves room that the next one takes, not a pile on the
    // busiest thread.
    std::vector<std::unique_ptr<NotingJob>> jobs;
    for (int i = 0; i < large; ++i) {
        jobs.push_back(std::make_unique<NotingJob>(kGroup + 32 + static_cast<unsigned>(i)));
        pool.Attach(jobs.back().get());
        ASSERT_TRUE(pool.JoinNeighbours(jobs.back().get(), CDecodePool::kLightNeighbours));
        pool.Schedule(jobs.back().get());
    }
    ASSERT_FALSE(StreamsPerThread(jobs).empty());
    const pid_t freed = jobs.front()->threads.front();
    pool.Cancel(jobs.front().get());
    NotingJob next(kGroup + 32 + static_cast<unsigned>(large));
    pool.Attach(&next);
    ASSERT_TRUE(pool.JoinNeighbours(&next, CDecodePool::kLightNeighbours));
    pool.Schedule(&next);
    ASSERT_TRUE(next.WaitForSteps(1));
    EXPECT_EQ(next.threads.front(), freed);
    pool.Cancel(&next);
    for (const auto& job : jobs)
        pool.Cancel(job.get());
}

// Waits until no window opens any more (nor has just opened).
bool WaitUntilNoWindowOpens(CDecodePool& pool)
{
    for (int i = 0; i < 10000 && pool.WindowsOpening(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return !pool.WindowsOpening();
}

TEST(DecodePool, DecodeThreadsKeepTheirPriorityAndThreadWhileWindowsOpen)
{
    // A decode thread kept below the other programs while windows open, preempted holding a lock
    // the GUI thread needs, makes the GUI thread wait as long as they run: the steps run at the
    // priority of the thread that started them, before, during and after an opening.
    CDecodePool& pool = CDecodePool::Instance();
    const int normal = ThreadNice();
    NotingJob job(kGroup + 16);
    pool.Attach(&job);
    ASSERT_TRUE(WaitUntilNoWindowOpens(pool));

    pool.Schedule(&job);
    ASSERT_TRUE(job.WaitForSteps(1));
    pool.BeginOpening(&job);
    EXPECT_TRUE(pool.WindowsOpening());
    pool.Schedule(&job);
    ASSERT_TRUE(job.WaitForSteps(2));
    pool.EndOpening(&job);
    ASSERT_TRUE(WaitUntilNoWindowOpens(pool));
    pool.Schedule(&job);
    ASSERT_TRUE(job.WaitForSteps(3));
    // Ended twice counts once: another port opening keeps the windows opening.
    NotingJob other(kGroup + 17);
    pool.Attach(&other);
    pool.BeginOpening(&other);
    pool.EndOpening(&job);
    EXPECT_TRUE(pool.WindowsOpening());
    pool.Schedule(&job);
    ASSERT_TRUE(job.WaitForSteps(4));
    // A port closed while its window opens ends its opening with it.
    pool.Cancel(&other);
    ASSERT_TRUE(WaitUntilNoWindowOpens(pool));
    pool.Schedule(&job);
    ASSERT_TRUE(job.WaitForSteps(5));
    pool.Cancel(&job);
    EXPECT_EQ(job.nices, std::vector<int>(5, normal));
    EXPECT_EQ(job.threads, std::vector<pid_t>(5, job.threads.front()));
}

} // namespace
