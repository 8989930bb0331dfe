// When the memory closed ports freed goes back to the system. A port's decode thread frees its
// pictures and decoder buffers into the allocator's arena of that thread, where the holes stay
// resident until trimmed; a wall of windows closed and reopened would pile up a little more with
// each generation of ports. But a trim walks every arena, each under its lock, and returns the
// free pages of each one by one: run at every close of a wall of 64 windows, back to back with
// the decode threads mapping and unmapping as they end and start, it held the GUI thread's
// arena for tens to hundreds of milliseconds at a time. So a trim runs once the closes have
// settled: at once when the last port closes (nothing is left to contend with), otherwise on a
// thread of its own once no port has opened or closed for a while.
#ifndef RENDAX_CMEMORYGIVEBACK_H
#define RENDAX_CMEMORYGIVEBACK_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CMemoryGiveBack {
public:
    using Action = std::function<void()>;

    // `giveBack` returns the memory; `settle` is how long no port may have opened or closed
    // before a close that left ports open has it run (five times that at most).
    CMemoryGiveBack(Action giveBack, std::chrono::milliseconds settle);
    ~CMemoryGiveBack();
    CMemoryGiveBack(const CMemoryGiveBack&) = delete;
    CMemoryGiveBack& operator=(const CMemoryGiveBack&) = delete;

    // The process's, trimming the C allocator's arenas.
    static CMemoryGiveBack& Process();

    // A port opens: a give-back still waiting for the closes to settle waits on.
    void Opening();
    // A port closed and `stillOpen` remain. After the last, the memory goes back before this
    // returns (unless a give-back already runs elsewhere: that one goes round once more); after
    // an earlier one it goes back later, on the give-back's own thread.
    void Closed(int stillOpen);
    // Give-backs run so far.
    int Done() const;

private:
    void Run();
    // With the lock held; releases it while the action runs. One that comes while another runs
    // elsewhere asks it to go round once more instead of running beside it.
    void GiveBack(std::unique_lock<std::mutex>& lock);

    const Action m_giveBack;
    const std::chrono::milliseconds m_settle;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_lastChange;
    std::chrono::steady_clock::time_point m_firstWaiting;
    bool m_waiting = false;
    bool m_running = false;
    bool m_again = false;
    bool m_quit = false;
    int m_done = 0;
    // Started with the first give-back left to it.
    std::thread m_thread;
};

#endif
