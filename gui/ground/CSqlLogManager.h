// The per-user operation and alarm log, logs.db (tables operateLogInfo and alarmLogInfo).
//
// Records are queued by addLog from any thread and written by the manager's own thread, in one
// transaction per batch; the client log window's page queries and export run on the caller's
// thread. Each thread uses a connection of its own. The queue is bounded: in an alarm storm the
// oldest waiting records are dropped and counted rather than exhausting memory. Shutting down
// writes everything still queued in one transaction, so the logout record queued by the
// closing main window is kept.
#pragma once

#include <PelkClient.h>

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <memory>

class CSqlLogManager : public QThread
{
    Q_OBJECT
public:
    static constexpr int kMaxQueued = 20000; // records waiting for the writer
    static constexpr int kPages = 128;       // pages the paging state remembers

    // The manager of the logged-in user's logs.db (data/users/<name>/ or
    // data/cloudusers/<name>/ by the account the library logged in), created on first use.
    static CSqlLogManager* instance();
    // Writes what is queued, stops the writer and deletes the instance.
    static void release();

    // A manager of the database file `databaseFile`; its writer starts at once.
    explicit CSqlLogManager(const QString& databaseFile, QObject* parent = nullptr);
    ~CSqlLogManager() override;

    QString databaseFile() const { return m_databaseFile; }

    // Queues a copy of `record` (log type 0 operation, 1 alarm; other types are accepted and
    // never stored). 1, or -1 once the database could not be opened. Records queued before the
    // writer has opened the database are written after it.
    int addLog(const Pelk_LogInfo& record);
    // Age span in days each table keeps; older rows are removed by the writer.
    void setKeepDays(int days);
    int keepDays() const { return m_keepDays.load(); }

    // One page for the client log window: move 0 first page, 1 previous, 2 next; rows in time
    // order, by id within a second (the order they were written in). Emits
    // queryLogInfoResult per row, then getQueryLogInfoNumResult(page, count, first id, last id)
    // where count is the rows found with a filter and the page size without one. Beyond the
    // last remembered page, next pages go on and the oldest remembered page is forgotten; a
    // previous page on the first page shows the first page again.
    void queryLogInfo(int pageSize, const QDateTime& begin, const QDateTime& end, int logType, int filter, int move);
    // Every matching row for the export: emitCreateExcel, emitGetBackupLogInfo per row (n from
    // 1), emitCloseExcel.
    void backupLogInfo(const QDateTime& begin, const QDateTime& end, int logType, int filter);

    // Writes what is queued and stops the writer (also done by the destructor).
    void shutdown();
    // Waits until every record queued so far has been handled by the writer; false when
    // `timeoutMs` passed first or the writer has stopped.
    bool waitUntilWritten(int timeoutMs);

    uint64_t droppedCount() const { return m_dropped.load(); } // dropped by the queue's bound
    uint64_t writtenCount() const { return m_written.load(); } // rows inserted
    uint64_t failedCount() const { return m_failed.load(); }   // inserts that failed

signals:
    void queryLogInfoResult(Pelk_LogInfo record);
    void getQueryLogInfoNumResult(int page, int count, int firstId, int lastId);
    void emitGetBackupLogInfo(Pelk_LogInfo record, int n);
    void emitCreateExcel();
    void emitCloseExcel();

protected:
    void run() override;

private:
    enum State { Opening, Open, Failed, Stopped };

    class PageConnection;

    void writeBatch(const QString& connection, const QList<Pelk_LogInfo>& batch);
    void removeOldRows(const QString& connection);

    const QString m_databaseFile;
    std::atomic<int> m_state{Opening};
    std::atomic<int> m_keepDays{30};
    std::atomic<bool> m_keepDaysChanged{true};
    std::atomic<uint64_t> m_dropped{0};
    std::atomic<uint64_t> m_written{0};
    std::atomic<uint64_t> m_failed{0};

    QMutex m_mutex; // guards the queue, the stop flag and the counters below
    QWaitCondition m_queued;
    QWaitCondition m_handled;
    QList<Pelk_LogInfo> m_queue;
    bool m_stop = false;
    uint64_t m_accepted = 0; // records accepted or dropped so far
    uint64_t m_done = 0;     // of those, handled by the writer or dropped

    // Paging state of the client log window (GUI thread only).
    // The connection the pages are read on, opened with the first page and kept, so paging
    // costs one keyset select and no open of the file.
    std::unique_ptr<PageConnection> m_pageConnection;
    int m_page = 0;
    int m_lastLogType = -1;
    int m_firstId[kPages] = {};
    int m_lastId[kPages] = {};
    // The normalised times of those rows: with the ids, the keys the pages start at.
    QString m_firstTime[kPages];
    QString m_lastTime[kPages];
};
