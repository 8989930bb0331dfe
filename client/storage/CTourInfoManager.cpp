/*
 * Stores tour projects in tour.db and answers lookups from m_projects, a list in memory, without
 * touching the database. The constructor does not fill that list; readAllTourProjects does, so it
 * has to run before stored projects can be found. Adding, editing and removing write the project
 * row and its window rows in one transaction first, and change the list only once that has
 * succeeded. m_mutex is held across both steps, which keeps other threads from seeing the list
 * between them.
 */
#include "storage/CTourInfoManager.h"

#include "base/util/TextUtils.h"

#include <QMutexLocker>

#include <map>

CTourInfoManager::CTourInfoManager(const QString& dataDir)
    : CSqlStore(QStringLiteral("tour"), dataDir + QStringLiteral("/tour.db"))
{
    Open({QStringLiteral(
              "CREATE TABLE IF NOT EXISTS Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,TourIndex INTEGER NOT "
              "NULL,Name VARCHAR(64) NOT NULL,StayTime INTEGER NOT NULL,WindowMode INTEGER NOT NULL,isValid "
              "INTEGER NOT NULL)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectIndex "
                         "INTEGER NOT NULL,WndNo INTEGER NOT NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,"
                         "Stream INTEGER NOT NULL,isValid INTEGER)")});
}

bool CTourInfoManager::readAllTourProjects()
{
    // Held over the read as well: a project added by another thread while the table is read
    // would otherwise be dropped by the replace below.
    QMutexLocker lock(&m_mutex);
    QSqlQuery projects = Query();
    if (!Exec(projects, QStringLiteral("SELECT * FROM Projects")))
        return false;

    std::map<int, Pelk_ProjectInfo> loaded;
    // Window rows need a query of their own: running their select on `projects` would discard the
    // result the loop is still stepping through.
    QSqlQuery windows = Query();
    while (projects.next()) {
        Pelk_ProjectInfo project;
        // Positions follow the column order of the CREATE TABLE: 0 is ID, 1 is TourIndex. A column
        // inserted earlier in the table would shift these reads.
        project.TourIndex = projects.value(1).toInt();
        CopyTextBounded(projects.value(2).toString(), project.Name);
        project.StayTime = projects.value(3).toInt();
        project.WindowMode = projects.value(4).toInt();
        // The table puts no UNIQUE constraint on TourIndex, so two rows can share a key.
        if (loaded.count(project.TourIndex) != 0)
            continue; // the first row of a key wins
        m_windowRows.Read(windows, project.TourIndex, project.windows);
        loaded.emplace(project.TourIndex, project);
    }

    // A failed select returns before this point and leaves the previous list in place.
    m_projects.Replace(loaded);
    return true;
}

bool CTourInfoManager::getFirstTourProject(Pelk_ProjectInfo& out)
{
    QMutexLocker lock(&m_mutex);
    return m_projects.First(out);
}

bool CTourInfoManager::getNextTourProject(Pelk_ProjectInfo& out)
{
    QMutexLocker lock(&m_mutex);
    return m_projects.Next(out);
}

bool CTourInfoManager::getTourProject(int tourIndex, Pelk_ProjectInfo& out) const
{
    QMutexLocker lock(&m_mutex);
    return m_projects.Get(tourIndex, out);
}

int CTourInfoManager::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_projects.Count();
}

bool CTourInfoManager::appendTourProject(Pelk_ProjectInfo& project)
{
    // The key is chosen and the rows written under the lock, so two threads never pick the
    // same key; the lock is recursive and nothing called here calls back.
    QMutexLocker lock(&m_mutex);
    const bool written = ExecTransaction([&](QSqlQuery& query) {
        // The order matters: FreeKey settles project.TourIndex, which both inserts then use and
        // the caller gets back.
        return m_windowRows.FreeKey(query, m_projects.NextKey(), project.TourIndex)
            && m_windowRows.Insert(query, project.TourIndex, project.windows)
            && Exec(query,
                    QStringLiteral(
                        "INSERT INTO Projects (TourIndex, Name, StayTime, WindowMode,isValid)VALUES(?,?,?, ?, ?)"),
                    {project.TourIndex, FieldText(project.Name), project.StayTime, project.WindowMode, 1});
    });
    if (!written)
        return false;
    m_projects.Set(project.TourIndex, project);
    return true;
}

bool CTourInfoManager::editTourProject(int tourIndex, const Pelk_ProjectInfo& project)
{
    QMutexLocker lock(&m_mutex);
    // This points into the list and is written through after the transaction, so the lock must
    // stay held until then.
    Pelk_ProjectInfo* listed = m_projects.Find(tourIndex);
    if (listed == nullptr)
        return false;
    // An UPDATE that matches no row still succeeds, hence the row count check: a project listed
    // but absent from the table fails here.
    const bool written = ExecTransaction([&](QSqlQuery& query) {
        return m_windowRows.Update(query, tourIndex, project.windows)
            && Exec(query,
                    QStringLiteral("UPDATE Projects SET Name=?,StayTime = ?, WindowMode=?,isValid=? WHERE TourIndex=?"),
                    {FieldText(project.Name), project.StayTime, project.WindowMode, 1, tourIndex})
            && query.numRowsAffected() > 0;
    });
    if (!written)
        return false;
    *listed = project;
    // The assignment also copied the caller's TourIndex; editing 3 with a struct that says 0 must
    // leave the entry at 3.
    listed->TourIndex = tourIndex;
    return true;
}

bool CTourInfoManager::removeTourProject(int tourIndex)
{
    QMutexLocker lock(&m_mutex);
    // Unlike the edit, no row count is checked, so a DELETE that matches no project is not in
    // itself a failure.
    const bool removed = ExecTransaction([&](QSqlQuery& query) {
        return Exec(query, QStringLiteral("DELETE From Projects WHERE TourIndex=?"), {tourIndex})
            && m_windowRows.Remove(query, tourIndex);
    });
    if (!removed)
        return false;
    m_projects.Erase(tourIndex);
    return true;
}
