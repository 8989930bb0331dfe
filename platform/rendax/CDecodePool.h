// The threads that decode every stream port of the process. Each port is served by one of a
// few threads, always the same one: a port with work (a block queued, or a picture its view can
// take now) joins that thread's ready list, and the thread runs one step of each port in turn,
// so a heavy stream cannot starve the others on it. A wall of small streams so wakes a few
// threads per burst of packets instead of one thread per packet, and keeps a few threads
// (stacks, allocator arenas) instead of one per tile. A port stays with its thread because the
// allocator serves each thread from an arena of its own: a decoder that moved between threads
// would spread its buffers over every arena, and the holes a closed wall leaves there would not
// fit the next one.
//
// The threads run at the priority of the thread that starts them, opening or playing: a wall
// kept below the other programs drops pictures as soon as anything else runs, though the
// processors have room for both; and a thread kept below them while windows open, preempted
// holding a lock the GUI thread then needs (the allocator's, the memory map's), made the GUI
// thread wait as long as the other programs ran. A few shared threads leave the GUI thread its
// turns without it.
#ifndef RENDAX_CDECODEPOOL_H
#define RENDAX_CDECODEPOOL_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CDecodePool
{
public:
    class Job
    {
    public:
        // Jobs of the same key run on the same thread; consecutive keys on different ones,
        // unless they join their neighbours (JoinNeighbours).
        explicit Job(unsigned key) : m_key(key) {}
        virtual ~Job() = default;

    protected:
        // One step of work; true when more is waiting.
        virtual bool RunStep() = 0;
        // Frees what the steps took from the allocator. Run on the job's thread after its last
        // step when the job is cancelled: blocks freed by another thread would stay in that
        // thread's cache of freed blocks, and each one of them, still in use as far as the
        // decode thread's arena knows, keeps the arena from shrinking after a wall has closed.
        virtual void FreeStepMemory() {}

    private:
        friend class CDecodePool;
        enum class State { Idle, Queued, Running, RunAgain };
        const unsigned m_key;
        // The thread shared with other light streams that the job runs on (-1: the thread of
        // its key). Changed only under the mutexes of both threads, read before either is taken
        // (and checked again after).
        std::atomic<int> m_sharedLane{-1};
        // What the job weighs on its shared thread (see JoinNeighbours); the placement mutex
        // guards it.
        unsigned m_weight = 0;
        // Counted among the ports whose windows open (BeginOpening).
        std::atomic<bool> m_opening{false};
        State m_state = State::Idle; // the mutex of the job's thread guards these
        bool m_attached = false;
        bool m_cancelled = false;
        bool m_freeing = false;     // queued for FreeStepMemory, not for a step
        Job* m_nextReady = nullptr; // behind this one on its thread's ready list
    };

    // Streams of up to D1 size share the threads kept for them: several streams' frames arrive
    // together, and on one thread a burst wakes it once instead of once per window, while the
    // light streams decode one after another with the decoder's code and tables still in that
    // processor's caches. Heavy streams keep a thread each. This many of them load a thread as
    // much as...
    static constexpr unsigned kNeighbours = 4;
    // ...this many very light streams (a quarter of the pixels each).
    static constexpr unsigned kLightNeighbours = 16;
    // The weight of streams a shared thread takes before the next one is woken for a wall:
    // 32 CIF streams or 8 of D1, 800 CIF pictures a second, which take about a tenth of a
    // processor, so the thread keeps time beside the other programs of a busy machine. Each
    // further thread a burst wakes pays its own wake-up, which on an idle processor of a
    // virtual machine costs as much as the decoding it wakes for: 64 small streams spread over
    // seven threads took a third more processor time than on one. A wall too large for every
    // thread at that share is spread evenly over all of them.
    static constexpr unsigned kLaneShare = kLightNeighbours * 2;
    // Longest a port counts as opening (BeginOpening): a stream that never brings a picture
    // must not put off its neighbours' work for ever.
    static constexpr int kOpeningMs = 3000;
    // And for this long after a window opened: the GUI thread still shows the page (the tiles'
    // states, their first paints through the window system) once its pictures come.
    static constexpr int kSettleMs = 1000;

    // Created at first use and kept for the life of the process: ports closed while it ends
    // still find it.
    static CDecodePool& Instance();

    // The job joins its thread, which starts when it has a job to run and ends once it has
    // none left: a closed wall leaves no threads nor their caches behind.
    void Attach(Job* job);
    // Moves the job to one of the threads that light streams share, once it is known to be
    // light; only before its first step with work, so that what its steps allocate comes from
    // the arena of the thread it then keeps. False (the job stays where it is) once it is
    // cancelled, or when called from its own step.
    // `neighbours` is how many streams like it may share a thread (kNeighbours or
    // kLightNeighbours): the job goes to the busiest shared thread that has room for it within
    // kLaneShare, so a small wall wakes one or two threads per burst of its packets instead of
    // one per stream; a wall too large for that is spread over as many threads as there are
    // processors to spare (SharedLanes), each taking the next stream while it carries the
    // least, instead of piling on one while the others sleep. A job that has joined stays there.
    bool JoinNeighbours(Job* job, unsigned neighbours = kNeighbours);
    // The threads light streams are spread over: one per processor, but for the GUI thread's.
    size_t SharedLanes() const { return m_sharedLanes; }
    // The job's window opens, until EndOpening (or kOpeningMs): the ports put off what may wait
    // (see WindowsOpening). A job counts once however often it begins.
    void BeginOpening(Job* job);
    // Its window shows its first picture, or it stopped.
    void EndOpening(Job* job);
    // True while some port's window opens, or one opened within kSettleMs: the GUI thread is
    // busy showing the page then, and work a port can put off (a trim of its decoder) waits.
    bool WindowsOpening() const;
    // Puts the job on its thread's ready list unless it is there or running (then it runs
    // again once its step is over). Nothing once the job is cancelled.
    void Schedule(Job* job);
    // No step of the job runs once this returns, unless called from the job's own step
    // (which then is its last); the job leaves its thread. When its thread runs, the job's
    // FreeStepMemory has run on it before this returns (not when called from the job's step).
    void Cancel(Job* job);
    // True on the thread running a step of `job`.
    static bool RunningOnThisThread(const Job* job);
    // From a step of a port that shares its thread with its neighbours: `call` is put off until
    // the thread has run the steps that were ready when this step ended, none that come later,
    // and true is returned. A call that wakes another thread for what a step produced (a
    // repaint of its tile) so wakes it once for the burst the thread's ports decode together,
    // instead of once for the first of them and again for the rest; it waits only for light
    // steps. False elsewhere, or with another call put off already: the caller makes it now.
    static bool Defer(void (*call)());
    // Waits until every thread left without jobs has ended: a thread's cache of freed blocks
    // goes back to the allocator's arenas only when the thread ends, and a trim before that
    // finds the arenas held in place by those blocks.
    void WaitForIdleThreads();

private:
    // The jobs waiting for their step, first to last, linked through the jobs themselves: the
    // list never allocates. A list that took a block from the allocator while its thread ran
    // would place it in that thread's arena among the decoders' buffers, and the block, kept
    // as long as the process, would stop the arena from shrinking once the wall has closed.
    struct ReadyList {
        Job* first = nullptr;
        Job* last = nullptr;
        bool Empty() const { return first == nullptr; }
        int Count() const;
        void PushBack(Job* job);
        Job* PopFront();
        void Remove(Job* job);
    };

    struct Lane {
        std::mutex mutex;
        std::condition_variable wake;     // a job is ready
        std::condition_variable stepDone; // a job went idle
        std::condition_variable ended;    // the thread has no jobs left and returns
        std::thread thread;               // joined before the next one starts
        ReadyList ready;
        size_t jobs = 0;     // attached and not cancelled
        unsigned shared = 0; // the weights of the jobs that joined it (placement mutex)
        bool started = false;
        bool sleeping = false;
        bool signalled = false; // woken, not yet running
    };

    explicit CDecodePool(size_t threads);
    // Under the lane's mutex: wakes its thread if it sleeps and nobody woke it yet.
    static void WakeUp(Lane& lane);
    // Under the lane's mutex, a job put on its ready list: starts its thread or wakes it.
    static void Run(Lane& lane);
    Lane& LaneOf(const Job* job)
    {
        const int shared = job->m_sharedLane;
        return *m_lanes[shared >= 0 ? static_cast<size_t>(shared) : job->m_key % m_lanes.size()];
    }
    // JoinNeighbours once the target is chosen: moves the job to the lane.
    bool MoveToLane(Job* job, size_t target);
    // Under the placement mutex: the shared thread a stream of `weight` goes to (JoinNeighbours).
    size_t SharedLaneFor(unsigned weight) const;
    // The job's lane, its mutex held: the lane is read again once the mutex is held, in case
    // the job joined its neighbours meanwhile.
    std::unique_lock<std::mutex> LockLaneOf(const Job* job, Lane*& lane);
    static void Work(Lane& lane);
    // Makes the call put off by Defer, if any.
    static void RunDeferred();

    std::vector<std::unique_ptr<Lane>> m_lanes;
    size_t m_sharedLanes = 1;
    // Where shared jobs go; never taken while a lane's mutex is held, nor held while one is taken.
    std::mutex m_placeMutex;
    std::atomic<int> m_opening{0};                  // jobs between BeginOpening and EndOpening
    std::atomic<int64_t> m_openingSinceNs{0};       // steady clock of the last BeginOpening
    std::atomic<int64_t> m_openedNs{INT64_MIN / 2}; // and of the last EndOpening that counted
};

#endif
