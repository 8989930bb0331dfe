// CStorageManager: storage.db in the user's data folder: the index of the files the library
// recorded to the local record disks (table ManualRecord, one row per finished file; the
// cleaner that makes room on a record disk takes its oldest rows) and the
// record plan of every live-view window (table Plan).
#pragma once

#include "base/core/CPartSource.h"
#include "api/PelkClient.h"
#include "storage/CRecordFilePresence.h"
#include "storage/CSqlStore.h"
#include "storage/RecordFileItem.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CRecordPlanScheduler;

class CStorageManager : public QObject, public CSqlStore, public CStoreInstance<CStorageManager>
{
    Q_OBJECT
public:
    // Rows of a burst wait at most this long, and a burst holds at most this many rows, before
    // they are written in one transaction.
    static constexpr std::chrono::milliseconds kBurstWait{250};
    static constexpr std::size_t kBurstRows = 512;

    // `plans`: the record plans' scheduler, whose disks name the root a file lies on and which
    // the stored plans are loaded into.
    CStorageManager(const QString& dataDir, CPartSource<CRecordPlanScheduler> plans);
    // Writes the rows still queued.
    ~CStorageManager() override;

    // Indexes a finished file; FileDriver holds the record disk (root) it lies on, or an
    // empty text when it lies on none of the configured disks. The row is queued and written
    // with the rest of its burst; every statement of this store on record files sees it. True
    // when it was queued, false when the file could not be opened.
    bool insertRecordFile(const RecordFileItem& item);
    // Writes every queued row now, on the calling thread (at shut-down, before the process
    // ends, so nothing recorded goes unindexed).
    void flushRecordFiles();
    // True when the statement ran.
    bool deleteRecordFile(const QString& path);
    // Whether a row indexes the file at `path`.
    bool hasRecordFile(const QString& path);
    // The span of the file of that device channel that starts at `startTime`.
    bool getRecordTime(uint32_t devId, int channel, int startTime, int64_t& start, int64_t& end);
    // Files of a device channel overlapping [begin, end] (touching ends count), type 0 = any.
    // Files that are gone are left out, except motion-alarm ones: a file is looked at on disk
    // when a search first meets it, later searches trust what is known while it is looked at
    // again in the background (see CRecordFilePresence). The files being written of the
    // channel follow the rows, with their end so far (see OpenRecordFiles). Returns the count.
    int queryRecordFilesByChannel(uint32_t devId, int channel, int64_t begin, int64_t end, QList<RecordFileItem>& out,
                                  int type);
    int queryRecordFilesByWnd(int wnd, int64_t begin, int64_t end, QList<RecordFileItem>& out);
    // Waits until the background look at the files the searches listed is done.
    void waitForFileChecks() { m_presence.waitForChecks(); }
    // Appends the ten oldest indexed files (by start) that lie under one of `roots` (whole
    // directory roots). No roots, no files: nothing outside the record disks is ever chosen.
    int queryOldestRecordFiles(QList<RecordFileItem>& out, const QStringList& roots);
    // What making room on a record disk did.
    struct Freed {
        int files = 0;    // rows removed with their files
        qint64 bytes = 0; // the sizes of those files
    };
    // Removes the oldest indexed recordings that lie under `root`, one by one, until the files
    // removed add up to `wantedBytes` or `maxFiles` are removed: no more than that. Files in
    // `keep` (recordings being written) stay; a file that cannot be removed keeps its row and
    // the next oldest is taken instead; a row whose file is gone goes without counting.
    // What the indexed recordings under `root` hold (bytes).
    qint64 recordedBytes(const QString& root);
    Freed freeRecordSpace(const QString& root, qint64 wantedBytes, const QStringList& keep, int maxFiles = INT_MAX);

    bool insertPlan(const Pelk_RecordPlan& plan);
    bool updatePlan(const Pelk_RecordPlan& plan);
    // True when the window has a plan row (copied into `out`, window number kept).
    bool getPlan(int wnd, Pelk_RecordPlan& out);
    // Loads every plan row into the record-plan scheduler; false (scheduler untouched) when
    // the select fails.
    bool loadAllPlans();

    // The local date of a start time as year*10000 + month*100 + day.
    static int DateOf(int64_t startTime);

private:
    static RecordFileItem ItemFromRow(const QSqlQuery& row);
    // Up to ten rows (id, file) under `roots` after the row (afterStart, afterId) in the order
    // of start and id: the oldest first.
    QList<QPair<qint64, RecordFileItem>> selectOldestRows(const QStringList& roots, qint64 afterStart, qint64 afterId);
    // Removes the file of a row and then the row; false when either stays.
    bool removeRecordFile(const QString& path, const QStringList& roots);

    struct QueuedRow {
        RecordFileItem item;
        QString root;
    };
    // Writes the queued rows in one transaction; the caller holds m_fileMutex.
    void writeQueuedLocked();
    void writerLoop();

    // Keeps the rows whose file is there (motion-alarm rows when `keepMotion`).
    void keepPresent(QList<RecordFileItem>& rows, bool keepMotion);

    QMutex m_fileMutex; // the record-file statements, one at a time
    CRecordFilePresence m_presence;

    // Taken after m_fileMutex when both are held. The rows are taken out of the queue only
    // under m_fileMutex, so a statement that holds it and has written the queue sees every
    // row queued before it.
    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::vector<QueuedRow> m_queued;
    bool m_stopWriter = false;
    const CPartSource<CRecordPlanScheduler> m_plans;
    std::thread m_writer;
};
