#pragma once
// The playback and download jobs by session id. Exports, the application thread, the progress
// worker and the playback module read and replace jobs from their own threads, so the store
// only ever hands out copies, and a change to a stored job happens under the table's mutex:
// nobody holds a pointer into a map that another thread's replace frees.

#include "media/PlaybackJobs.h"

#include <QMutex>

#include <functional>
#include <map>
#include <optional>

class CPlaybackSessionStore {
public:
    static CPlaybackSessionStore* GetInstance();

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

    mutable QMutex m_fileMutex;
    std::map<int, PlaybackFileJob> m_fileSessions;
    mutable QMutex m_timeMutex;
    std::map<int, PlaybackTimeJob> m_timeSessions;
};
