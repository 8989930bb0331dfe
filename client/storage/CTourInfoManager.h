// CTourInfoManager: the logged-in operator's tour projects in tour.db (tables Projects and
// ProjectVideo, 64 window rows per project), held in memory in TourIndex order.
#pragma once

#include "api/PelkClient.h"
#include "storage/CKeyedRecordList.h"
#include "storage/CProjectWindowRows.h"
#include "storage/CSqlStore.h"

#include <QObject>
#include <QRecursiveMutex>

class CTourInfoManager : public QObject, public CSqlStore, public CStoreInstance<CTourInfoManager>
{
    Q_OBJECT
public:
    explicit CTourInfoManager(const QString& dataDir);

    // Re-reads the list from the tables; false (list kept) when the project select fails.
    bool readAllTourProjects();

    // Copies out of the list; false when there is no (further) project. The cursor is shared
    // by every caller, as the exports and the tour runner expect.
    bool getFirstTourProject(Pelk_ProjectInfo& out);
    bool getNextTourProject(Pelk_ProjectInfo& out);
    bool getTourProject(int tourIndex, Pelk_ProjectInfo& out) const;
    int count() const;

    // Stores the project with a new key (written into `project` at once): the project row
    // and its 64 window rows in one transaction, all or nothing.
    bool appendTourProject(Pelk_ProjectInfo& project);
    // Replaces a listed project; every row or none is changed.
    bool editTourProject(int tourIndex, const Pelk_ProjectInfo& project);
    // Deletes the project's rows in one transaction and drops it from the list.
    bool removeTourProject(int tourIndex);

private:
    const CProjectWindowRows m_windowRows{QStringLiteral("ProjectIndex"), QStringLiteral("TourIndex")};
    mutable QRecursiveMutex m_mutex;
    CKeyedRecordList<Pelk_ProjectInfo> m_projects;
};
