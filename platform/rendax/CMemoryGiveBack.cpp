#include "CMemoryGiveBack.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Long enough for a wall of windows to finish closing or a window to be reopened elsewhere,
// short enough that a closed window's memory is back within seconds.
constexpr std::chrono::milliseconds kSettle(2000);
// How many settling times a give-back waits at most.
constexpr int kLongestPutOff = 5;

void TrimArenas()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

CMemoryGiveBack::CMemoryGiveBack(Action giveBack, std::chrono::milliseconds settle)
    : m_giveBack(std::move(giveBack)), m_settle(settle)
{
}

CMemoryGiveBack::~CMemoryGiveBack()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

CMemoryGiveBack& CMemoryGiveBack::Process()
{
    // Lives as long as the process: ports may close while static objects are destroyed.
    static CMemoryGiveBack* process = new CMemoryGiveBack(&TrimArenas, kSettle);
    return *process;
}

void CMemoryGiveBack::Opening()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastChange = std::chrono::steady_clock::now();
}

void CMemoryGiveBack::Closed(int stillOpen)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_lastChange = std::chrono::steady_clock::now();
    if (stillOpen <= 0) {
        GiveBack(lock);
        return;
    }
    if (!m_waiting)
        m_firstWaiting = m_lastChange;
    m_waiting = true;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
    m_wake.notify_all();
}

int CMemoryGiveBack::Done() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done;
}

void CMemoryGiveBack::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_waiting; });
        if (m_quit)
            return;
        // Each open or close since moves the moment on, but windows that keep opening and
        // closing (a camera dropping again and again) do not put it off for ever.
        const auto due = std::min(m_lastChange + m_settle, m_firstWaiting + kLongestPutOff * m_settle);
        if (std::chrono::steady_clock::now() < due) {
            m_wake.wait_until(lock, due, [this] { return m_quit; });
            continue;
        }
        GiveBack(lock);
    }
}

void CMemoryGiveBack::GiveBack(std::unique_lock<std::mutex>& lock)
{
    m_waiting = false;
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    do {
        m_again = false;
        lock.unlock();
        m_giveBack();
        lock.lock();
        ++m_done;
    } while (m_again);
    m_running = false;
}
