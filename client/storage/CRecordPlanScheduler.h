// CRecordPlanScheduler: the local recording settings (leave space, package time, cover flag,
// record disks, record path) and the per-window record plans, shared by the exports, the
// recording index and the recording code's threads under one mutex.
//
// A record disk is a directory (the mount point of a disk), kept as a whole, cleaned root
// path; recordings, the index and the cleaner compare whole roots.
#pragma once

#include "storage/CRecordPlanItem.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <list>
#include <map>
#include <memory>
#include <string>

class CRecordPlanScheduler
{
public:
    static CRecordPlanScheduler* GetInstance();

    // Guards every member below; take it for reading or changing them. The plan map is
    // emptied when the user changes: keep a copy of an item's shared pointer to use the item
    // after the lock is released.
    QMutex& Mutex() { return m_mutex; }

    int m_leaveSpace = 5000; // MB
    int m_packageTime = 0;   // minutes
    bool m_cover = false;
    std::list<std::string> m_disks;
    QString m_recordPath;
    // Set by the disk watch while a record disk has space; plan recordings start only then.
    bool m_recordingAllowed = false;
    std::map<int, std::shared_ptr<CRecordPlanItem>> m_plans;

    // The plan item of `wnd`, or null; call with the mutex held.
    CRecordPlanItem* FindPlan(int wnd) const;
    // Forgets every window plan (the user changed); takes the mutex.
    void ClearPlans();
    // The record disks as cleaned roots; takes the mutex.
    QStringList RecordRoots();

    // A root in the form the index compares: cleaned, absolute, no trailing separator.
    static QString NormalizeRoot(const QString& root);
    // The first of `roots` that `path` lies under, or an empty text.
    static QString RootOf(const QString& path, const QStringList& roots);

private:
    CRecordPlanScheduler() = default;
    QMutex m_mutex;
};
