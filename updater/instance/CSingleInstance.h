// One side of the single-instance handshake between Orvane and Kestrup, over two lock files in
// a folder of the user's own (the runtime folder, else a private folder in the temporary one,
// else one in the base folder):
// the guard file serialises the test, the instance file is locked by a running instance for
// its lifetime and holds its process id. Orvane claims the instance and keeps this object for
// its lifetime; Kestrup claims it only to learn that Orvane has ended and gives it up at once,
// and reads the id when the operator asks it to close Orvane.
//
// Not System V objects (what QSystemSemaphore and QSharedMemory are here): their keys come from
// 16 bits of a file's inode, so a segment another user's killed copy left behind could sit on
// our key, and a copy that could neither open nor make its segment refused itself for good. A
// file lock has its whole path for a key and ends with the process that held it.
#pragma once

#include "SingleInstanceKeys.h"

#include <QString>

class CSingleInstance
{
public:
    explicit CSingleInstance(const SingleInstanceKeys& keys);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the guard; a starting instance waits on it while we hold it.
    bool lock();
    void unlock();
    bool isLocked() const { return m_guardFd >= 0; }

    // Claims the instance. False while another living process holds it; what a process that
    // crashed held is free again with its end.
    bool tryClaim();
    bool isClaimed() const { return m_instanceFd >= 0; }
    // Drops our hold on the instance.
    void giveUp();
    // The process id of the instance that holds it; 0 when none does (or it is ours).
    qint64 holderPid();

    // The folder of the lock files for this user: the runtime folder, else a private folder of
    // ours in the temporary one, else a private folder in `baseFolder` (a folder another user
    // made in the temporary one must not switch the guard off); empty when no safe one can be had.
    static QString lockFolder(const QString& baseFolder = QString());

private:
    QString m_guardPath;
    QString m_instancePath;
    int m_guardFd = -1;
    int m_instanceFd = -1;
};
