// The library's error log for support staff: ErrorLog/Orvane_Error_Log_<yyyy_MM_dd_hh_mm_ss>.txt
// in the base folder, one line per entry ending in CR LF, no time stamps. Callers never wait for
// the disk: a line is queued and a writer thread appends it. Only the fixed texts of the library
// go here (never a password or other secret).
#ifndef PELK_CWRITELOGTHREAD_H
#define PELK_CWRITELOGTHREAD_H

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

class CWriteLogThread : public QThread
{
public:
    // First line of every log file.
    static QString FirstLine();

    // The writer, created and started on first use.
    static CWriteLogThread* GetInstance();
    // Stops the writer after every queued line is on disk, and deletes it.
    static void Release();
    // Queues one line on the current writer (creating it when needed). Safe against a
    // concurrent Release, unlike calling WriteLog on a pointer kept from GetInstance.
    static void Log(const QString& line);

    ~CWriteLogThread() override;
    CWriteLogThread(const CWriteLogThread&) = delete;
    CWriteLogThread& operator=(const CWriteLogThread&) = delete;

    // Queues one line and returns at once.
    void WriteLog(const QString& line);
    // Blocks until every line queued so far has been written (or found unwritable).
    void WaitUntilWritten();
    // Full path of this writer's file.
    QString FileName() const { return m_fileName; }

protected:
    void run() override;

private:
    CWriteLogThread();
    bool WriteLines(const QStringList& lines);

    const QString m_fileName;
    bool m_stop = false;            // guarded by m_pendingMutex
    QStringList m_pending;          // guarded by m_pendingMutex
    qint64 m_queued = 0;            // lines ever queued; guarded by m_pendingMutex
    qint64 m_done = 0;              // lines written or given up; guarded by m_pendingMutex
    bool m_reportedFailure = false; // writer thread only
    QMutex m_pendingMutex;
    QWaitCondition m_wake;     // new lines or stop
    QWaitCondition m_progress; // m_done moved
};

#endif // PELK_CWRITELOGTHREAD_H
