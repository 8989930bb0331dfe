/*
 * Queues device removals and works them off on one lazily started thread. start() records the
 * device in m_removing and m_queue, run() calls m_remove and repeats it on time-outs, and finish()
 * is posted to the context's thread to hand the result to m_done. m_mutex guards both containers
 * and the stop flag, and is not held during either callback.
 */
#include "ground/CDeviceRemoval.h"

#include "PelkClient.h"

#include <chrono>

CDeviceRemoval::CDeviceRemoval(QObject* context, Remove remove, Done done)
    : m_context(context), m_remove(std::move(remove)), m_done(std::move(done))
{
}

CDeviceRemoval::~CDeviceRemoval()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool CDeviceRemoval::start(int device)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_removing, not the queue, tells duplicates apart: a device leaves the queue when its
        // removal begins but stays in the set until finish().
        if (m_stopping || !m_removing.insert(device).second)
            return false;
        m_queue.push_back(device);
        // The thread comes with the first removal: most runs remove nothing.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
    return true;
}

bool CDeviceRemoval::isRemoving(int device) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_removing.count(device) != 0;
}

bool CDeviceRemoval::isBusy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_removing.empty();
}

void CDeviceRemoval::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        const int device = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        // A time-out leaves the device's close queued in the library: the logout follows once the
        // live-view module gets to it, and the next try takes that answer.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
        int result = m_remove(device);
        while (result == PELK_ERR_TIMEOUT && std::chrono::steady_clock::now() < giveUp) {
            // The flag is read between tries so that the destructor's join waits for the current
            // call and not for the whole patience time. The time-out is then the result passed on.
            lock.lock();
            const bool stopping = m_stopping;
            lock.unlock();
            if (stopping)
                break;
            result = m_remove(device);
        }
        QMetaObject::invokeMethod(
            m_context, [this, device, result] { finish(device, result); }, Qt::QueuedConnection);
        lock.lock();
    }
}

void CDeviceRemoval::finish(int device, int result)
{
    {
        // The lock ends before m_done is called, so the callback may itself call start() or
        // isBusy() without a deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_removing.erase(device);
    }
    m_done(device, result);
}
