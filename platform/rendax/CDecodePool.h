// The threads that decode every stream port of the process. A port with work (a block queued,
// or a picture its view can take now) is put on a ready list, and the first free thread runs
// one step of it; a port is never run by two threads at once, and one with more work goes to
// the back of the list, so a heavy stream cannot starve the others. A wall of small streams
// so wakes a few threads per burst of packets instead of one thread per packet, and keeps a
// few threads (stacks, allocator arenas) instead of one per tile.
#ifndef RENDAX_CDECODEPOOL_H
#define RENDAX_CDECODEPOOL_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

class CDecodePool {
public:
    class Job {
    public:
        virtual ~Job() = default;

    protected:
        // One step of work; true when more is waiting.
        virtual bool RunStep() = 0;

    private:
        friend class CDecodePool;
        enum class State { Idle, Queued, Running, RunAgain };
        State m_state = State::Idle;   // the pool's mutex guards both
        bool m_cancelled = false;
    };

    // Created at first use and kept for the life of the process: ports closed while it ends
    // still find it.
    static CDecodePool& Instance();

    // Puts the job on the ready list unless it is there or running (then it runs again once
    // its step is over). Nothing once the job is cancelled.
    void Schedule(Job* job);
    // No step of the job runs once this returns, unless called from the job's own step
    // (which then is its last).
    void Cancel(Job* job);
    // True on the thread running a step of `job`.
    static bool RunningOnThisThread(const Job* job);

    size_t ThreadCount();

private:
    explicit CDecodePool(size_t maxThreads);
    void StartThread();
    void Work();

    const size_t m_maxThreads;
    std::mutex m_mutex;
    std::condition_variable m_wake;   // a job is ready
    std::condition_variable m_stepDone;
    std::deque<Job*> m_ready;
    size_t m_threads = 0;
    size_t m_idle = 0;       // threads waiting for a job
    size_t m_signalled = 0;  // of them, woken and not yet running
};

#endif
