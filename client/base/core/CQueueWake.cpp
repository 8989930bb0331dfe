#include "base/core/CQueueWake.h"

#include <QThread>

#include <chrono>

namespace {

// Tells the core that this is a wait loop: it yields the pipeline to a sibling thread and
// draws less power, without giving up the time slice.
inline void RelaxWhileWatching()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// About a microsecond of looks before the watcher starts offering its core.
constexpr int kRoundsBeforeYield = 4;
// A sender's tries at a taken queue lock, a few hundred nanoseconds in all.
constexpr int kTriesBeforeBlocking = 16;

} // namespace

void CQueueWake::LockForSender(QMutex& mutex)
{
    for (int i = 0; i < kTriesBeforeBlocking; ++i) {
        if (mutex.tryLock())
            return;
        RelaxWhileWatching();
    }
    mutex.lock();
}

bool CQueueWake::TakeSleeper()
{
    if (m_sleepers == 0)
        return false;
    --m_sleepers;
    return true;
}

int CQueueWake::TakeAllSleepers()
{
    const int count = m_sleepers;
    m_sleepers = 0;
    return count;
}

void CQueueWake::Signal(int count)
{
    if (count > 0)
        m_signal.release(count);
}

void CQueueWake::WakeAll(QMutex& queueMutex)
{
    int sleepers = 0;
    {
        QMutexLocker lock(&queueMutex);
        sleepers = TakeAllSleepers();
    }
    Signal(sleepers);
}

bool CQueueWake::Sleep(int ms)
{
    if (ms < 0) {
        m_signal.acquire();
        return true;
    }
    return m_signal.tryAcquire(1, ms);
}

void CQueueWake::Unregister(bool signalled)
{
    if (signalled)
        return;
    if (m_sleepers > 0)
        --m_sleepers;
    else
        m_signal.tryAcquire(1);
}

bool CQueueWake::WatchArrivals(uint32_t seen, int64_t budgetNs, const std::atomic<bool>& stop) const
{
    if (budgetNs <= 0)
        return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::nanoseconds(budgetNs);
    for (int round = 0;; ++round) {
        // The clock is read once per round of looks, not on every look.
        for (int i = 0; i < 32; ++i) {
            if (m_arrivals.load(std::memory_order_acquire) != seen)
                return true;
            if (stop.load(std::memory_order_relaxed))
                return false;
            RelaxWhileWatching();
        }
        if (Clock::now() >= end)
            return false;
        // Past the first rounds the watcher offers its core to any thread waiting for one: the
        // thread it woke last is often put on this very core, and on a loaded machine the next
        // message comes from just that thread.
        if (round >= kRoundsBeforeYield)
            QThread::yieldCurrentThread();
    }
}
