#include "CMemoryGiveBack.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Long enough for a wall of windows to finish closing or a window to be reopened elsewhere,
// short enough that a closed window's memory is back within seconds.
constexpr std::chrono::milliseconds kSettle(2000);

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
        // Each open or close since moves the moment on.
        const auto due = m_lastChange + m_settle;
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
