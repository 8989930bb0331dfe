/*
 * Answers which paths exist from a remembered set, while one background thread looks at them
 * again. Searches work on m_known and m_waiting under m_mutex, the checker on m_queued and m_gone
 * under m_queueMutex, and exchangeLocked moves paths between the two sides. Code that needs both
 * mutexes takes m_mutex first; keep that order to avoid a deadlock.
 */
#include "storage/CRecordFilePresence.h"

#include <QFileInfo>

#include <sys/resource.h>
#include <unistd.h>

#include <utility>

CRecordFilePresence::CRecordFilePresence(std::function<bool(const QString&)> look)
    : m_look(look ? std::move(look) : [](const QString& path) { return QFileInfo::exists(path); })
{
    // Started in the body, once the members that the loop uses are built. On Linux the nice value
    // belongs to a single thread, so passing its own thread id lowers the checker alone.
    m_checker = std::thread([this] {
        // Behind every other thread of the program: a look that comes late only keeps a removed
        // file listed a little longer.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        checkLoop();
    });
}

CRecordFilePresence::~CRecordFilePresence()
{
    {
        // Set under the queue's mutex, so the checker cannot miss it between testing its condition
        // and going to sleep. A batch already begun is finished before the join returns.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_checker.joinable())
        m_checker.join();
}

void CRecordFilePresence::rememberLocked(const QString& path)
{
    // A path that is already known does not make the set grow, so it never triggers the clearing.
    if (m_known.size() >= kMaxKnown && !m_known.contains(path))
        m_known.clear();
    m_known.insert(path);
}

void CRecordFilePresence::exchangeLocked()
{
    // A path noted present again since the check is dropped as well; that costs just one more look
    // in the next search.
    for (const QString& path : std::as_const(m_gone))
        m_known.remove(path);
    m_gone.clear();
    if (m_queued.isEmpty())
        m_queued.swap(m_waiting);
    else
        m_queued.unite(m_waiting);
    m_waiting.clear();
}

std::vector<bool> CRecordFilePresence::present(const QStringList& paths)
{
    std::vector<bool> result(static_cast<std::size_t>(paths.size()), false);
    std::vector<int> unknown;
    bool handed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::unique_lock<std::mutex> queue(m_queueMutex, std::try_to_lock);
        if (queue.owns_lock())
            exchangeLocked();
        QSet<QString>& listed = queue.owns_lock() ? m_queued : m_waiting;
        for (int i = 0; i < paths.size(); ++i) {
            if (!m_known.contains(paths[i])) {
                unknown.push_back(i);
                continue;
            }
            result[static_cast<std::size_t>(i)] = true;
            // Only known paths are listed for a recheck; unknown ones get their look below.
            listed.insert(paths[i]);
        }
        handed = queue.owns_lock() && !m_queued.isEmpty();
    }
    if (handed)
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::lock_guard<std::mutex> queue(m_queueMutex);
        // The first exchange hands over the waiting files; the second, after the checker is idle,
        // takes what it found gone out of m_known.
        exchangeLocked();
    }
    m_wake.notify_one();
    {
        std::unique_lock<std::mutex> queue(m_queueMutex);
        m_idle.wait(queue, [this] { return m_stop || (m_queued.isEmpty() && !m_checking); });
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    std::lock_guard<std::mutex> queue(m_queueMutex);
    exchangeLocked();
}

void CRecordFilePresence::checkLoop()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queued.isEmpty(); });
        if (m_stop)
            break;
        const QSet<QString> batch = std::exchange(m_queued, {});
        m_checking = true;
        // The queue stays held while looking: no search waits for it, and a search that finds
        // it held keeps its files for the next one.
        for (const QString& path : batch) {
            if (!m_look(path))
                m_gone.append(path);
        }
        m_checking = false;
        m_idle.notify_all();
    }
    // A caller in waitForChecks may still be asleep; its condition also accepts m_stop.
    m_idle.notify_all();
}
