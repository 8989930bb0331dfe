// What the recording index holds for a window, as the recovery tests read it back.
#pragma once

#include "storage/CStorageManager.h"
#include "storage/RecordFileItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <climits>

// The paths the index files under window `wnd` (0-based), sorted.
inline QStringList IndexedPaths(CStorageManager& store, int wnd)
{
    QList<RecordFileItem> rows;
    store.queryRecordFilesByWnd(wnd, 0, INT_MAX, rows);
    QStringList paths;
    for (const RecordFileItem& row : rows)
        paths.append(QString::fromUtf8(row.FilePath));
    paths.sort();
    return paths;
}
