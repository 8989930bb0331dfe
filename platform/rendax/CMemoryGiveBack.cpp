#include "CMemoryGiveBack.h"

#include "CLifelong.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

void TrimArenas()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

CMemoryGiveBack::CMemoryGiveBack(Action giveBack) : m_giveBack(std::move(giveBack)) {}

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
    static CLifelong<CMemoryGiveBack> process(&TrimArenas);
    return *process;
}

void CMemoryGiveBack::Closed(int stillOpen)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (stillOpen <= 0) {
        // The last close of a wall mostly comes while the give-back's own thread still trims for
        // the closes before it; that round may have passed this port's arena already, so the
        // close waits for the one more it asks for, and the memory is back when it returns.
        const bool ownThreadTrims = m_running && m_runningOnOwnThread;
        const int covering = m_done + 2;
        GiveBack(lock);
        if (ownThreadTrims)
            m_roundDone.wait(lock, [this, covering] { return m_done >= covering; });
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
        m_runningOnOwnThread = true;
        GiveBack(lock);
        m_runningOnOwnThread = false;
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
        m_roundDone.notify_all();
    } while (m_again);
    m_running = false;
}
