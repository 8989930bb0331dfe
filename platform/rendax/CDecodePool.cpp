#include "CDecodePool.h"

#include <algorithm>
#include <cerrno>
#include <thread>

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

CDecodePool::CDecodePool(size_t maxThreads)
    : m_maxThreads(maxThreads)
{
}

void CDecodePool::Schedule(Job* job)
{
    std::lock_guard<std::mutex> lock(m_mutex);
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
    m_ready.push_back(job);
    // Only a job no thread is on its way to yet wakes one: a burst of packets for many ports
    // wakes as many threads as it keeps busy, not one per packet.
    if (m_ready.size() <= m_signalled)
        return;
    if (m_idle > m_signalled) {
        ++m_signalled;
        m_wake.notify_one();
    } else if (m_threads < m_maxThreads) {
        StartThread();
    }
}

void CDecodePool::Cancel(Job* job)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    job->m_cancelled = true;
    if (job->m_state == Job::State::Queued) {
        m_ready.erase(std::find(m_ready.begin(), m_ready.end(), job));
        job->m_state = Job::State::Idle;
    }
    if (t_runningJob == job)
        return;
    m_stepDone.wait(lock, [job] { return job->m_state == Job::State::Idle; });
}

bool CDecodePool::RunningOnThisThread(const Job* job) { return t_runningJob == job; }

size_t CDecodePool::ThreadCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threads;
}

void CDecodePool::StartThread()
{
    // Kept until the process ends, as the pool is.
    std::thread([this] { Work(); }).detach();
    ++m_threads;
}

void CDecodePool::Work()
{
    LowerDecodeThreadPriority(kDecodeNiceSteps);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Each wake-up ends a signal, whether or not another thread took the job first.
        while (m_ready.empty()) {
            ++m_idle;
            m_wake.wait(lock);
            --m_idle;
            if (m_signalled > 0)
                --m_signalled;
        }
        Job* job = m_ready.front();
        m_ready.pop_front();
        job->m_state = Job::State::Running;
        lock.unlock();
        t_runningJob = job;
        const bool more = job->RunStep();
        t_runningJob = nullptr;
        lock.lock();
        if (!job->m_cancelled && (more || job->m_state == Job::State::RunAgain)) {
            job->m_state = Job::State::Queued;
            m_ready.push_back(job);
        } else {
            job->m_state = Job::State::Idle;
            m_stepDone.notify_all();
        }
    }
}
