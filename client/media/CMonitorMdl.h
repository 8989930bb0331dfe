#pragma once
// The live-view module (module 1): opens and closes the live video of device channels in
// windows, takes snapshots, and switches sound, colour, volume, display region and render
// status of a playing channel. One preview session per playing device channel, under the key
// "<device>:<channel>". A device that is not logged in gets a login request first; the asker's
// message waits parked until the login module answers.
//
// Every session is used under the session mutex, except while a snapshot of a channel nobody
// watches waits for its first picture: the stream data never pass through this module.
//
// A live-view window whose stream the device's connection could not open while the device is
// logged in keeps its session, waiting: the module tries again after a pause that grows from
// kFirstReopenPauseMs to kLongestReopenPauseMs, tells the application each time it has to wait
// (notification 15) and reports the open once it plays. A plan recording asked for meanwhile
// starts with it. A stop of the window, another channel opened in it, or the device's close ends
// the wait. (A stream that breaks off ends with its login: the device is reported lost, and the
// application reopens its windows once it is back; those that cannot open yet wait here.)
//
// Local recordings (manual: the player records; plan: the channel's own writer) belong to a
// session. The record-package thread cuts them into files of the package time (or of 1.5 GiB,
// whichever comes first), each going on at once in a new file; every closed file is reported
// to the application (notification 10), which indexes it.

#include "api/PelkClient.h"
#include "base/core/CProcessBase.h"
#include "base/core/IRecordingQuery.h"
#include "media/CRealSession.h"
#include "media/IRecordSettings.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <functional>
#include <map>
#include <memory>

class CMyThread;
class CRecordPlanScheduler;

class CMonitorMdl : public CProcessBase, public IRecordingQuery
{
public:
    // Longest a snapshot of a channel nobody watches waits for its first picture.
    static constexpr int kFirstPictureWaitMs = 2000;
    // Windows whose render status 176 can reach: the live-view and playback windows.
    static constexpr int kRenderWindows = 320;
    // The record-package thread's pace; it also starts the waiting windows' tries when due.
    static constexpr int kPackageCheckMs = 1000;
    // Pauses before a waiting window's next try: the first, doubled after every failed try up
    // to the longest.
    static constexpr int kFirstReopenPauseMs = 5000;
    static constexpr int kLongestReopenPauseMs = 30000;
    // Pauses before a window's plan recording is started again after its file refused a write:
    // the first, doubled after every try that failed again, up to the longest. A disk that
    // fails for a moment (a reset, a remount) costs a minute of recording; one that stays broken
    // costs a file and two log rows per try, four an hour at most, not two every plan check.
    static constexpr int kFirstPlanRetryPauseMs = 60000;
    static constexpr int kLongestPlanRetryPauseMs = 15 * 60000;
    // Minutes of one recorded file when the settings say 0.
    static constexpr int kDefaultPackageMinutes = 3;
    // A recorded file is cut at this size: AVI offsets are 32-bit.
    static constexpr int64_t kMaxRecordFileBytes = int64_t{3} << 29;
    // A recording file this small holds no picture worth keeping (an AVI file's header alone).
    static constexpr int64_t kSmallestKeptFileBytes = 2048;
    // Longest record folder (bytes, UTF-8) the file notification carries whole.
    static constexpr int kMaxRecordFolderBytes = 255;
    // The answer to the start of a manual recording whose file could not be made in its folder.
    static constexpr int kNoRecordFile = -2;

    // What the module uses: its sessions' parts (device records, decode pool), the record
    // settings of manual recordings and the record plans' scheduler (package time, disks).
    struct Parts {
        CRealSession::Parts session;
        CPartSource<IRecordSettings> settings;
        CPartSource<CRecordPlanScheduler> plans;
    };

    CMonitorMdl(CProcessBase* owner, Parts parts);
    ~CMonitorMdl() override;

    // Puts the module, built with `parts`, into the router. The library's lifecycle calls it;
    // a test that clears the registry calls it again.
    static void Register(Parts parts);

    int HandleRequest(const ModuleMessage& msg) override;
    int HandleNotification(const ModuleMessage& msg) override;
    int HandleReply(const ModuleMessage& reply, const ModuleMessage& request) override;
    // 1 while the channel records, by hand or by plan.
    int IsRecording(int deviceId, int channel) override;
    int IsPlanRecording(int deviceId, int channel) override;
    // One pass of the record-package thread: cuts every recording that reached its package
    // time or size (tests call it directly).
    void CheckPackages();

    // The pause before the next try after `failures` failed opens (1 or more).
    static int ReopenPauseMs(int failures);
    // The pause before a plan recording's next start after `failures` refused writes (1 or more).
    static int PlanRetryPauseMs(int failures);
    // Milliseconds of a steady clock, for the tries' pauses.
    static int64_t SteadyMs();
    // Queues a try of every waiting window due at `nowMs` to the module's own thread (the
    // record-package thread calls it every pass; tests call it directly).
    void CheckReopens(int64_t nowMs);
    // True while the channel's session waits to be opened again (tests).
    bool IsWaitingToReopen(int deviceId, int channel);

    // The sessions now held, by key (tests).
    std::size_t SessionCount();
    bool HasSession(int deviceId, int channel);
    // The session's decode window, or -2 when there is no session (tests).
    int SessionWindow(int deviceId, int channel);

private:
    IDeviceRecords* Records() const { return m_parts.session.records.Get(); }
    void RaiseEvent(Pelk_Event event, int a, int b = 0, int c = 0, intptr_t p1 = 0, intptr_t p2 = 0, int d = 0) const;

    const Parts m_parts;

    struct RecordFileCopy {
        int64_t start = 0;
        int64_t stop = 0;
        QString fileName;
        QString folder;
        int window = 0;
        int type = 0; // index record type: plan recordings are regular, the player's manual
    };
    using SessionMap = std::map<QString, std::unique_ptr<CRealSession>>;
    // A waiting window: where to open it again, when, and the plan recording to start with it.
    struct Reopen {
        uint64_t wnd = 0;
        int window = -1;
        int failures = 0;
        int64_t dueMs = 0;
        bool queued = false; // its try is on the module's queue
        QString planFolder;  // not empty: a plan recording was asked for while it waited
    };

    static QString Key(int deviceId, int channel);
    int HandleOpenVideo(const ModuleMessage& msg);
    // The module's own try of a waiting window.
    void HandleReopenVideo(const ModuleMessage& msg);
    // After a failed open of a live window: true when the session now waits (call with the
    // session mutex held); the application is told either way by the caller.
    bool WaitToReopen(const QString& key, const CRealSession& session, uint64_t wnd, int window, int failures);
    // Tells the application the window waits; `retry` when the module's own try failed.
    void PostReconnecting(const CRealSession& session, int window, int reason, bool retry);
    // Ends the wait of every other session for `window`, which now shows `key`; session mutex held.
    void DropWaitingIn(int window, const QString& key);
    int HandleCapture(const ModuleMessage& msg);
    int HandleStartManualRecord(const ModuleMessage& msg);
    int HandleStopManualRecord(const ModuleMessage& msg);
    int HandleStartPlanRecord(const ModuleMessage& msg);
    int HandleStopPlanRecord(const ModuleMessage& msg);
    int HandleStopAllPlanRecords();
    void StartPackageThread();
    static void PackageLoop(void* self);
    // Ends the session of the message's device and channel (closing its video, and with it
    // both its recordings, unless `onlyWithWindow` and it has no window) and answers; -1 when
    // there is none. Without `onlyWithWindow` the message names a window: a session that plays
    // in another one is left as it is. `forgetManualResume`: an operator's recording that waits
    // for the channel to come back is given up, unless the device is lost.
    int CloseChannelSession(const ModuleMessage& msg, bool forgetManualResume, bool onlyWithWindow);
    int HandleCloseVideoByDevID(const ModuleMessage& msg);
    void HandleDeviceClosed(const ModuleMessage& msg);
    void HandleRenderStatus(const ModuleMessage& msg);
    // Runs `work` on the session of the message's device and channel under the session mutex;
    // false when there is none.
    bool WithSession(const ModuleMessage& msg, const std::function<void(CRealSession&)>& work);

    // True when the device is logged in. Otherwise the caller stops; for a device not logged
    // in the message is parked and the login asked for.
    bool EnsureLoggedIn(const ModuleMessage& msg);
    // Parks the message and asks the login module to log its device in; the message comes
    // back with the login's answer. Returns the park key.
    int ParkForLogin(const ModuleMessage& msg);
    // Forgets the opens waiting for a login of the windows given `deviceId`, of its `channel`
    // alone unless it is -1.
    void ForgetLoginWaits(int deviceId, int channel);
    // Ends the session's recordings: the plan's always, the operator's when `dataRecord`. With
    // `lost` (its device was lost, nobody stopped it) the operator's recording is only cut: it
    // goes on in a new file when the channel plays again.
    void StopRecordings(CRealSession& session, bool dataRecord, bool lost = false);
    // Tells the application a recording of the session started or stopped (`manual`: the
    // operator's own), with the Pelk_RecordStop it stopped for or goes on after.
    void RaiseRecording(const CRealSession& session, bool started, int why, bool manual) const;
    // The plan recording of the key starts: what it goes on after, once. Session mutex held.
    int TakePlanStop(const QString& key);
    // After the channel's session opened its video: the operator's recording cut by a loss goes
    // on in a new file of its folder. Session mutex held.
    void ResumeManualRecord(CRealSession& session);
    // Gives up each operator's recording that waits for its channel to come back and that
    // `drop` picks (by its key and what it holds): its channel is no longer marked and its end
    // is told, for its window, as the operator's stop of it, so that its tile's button goes off
    // and the record log gets its stop. Session mutex held.
    struct ManualResume;
    void ForgetManualResumes(const std::function<bool(const QString& key, const ManualResume&)>& drop);
    // The operator ended the channel's recording: no loss's recording of it resumes.
    void ForgetManualResume(int deviceId, int channel);
    // Window `window` waits for nothing any more, or shows `keep` now (empty: nothing): the
    // recording of another channel that waited in it does not go on. Session mutex held.
    void ForgetManualResumeIn(int window, const QString& keep = QString());
    static RecordFileCopy CopyOf(const CRealSession& session, bool dataRecord);
    static RecordFileCopy CopyOf(const CRealSession& session, const CRealSession::RecordFile& file, bool dataRecord);
    // After the session opened its video: reports the files its move from another window closed,
    // as a cut reports them; an operator's recording that could not go on is unmarked. Session
    // mutex held.
    void ReportMovedRecordings(CRealSession& session);
    // Reports a closed file; `state` 1 when the recording went on in a new file.
    void PostRecordFileClosed(const CRealSession& session, const RecordFileCopy& file, int state);
    // Cuts the session's recording when it is due; call with the session mutex held.
    void CutIfDue(CRealSession& session, bool dataRecord, int64_t now, int packageMinutes);
    // Ends the operator's recording whose file takes nothing more (`why` a Pelk_RecordStop):
    // a recording that writes nothing is no recording. Session mutex held.
    void EndUnwritableDataRecord(CRealSession& session, int why);
    // Tells that the operator's recording ended by itself, for `why`.
    void TellDataRecordEnded(CRealSession& session, int why);
    // Ends the plan recording of the session (of `key`) whose file refused a write (`error` an
    // errno), as the operator's is ended, and pauses the plan's next start. Session mutex held.
    void EndUnwritableRecord(CRealSession& session, const QString& key, int error);
    // The plan recording of `key` could not make its file in `folder`, whose window folder
    // refuses new files for `reason`: the first failure is logged and told as a stop for
    // PELK_RECORD_STOP_NO_FILE, and the next start waits a longer pause. Session mutex held.
    void RefuseUnwritablePlanFolder(CRealSession& session, const QString& key, const QString& folder,
                                    const QString& reason);
    // Whether the plan recording of `key` into `folder` waits out its pause; a pause for another
    // folder (another disk) is dropped. Session mutex held.
    bool PlanPaused(const QString& key, const QString& folder);
    // The plan recording of `key` failed (again): its next start waits a longer pause.
    void PausePlan(const QString& key, const QString& folder);
    void PostToApp(ModuleMessage& msg) { PostNotification(msg, MODULE_MONITOR); }
    void PostOpenResult(const ModuleMessage& request, int result, bool retry = false);
    // Removes every session of the device, closing those that hold a stream; then calls
    // `closed` with the channel and window of each closed one. The result of the last close,
    // -1 when none was closed.
    // `lost`: the device's connection dropped, and the operator's recordings resume when the
    // channels play again.
    int CloseDeviceSessions(int deviceId, const std::function<void(int channel, int window)>& closed,
                            bool lost = false);

    QMutex m_sessionMutex;
    SessionMap m_sessions;
    // The sessions that wait to be opened again, by the same key; under the session mutex.
    std::map<QString, Reopen> m_reopens;
    // The folders of the operator's recordings a loss cut, by key: each goes on when its channel
    // opens again. Under the session mutex.
    struct ManualResume {
        int deviceId = 0;
        int channel = 0;
        int window = -1; // the window whose Record button shows it
        QString folder;
        int why = PELK_RECORD_STOP_DEVICE_OFFLINE; // what cut it (a Pelk_RecordStop)
    };
    std::map<QString, ManualResume> m_manualResumes;
    // Why each channel's plan recording last stopped when it was not asked to (a Pelk_RecordStop),
    // by key: its next start says what it goes on after. Under the session mutex.
    std::map<QString, int> m_planStops;
    // The plan recordings whose file refused a write, by key, until one of them writes again:
    // how often in a row, when the next start may come (SteadyMs) and into which folder. Under
    // the session mutex.
    struct PlanPause {
        int failures = 0;
        int64_t dueMs = 0;
        QString folder;
    };
    std::map<QString, PlanPause> m_planPauses;
    // The open of each live window that waits for its device's login, by window number: it
    // runs when the login module answers, unless the window was stopped or asked for another
    // channel meanwhile. Module thread only.
    struct LoginWait {
        int parkKey = 0;
        int deviceId = 0;
        int channel = 0;
    };
    std::map<int, LoginWait> m_loginWaits;

    // The record-package thread, started by the first recording; its sleep wakes on stop.
    std::unique_ptr<CMyThread> m_packageThread;
    QMutex m_packageMutex;
    QWaitCondition m_packageWake;
    bool m_packageStop = false;
};
