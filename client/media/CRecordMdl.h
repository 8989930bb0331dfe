#pragma once
// The record module: the workers behind scheduled local recording. The disk watch picks the
// first record disk with at least 1 GiB above the leave space and makes "<disk>/Records" the
// record path; when no disk has space left it stops every plan recording and tells the
// operator which disks are full.
//
// With overwriting allowed, a disk with less than 1 GiB above the leave space gets room made
// only while a recording needs it: a file is being written to it, or it is the disk the plans
// record to and a window whose plan applies now shows a channel. The cleaner then deletes the
// oldest recordings of that disk until the margin is back (and a little more), no more. When
// deleting does not help (the free space did not grow by what was deleted, other data took
// more room than the recordings since the disk last had room, or nothing is left to delete),
// the module stops deleting on that disk and tells the operator, until the disk has the margin
// again.
//
// The plan check, every 5 seconds while recording is allowed, asks the live view to start or
// stop each window's plan recording.
//
// A service of the library's handle stage: it starts once the router runs and stops (its three
// workers woken and joined) before the module threads do, so nothing of it runs after
// Pelk_Client_UnInit. It only ever posts requests; it never touches a session itself.

#include <QDateTime>
#include <QSet>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CMyThread;

class CRecordMdl {
public:
    static constexpr int kPlanCheckMs = 5000;
    static constexpr int kDiskPassMs = 1000;
    static constexpr int kNoDiskPollMs = 5000;
    // Margin above the leave space (MiB) a disk must have to be chosen (the record settings
    // window asks the same of a disk); below it the cleaner makes room when overwriting is
    // allowed and a recording needs it.
    static constexpr int64_t kMarginMb = 1024;
    // The cleaner makes this much more room than the margin, so that it does not run again for
    // every MiB recorded.
    static constexpr int64_t kCleanSlackMb = 256;
    // Between two runs of the cleaner on a disk, the room taken may exceed twice what the
    // recordings grew by this much before it counts as taken by other data.
    static constexpr int64_t kForeignToleranceMb = 256;
    // How often the disk watch notes how a disk with room stands, to tell later who took it.
    static constexpr qint64 kBaselineRefreshSeconds = 30;

    // What the operator is told about record disks.
    enum DiskNotice : int {
        kNoRoomLeft = 0,          // recording stopped: no record disk has room above the leave space
        kDeletingDoesNotHelp = 1, // overwriting stopped on the disk: deleting recordings makes no room
    };

    // What the workers ask of the rest of the library. DefaultActions posts through the message
    // hub and the recording index; the live-view handle that registers the module adds the
    // plan and window actions. Tests put their own.
    struct Actions {
        std::function<void(int wnd, const QString& folder)> startPlan;
        std::function<void(int wnd)> stopPlan;
        std::function<void()> stopAll;
        // Tells the operator: `disks` names the record disk or disks (", " between them).
        std::function<void(const QString& disks, int notice)> diskFull;
        // Deletes the oldest recordings of the disk until `wantedMb` MiB are freed; the MiB freed.
        std::function<int64_t(const QString& root, int64_t wantedMb)> clean;
        // Finishes and indexes what an earlier run left in a record folder (files changed
        // before the millisecond given); false when it cannot yet (no user's index is open).
        std::function<bool(const QString& folder, qint64 before)> recover;
        // The paths of the files being written now.
        std::function<QStringList()> recordingFiles;
        // The MiB of the recordings on the disk, indexed and being written; unset: not known.
        std::function<int64_t(const QString& root)> recordedMb;
        // Whether the live-view window shows a channel, so its plan would record; unset: yes.
        std::function<bool(int wnd)> windowOpen;
    };
    using LocalNow = std::function<QDateTime()>;

    static Actions DefaultActions();

    // Starts the disk watch when `start` is set.
    explicit CRecordMdl(Actions actions = DefaultActions(), LocalNow now = {}, bool start = true);
    // Stops the workers.
    ~CRecordMdl();
    CRecordMdl(const CRecordMdl&) = delete;
    CRecordMdl& operator=(const CRecordMdl&) = delete;

    // Plugs the module in as a handle-stage service (once) that runs with `actions`. The
    // live-view handle does it, with its actions, when the library is loaded, after the
    // handle's own service: services are released in reverse order, so the workers have
    // stopped before the handle goes.
    static void Register(const Actions& actions);
    // The running library's module, or null.
    static CRecordMdl* Existing();
    // Where a recording without a folder of its own goes (the operator's, from a live tile):
    // the folder the plans record to, or, before the disk watch chose one, where a plan would
    // go ("Records" of the first record disk). Empty without a record disk.
    static QString RecordFolder();

    // Sets the stop flag, wakes every worker from its sleep and waits for all three.
    void stopRecordThread();

    // One pass of the disk watch, after the record folders not looked at yet were recovered;
    // the pause before the next one (ms). Tests call it directly.
    int DiskPass();
    // One pass of the plan check.
    void PlanPass();
    bool CleanerRunning() const;
    bool PlanThreadRunning() const;

private:
    static void DiskLoop(void* self);
    static void PlanLoop(void* self);
    static void CleanerRun(void* self);
    // Sleeps `ms` unless the stop comes first; false once stopped.
    bool Pause(int ms);
    void StartWorker(CMyThread& worker);
    // With overwriting allowed: looks at what the last run of the cleaner did and starts the
    // next where a recording needs room. `margins` are those of `roots`; `target` is the disk
    // the plans record to; `planWaits` is set when a window whose plan applies shows a channel.
    void CleanPass(const QStringList& roots, const std::vector<int64_t>& margins, const QString& target,
                   const QStringList& recording, bool planWaits);
    // Stops deleting on the disk and tells the operator.
    void GiveUpCleaning(const QString& root, const QString& why);

    Actions m_actions;
    LocalNow m_now;
    std::unique_ptr<CMyThread> m_diskThread;
    std::unique_ptr<CMyThread> m_planThread;
    std::unique_ptr<CMyThread> m_cleaner;
    QMutex m_stopMutex;
    QWaitCondition m_stopWake;
    bool m_stop = false;
    // Disk watch only.
    bool m_sawDisks = false;
    bool m_saidFull = false;    // the disk-full notice went out and no disk had room since
    const qint64 m_startedAt;   // milliseconds since 1970: files changed since belong to this run
    QSet<QString> m_recovered;  // record folders looked at for an earlier run's files
    // The cleaner's run: set by the disk watch while the cleaner does not run.
    QString m_cleanRoot;
    int64_t m_cleanWantedMb = 0;
    int64_t m_cleanMarginBefore = 0;
    bool m_cleanPending = false; // a run was started and not looked at since
    std::atomic<int64_t> m_cleanFreedMb{0};
    // How a disk stood when it last had room: after a run of the cleaner that helped, or on a
    // pass that found it with its margin (looked at again every kBaselineRefreshSeconds). The
    // room taken since is set against what the recordings grew by.
    struct Baseline {
        int64_t margin = 0;
        int64_t recordedMb = -1; // -1: not known
        qint64 at = 0;           // seconds since 1970
    };
    std::map<QString, Baseline> m_baselines;
    QSet<QString> m_givenUp;    // disks where deleting did not help, until they have the margin again
};
