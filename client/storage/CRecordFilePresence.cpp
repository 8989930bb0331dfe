#include "storage/CRecordFilePresence.h"

#include <QFileInfo>

#include <utility>

CRecordFilePresence::CRecordFilePresence()
{
    m_checker = std::thread([this] { checkLoop(); });
}

CRecordFilePresence::~CRecordFilePresence()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_checker.joinable())
        m_checker.join();
}

void CRecordFilePresence::rememberLocked(const QString& path)
{
    if (m_known.size() >= kMaxKnown && !m_known.contains(path))
        m_known.clear();
    m_known.insert(path);
}

std::vector<bool> CRecordFilePresence::present(const QStringList& paths)
{
    std::vector<bool> result(static_cast<std::size_t>(paths.size()), false);
    std::vector<int> unknown;
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < paths.size(); ++i) {
            if (!m_known.contains(paths[i])) {
                unknown.push_back(i);
                continue;
            }
            result[static_cast<std::size_t>(i)] = true;
            m_queued.insert(paths[i]);
            queued = true;
        }
    }
    if (queued)
        m_wake.notify_one();
    if (unknown.empty())
        return result;
    // Looked at outside the lock: a slow disk holds up only this search.
    std::vector<int> seen;
    for (int i : unknown) {
        if (QFileInfo::exists(paths[i])) {
            result[static_cast<std::size_t>(i)] = true;
            seen.push_back(i);
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i : seen)
        rememberLocked(paths[i]);
    return result;
}

void CRecordFilePresence::notePresent(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    rememberLocked(path);
}

void CRecordFilePresence::forget(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_known.remove(path);
}

void CRecordFilePresence::waitForChecks()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_stop || (m_queued.isEmpty() && !m_checking); });
}

void CRecordFilePresence::checkLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queued.isEmpty(); });
        if (m_stop)
            break;
        const QSet<QString> batch = std::exchange(m_queued, {});
        m_checking = true;
        lock.unlock();
        QStringList gone;
        for (const QString& path : batch) {
            if (!QFileInfo::exists(path))
                gone.append(path);
        }
        lock.lock();
        for (const QString& path : gone)
            m_known.remove(path);
        m_checking = false;
        m_idle.notify_all();
    }
    m_idle.notify_all();
}
