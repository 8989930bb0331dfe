#pragma once
// The record module: the workers behind scheduled local recording. The disk watch picks the
// first record disk with more than 1 GiB above the leave space and makes "<disk>/Records" the
// record path; when no disk has space left it stops every plan recording and reports the full
// disk; with overwriting allowed and space running low it starts the cleaner, which deletes the
// ten oldest recordings of the record disks. The plan check, every 5 seconds while recording is
// allowed, asks the live view to start or stop each window's plan recording.
//
// A service of the library's handle stage: it starts once the router runs and stops (its three
// workers woken and joined) before the module threads do, so nothing of it runs after
// Pelk_Client_UnInit. It only ever posts requests; it never touches a session itself.

#include <QDateTime>
#include <QSet>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <functional>
#include <memory>

class CMyThread;

class CRecordMdl {
public:
    static constexpr int kPlanCheckMs = 5000;
    static constexpr int kDiskPassMs = 1000;
    static constexpr int kNoDiskPollMs = 5000;
    // Margin above the leave space (MiB) a disk must have to be chosen (the record settings
    // window asks the same of a disk); at or below it the cleaner runs when overwriting is
    // allowed.
    static constexpr int64_t kMarginMb = 1024;

    // What the workers ask of the rest of the library; the defaults post through the live-view
    // handle, the message hub and the recording index. Tests put their own.
    struct Actions {
        std::function<void(int wnd, const QString& folder)> startPlan;
        std::function<void(int wnd)> stopPlan;
        std::function<void()> stopAll;
        std::function<void()> diskFull;
        std::function<void()> clean;
        // Finishes and indexes what an earlier run left in a record folder (files changed
        // before the second given); false when it cannot yet (no user's index is open).
        std::function<bool(const QString& folder, qint64 before)> recover;
    };
    using LocalNow = std::function<QDateTime()>;

    static Actions DefaultActions();

    // Starts the disk watch when `start` is set.
    explicit CRecordMdl(Actions actions = DefaultActions(), LocalNow now = {}, bool start = true);
    // Stops the workers.
    ~CRecordMdl();
    CRecordMdl(const CRecordMdl&) = delete;
    CRecordMdl& operator=(const CRecordMdl&) = delete;

    // Plugs the module in as a handle-stage service (once). Done when the library is loaded.
    static void Register();
    // The running library's module, or null.
    static CRecordMdl* Existing();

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
    const qint64 m_startedAt;   // seconds since 1970: files changed since belong to this run
    QSet<QString> m_recovered;  // record folders looked at for an earlier run's files
};
