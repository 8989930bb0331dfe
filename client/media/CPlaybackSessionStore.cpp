/*
 * Keeps file jobs, time jobs and search answers in three separate maps. Each map has its own
 * mutex, held for the length of one call, so a long search copy does not hold up a job lookup.
 * Lookups copy the value out before the lock is released, so a later replace or erase cannot touch
 * what the caller holds.
 */
#include "media/CPlaybackSessionStore.h"

CPlaybackSessionStore* CPlaybackSessionStore::GetInstance()
{
    // Lives as long as the process: the playback module may still read a job while the
    // library shuts down.
    static CPlaybackSessionStore* store = new CPlaybackSessionStore();
    return store;
}

void CPlaybackSessionStore::SetFileSession(int id, const PlaybackFileJob& job)
{
    QMutexLocker lock(&m_fileMutex);
    m_fileSessions[id] = job;
}

std::optional<PlaybackFileJob> CPlaybackSessionStore::GetFileSession(int id) const
{
    QMutexLocker lock(&m_fileMutex);
    auto it = m_fileSessions.find(id);
    if (it == m_fileSessions.end())
        return std::nullopt;
    return it->second;
}

bool CPlaybackSessionStore::UpdateFileSession(int id, const std::function<void(PlaybackFileJob&)>& change)
{
    // The lock spans lookup and change, so no other thread's update is lost, as it could be
    // between a separate get and set. QMutex is not recursive by default: a change that reached
    // for this table again would deadlock.
    QMutexLocker lock(&m_fileMutex);
    auto it = m_fileSessions.find(id);
    if (it == m_fileSessions.end())
        return false;
    change(it->second);
    return true;
}

void CPlaybackSessionStore::RemoveFileSession(int id)
{
    QMutexLocker lock(&m_fileMutex);
    m_fileSessions.erase(id);
}

void CPlaybackSessionStore::SetTimeSession(int id, const PlaybackTimeJob& job)
{
    QMutexLocker lock(&m_timeMutex);
    m_timeSessions[id] = job;
}

std::optional<PlaybackTimeJob> CPlaybackSessionStore::GetTimeSession(int id) const
{
    QMutexLocker lock(&m_timeMutex);
    auto it = m_timeSessions.find(id);
    if (it == m_timeSessions.end())
        return std::nullopt;
    return it->second;
}

void CPlaybackSessionStore::RemoveTimeSession(int id)
{
    QMutexLocker lock(&m_timeMutex);
    m_timeSessions.erase(id);
}

int CPlaybackSessionStore::StoreSearchResult(RecordSearchResult result)
{
    QMutexLocker lock(&m_searchMutex);
    // With ids 0, 1 and 3 stored, the loop stops at 2. A removed id is handed out again, so an id
    // kept after its removal may name a newer answer.
    int id = 0;
    while (m_searchResults.count(id) != 0)
        ++id;
    m_searchResults[id] = std::move(result);
    return id;
}

void CPlaybackSessionStore::SetSearchResult(int id, RecordSearchResult result)
{
    QMutexLocker lock(&m_searchMutex);
    m_searchResults[id] = std::move(result);
}

int CPlaybackSessionStore::GetSearchResult(int id, RecordSearchResult& out) const
{
    QMutexLocker lock(&m_searchMutex);
    auto it = m_searchResults.find(id);
    // On a miss, out keeps its earlier contents.
    if (it == m_searchResults.end())
        return -1;
    out = it->second;
    return 0;
}

int CPlaybackSessionStore::RemoveSearchResult(int id)
{
    QMutexLocker lock(&m_searchMutex);
    return m_searchResults.erase(id) != 0 ? 0 : -1;
}

void CPlaybackSessionStore::ClearSearchResults()
{
    QMutexLocker lock(&m_searchMutex);
    m_searchResults.clear();
}

std::size_t CPlaybackSessionStore::SearchResultCount() const
{
    QMutexLocker lock(&m_searchMutex);
    // Another thread may change the count once the lock is released.
    return m_searchResults.size();
}
