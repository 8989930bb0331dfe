#pragma once
// The playback module (module 3): searches the recordings of a device channel, starts and
// stops playbacks and downloads of device recordings by file or by time span, and controls a
// running playback (pause, seek, speed, single frames, sound, display region). Each running
// playback or download is a CPlaybackJob under the key "<device>:<channel>:<kind>"; the
// request names a session the playback handle stored in CPlaybackSessionStore beforehand.
//
// Jobs are created, stopped and deleted on the module thread only; they report progress from
// device and monitor threads through OnJobEvent, which only posts messages.

#include "base/core/CProcessBase.h"
#include "devices/DeviceRecords.h"
#include "media/IPlaybackListener.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <map>
#include "media/CPlaybackJob.h"

#include <memory>

class CPlaybackSessionStore;
struct RecordSearchRequest;

class CPlayBackMdl : public CProcessBase, public IPlaybackListener
{
public:
    // The module's own notification: a download's job stalled or failed and is to be ended.
    static constexpr int32_t kNoteDownloadEnded = 416;

    // `sessions` holds the playback and download jobs the playback handle shares with the module;
    // `parts` is what the module and its jobs use (device records, decode pool).
    CPlayBackMdl(CProcessBase* owner, CPlaybackSessionStore& sessions, CPlaybackJob::Parts parts);
    ~CPlayBackMdl() override;

    // Puts the module into the router, working on `sessions` with `parts`. The playback handle
    // does it when the library is loaded.
    static void Register(CPlaybackSessionStore& sessions, CPlaybackJob::Parts parts);

    int HandleRequest(const ModuleMessage& msg) override;
    int HandleNotification(const ModuleMessage& msg) override;
    int HandleReply(const ModuleMessage& reply, const ModuleMessage& request) override;
    void OnJobEvent(int type, CPlaybackJob* job, int value) override;

    // Answers of FindRecordFile (the connection's search thread); `user` is the id of the
    // device that asked.
    static void RecordSearchCallback(int loginHandle, const RecordFileEntry* entries, int count, void* user);
    void OnRecordSearchResult(int loginHandle, int askedDevice, const RecordFileEntry* entries, int count);

    // Tests: the job under the key, or null; the number of jobs held.
    CPlaybackJob* FindJob(int deviceId, int channel, int kind);
    std::size_t JobCount();

private:
    static QString Key(int deviceId, int channel, int kind);
    CPlaybackJob* FindOrCreateJob(int deviceId, int channel, int kind);
    void EraseJob(int deviceId, int channel, int kind);

    int HandleRecordQuery(const ModuleMessage& msg);
    int HandleStart(const ModuleMessage& msg);
    int HandleStop(const ModuleMessage& msg);
    int HandleFileEnded(const ModuleMessage& msg);
    int HandlePause(const ModuleMessage& msg);
    int HandleSeek(const ModuleMessage& msg);
    int HandleStep(const ModuleMessage& msg);
    void HandleDownloadEnded(const ModuleMessage& msg);
    // Job of a request that names a session by id at `sessionAt` and a kind at +20.
    CPlaybackJob* JobOfSession(int session, int kind);
    int ReplyZero(const ModuleMessage& request);

    CPlaybackSessionStore& m_sessions;
    const CPlaybackJob::Parts m_parts;
    QMutex m_jobMutex;
    std::map<QString, std::unique_ptr<CPlaybackJob>> m_jobs;
    int32_t m_lastQueryId = -1;
};
