#pragma once
// The record module: the workers behind scheduled local recording. The disk watch picks the
// first mounted record disk with at least 1 GiB above the leave space and makes this user's
// folder in "<disk>/Records" the record path (a disk may be shared by the desktop users; see
// RecordDisk.h). A ticked disk once seen with a file system mounted at its root and now
// without one (failed, taken out, not mounted at start) is never recorded onto: its empty mount
// folder lies on the volume above. The operator is told which disk it is.
//
// With overwriting allowed the record disk is kept recording whoever fills it, with the GiB
// above the leave space a disk needs to be chosen (the record settings window asks the same of
// a disk): on every pass where what the files being written there will write before the next
// pass would leave that margin or less, the cleaner deletes the oldest recordings of that disk,
// at most kCleanFiles a run, until it is back, no more. Where the recordings cannot give the
// margin back (other data took it), or deleting did not raise the free space (the volume does
// not give back what is deleted), only what the next pass needs above the leave space is
// deleted, so the history is not lost for nothing. Recording stops on the disk (and the operator is told once, naming
// it) only when it has no room and no recording is left to delete. Without overwriting
// recording stops when no disk has room above the leave space.
//
// The plan check, every 5 seconds while recording is allowed, asks the live view to start or
// stop each window's plan recording.
//
// A service of the library's handle stage: it starts once the router runs and stops (its three
// workers woken and joined) before the module threads do, so nothing of it runs after
// Pelk_Client_UnInit. It only ever posts requests; it never touches a session itself.

#include "base/core/CPartSource.h"
#include "base/core/CStoreSource.h"
#include "base/core/IEventSink.h"
#include "devices/IDeviceRecords.h"
#include "media/IRecordSettings.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CMyThread;

class CRecordPlanScheduler;
class CStorageManager;

class CRecordMdl
{
public:
    static constexpr int kPlanCheckMs = 5000;
    static constexpr int kDiskPassMs = 1000;
    static constexpr int kNoDiskPollMs = 5000;
    // Margin above the leave space (MiB) a disk must have to be chosen (the record settings
    // window asks the same of a disk), and to record again after recording stopped for want of
    // room.
    static constexpr int64_t kMarginMb = 1024;
    // What the recordings write before the next pass is taken as the most they wrote in one of
    // the last passes (a key picture or a new file comes in bursts) ...
    static constexpr int kPacePasses = 5;
    // ... and at least this much (MiB), for recordings that are only starting.
    static constexpr int64_t kMinPaceMb = 8;
    // The most recordings the cleaner deletes in one run: a disk far below its margin is brought
    // back over a few passes, not by emptying its history at once.
    static constexpr int kCleanFiles = 10;

    // What the operator is told about record disks. Only kNoRoomLeft is a full disk; every other
    // notice is a disk error: nothing is recorded onto the disk, whatever room it has.
    enum DiskNotice : int {
        kNoRoomLeft = 0,        // recording stopped on the disk: no room above the leave space (and,
                                // with overwriting, no recording left to delete)
        kNotMounted = 2,        // a ticked record disk is not mounted
        kNotShared = 3,         // the disk's "Records" is another user's and not open to this one
        kRecordsLink = 4,       // the disk's "Records" is a link
        kRecordsNoFolder = 5,   // the disk's "Records" is no folder
        kOwnFolderLink = 6,     // this user's folder in "Records" is a link
        kOwnNoFolder = 7,       // this user's folder in "Records" is no folder
        kOwnFolderOthers = 8,   // this user's folder in "Records" is another user's
        kRecordsUnreadable = 9, // the system does not let this user look at "Records"
    };

    // What the workers ask of the rest of the library. DefaultActions posts through the message
    // hub and the record index; the live-view handle that registers the module adds the
    // plan and window actions. Tests put their own.
    struct Actions {
        std::function<void(int wnd, const QString& folder)> startPlan;
        std::function<void(int wnd)> stopPlan;
        std::function<void()> stopAll;
        // Tells the operator with an alarm of this client's own disk of `alarmKind` (disk full or
        // disk error): `disks` names the record disk or disks (", " between them).
        std::function<void(const QString& disks, int alarmKind, int notice)> diskAlarm;
        // Deletes the oldest recordings of the disk, no more than `maxFiles`, until `wantedMb` MiB
        // are freed; the MiB freed (0: no recording was left to delete).
        std::function<int64_t(const QString& root, int64_t wantedMb, int maxFiles)> clean;
        // Finishes and indexes what an earlier run left in a record folder (files changed
        // before the millisecond given); false when it cannot yet (no user's index is open).
        std::function<bool(const QString& folder, qint64 before)> recover;
        // MiB the indexed recordings on the disk hold; unset: as much as the cleaner may want.
        std::function<int64_t(const QString& root)> recordedMb;
        // The paths of the files being written now.
        std::function<QStringList()> recordingFiles;
        // The record disks seen with a file system mounted at their root, kept across runs
        // (read once, written when one is added); unset: kept while the module lives.
        std::function<QStringList()> loadMountPoints;
        std::function<void(const QStringList& roots)> saveMountPoints;
        // Whether the live-view window shows a channel, so its plan would record; unset: yes.
        std::function<bool(int wnd)> windowOpen;
    };
    using LocalNow = std::function<QDateTime()>;

    // What the module uses: where a recovered recording's device is looked up, where the
    // operator is told, the record settings (the folder of manual recordings), the record
    // plans' scheduler (disks, record path, plans) and the logged-in user's record index, where
    // the cleaner deletes the oldest recordings and a recovered recording is indexed.
    struct Parts {
        CPartSource<IDeviceRecords> records;
        CPartSource<IEventSink> events;
        CPartSource<IRecordSettings> settings;
        CPartSource<CRecordPlanScheduler> plans;
        CStoreSource<CStorageManager> index;
    };

    static Actions DefaultActions(const Parts& parts);

    // Starts the disk watch when `start` is set.
    CRecordMdl(Parts parts, Actions actions, LocalNow now = {}, bool start = true);
    // Stops the workers.
    ~CRecordMdl();
    CRecordMdl(const CRecordMdl&) = delete;
    CRecordMdl& operator=(const CRecordMdl&) = delete;

    // Plugs the module in as a handle-stage service (once) that runs with `actions`. The
    // live-view handle does it, with its actions, when the library is loaded, after the
    // handle's own service: services are released in reverse order, so the workers have
    // stopped before the handle goes.
    static void Register(const Parts& parts, const Actions& actions);
    // The running library's module, or null.
    static CRecordMdl* Existing();
    // Where a recording without a folder of its own goes (the operator's, from a live tile):
    // the folder the plans record to, or, before the disk watch chose one, where a plan would
    // go (this user's folder of the first record disk), as `scheduler` keeps them. Empty without
    // a record disk or a scheduler.
    static QString RecordFolder(CRecordPlanScheduler* scheduler);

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
    // What the files being written wrote on each disk since the last pass.
    void MeasurePace(const QStringList& roots, const QStringList& recording);
    // MiB the recordings on the disk will write before the next pass.
    int64_t UpcomingMb(const QString& root) const;
    // Looks at the cleaner's last run once it has ended; `margins` are those of `roots` now.
    void TakeCleanResult(const QStringList& roots, const std::vector<int64_t>& margins, const std::vector<bool>& asked);
    // With overwriting allowed: starts the cleaner where the recordings' next pass does not fit.
    // `margins` are those of `roots` (only disks whose free space was `asked` are cleaned);
    // `target` is the disk the plans record to; `planWaits` is set when a window whose plan
    // applies shows a channel.
    void CleanPass(const QStringList& roots, const std::vector<int64_t>& margins, const std::vector<bool>& asked,
                   const QString& target, const QStringList& recording, bool planWaits);

    const Parts m_parts;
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
    bool m_stoppedFull = false; // recording stopped for want of room and no disk had the margin since
    bool m_mountPointsLoaded = false;
    QSet<QString> m_mountPoints;      // disks seen with a file system mounted at their root
    QSet<QString> m_saidUnmounted;    // disks the operator was told are not mounted, until they are again
    QMap<QString, int> m_saidRefused; // disks the operator was told this user may not record on, and
                                      // the notice, until that changes
    const qint64 m_startedAt;         // milliseconds since 1970: files changed since belong to this run
    QSet<QString> m_recovered;        // record folders looked at for an earlier run's files
    // The cleaner's run: set by the disk watch while the cleaner does not run.
    QString m_cleanRoot;
    int64_t m_cleanWantedMb = 0;
    int64_t m_cleanMarginBefore = 0;
    bool m_cleanPending = false; // a run was started and not looked at since
    std::atomic<int64_t> m_cleanFreedMb{0};
    QSet<QString> m_nothingLeft; // disks whose last run found no recording left to delete
    QSet<QString> m_noGain;      // disks where deleting did not raise the free space
    // What the files being written held at the last pass, and what each disk's recordings wrote
    // in the last passes (MiB, newest last).
    bool m_paceSeen = false;
    std::map<QString, qint64> m_fileBytes;
    std::map<QString, std::deque<int64_t>> m_writtenMb;
};
