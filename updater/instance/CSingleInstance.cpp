#include "CSingleInstance.h"

CSingleInstance::CSingleInstance(const SingleInstanceKeys& keys)
    : m_semaphore(keys.semaphoreKey, 1, QSystemSemaphore::Open)
    , m_memory(keys.sharedMemoryKey)
{
}

CSingleInstance::~CSingleInstance()
{
    unlock();
    giveUp();
}

bool CSingleInstance::lock()
{
    if (m_locked)
        return true;
    m_locked = m_semaphore.acquire();
    return m_locked;
}

void CSingleInstance::unlock()
{
    if (!m_locked)
        return;
    m_semaphore.release();
    m_locked = false;
}

bool CSingleInstance::tryClaim()
{
    if (m_memory.isAttached())
        return true;
    if (m_memory.create(1, QSharedMemory::ReadWrite))
        return true;
    if (m_memory.error() != QSharedMemory::AlreadyExists)
        return false;
    // The segment outlives a process that was killed. Attaching and detaching again
    // removes it when no living process is attached; a running instance keeps it.
    if (m_memory.attach(QSharedMemory::ReadOnly))
        m_memory.detach();
    return m_memory.create(1, QSharedMemory::ReadWrite);
}

void CSingleInstance::giveUp()
{
    if (m_memory.isAttached())
        m_memory.detach();
}
