#include "storage/CViewProjectInfoManager.h"

#include "base/util/TextUtils.h"

#include <QMutexLocker>

#include <cstring>
#include <map>
#include <optional>
#include <utility>

CViewProjectInfoManager::CViewProjectInfoManager(const QString& dataDir, CPartSource<IEventSink> events)
    : CSqlStore(QStringLiteral("view"), dataDir + QStringLiteral("/view.db")), m_events(std::move(events))
{
    Open({QStringLiteral("CREATE TABLE IF NOT EXISTS Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER,"
                         "Name VARCHAR(64) NOT NULL,WindowMode INTEGER NOT NULL,isValid INTEGER NOT NULL)"),
          QStringLiteral(
              "CREATE TABLE IF NOT EXISTS ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER "
              "NOT NULL,WndNo INTEGER NOT NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,Stream INTEGER "
              "NOT NULL,isValid INTEGER)")});
}

bool CViewProjectInfoManager::readAllViewProjects()
{
    // Held over the read as well: a project added by another thread while the table is read
    // would otherwise be dropped by the replace below.
    QMutexLocker lock(&m_mutex);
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
        m_windowRows.Read(windows, view.ProjectID, view.windows);
        loaded.emplace(view.ProjectID, view);
    }

    m_views.Replace(loaded);
    return true;
}

bool CViewProjectInfoManager::getFirstViewProject(Pelk_ViewProjectInfo& out)
{
    QMutexLocker lock(&m_mutex);
    return m_views.First(out);
}

bool CViewProjectInfoManager::getNextViewProject(Pelk_ViewProjectInfo& out)
{
    QMutexLocker lock(&m_mutex);
    return m_views.Next(out);
}

bool CViewProjectInfoManager::getViewProject(int projectId, Pelk_ViewProjectInfo& out) const
{
    QMutexLocker lock(&m_mutex);
    return m_views.Get(projectId, out);
}

bool CViewProjectInfoManager::getViewProjectByName(const char* name, Pelk_ViewProjectInfo* out) const
{
    if (name == nullptr)
        return false;
    // Names are compared as they are stored: cut to the field like a stored name would be.
    Pelk_ViewProjectInfo probe;
    CopyTextBounded(name, probe.Name);
    QMutexLocker lock(&m_mutex);
    for (const auto& entry : m_views.Records()) {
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
    return m_views.Count();
}

int CViewProjectInfoManager::createViewProject(Pelk_ViewProjectInfo& view)
{
    QMutexLocker lock(&m_mutex);
    const bool written = ExecTransaction([&](QSqlQuery& query) {
        return m_windowRows.FreeKey(query, m_views.NextKey(), view.ProjectID)
            && m_windowRows.Insert(query, view.ProjectID, view.windows)
            && Exec(query, QStringLiteral("INSERT INTO Projects (ProjectID, Name, WindowMode,isValid)VALUES(?,?,?, ?)"),
                    {view.ProjectID, FieldText(view.Name), view.WindowMode, 1});
    });
    if (!written)
        return -1;
    m_views.Set(view.ProjectID, view);
    return view.ProjectID;
}

bool CViewProjectInfoManager::editViewProject(int projectId, const Pelk_ViewProjectInfo& view)
{
    QMutexLocker lock(&m_mutex);
    Pelk_ViewProjectInfo* listed = m_views.Find(projectId);
    if (listed == nullptr)
        return false;
    const bool written = ExecTransaction([&](QSqlQuery& query) {
        return m_windowRows.Update(query, projectId, view.windows)
            && Exec(query, QStringLiteral("UPDATE Projects SET Name=?, WindowMode = ?,isValid=? WHERE ProjectID=?"),
                    {FieldText(view.Name), view.WindowMode, 1, projectId})
            && query.numRowsAffected() > 0;
    });
    if (!written)
        return false;
    *listed = view;
    listed->ProjectID = projectId;
    return true;
}

bool CViewProjectInfoManager::removeViewProject(int projectId)
{
    std::optional<Pelk_ViewProjectInfo> removed;
    {
        QMutexLocker lock(&m_mutex);
        const bool deleted = ExecTransaction([&](QSqlQuery& query) {
            return Exec(query, QStringLiteral("DELETE From Projects WHERE ProjectID=?"), {projectId})
                && m_windowRows.Remove(query, projectId);
        });
        if (!deleted)
            return false;
        removed = m_views.Erase(projectId);
    }
    // The caller's handler may call back into this store from any thread: it gets its own
    // copy, and no lock of the store is held while it runs.
    if (removed) {
        if (IEventSink* events = m_events.Get())
            events->RaiseEvent(PELK_EVENT_VIEW_REMOVED, -1, -1, -1, reinterpret_cast<intptr_t>(&*removed), 0, 0);
    }
    // Deleting an unknown id deletes no row: that is "nothing removed", not a success.
    return removed.has_value();
}
