#include "storage/CViewProjectInfoManager.h"

#include "api/CMessageHub.h"
#include "api/TextUtils.h"

#include <QMutexLocker>
#include <QSqlDatabase>

#include <cstring>
#include <optional>

CViewProjectInfoManager::CViewProjectInfoManager(const QString& dataDir)
    : CSqlStore(QStringLiteral("view"), dataDir + QStringLiteral("/view.db"))
{
    Open({QStringLiteral("CREATE TABLE IF NOT EXISTS Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER,"
                         "Name VARCHAR(64) NOT NULL,WindowMode INTEGER NOT NULL,isValid INTEGER NOT NULL)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER "
                         "NOT NULL,WndNo INTEGER NOT NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,Stream INTEGER "
                         "NOT NULL,isValid INTEGER)")});
}

bool CViewProjectInfoManager::readAllViewProjects()
{
    QSqlQuery projects = Query();
    if (!Exec(projects, QStringLiteral("SELECT * FROM Projects")))
        return false;

    std::map<int, Pelk_ViewProjectInfo> loaded;
    QSqlQuery windows = Query();
    while (projects.next()) {
        Pelk_ViewProjectInfo view;
        view.ProjectID = projects.value(1).toInt(); // a NULL reads as 0
        CopyTextBounded(projects.value(2).toString(), view.Name);
        view.WindowMode = projects.value(3).toInt();
        if (loaded.count(view.ProjectID) != 0)
            continue; // the first row of a key wins
        if (Exec(windows, QStringLiteral("SELECT * FROM ProjectVideo WHERE ProjectID = ?"), {view.ProjectID})) {
            while (windows.next()) {
                const int wndNo = windows.value(2).toInt();
                if (wndNo < 0 || wndNo >= PELK_WINDOWS_PER_PAGE)
                    continue;
                Pelk_ProjectWindow& window = view.windows[wndNo];
                window.isValid = windows.value(6).toInt() != 0 ? 1 : 0;
                window.DeviceID = windows.value(3).toInt();
                window.Channel = windows.value(4).toInt();
                window.Stream = windows.value(5).toInt();
            }
        }
        loaded.emplace(view.ProjectID, view);
    }

    QMutexLocker lock(&m_mutex);
    m_views.swap(loaded);
    m_cursor = m_views.end();
    return true;
}

bool CViewProjectInfoManager::getFirstViewProject(Pelk_ViewProjectInfo& out)
{
    QMutexLocker lock(&m_mutex);
    if (m_views.empty())
        return false;
    m_cursor = m_views.begin();
    out = m_cursor->second;
    ++m_cursor;
    return true;
}

bool CViewProjectInfoManager::getNextViewProject(Pelk_ViewProjectInfo& out)
{
    QMutexLocker lock(&m_mutex);
    if (m_cursor == m_views.end())
        return false;
    out = m_cursor->second;
    ++m_cursor;
    return true;
}

bool CViewProjectInfoManager::getViewProject(int projectId, Pelk_ViewProjectInfo& out) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_views.find(projectId);
    if (it == m_views.end())
        return false;
    out = it->second;
    return true;
}

bool CViewProjectInfoManager::getViewProjectByName(const char* name, Pelk_ViewProjectInfo* out) const
{
    if (name == nullptr)
        return false;
    // Names are compared as they are stored: cut to the field like a stored name would be.
    Pelk_ViewProjectInfo probe;
    CopyTextBounded(name, probe.Name);
    QMutexLocker lock(&m_mutex);
    for (const auto& entry : m_views) {
        if (std::strncmp(entry.second.Name, probe.Name, sizeof probe.Name) == 0) {
            if (out != nullptr)
                *out = entry.second;
            return true;
        }
    }
    return false;
}

int CViewProjectInfoManager::count() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_views.size());
}

int CViewProjectInfoManager::createViewProject(Pelk_ViewProjectInfo& view)
{
    QMutexLocker lock(&m_mutex);
    view.ProjectID = m_views.empty() ? 1 : m_views.rbegin()->first + 1;

    QSqlDatabase db = Connection();
    if (!db.transaction())
        return -1;
    QSqlQuery query(db);
    bool ok = true;
    for (int wndNo = 0; ok && wndNo < PELK_WINDOWS_PER_PAGE; ++wndNo) {
        const Pelk_ProjectWindow& window = view.windows[wndNo];
        ok = Exec(query,
                  QStringLiteral("INSERT INTO ProjectVideo (ProjectID, WndNo, DeviceID, Channel, Stream, isValid)"
                                 "VALUES(?, ?, ?, ?, ?, ?)"),
                  {view.ProjectID, wndNo, window.DeviceID, window.Channel, window.Stream, window.isValid != 0 ? 1 : 0});
    }
    ok = ok
        && Exec(query, QStringLiteral("INSERT INTO Projects (ProjectID, Name, WindowMode,isValid)VALUES(?,?,?, ?)"),
                {view.ProjectID, FieldText(view.Name), view.WindowMode, 1});
    if (!ok || !db.commit()) {
        db.rollback();
        return -1;
    }
    m_views[view.ProjectID] = view;
    return view.ProjectID;
}

bool CViewProjectInfoManager::editViewProject(int projectId, const Pelk_ViewProjectInfo& view)
{
    QMutexLocker lock(&m_mutex);
    auto listed = m_views.find(projectId);
    if (listed == m_views.end())
        return false;

    QSqlDatabase db = Connection();
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    bool ok = true;
    for (int wndNo = 0; ok && wndNo < PELK_WINDOWS_PER_PAGE; ++wndNo) {
        const Pelk_ProjectWindow& window = view.windows[wndNo];
        ok = Exec(query,
                  QStringLiteral("UPDATE ProjectVideo SET DeviceID=?, Channel=?,Stream=?,isValid=? WHERE ProjectID=? AND "
                                 "WndNo=?"),
                  {window.DeviceID, window.Channel, window.Stream, window.isValid != 0 ? 1 : 0, projectId, wndNo});
        if (ok && query.numRowsAffected() == 0) // a window row lost earlier is written again
            ok = Exec(query,
                      QStringLiteral("INSERT INTO ProjectVideo (ProjectID, WndNo, DeviceID, Channel, Stream, isValid)"
                                     "VALUES(?, ?, ?, ?, ?, ?)"),
                      {projectId, wndNo, window.DeviceID, window.Channel, window.Stream, window.isValid != 0 ? 1 : 0});
    }
    ok = ok
        && Exec(query, QStringLiteral("UPDATE Projects SET Name=?, WindowMode = ?,isValid=? WHERE ProjectID=?"),
                {FieldText(view.Name), view.WindowMode, 1, projectId})
        && query.numRowsAffected() > 0;
    if (!ok || !db.commit()) {
        db.rollback();
        return false;
    }
    listed->second = view;
    listed->second.ProjectID = projectId;
    return true;
}

bool CViewProjectInfoManager::removeViewProject(int projectId)
{
    std::optional<Pelk_ViewProjectInfo> removed;
    {
        QMutexLocker lock(&m_mutex);
        QSqlDatabase db = Connection();
        if (!db.transaction())
            return false;
        QSqlQuery query(db);
        const bool ok = Exec(query, QStringLiteral("DELETE From Projects WHERE ProjectID=?"), {projectId})
            && Exec(query, QStringLiteral("DELETE From ProjectVideo WHERE ProjectID=?"), {projectId});
        if (!ok || !db.commit()) {
            db.rollback();
            return false;
        }
        auto it = m_views.find(projectId);
        if (it != m_views.end()) {
            removed = it->second;
            if (m_cursor == it)
                ++m_cursor;
            m_views.erase(it);
        }
    }
    // The caller's handler may call back into this store from any thread: it gets its own
    // copy, and no lock of the store is held while it runs.
    if (removed) {
        if (CMessageHub* hub = CMessageHub::Existing())
            hub->CallUserCallback(3, 22, -1, -1, -1, reinterpret_cast<intptr_t>(&*removed), 0, 0);
    }
    return true;
}
