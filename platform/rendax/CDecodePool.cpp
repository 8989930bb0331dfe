#include "CDecodePool.h"

#include "ArenaRoom.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include <pthread.h>

namespace {

// Enough threads for the streams a machine can decode at all; more would only wake more of
// them per burst of packets.
constexpr size_t kMinThreads = 2;
constexpr size_t kMaxThreads = 16;

thread_local const CDecodePool::Job* t_runningJob = nullptr;
// The call put off by a step of this thread, and the steps it still waits for (-1: not
// counted yet, at the end of the step that put it off).
thread_local void (*t_deferred)() = nullptr;
thread_local int t_deferredSteps = -1;

int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
    // One processor is the GUI thread's, which paints what the others decode.
    const size_t processors = std::thread::hardware_concurrency();
    m_sharedLanes = std::clamp<size_t>(processors > 1 ? processors - 1 : 1, 1, m_lanes.size());
}

size_t CDecodePool::SharedLaneFor(unsigned weight) const
{
    // The busiest thread that still has room for the stream within its share, so that a small
    // wall wakes one or two threads per burst of its packets instead of one per stream; once
    // none has, the one that carries the least.
    size_t busiest = m_sharedLanes;
    size_t lightest = 0;
    for (size_t i = 0; i < m_sharedLanes; ++i) {
        const unsigned carried = m_lanes[i]->shared;
        if (carried < m_lanes[lightest]->shared)
            lightest = i;
        if (carried + weight <= kLaneShare && (busiest == m_sharedLanes || carried > m_lanes[busiest]->shared))
            busiest = i;
    }
    return busiest < m_sharedLanes ? busiest : lightest;
}

void CDecodePool::BeginOpening(Job* job)
{
    m_openingSinceNs = SteadyNs();
    if (!job->m_opening.exchange(true))
        ++m_opening;
}

void CDecodePool::EndOpening(Job* job)
{
    if (!job->m_opening.exchange(false))
        return;
    m_openedNs = SteadyNs();
    --m_opening;
}

bool CDecodePool::WindowsOpening() const
{
    const int64_t now = SteadyNs();
    if (now - m_openedNs.load() < int64_t{kSettleMs} * 1000 * 1000)
        return true;
    return m_opening.load() > 0 && now - m_openingSinceNs.load() < int64_t{kOpeningMs} * 1000 * 1000;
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
    const unsigned weight = kLightNeighbours / std::clamp(neighbours, 1u, kLightNeighbours);
    size_t target = 0;
    {
        std::lock_guard<std::mutex> place(m_placeMutex);
        if (job->m_sharedLane >= 0)
            return true;
        target = SharedLaneFor(weight);
        m_lanes[target]->shared += weight;
        job->m_weight = weight;
    }
    if (MoveToLane(job, target))
        return true;
    std::lock_guard<std::mutex> place(m_placeMutex);
    if (job->m_sharedLane < 0) {
        m_lanes[target]->shared -= weight;
        job->m_weight = 0;
    }
    return job->m_sharedLane >= 0;
}

bool CDecodePool::MoveToLane(Job* job, size_t target)
{
    Lane& to = *m_lanes[target];
    for (;;) {
        if (job->m_sharedLane >= 0)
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
        job->m_sharedLane = static_cast<int>(target);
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
    lock.unlock();
    EndOpening(job);
    std::lock_guard<std::mutex> place(m_placeMutex);
    const int shared = job->m_sharedLane;
    if (shared >= 0 && job->m_weight > 0) {
        m_lanes[static_cast<size_t>(shared)]->shared -= job->m_weight;
        job->m_weight = 0;
    }
}

bool CDecodePool::RunningOnThisThread(const Job* job)
{
    return t_runningJob == job;
}

bool CDecodePool::Defer(void (*call)())
{
    // A heavy stream's steps are long: a call put off behind them would come late.
    if (!t_runningJob || t_runningJob->m_sharedLane < 0 || (t_deferred && t_deferred != call))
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
