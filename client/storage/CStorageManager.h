// CStorageManager: storage.db in the user's data folder: the index of the files the library
// recorded to the local record disks (table ManualRecord, one row per finished file) and the
// record plan of every live-view window (table Plan).
#pragma once

#include "api/PelkClient.h"
#include "storage/CSqlStore.h"
#include "storage/RecordFileItem.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QStringList>

class CStorageManager : public QObject, public CSqlStore, public CStoreInstance<CStorageManager>
{
    Q_OBJECT
public:
    explicit CStorageManager(const QString& dataDir);

    // Indexes a finished file; FileDriver holds the record disk (root) it lies on, or an
    // empty text when it lies on none of the configured disks. True when the row was written.
    bool insertRecordFile(const RecordFileItem& item);
    // True when the statement ran.
    bool deleteRecordFile(const QString& path);
    // Whether a row indexes the file at `path`.
    bool hasRecordFile(const QString& path);
    // The span of the file of that device channel that starts at `startTime`.
    bool getRecordTime(uint32_t devId, int channel, int startTime, int64_t& start, int64_t& end);
    // Files of a device channel overlapping [begin, end] (touching ends count), type 0 = any.
    // Files that are gone are left out, except motion-alarm ones. Returns the count.
    int queryRecordFilesByChannel(uint32_t devId, int channel, int64_t begin, int64_t end, QList<RecordFileItem>& out,
                                  int type);
    int queryRecordFilesByWnd(int wnd, int64_t begin, int64_t end, QList<RecordFileItem>& out);
    // Appends the ten oldest indexed files that lie under one of `roots` (whole directory
    // roots). No roots, no files: nothing outside the record disks is ever chosen.
    int queryOldestRecordFiles(QList<RecordFileItem>& out, const QStringList& roots);
    // Removes up to ten of the oldest indexed recordings on the scheduler's record disks;
    // a file that cannot be removed keeps its row and the next oldest are taken instead.
    // Returns the number of rows removed.
    int deleteOldestRecordFiles();
    int deleteOldestRecordFiles(const QStringList& roots);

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
    // Up to ten rows (id, file) under `roots` with an id above `afterId`, oldest first.
    QList<QPair<qint64, RecordFileItem>> selectOldestRows(const QStringList& roots, qint64 afterId);
    // Removes the file of a row and then the row; false when either stays.
    bool removeRecordFile(const QString& path, const QStringList& roots);

    QMutex m_fileMutex; // the record-file statements, one at a time
};
