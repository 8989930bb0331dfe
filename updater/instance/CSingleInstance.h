// One side of the single-instance handshake between Orvane and Kestrup: a system
// semaphore serialises the test, a small shared memory segment marks a running instance and
// holds its process id. Orvane claims the segment and keeps this object for its lifetime;
// Kestrup claims it only to learn that Orvane has ended and gives it up at once, and reads the
// id when the operator asks it to close Orvane.
#pragma once

#include "SingleInstanceKeys.h"

#include <QSharedMemory>
#include <QSystemSemaphore>

class CSingleInstance
{
public:
    explicit CSingleInstance(const SingleInstanceKeys& keys);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the system semaphore; a starting instance waits on it while we hold it.
    bool lock();
    void unlock();
    bool isLocked() const { return m_locked; }

    // Creates the segment. False while another living process holds it. A segment
    // left behind by a process that crashed is removed first, so it never blocks.
    bool tryClaim();
    bool isClaimed() const { return m_memory.isAttached(); }
    // Drops our hold on the segment (removing it when nobody else holds it).
    void giveUp();
    // The process id of the instance that holds the segment; 0 when none does (or it is ours).
    qint64 holderPid();

private:
    QSystemSemaphore m_semaphore;
    QSharedMemory m_memory;
    bool m_locked = false;
};
