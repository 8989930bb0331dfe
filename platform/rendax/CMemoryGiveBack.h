// When the memory closed ports freed goes back to the system. A port's decode thread frees its
// pictures and decoder buffers into the allocator's arena of that thread, where the holes stay
// resident until trimmed; a wall of windows closed and reopened (a recorder dropping and coming
// back) would pile up a little more with each generation of ports, and trimming only once the
// whole wall has closed leaves more behind than trimming while it closes. But a trim walks every
// arena, each under its lock, and returns their free pages one by one: run by the thread that
// closes, it held up each close of a wall of 64 windows, and two closing threads trimmed side by
// side. So closes leave the trim to a thread of its own, which trims as soon as it can and takes
// the closes that come meanwhile into one more round; only the last close trims itself, so that
// the memory is back when it returns.
#ifndef RENDAX_CMEMORYGIVEBACK_H
#define RENDAX_CMEMORYGIVEBACK_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CMemoryGiveBack
{
public:
    using Action = std::function<void()>;

    explicit CMemoryGiveBack(Action giveBack);
    ~CMemoryGiveBack();
    CMemoryGiveBack(const CMemoryGiveBack&) = delete;
    CMemoryGiveBack& operator=(const CMemoryGiveBack&) = delete;

    // The process's, trimming the C allocator's arenas.
    static CMemoryGiveBack& Process();

    // A port closed and `stillOpen` remain. After the last, the memory goes back before this
    // returns (when a give-back already runs elsewhere, that one goes round once more; the
    // close waits for that round when it runs on the give-back's own thread); after an
    // earlier one it goes back on the give-back's own thread.
    void Closed(int stillOpen);
    // Give-backs run so far.
    int Done() const;

private:
    void Run();
    // With the lock held; releases it while the action runs. One that comes while another runs
    // elsewhere asks it to go round once more instead of running beside it.
    void GiveBack(std::unique_lock<std::mutex>& lock);

    const Action m_giveBack;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_roundDone;
    bool m_waiting = false;
    bool m_running = false;
    bool m_runningOnOwnThread = false;
    bool m_again = false;
    bool m_quit = false;
    int m_done = 0;
    // Started with the first give-back left to it.
    std::thread m_thread;
};

#endif
