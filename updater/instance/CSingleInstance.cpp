#include "CSingleInstance.h"

#include <cstring>

#include <unistd.h>

namespace {

// Creates the segment with this process's id in it.
bool CreateWithPid(QSharedMemory& memory)
{
    if (!memory.create(sizeof(qint64), QSharedMemory::ReadWrite))
        return false;
    const qint64 pid = ::getpid();
    memory.lock();
    std::memcpy(memory.data(), &pid, sizeof pid);
    memory.unlock();
    return true;
}

} // namespace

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
    if (CreateWithPid(m_memory))
        return true;
    if (m_memory.error() != QSharedMemory::AlreadyExists)
        return false;
    // The segment outlives a process that was killed. Attaching and detaching again
    // removes it when no living process is attached; a running instance keeps it.
    if (m_memory.attach(QSharedMemory::ReadOnly))
        m_memory.detach();
    return CreateWithPid(m_memory);
}

qint64 CSingleInstance::holderPid()
{
    if (m_memory.isAttached())
        return 0;
    if (!m_memory.attach(QSharedMemory::ReadOnly))
        return 0;
    qint64 pid = 0;
    if (m_memory.size() >= static_cast<qsizetype>(sizeof pid)) {
        m_memory.lock();
        std::memcpy(&pid, m_memory.constData(), sizeof pid);
        m_memory.unlock();
    }
    m_memory.detach();
    return pid > 0 && pid != ::getpid() ? pid : 0;
}

void CSingleInstance::giveUp()
{
    if (m_memory.isAttached())
        m_memory.detach();
}
