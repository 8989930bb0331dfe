#include "storage/CTourInfoManager.h"

#include "api/TextUtils.h"

#include <QMutexLocker>
#include <QSqlDatabase>

CTourInfoManager::CTourInfoManager(const QString& dataDir)
    : CSqlStore(QStringLiteral("tour"), dataDir + QStringLiteral("/tour.db"))
{
    Open({QStringLiteral("CREATE TABLE IF NOT EXISTS Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,TourIndex INTEGER NOT "
                         "NULL,Name VARCHAR(64) NOT NULL,StayTime INTEGER NOT NULL,WindowMode INTEGER NOT NULL,isValid "
                         "INTEGER NOT NULL)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectIndex "
                         "INTEGER NOT NULL,WndNo INTEGER NOT NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,"
                         "Stream INTEGER NOT NULL,isValid INTEGER)")});
}

bool CTourInfoManager::readAllTourProjects()
{
    QSqlQuery projects = Query();
    if (!Exec(projects, QStringLiteral("SELECT * FROM Projects")))
        return false;

    std::map<int, Pelk_ProjectInfo> loaded;
    QSqlQuery windows = Query();
    while (projects.next()) {
        Pelk_ProjectInfo project;
        project.TourIndex = projects.value(1).toInt();
        CopyTextBounded(projects.value(2).toString(), project.Name);
        project.StayTime = projects.value(3).toInt();
        project.WindowMode = projects.value(4).toInt();
        if (loaded.count(project.TourIndex) != 0)
            continue; // the first row of a key wins
        if (Exec(windows, QStringLiteral("SELECT * FROM ProjectVideo WHERE ProjectIndex = ?"), {project.TourIndex})) {
            while (windows.next()) {
                const int wndNo = windows.value(2).toInt();
                if (wndNo < 0 || wndNo >= PELK_WINDOWS_PER_PAGE)
                    continue; // no window of the page can hold it
                Pelk_ProjectWindow& window = project.windows[wndNo];
                window.isValid = windows.value(6).toInt() != 0 ? 1 : 0;
                window.DeviceID = windows.value(3).toInt();
                window.Channel = windows.value(4).toInt();
                window.Stream = windows.value(5).toInt();
            }
        }
        loaded.emplace(project.TourIndex, project);
    }

    QMutexLocker lock(&m_mutex);
    m_projects.swap(loaded);
    m_cursor = m_projects.end();
    return true;
}

bool CTourInfoManager::getFirstTourProject(Pelk_ProjectInfo& out)
{
    QMutexLocker lock(&m_mutex);
    if (m_projects.empty())
        return false;
    m_cursor = m_projects.begin();
    out = m_cursor->second;
    ++m_cursor;
    return true;
}

bool CTourInfoManager::getNextTourProject(Pelk_ProjectInfo& out)
{
    QMutexLocker lock(&m_mutex);
    if (m_cursor == m_projects.end())
        return false;
    out = m_cursor->second;
    ++m_cursor;
    return true;
}

bool CTourInfoManager::getTourProject(int tourIndex, Pelk_ProjectInfo& out) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_projects.find(tourIndex);
    if (it == m_projects.end())
        return false;
    out = it->second;
    return true;
}

int CTourInfoManager::count() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_projects.size());
}

bool CTourInfoManager::appendTourProject(Pelk_ProjectInfo& project)
{
    // The key is chosen and the rows written under the lock, so two threads never pick the
    // same key; the lock is recursive and nothing called here calls back.
    QMutexLocker lock(&m_mutex);
    project.TourIndex = m_projects.empty() ? 1 : m_projects.rbegin()->first + 1;

    QSqlDatabase db = Connection();
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    bool ok = true;
    for (int wndNo = 0; ok && wndNo < PELK_WINDOWS_PER_PAGE; ++wndNo) {
        const Pelk_ProjectWindow& window = project.windows[wndNo];
        ok = Exec(query,
                  QStringLiteral("INSERT INTO ProjectVideo (ProjectIndex, WndNo, DeviceID, Channel, Stream, isValid)"
                                 "VALUES(?, ?, ?, ?, ?, ?)"),
                  {project.TourIndex, wndNo, window.DeviceID, window.Channel, window.Stream, window.isValid != 0 ? 1 : 0});
    }
    ok = ok
        && Exec(query,
                QStringLiteral("INSERT INTO Projects (TourIndex, Name, StayTime, WindowMode,isValid)VALUES(?,?,?, ?, ?)"),
                {project.TourIndex, FieldText(project.Name), project.StayTime, project.WindowMode, 1});
    if (!ok || !db.commit()) {
        db.rollback();
        return false;
    }
    m_projects[project.TourIndex] = project;
    return true;
}

bool CTourInfoManager::editTourProject(int tourIndex, const Pelk_ProjectInfo& project)
{
    QMutexLocker lock(&m_mutex);
    auto listed = m_projects.find(tourIndex);
    if (listed == m_projects.end())
        return false;

    QSqlDatabase db = Connection();
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    bool ok = true;
    for (int wndNo = 0; ok && wndNo < PELK_WINDOWS_PER_PAGE; ++wndNo) {
        const Pelk_ProjectWindow& window = project.windows[wndNo];
        ok = Exec(query,
                  QStringLiteral("UPDATE ProjectVideo SET DeviceID=?, Channel=?,Stream=?,isValid=? WHERE ProjectIndex=? AND "
                                 "WndNo=?"),
                  {window.DeviceID, window.Channel, window.Stream, window.isValid != 0 ? 1 : 0, tourIndex, wndNo});
        if (ok && query.numRowsAffected() == 0) // a window row lost earlier is written again
            ok = Exec(query,
                      QStringLiteral("INSERT INTO ProjectVideo (ProjectIndex, WndNo, DeviceID, Channel, Stream, isValid)"
                                     "VALUES(?, ?, ?, ?, ?, ?)"),
                      {tourIndex, wndNo, window.DeviceID, window.Channel, window.Stream, window.isValid != 0 ? 1 : 0});
    }
    ok = ok
        && Exec(query, QStringLiteral("UPDATE Projects SET Name=?,StayTime = ?, WindowMode=?,isValid=? WHERE TourIndex=?"),
                {FieldText(project.Name), project.StayTime, project.WindowMode, 1, tourIndex})
        && query.numRowsAffected() > 0;
    if (!ok || !db.commit()) {
        db.rollback();
        return false;
    }
    listed->second = project;
    listed->second.TourIndex = tourIndex;
    return true;
}

bool CTourInfoManager::removeTourProject(int tourIndex)
{
    QMutexLocker lock(&m_mutex);
    QSqlDatabase db = Connection();
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    const bool ok = Exec(query, QStringLiteral("DELETE From Projects WHERE TourIndex=?"), {tourIndex})
        && Exec(query, QStringLiteral("DELETE From ProjectVideo WHERE ProjectIndex=?"), {tourIndex});
    if (!ok || !db.commit()) {
        db.rollback();
        return false;
    }
    if (m_cursor != m_projects.end() && m_cursor->first == tourIndex)
        ++m_cursor;
    m_projects.erase(tourIndex);
    return true;
}
