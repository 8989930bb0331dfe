#include "CDecodePool.h"

#include "ArenaRoom.h"

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// How much nicer than the thread that starts it a decode thread runs. A wall of 64 ports
// starting together (each allocating its decoder and scaling its first pictures) would otherwise
// take the GUI thread's turn again and again while it shows the tiles, for hundreds of
// milliseconds; a decoder that runs a little late only drops a picture.
constexpr int kDecodeNiceSteps = 10;

// Enough threads for the streams a machine can decode at all; more would only wake more of
// them per burst of packets.
constexpr size_t kMinThreads = 2;
constexpr size_t kMaxThreads = 16;

thread_local const CDecodePool::Job* t_runningJob = nullptr;
// The call put off by a step of this thread, and the steps it still waits for (-1: not
// counted yet, at the end of the step that put it off).
thread_local void (*t_deferred)() = nullptr;
thread_local int t_deferredSteps = -1;

// The calling thread only (Linux keeps a nice value per thread); a refusal leaves it as it was.
void LowerDecodeThreadPriority(int steps)
{
    const id_t self = static_cast<id_t>(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, std::min(now + steps, 19));
}

} // namespace

CDecodePool& CDecodePool::Instance()
{
    // Never destroyed: its threads sleep on it while the process exits.
    static CDecodePool* pool =
        new CDecodePool(std::clamp<size_t>(std::thread::hardware_concurrency(), kMinThreads, kMaxThreads));
    return *pool;
}

CDecodePool::CDecodePool(size_t threads)
{
    for (size_t i = 0; i < threads; ++i)
        m_lanes.push_back(std::make_unique<Lane>());
}

std::unique_lock<std::mutex> CDecodePool::LockLaneOf(const Job* job, Lane*& lane)
{
    for (;;) {
        lane = &LaneOf(job);
        std::unique_lock<std::mutex> lock(lane->mutex);
        if (lane == &LaneOf(job))
            return lock;
    }
}

void CDecodePool::Attach(Job* job)
{
    Lane* at = nullptr;
    std::unique_lock<std::mutex> lock = LockLaneOf(job, at);
    Lane& lane = *at;
    if (job->m_attached || job->m_cancelled)
        return;
    job->m_attached = true;
    ++lane.jobs;
}

bool CDecodePool::JoinNeighbours(Job* job, unsigned neighbours)
{
    neighbours = std::max(neighbours, 1u);
    Lane& to = *m_lanes[job->m_key / neighbours % m_lanes.size()];
    for (;;) {
        if (job->m_neighbours != 1)
            return true;
        Lane& from = LaneOf(job);
        std::unique_lock<std::mutex> fromLock(from.mutex, std::defer_lock);
        std::unique_lock<std::mutex> toLock(to.mutex, std::defer_lock);
        if (&from == &to)
            fromLock.lock();
        else
            std::lock(fromLock, toLock);
        if (&from != &LaneOf(job))
            continue;
        if (job->m_cancelled || !job->m_attached)
            return false;
        if (job->m_state == Job::State::Running || job->m_state == Job::State::RunAgain) {
            // A step without work (the play started it): over in a moment.
            if (t_runningJob == job)
                return false;
            if (toLock.owns_lock())
                toLock.unlock();
            from.stepDone.wait(fromLock, [job] {
                return job->m_state != Job::State::Running && job->m_state != Job::State::RunAgain;
            });
            continue;
        }
        job->m_neighbours = neighbours;
        if (&from == &to)
            return true;
        const bool queued = job->m_state == Job::State::Queued;
        if (queued)
            from.ready.Remove(job);
        --from.jobs;
        // A thread left without jobs ends.
        if (from.jobs == 0)
            WakeUp(from);
        ++to.jobs;
        if (queued) {
            to.ready.PushBack(job);
            Run(to);
        }
        return true;
    }
}

void CDecodePool::Schedule(Job* job)
{
    Lane* at = nullptr;
    std::unique_lock<std::mutex> lock = LockLaneOf(job, at);
    Lane& lane = *at;
    if (job->m_cancelled)
        return;
    switch (job->m_state) {
    case Job::State::Queued:
    case Job::State::RunAgain:
        return;
    case Job::State::Running:
        job->m_state = Job::State::RunAgain;
        return;
    case Job::State::Idle:
        break;
    }
    job->m_state = Job::State::Queued;
    lane.ready.PushBack(job);
    Run(lane);
}

void CDecodePool::Run(Lane& lane)
{
    if (!lane.started) {
        // The one before has returned from its work: joining it only waits for its exit.
        if (lane.thread.joinable())
            lane.thread.join();
        lane.thread = std::thread([&lane] { Work(lane); });
        lane.started = true;
    } else {
        WakeUp(lane);
    }
}

void CDecodePool::WakeUp(Lane& lane)
{
    // One wake-up serves every port that becomes ready before the thread runs.
    if (lane.sleeping && !lane.signalled) {
        lane.signalled = true;
        lane.wake.notify_one();
    }
}

void CDecodePool::Cancel(Job* job)
{
    Lane* at = nullptr;
    std::unique_lock<std::mutex> lock = LockLaneOf(job, at);
    Lane& lane = *at;
    const bool leaving = !job->m_cancelled && job->m_attached;
    job->m_cancelled = true;
    if (job->m_state == Job::State::Queued) {
        lane.ready.Remove(job);
        job->m_state = Job::State::Idle;
    }
    if (t_runningJob != job) {
        const auto idle = [job] { return job->m_state == Job::State::Idle; };
        lane.stepDone.wait(lock, idle);
        // A step of another job of the same thread (a callback closing another port) frees
        // in place, being on that thread already.
        const bool onThisLane = t_runningJob && &LaneOf(t_runningJob) == &lane;
        if (leaving && onThisLane) {
            lock.unlock();
            job->FreeStepMemory();
            lock.lock();
        } else if (leaving && lane.started) {
            // The thread still counts this job, so it runs the freeing before it may end.
            job->m_freeing = true;
            job->m_state = Job::State::Queued;
            lane.ready.PushBack(job);
            WakeUp(lane);
            lane.stepDone.wait(lock, idle);
        }
    }
    if (leaving) {
        --lane.jobs;
        // A thread left without jobs ends.
        if (lane.jobs == 0)
            WakeUp(lane);
    }
}

bool CDecodePool::RunningOnThisThread(const Job* job) { return t_runningJob == job; }

bool CDecodePool::Defer(void (*call)())
{
    // A heavy stream's steps are long: a call put off behind them would come late.
    if (!t_runningJob || t_runningJob->m_neighbours == 1 || (t_deferred && t_deferred != call))
        return false;
    t_deferred = call;
    return true;
}

void CDecodePool::RunDeferred()
{
    t_deferredSteps = -1;
    if (void (*call)() = std::exchange(t_deferred, nullptr))
        call();
}

void CDecodePool::WaitForIdleThreads()
{
    for (const auto& lane : m_lanes) {
        std::thread ending;
        {
            std::unique_lock<std::mutex> lock(lane->mutex);
            lane->ended.wait(lock, [&] { return !lane->started || lane->jobs > 0; });
            if (!lane->started && lane->thread.joinable())
                ending = std::move(lane->thread);
        }
        if (ending.joinable())
            ending.join();
    }
}

void CDecodePool::ReadyList::PushBack(Job* job)
{
    job->m_nextReady = nullptr;
    if (last)
        last->m_nextReady = job;
    else
        first = job;
    last = job;
}

int CDecodePool::ReadyList::Count() const
{
    int count = 0;
    for (const Job* at = first; at; at = at->m_nextReady)
        ++count;
    return count;
}

CDecodePool::Job* CDecodePool::ReadyList::PopFront()
{
    Job* job = first;
    first = job->m_nextReady;
    if (!first)
        last = nullptr;
    job->m_nextReady = nullptr;
    return job;
}

void CDecodePool::ReadyList::Remove(Job* job)
{
    Job* before = nullptr;
    for (Job* at = first; at && at != job; at = at->m_nextReady)
        before = at;
    if (before ? before->m_nextReady != job : first != job)
        return;
    (before ? before->m_nextReady : first) = job->m_nextReady;
    if (last == job)
        last = before;
    job->m_nextReady = nullptr;
}

void CDecodePool::Work(Lane& lane)
{
    // Named, so that a profile or the process's thread list tells the decode threads apart.
    pthread_setname_np(pthread_self(), "RendaxDecode");
    LowerDecodeThreadPriority(kDecodeNiceSteps);
    RendaxMakeArenaRoom();
    std::unique_lock<std::mutex> lock(lane.mutex);
    for (;;) {
        while (lane.ready.Empty()) {
            if (t_deferred) {
                lock.unlock();
                RunDeferred();
                lock.lock();
                continue;
            }
            if (lane.jobs == 0) {
                lane.started = false;
                lane.ended.notify_all();
                return;
            }
            lane.sleeping = true;
            lane.wake.wait(lock);
            lane.sleeping = false;
            lane.signalled = false;
        }
        Job* job = lane.ready.PopFront();
        job->m_state = Job::State::Running;
        const bool freeing = std::exchange(job->m_freeing, false);
        lock.unlock();
        t_runningJob = job;
        bool more = false;
        if (freeing)
            job->FreeStepMemory();
        else
            more = job->RunStep();
        t_runningJob = nullptr;
        lock.lock();
        if (!job->m_cancelled && (more || job->m_state == Job::State::RunAgain)) {
            job->m_state = Job::State::Queued;
            lane.ready.PushBack(job);
        } else {
            job->m_state = Job::State::Idle;
            lane.stepDone.notify_all();
        }
        if (t_deferred) {
            t_deferredSteps = t_deferredSteps < 0 ? lane.ready.Count() : t_deferredSteps - 1;
            if (t_deferredSteps <= 0) {
                lock.unlock();
                RunDeferred();
                lock.lock();
            }
        }
    }
}
