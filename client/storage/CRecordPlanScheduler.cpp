/*
 * Looks up and clears the per-window plans and matches recording paths to their disks. RecordRoots
 * cleans the configured disks into the list that RootOf takes. ClearPlans and RecordRoots lock the
 * non-recursive mutex themselves, so calling them with it held deadlocks.
 */
#include "storage/CRecordPlanScheduler.h"

#include <QDir>
#include <QMutexLocker>

CRecordPlanScheduler* CRecordPlanScheduler::GetInstance()
{
    static CRecordPlanScheduler instance; // thread-safe first creation
    return &instance;
}

CRecordPlanItem* CRecordPlanScheduler::FindPlan(int wnd) const
{
    auto it = m_plans.find(wnd);
    return it == m_plans.end() ? nullptr : it->second.get();
}

void CRecordPlanScheduler::ClearPlans()
{
    QMutexLocker lock(&m_mutex);
    m_plans.clear();
}

QStringList CRecordPlanScheduler::RecordRoots()
{
    QMutexLocker lock(&m_mutex);
    QStringList roots;
    for (const std::string& disk : m_disks) {
        const QString root = NormalizeRoot(QString::fromStdString(disk));
        // "/rec" and "/rec/" clean to one root; the first keeps its place.
        if (!root.isEmpty() && !roots.contains(root))
            roots << root;
    }
    return roots;
}

QString CRecordPlanScheduler::NormalizeRoot(const QString& root)
{
    // QDir reads an empty path as the working directory, which would become a root.
    if (root.trimmed().isEmpty())
        return QString();
    QString cleaned = QDir::cleanPath(QDir(root).absolutePath());
    while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    return cleaned;
}

QString CRecordPlanScheduler::RootOf(const QString& path, const QStringList& roots)
{
    const QString cleaned = QDir::cleanPath(path);
    for (const QString& root : roots) {
        // The closing slash keeps "/mnt/a" from claiming "/mnt/ab/x"; with nested roots the first
        // listed wins.
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (cleaned.startsWith(prefix) && cleaned.size() > prefix.size())
            return root;
    }
    return QString();
}
