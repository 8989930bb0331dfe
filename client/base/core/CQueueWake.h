#pragma once
// Wakes the thread that sleeps on a message queue. A thread that finds the queue empty registers
// under the queue's lock and sleeps once it has let the lock go; a sender that finds a registered
// sleeper takes that registration under the same lock and signals once it has let the lock go.
// A registration is taken only once, so one message wakes one sleeper, and a signal given before
// the sleeper got to sleep is kept for it, so none is lost.
//
// The signal is a semaphore: the woken thread runs at once. A condition variable holds a lock of
// its own while it signals, and the thread it wakes often blocks on that lock first, then on the
// queue's: more sleeps and wakes on every hop of a message.
//
// While messages flow densely, a thread that just emptied its queue first watches the arrival
// count for a short while (see CSpinPace) instead of sleeping: the next message of a request's
// round trip usually comes within microseconds, and a sleep and wake costs many times that.

#include <QMutex>
#include <QSemaphore>

#include <atomic>
#include <cstdint>

class CQueueWake
{
public:
    // Under the queue's lock, after a message was queued: counts it for a watching thread.
    void NoteArrival() { m_arrivals.fetch_add(1, std::memory_order_release); }

    // Under the queue's lock: this thread is about to sleep.
    void Register() { ++m_sleepers; }

    // Under the queue's lock: takes one registered sleeper; true when the caller must Signal.
    bool TakeSleeper();
    // Under the queue's lock: takes every registered sleeper; the number to Signal.
    int TakeAllSleepers();
    // Without the queue's lock: wakes `count` sleepers taken before.
    void Signal(int count = 1);
    // Without the queue's lock: takes every sleeper under `queueMutex` and wakes them once the
    // lock is free again (a stop, or new work every sleeper must look at).
    void WakeAll(QMutex& queueMutex);

    // Without the queue's lock: sleeps until signalled, or at most `ms` (negative: without
    // limit). True when signalled.
    bool Sleep(int ms);
    // Under the queue's lock, after Sleep: a sleeper whose time ran out gives its registration
    // back. When a sender took it meanwhile, the sender's signal is absorbed if it came already;
    // one that is still on its way only makes a later sleep return at once, to find what it finds.
    void Unregister(bool signalled);

    // The whole sleep of a thread that found the queue empty: registers, lets the queue's lock go
    // (`lock` holds it, as a QMutexLocker does), sleeps as Sleep does, takes the lock again and
    // unregisters. True when signalled.
    template <typename Locker>
    bool SleepUnlocked(Locker& lock, int ms)
    {
        Register();
        lock.unlock();
        const bool signalled = Sleep(ms);
        lock.relock();
        Unregister(signalled);
        return signalled;
    }

    // Takes a queue's lock for a sender. A sender holds it only to copy one message in, so a
    // taken lock is usually free again within a microsecond: the sender tries a few times before
    // it blocks. Blocking at once lets many senders queue up in the kernel behind one another,
    // each hand-over of the lock then costing a sleep and a wake-up, and a burst slows to a crawl.
    static void LockForSender(QMutex& mutex);

    // The watch of a thread that found the queue empty, for at most `budgetNs`: lets the queue's
    // lock go, watches the arrival count without any lock until it moves, `stop` is set or the
    // time is over, and takes the lock again. True when a message arrived meanwhile. Unregistered,
    // the watcher costs a sender nothing.
    template <typename Locker>
    bool WatchUnlocked(Locker& lock, int64_t budgetNs, const std::atomic<bool>& stop)
    {
        const uint32_t seen = m_arrivals.load(std::memory_order_relaxed);
        lock.unlock();
        const bool arrived = WatchArrivals(seen, budgetNs, stop);
        lock.relock();
        return arrived;
    }

private:
    bool WatchArrivals(uint32_t seen, int64_t budgetNs, const std::atomic<bool>& stop) const;

    int m_sleepers = 0; // under the queue's lock
    QSemaphore m_signal;
    std::atomic<uint32_t> m_arrivals{0}; // raised under the queue's lock, read without it
};
