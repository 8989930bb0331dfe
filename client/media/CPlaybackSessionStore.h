#pragma once
// The playback and download jobs by session id. Exports, the application thread, the progress
// worker and the playback module read and replace jobs from their own threads, so the store
// only ever hands out copies, and a change to a stored job happens under the table's mutex:
// nobody holds a pointer into a map that another thread's replace frees.

#include "devices/DeviceRecords.h"
#include "media/PlaybackJobs.h"

#include <QMutex>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// One answer of a device to a record search: the files it listed, kept as the device sent them.
struct RecordSearchResult {
    int32_t count = 0;
    int32_t deviceId = 0;
    std::vector<RecordFileEntry> entries;
};

class CPlaybackSessionStore
{
public:
    static CPlaybackSessionStore* GetInstance();

    // Search answers by id. Store picks the lowest free id and returns it.
    int StoreSearchResult(RecordSearchResult result);
    void SetSearchResult(int id, RecordSearchResult result);
    // 0, or -1 when the id is not stored.
    int GetSearchResult(int id, RecordSearchResult& out) const;
    int RemoveSearchResult(int id);
    // Frees every stored answer (a search with a new query id begins).
    void ClearSearchResults();
    std::size_t SearchResultCount() const;

    // Stores a copy under `id`, replacing an earlier job.
    void SetFileSession(int id, const PlaybackFileJob& job);
    std::optional<PlaybackFileJob> GetFileSession(int id) const;
    // Runs change(job) on the stored job under the table's mutex; false when none is stored.
    // `change` must not call back into the store.
    bool UpdateFileSession(int id, const std::function<void(PlaybackFileJob&)>& change);
    void RemoveFileSession(int id);

    void SetTimeSession(int id, const PlaybackTimeJob& job);
    std::optional<PlaybackTimeJob> GetTimeSession(int id) const;
    void RemoveTimeSession(int id);

private:
    CPlaybackSessionStore() = default;

    mutable QMutex m_searchMutex;
    std::map<int, RecordSearchResult> m_searchResults;

    mutable QMutex m_fileMutex;
    std::map<int, PlaybackFileJob> m_fileSessions;
    mutable QMutex m_timeMutex;
    std::map<int, PlaybackTimeJob> m_timeSessions;
};
