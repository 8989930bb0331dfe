#include "base/util/CWriteLogThread.h"

#include "base/util/CBaseFolder.h"
#include "base/core/CMyThread.h"
#include "base/util/PathUtils.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>

namespace {

// A caller waiting for the writer looks again this often, in case the writer has ended.
constexpr unsigned long kProgressWaitMs = 1000;
// Stopping waits this long before it reports a writer stuck on the disk (and then keeps
// waiting: a running thread is never destroyed).
constexpr unsigned long kStopWarnMs = 10000;

QMutex& InstanceMutex()
{
    static QMutex mutex;
    return mutex;
}

CWriteLogThread*& Instance()
{
    static CWriteLogThread* instance = nullptr;
    return instance;
}

QString MakeFileName()
{
    const QString folder = CBaseFolder::ErrorLogFolder();
    // Lines name devices, addresses and users: the folder and its files are the owner's only.
    MakeOwnerOnlyFolder(folder);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
    return folder + QStringLiteral("/Orvane_Error_Log_") + stamp + QStringLiteral(".txt");
}

} // namespace

QString CWriteLogThread::FirstLine()
{
    return QStringLiteral("--------------------->Orvane Error Info Start<----------------------");
}

CWriteLogThread::CWriteLogThread() : m_fileName(MakeFileName())
{
    m_pending.append(FirstLine());
    m_queued = 1;
    setObjectName(QStringLiteral("ErrorLogWriter"));
    start();
}

CWriteLogThread::~CWriteLogThread()
{
    {
        QMutexLocker lock(&m_pendingMutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    WaitForThreadEnd(*this, kStopWarnMs, "error log writer");
}

CWriteLogThread* CWriteLogThread::GetInstance()
{
    QMutexLocker lock(&InstanceMutex());
    if (!Instance())
        Instance() = new CWriteLogThread;
    return Instance();
}

void CWriteLogThread::Release()
{
    QMutexLocker lock(&InstanceMutex());
    delete Instance();
    Instance() = nullptr;
}

void CWriteLogThread::Log(const QString& line)
{
    QMutexLocker lock(&InstanceMutex());
    if (!Instance())
        Instance() = new CWriteLogThread;
    Instance()->WriteLog(line);
}

void CWriteLogThread::WriteLog(const QString& line)
{
    QMutexLocker lock(&m_pendingMutex);
    m_pending.append(line);
    ++m_queued;
    m_wake.wakeOne();
}

void CWriteLogThread::WaitUntilWritten()
{
    QMutexLocker lock(&m_pendingMutex);
    const qint64 target = m_queued;
    while (m_done < target && isRunning())
        m_progress.wait(&m_pendingMutex, kProgressWaitMs);
}

void CWriteLogThread::run()
{
    QMutexLocker lock(&m_pendingMutex);
    for (;;) {
        if (m_pending.isEmpty()) {
            // Stop only once the queue is empty, so no line given before the stop is lost.
            if (m_stop)
                break;
            // Lines and the stop are announced under this mutex: sleep until one comes.
            m_wake.wait(&m_pendingMutex);
            continue;
        }
        QStringList lines;
        lines.swap(m_pending);
        lock.unlock();
        WriteLines(lines);
        lock.relock();
        m_done += lines.size();
        m_progress.wakeAll();
    }
}

bool CWriteLogThread::WriteLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toLocal8Bit();
        bytes += "\r\n";
    }
    // The file may be read or removed between lines: one removed or renamed meanwhile is
    // created anew.
    if (!AppendToOwnerOnlyFile(m_fileName, bytes)) {
        if (!m_reportedFailure)
            qWarning() << "Error log: cannot write" << m_fileName;
        m_reportedFailure = true;
        return false;
    }
    m_reportedFailure = false;
    return true;
}
