// CViewProjectInfoManager: the logged-in operator's saved views in view.db (tables Projects and
// ProjectVideo, 64 window rows per view), held in memory in ProjectID order.
#pragma once

#include "api/PelkClient.h"
#include "base/core/CPartSource.h"
#include "base/core/IEventSink.h"
#include "storage/CKeyedRecordList.h"
#include "storage/CProjectWindowRows.h"
#include "storage/CSqlStore.h"

#include <QObject>
#include <QRecursiveMutex>

class CViewProjectInfoManager : public QObject, public CSqlStore, public CStoreInstance<CViewProjectInfoManager>
{
    Q_OBJECT
public:
    // `events` is where a removed view is told (nothing while it has no sink).
    CViewProjectInfoManager(const QString& dataDir, CPartSource<IEventSink> events);

    bool readAllViewProjects();

    // Copies out of the list; false when there is no (further) view. One shared cursor.
    bool getFirstViewProject(Pelk_ViewProjectInfo& out);
    bool getNextViewProject(Pelk_ViewProjectInfo& out);
    bool getViewProject(int projectId, Pelk_ViewProjectInfo& out) const;
    // The first view in ProjectID order whose name equals `name` byte for byte.
    bool getViewProjectByName(const char* name, Pelk_ViewProjectInfo* out = nullptr) const;
    int count() const;

    // Stores the view with a new key (written into `view` at once), the view row and its 64
    // window rows in one transaction, all or nothing. The new ProjectID, or -1.
    int createViewProject(Pelk_ViewProjectInfo& view);
    bool editViewProject(int projectId, const Pelk_ViewProjectInfo& view);
    // Deletes the view's rows in one transaction; a listed view is reported as event (3, 22)
    // with a copy of its record, after the store's lock is released.
    bool removeViewProject(int projectId);

private:
    const CPartSource<IEventSink> m_events;
    const CProjectWindowRows m_windowRows{QStringLiteral("ProjectID"), QStringLiteral("ProjectID")};
    mutable QRecursiveMutex m_mutex;
    CKeyedRecordList<Pelk_ViewProjectInfo> m_views;
};
