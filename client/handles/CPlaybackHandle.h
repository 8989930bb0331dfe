#pragma once
// Request handle of the playback windows (256-319) and of downloads. A device playback
// (play state 2) is driven through the playback module's requests 403-415; a local file
// (play state 3) through the window's decode channel directly. A worker reports the progress
// of every playing window once a second to the caller's progress callback and carries out the
// end of a local file that the player reports on its own thread; the playback module's
// progress notifications (7) move file lists on and become the download events.
//
// The multi-step window operations (stop, play, file end, the worker's stop) are serialised by
// one mutex; the caller's callbacks (events and progress) always run after it is released.

#include "base/core/CPartSource.h"
#include "base/core/CStoreSource.h"
#include "base/core/IAppReceiver.h"
#include "base/core/IPlaybackChannel.h"
#include "api/PelkClient.h"
#include "media/CPlaybackJob.h"
#include "media/PlaybackJobs.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class CMessageHub;
class CMyThread;
class CPlayWindow;
class CPlaybackSessionStore;
class CStorageManager;

class CPlaybackHandle : public IAppReceiver
{
public:
    // Finds the decode channel of a playback window, or null.
    using ChannelSource = std::function<IPlaybackChannel*(int wndNo)>;

    static constexpr int kFirstWindow = 256;
    static constexpr int kLastWindow = 319;
    static constexpr int kMinSpeed = 128;
    static constexpr int kMaxSpeed = 8192;
    // Longest wait for the playback module to confirm the stop of a device playback before a
    // local file takes over the window.
    static constexpr int kStopReplyWaitMs = 5000;
    // Longest download folder or file name a start request carries (its 256-byte field).
    static constexpr int kMaxJobText = 255;

    // What the handle uses: the message hub (the playback windows, the request counter its
    // session ids come from, the events), the record index (a motion recording's span) and the
    // route by which a player's file end comes back to the handle (PlaybackFileEndCallback
    // with the handle of the moment).
    struct Parts {
        CPartSource<CMessageHub> hub;
        CStoreSource<CStorageManager> recordIndex;
        IPlaybackChannel::FileEndCallback fileEnd = nullptr;
    };

    // Created on first use, with `parts`.
    static CPlaybackHandle* GetInstance(const Parts& parts);
    static CPlaybackHandle* Existing();
    static void Release();
    // Gives the handle the playback windows' decode channels as its channel source and
    // registers the playback module it drives with the session store they share. Once, before
    // the handle is first made, so a test's own channel source set afterwards stays.
    static void RegisterPlaybackModule(CPlaybackSessionStore& sessions, CPlaybackJob::Parts parts);
    static void SetChannelSource(ChannelSource source);
    static void SetStopReplyWait(int ms);

    ~CPlaybackHandle() override;
    CPlaybackHandle(const CPlaybackHandle&) = delete;
    CPlaybackHandle& operator=(const CPlaybackHandle&) = delete;

    // Downloads: the job gets a fresh session id (never a playback window number) and is
    // stored before the start request goes out. The id, or -1 when a text does not fit its
    // field (refused, never cut), or the post's failure.
    int DownloadByFile(PlaybackFileJob job, const QByteArray& folder);
    int DownloadByTime(PlaybackTimeJob job, const QByteArray& folder, const QByteArray& fileName);
    bool StopDownload(int session);
    bool StopTimeDownload(int session);

    bool StopTimePlayback(int session, int value, bool flag);
    bool NextFileOrStop(int session, bool last, int index, int value, bool flag);
    bool PlayDeviceFile(const PlaybackFileJob& job);
    bool PlayByTime(PlaybackTimeJob job, bool flag);
    void PlayByTimeList(const std::vector<PlaybackTimeJob>& jobs);

    // Local file list on the job's window. With waitStop, a device playback on the window is
    // stopped and its stop confirmed (at most the stop-reply wait) before the file opens, and
    // the first file starts at the job's startTime. 1 when the first file plays; when it does
    // not, the window stays idle and the result says why: PELK_ERR_FILE_MISSING or
    // PELK_ERR_FILE_UNREADABLE for a file the player cannot open, else 0.
    int PlayFile(const PlaybackFileJob& job, bool waitStop);
    void StopPlayback(int wndNo);
    void StopAllPlayback();
    void OnFileEnd(int wndNo);

    bool Pause(int wndNo);
    bool Seek(int wndNo, int position);
    bool Faster(int wndNo);
    bool Slower(int wndNo);
    bool NextFrame(int wndNo);
    bool PrevFrame(int wndNo);
    bool OpenSound(int wndNo);
    bool CloseSound(int wndNo);
    // region and secondRegion: two points (two 32-bit values each), or null.
    bool DisplayRegion(int wndNo, const int32_t* region, const int32_t* secondRegion, int value1, int value2,
                       bool enable);

    bool GetVideoSize(int wndNo, int* width, int* height);
    int GetPlaybackStatus(int wndNo);
    int TimePlaybackCount() const;

    // The start time in a recording's file name ("yyyyMMddhhmmss", local time), 0 when none.
    static int64_t ParseFileNameTime(const QString& name);
    // What the player's file-end callback does with `handle` (null when none exists): queues
    // the end of the file of window `port` for its worker.
    static int PlaybackFileEndCallback(CPlaybackHandle* handle, int port, uint32_t user);

    int OnReply(const ModuleMessage& request, const ModuleMessage& reply) override;
    int OnNotify(const ModuleMessage& msg) override;

private:
    // Calls to the caller (events, progress) collected under the window-operation mutex and
    // made after it is released, in the order they arose.
    using Deferred = std::vector<std::function<void()>>;

    CPlaybackHandle(CPlaybackSessionStore& sessions, Parts parts);

    CPlayWindow* PlaybackWindow(int wndNo) const;
    // An event for the caller, to be raised once the window-operation mutex is released.
    std::function<void()> EventCall(Pelk_Event event, int a, int b, int c, intptr_t p2, int d) const;

    static void ProgressThreadProc(void* user);
    void RunWorker();
    void ReportProgress();
    void QueueFileEnd(int wndNo);

    IPlaybackChannel* Channel(int wndNo) const;
    int32_t NextSessionId() const;
    // Posts; with `tracked` the request's answer is awaited through WaitForReply. Returns the
    // tracked sequence (0 when not tracked or not posted).
    int32_t Post(ModuleMessage& msg, bool tracked = false);
    bool WaitForReply(int32_t sequence);

    void StopPlaybackLocked(int wndNo, Deferred& out, int32_t* stopSequence);
    int PlayFileLocked(const PlaybackFileJob& job, bool applyStart, Deferred& out);
    bool PlayDeviceFileLocked(const PlaybackFileJob& job, Deferred& out);
    bool StopTimePlaybackLocked(int session, int value, bool flag, int32_t* stopSequence);
    bool NextFileOrStopLocked(int session, bool last, int index, int value, bool flag, int32_t* stopSequence);
    bool PlayByTimeLocked(PlaybackTimeJob job, bool flag, Deferred& out);
    bool StepSpeedLocked(int wndNo, bool faster, Deferred& out);
    bool StepFrame(int wndNo, bool next);
    bool SwitchSound(int wndNo, bool on);
    void PostStop(int session, int kind);
    // Posts a download's start; the job (stored already) is forgotten when the post fails.
    int StartDownload(ModuleMessage& msg, int session, int kind, const std::function<void()>& forget);
    void OnFileEndLocked(int wndNo, Deferred& out);
    void RaiseDownloadProgress(Pelk_Event event, const ModuleMessage& msg) const;
    void SetProgressEntry(int wndNo);
    void RemoveProgressEntry(int wndNo);
    void ForgetFileEndWindow(int wndNo);
    static void Deliver(Deferred& calls);

    std::atomic<int> m_timePlaybackCount{0};
    std::atomic<int> m_timeListActive{0};

    const Parts m_parts;
    CPlaybackSessionStore& m_sessions; // shared with the playback module
    std::mutex m_opMutex;              // the window operations

    std::mutex m_replyMutex;
    std::condition_variable m_replyWake;
    std::map<int32_t, bool> m_awaitedReplies; // sequence -> answered

    std::mutex m_progressMutex;
    std::set<int> m_progress; // the playback windows whose progress the worker reports

    // The worker: its stop flag, the file ends it still has to carry out and the windows
    // whose player calls back at a file's end.
    std::mutex m_workerMutex;
    std::condition_variable m_workerWake;
    bool m_stopProgress = false;
    std::deque<int> m_fileEndQueue;
    std::vector<int> m_fileEndWindows;
    std::unique_ptr<CMyThread> m_progressThread;
};
