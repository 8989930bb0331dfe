// The wake-up of a thread waiting on a message queue: one sender wakes one registered sleeper,
// a signal that comes before the sleep is kept, a sleeper whose time ran out leaves nothing
// behind, and a thread that watches for the next message sees it without any wake-up. The
// queue's lock is the caller's; the single-thread cases take the steps in the order two threads
// would take them under that lock. Then when a loop watches at all: only while messages flow
// densely.

#include "base/core/CQueueWake.h"
#include "base/core/CSpinPace.h"

#include <gtest/gtest.h>

#include <QMutex>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

TEST(QueueWake, OneSenderWakesOneRegisteredSleeper)
{
    CQueueWake wake;
    EXPECT_FALSE(wake.TakeSleeper()) << "nobody sleeps: the sender has nobody to signal";

    wake.Register();
    ASSERT_TRUE(wake.TakeSleeper());
    EXPECT_FALSE(wake.TakeSleeper()) << "a registration is taken once";
    wake.Signal(); // before the sleeper got to sleep: kept for it
    EXPECT_TRUE(wake.Sleep(0));
    wake.Unregister(true);
    EXPECT_FALSE(wake.Sleep(0)) << "nothing left over for the next sleep";
    EXPECT_FALSE(wake.TakeSleeper());
}

TEST(QueueWake, ASleeperWhoseTimeRanOutLeavesNothingBehind)
{
    struct Case {
        const char* name;
        bool senderTookIt;  // a sender took the registration before the sleeper came back
        bool signalArrived; // and its signal came before the sleeper unregistered
    };
    const Case cases[] = {
        {"nobody sent", false, false},
        {"a sender took it and signalled", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQueueWake wake;
        wake.Register();
        if (c.senderTookIt) {
            ASSERT_TRUE(wake.TakeSleeper());
        }
        if (c.signalArrived)
            wake.Signal();
        wake.Unregister(false);
        EXPECT_FALSE(wake.TakeSleeper()) << "the registration is gone";
        EXPECT_FALSE(wake.Sleep(0)) << "no signal is left for a later sleep";
    }
}

TEST(QueueWake, StoppingWakesEverySleeper)
{
    CQueueWake wake;
    for (int i = 0; i < 3; ++i)
        wake.Register();
    const int count = wake.TakeAllSleepers();
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(wake.TakeSleeper());
    wake.Signal(count);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(wake.Sleep(0)) << "sleeper " << i;
    EXPECT_FALSE(wake.Sleep(0));
}

// Across threads, through a queue's lock as the message loops use it: the sleeper sleeps without
// a bound and wakes for the sender's signal, every time.
TEST(QueueWake, ASignalFromAnotherThreadEndsASleepWithoutBound)
{
    QMutex mutex;
    CQueueWake wake;
    int queued = 0; // under mutex
    for (int i = 0; i < 200; ++i) {
        std::thread sender([&] {
            bool signal = false;
            {
                QMutexLocker lock(&mutex);
                ++queued;
                wake.NoteArrival();
                signal = wake.TakeSleeper();
            }
            if (signal)
                wake.Signal();
        });
        {
            QMutexLocker lock(&mutex);
            while (queued == 0)
                wake.SleepUnlocked(lock, -1);
            --queued;
        }
        sender.join();
    }
    EXPECT_FALSE(wake.Sleep(0)) << "no signal is left over";
}

// A watcher sees a message that arrives while it watches, stops watching when told to stop, and
// gives up once its time is over; none of it registers, so a sender has nobody to signal.
TEST(QueueWake, AWatcherSeesAnArrivalAStopOrTheEndOfItsTime)
{
    QMutex mutex;
    CQueueWake wake;
    std::atomic<bool> stop{false};
    const int64_t aLongWhile = std::chrono::nanoseconds(std::chrono::seconds(60)).count();

    std::promise<bool> watched;
    std::promise<void> locked;
    std::thread watcher([&] {
        QMutexLocker lock(&mutex);
        locked.set_value();
        watched.set_value(wake.WatchUnlocked(lock, aLongWhile, stop));
    });
    locked.get_future().wait();
    {
        // Taken once the watcher let the lock go, so after it noted what it had seen.
        QMutexLocker lock(&mutex);
        wake.NoteArrival();
        EXPECT_FALSE(wake.TakeSleeper());
    }
    EXPECT_TRUE(watched.get_future().get());
    watcher.join();

    std::promise<bool> stopped;
    std::thread stopping([&] {
        QMutexLocker lock(&mutex);
        stopped.set_value(wake.WatchUnlocked(lock, aLongWhile, stop));
    });
    stop = true;
    EXPECT_FALSE(stopped.get_future().get());
    stopping.join();

    stop = false;
    QMutexLocker lock(&mutex);
    EXPECT_FALSE(wake.WatchUnlocked(lock, 1000, stop)) << "nothing came within the time";
    EXPECT_FALSE(wake.WatchUnlocked(lock, 0, stop));
}

// Whether a loop that found its queue empty watches before it sleeps, by how long its last idle
// spell was; a spell is judged once, at its start.
TEST(SpinPace, WatchesOnlyAfterAShortIdleSpell)
{
    struct Case {
        const char* name;
        int64_t lastSpellNs; // how long the previous idle spell lasted; -1: there was none
        int64_t expectedWatchNs;
    };
    const Case cases[] = {
        {"first idle spell of the loop", -1, 0},
        {"messages back to back", 0, CSpinPace::kWatchNs},
        {"next message within the watch", CSpinPace::kWatchNs / 2, CSpinPace::kWatchNs},
        {"at the edge of dense traffic", CSpinPace::kDenseGapNs, CSpinPace::kWatchNs},
        {"just past it", CSpinPace::kDenseGapNs + 1, 0},
        {"a lone message after a quiet second", 1'000'000'000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSpinPace pace;
        int64_t now = 5'000'000'000;
        if (c.lastSpellNs >= 0) {
            pace.IdleBegins(now);
            now += c.lastSpellNs;
            pace.MessagesFound(now);
        }
        EXPECT_EQ(pace.IdleBegins(now), c.expectedWatchNs);
        EXPECT_EQ(pace.IdleBegins(now + 10), 0) << "a spell already begun does not watch again";
    }
}
