#include "media/CRecordMdl.h"

#include "media/CRecordFileRecovery.h"
#include "media/RecordDisk.h"

#include "devices/IDeviceRecords.h"
#include "media/IRecordSettings.h"
#include "base/core/CHandedPart.h"
#include "base/core/CComponentRegistry.h"
#include "base/core/CMessageHub.h"
#include "base/core/CMyThread.h"
#include "base/util/CWriteLogThread.h"
#include "base/util/TextUtils.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/CStorageManager.h"
#include "storage/OpenRecordFiles.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <vector>

Q_LOGGING_CATEGORY(lcRecord, "pelk.media.record", QtInfoMsg)

namespace {

constexpr unsigned long kStopWarnMs = 5000;

std::atomic<CRecordMdl*> g_instance{nullptr};

template <typename Function, typename... Args>
void Call(const Function& function, Args&&... args)
{
    if (function)
        function(std::forward<Args>(args)...);
}

} // namespace

CRecordMdl::Actions CRecordMdl::DefaultActions()
{
    Actions actions;
    actions.diskFull = [](const QString& disks, int notice) {
        CMessageHub* hub = CMessageHub::Existing();
        if (!hub)
            return;
        ModuleMessage note;
        note.code = NOTE_DISK_FULL;
        note.direction = MSG_NOTIFY;
        note.source = MODULE_MONITOR;
        note.destination = MODULE_APP;
        note.SetInt(DiskFullSlot::Notice, notice);
        CopyTextBounded(disks, reinterpret_cast<char*>(note.Area(DiskFullSlot::Disks)),
                        static_cast<int>(DiskFullSlot::DisksSize));
        hub->PushModuleMessage(note);
    };
    actions.clean = [](const QString& root, int64_t wantedMb) -> int64_t {
        auto store = CHandedStore<CStorageManager>::Get();
        if (!store)
            return 0;
        const CStorageManager::Freed freed =
            store->freeRecordSpace(root, qint64{wantedMb} << 20, open_record_files::Paths());
        CWriteLogThread::Log(QStringLiteral("record disk %1: %2 oldest recordings deleted (%3 MiB) to make room")
                                 .arg(root)
                                 .arg(freed.files)
                                 .arg(freed.bytes >> 20));
        return (freed.bytes + (qint64{1} << 20) - 1) >> 20;
    };
    actions.recover = [](const QString& folder, qint64 before) {
        auto store = CHandedStore<CStorageManager>::Get();
        if (!store)
            return false;
        const CRecordFileRecovery::Result result =
            CRecordFileRecovery::Run(folder, before, *store, [](int device) {
                Pelk_DeviceInfo info;
                IDeviceRecords* context = CHandedPart<IDeviceRecords>::Get();
                return context && context->GetDeviceInfo(device, info) ? info.Vendor : -1;
            });
        qCInfo(lcRecord) << "record folder" << folder << "recovered:" << result.repaired << "repaired,"
                         << result.indexed << "indexed," << result.removed << "removed";
        return true;
    };
    actions.recordingFiles = [] { return open_record_files::Paths(); };
    actions.recordedMb = [](const QString& root) -> int64_t {
        auto store = CHandedStore<CStorageManager>::Get();
        if (!store)
            return -1;
        qint64 bytes = store->recordedBytes(root);
        for (const QString& path : open_record_files::Paths()) {
            if (!CRecordPlanScheduler::RootOf(path, {root}).isEmpty())
                bytes += QFileInfo(path).size();
        }
        return bytes >> 20;
    };
    return actions;
}

CRecordMdl::CRecordMdl(Actions actions, LocalNow now, bool start)
    : m_actions(std::move(actions))
    , m_now(now ? std::move(now) : LocalNow([] { return QDateTime::currentDateTime(); }))
    , m_diskThread(std::make_unique<CMyThread>())
    , m_planThread(std::make_unique<CMyThread>())
    , m_cleaner(std::make_unique<CMyThread>())
    , m_startedAt(QDateTime::currentMSecsSinceEpoch())
{
    m_diskThread->SetThreadFunc(&CRecordMdl::DiskLoop, this);
    m_planThread->SetThreadFunc(&CRecordMdl::PlanLoop, this);
    m_cleaner->SetThreadFunc(&CRecordMdl::CleanerRun, this);
    if (start)
        StartWorker(*m_diskThread);
}

CRecordMdl::~CRecordMdl()
{
    stopRecordThread();
}

void CRecordMdl::Register(const Actions& actions)
{
    static const bool added = [&actions] {
        CComponentRegistry::AddService({CComponentRegistry::Stage::Handle,
                                        [actions] {
                                            if (!g_instance.load())
                                                g_instance.store(new CRecordMdl(actions));
                                        },
                                        [] { delete g_instance.exchange(nullptr); }});
        return true;
    }();
    (void)added;
}

CRecordMdl* CRecordMdl::Existing()
{
    return g_instance.load();
}

void CRecordMdl::stopRecordThread()
{
    {
        QMutexLocker lock(&m_stopMutex);
        m_stop = true;
        m_stopWake.wakeAll();
    }
    WaitForThreadEnd(*m_diskThread, kStopWarnMs, "record disk thread");
    WaitForThreadEnd(*m_planThread, kStopWarnMs, "record plan thread");
    WaitForThreadEnd(*m_cleaner, kStopWarnMs, "record cleaner");
}

bool CRecordMdl::Pause(int ms)
{
    QMutexLocker lock(&m_stopMutex);
    if (!m_stop && ms > 0)
        m_stopWake.wait(&m_stopMutex, static_cast<unsigned long>(ms));
    return !m_stop;
}

void CRecordMdl::StartWorker(CMyThread& worker)
{
    // Under the stop lock, so that no worker starts after the stop has looked at them all.
    QMutexLocker lock(&m_stopMutex);
    if (!m_stop && !worker.isRunning())
        worker.start(QThread::InheritPriority);
}

bool CRecordMdl::CleanerRunning() const
{
    return m_cleaner->isRunning();
}

bool CRecordMdl::PlanThreadRunning() const
{
    return m_planThread->isRunning();
}

void CRecordMdl::DiskLoop(void* self)
{
    auto* module = static_cast<CRecordMdl*>(self);
    while (module->Pause(0)) {
        if (!module->Pause(module->DiskPass()))
            break;
    }
}

void CRecordMdl::PlanLoop(void* self)
{
    auto* module = static_cast<CRecordMdl*>(self);
    while (module->Pause(kPlanCheckMs))
        module->PlanPass();
}

void CRecordMdl::CleanerRun(void* self)
{
    auto* module = static_cast<CRecordMdl*>(self);
    // The disk watch set the run up before it started the worker and leaves it alone until
    // the worker has ended.
    const int64_t freed = module->m_actions.clean ? module->m_actions.clean(module->m_cleanRoot, module->m_cleanWantedMb)
                                                  : 0;
    module->m_cleanFreedMb.store(freed);
}

QString CRecordMdl::RecordFolder()
{
    CRecordPlanScheduler* scheduler = CHandedPart<CRecordPlanScheduler>::Get();
    if (!scheduler)
        return QString();
    const QStringList roots = scheduler->RecordRoots();
    if (roots.isEmpty())
        return QString();
    QMutexLocker lock(&scheduler->Mutex());
    // A record path of a disk no longer in the list is not used: the operator unticked it.
    if (!CRecordPlanScheduler::RootOf(scheduler->m_recordPath, roots).isEmpty())
        return scheduler->m_recordPath;
    return record_disk::RecordPathOf(roots.front());
}

int CRecordMdl::DiskPass()
{
    CRecordPlanScheduler* scheduler = CHandedPart<CRecordPlanScheduler>::Get();
    const QStringList roots = scheduler ? scheduler->RecordRoots() : QStringList();
    // Before a plan recording may start in them: the record folders of the disks and the
    // folder of manual recordings.
    QStringList folders;
    for (const QString& root : roots)
        folders.append(record_disk::RecordPathOf(root));
    if (IRecordSettings* settings = CHandedPart<IRecordSettings>::Get())
        folders.append(settings->GetRecordPath());
    for (const QString& folder : folders) {
        if (!folder.isEmpty() && !m_recovered.contains(folder) && m_actions.recover &&
            m_actions.recover(folder, m_startedAt))
            m_recovered.insert(folder);
    }

    // What may need room: the files being written, and the windows whose plan applies now.
    std::vector<int> planned;
    {
        QMutexLocker lock(&scheduler->Mutex());
        const QDateTime now = m_now();
        for (const auto& [wnd, plan] : scheduler->m_plans) {
            if (plan->Applies(now))
                planned.push_back(wnd);
        }
    }
    bool planWaits = false;
    for (int wnd : planned) {
        if (!m_actions.windowOpen || m_actions.windowOpen(wnd)) {
            planWaits = true;
            break;
        }
    }

    QMutexLocker lock(&scheduler->Mutex());
    if (roots.isEmpty()) {
        if (m_sawDisks) {
            m_sawDisks = false;
            scheduler->m_recordingAllowed = false;
            Call(m_actions.stopAll);
        }
        return kNoDiskPollMs;
    }
    m_sawDisks = true;

    std::vector<int64_t> margins;
    int64_t margin = 0;
    int64_t smallMargin = 0;
    QString chosen;
    for (const QString& root : roots) {
        margins.push_back(record_disk::GetFreeSpaceAboveReserve(root, scheduler->m_leaveSpace));
        if (!chosen.isEmpty())
            continue;
        margin = margins.back();
        if (margin >= kMarginMb) {
            chosen = root;
            qCDebug(lcRecord) << "record disk" << root << margin;
            continue;
        }
        if (margin >= 1)
            smallMargin = margin;
    }
    const int64_t spare = (smallMargin > 0 && margin < kMarginMb) ? smallMargin : margin;

    if (spare <= 0) {
        scheduler->m_recordingAllowed = false;
        Call(m_actions.stopAll);
        // The operator is told once when recording stops for want of room, not every pass.
        if (!m_saidFull) {
            CWriteLogThread::Log(QStringLiteral("recording stopped: no room above the leave space on %1")
                                     .arg(roots.join(QStringLiteral(", "))));
            if (m_actions.diskFull)
                m_actions.diskFull(roots.join(QStringLiteral(", ")), kNoRoomLeft);
        }
        m_saidFull = true;
    } else {
        m_saidFull = false;
    }
    // The disk the plans record to: the chosen one, else the one of the record path.
    QString target = chosen;
    if (target.isEmpty())
        target = CRecordPlanScheduler::RootOf(scheduler->m_recordPath, roots);
    if (target.isEmpty())
        target = roots.front();
    const bool cover = scheduler->m_cover;
    if (!chosen.isEmpty()) {
        const QString path = record_disk::RecordPathOf(chosen);
        scheduler->m_recordingAllowed = true;
        if (path != scheduler->m_recordPath) {
            scheduler->m_recordPath = path;
            StartWorker(*m_planThread);
        }
    }
    lock.unlock();
    if (cover) {
        const QStringList recording = m_actions.recordingFiles ? m_actions.recordingFiles() : QStringList();
        CleanPass(roots, margins, target, recording, planWaits);
    }
    return kDiskPassMs;
}

void CRecordMdl::CleanPass(const QStringList& roots, const std::vector<int64_t>& margins, const QString& target,
                           const QStringList& recording, bool planWaits)
{
    if (m_cleaner->isRunning())
        return;
    const auto recordedMb = [this](const QString& root) -> int64_t {
        return m_actions.recordedMb ? m_actions.recordedMb(root) : -1;
    };
    // What the last run did, once it is done: the free space must have grown by about what it
    // deleted (recordings go on meanwhile), or the disk must have its margin again.
    if (m_cleanPending) {
        m_cleanPending = false;
        const int at = static_cast<int>(roots.indexOf(m_cleanRoot));
        if (at >= 0) {
            const int64_t now = margins[static_cast<std::size_t>(at)];
            const int64_t freed = m_cleanFreedMb.load();
            const int64_t gained = now - m_cleanMarginBefore;
            if (freed <= 0) {
                GiveUpCleaning(m_cleanRoot, QStringLiteral("no recording is left to delete"));
            } else if (2 * gained < freed && now < kMarginMb) {
                GiveUpCleaning(m_cleanRoot, QStringLiteral("%1 MiB deleted, the free space grew by %2 MiB")
                                                .arg(freed)
                                                .arg(gained));
            } else {
                m_baselines[m_cleanRoot] = {now, recordedMb(m_cleanRoot), QDateTime::currentSecsSinceEpoch()};
            }
        }
    }
    for (int i = 0; i < roots.size(); ++i) {
        const QString& root = roots[i];
        const int64_t margin = margins[static_cast<std::size_t>(i)];
        // A disk that has its margin again (the operator made room) is cleaned again when it
        // needs it.
        if (margin >= kMarginMb) {
            m_givenUp.remove(root);
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            Baseline& baseline = m_baselines[root];
            if (m_actions.recordedMb
                && (baseline.recordedMb < 0 || now - baseline.at >= kBaselineRefreshSeconds || now < baseline.at))
                baseline = {margin, recordedMb(root), now};
            continue;
        }
        if (m_givenUp.contains(root))
            continue;
        bool needed = planWaits && root == target;
        for (const QString& path : recording) {
            if (needed)
                break;
            needed = !CRecordPlanScheduler::RootOf(path, {root}).isEmpty();
        }
        if (!needed)
            continue;
        // Room that other data took since the disk last had room is not for the recordings to
        // give.
        const auto last = m_baselines.find(root);
        if (last != m_baselines.end() && last->second.recordedMb >= 0) {
            const int64_t recorded = recordedMb(root);
            const int64_t taken = last->second.margin - margin;
            const int64_t grown = recorded >= 0 ? std::max<int64_t>(recorded - last->second.recordedMb, 0) : taken;
            if (taken > 2 * grown + kForeignToleranceMb) {
                GiveUpCleaning(root, QStringLiteral("%1 MiB were taken since the disk last had room, the recordings "
                                                    "grew by %2 MiB")
                                         .arg(taken)
                                         .arg(grown));
                continue;
            }
        }
        m_cleanRoot = root;
        m_cleanWantedMb = kMarginMb + kCleanSlackMb - margin;
        m_cleanMarginBefore = margin;
        m_cleanFreedMb.store(0);
        m_cleanPending = true;
        StartWorker(*m_cleaner);
        return; // one disk a run
    }
}

void CRecordMdl::GiveUpCleaning(const QString& root, const QString& why)
{
    m_givenUp.insert(root);
    m_baselines.erase(root);
    CWriteLogThread::Log(QStringLiteral("record disk %1: overwriting stopped, deleting recordings makes no room (%2)")
                             .arg(root, why));
    if (m_actions.diskFull)
        m_actions.diskFull(root, kDeletingDoesNotHelp);
}

void CRecordMdl::PlanPass()
{
    CRecordPlanScheduler* scheduler = CHandedPart<CRecordPlanScheduler>::Get();
    if (!scheduler)
        return;
    std::vector<std::shared_ptr<CRecordPlanItem>> plans;
    QString path;
    {
        QMutexLocker lock(&scheduler->Mutex());
        if (!scheduler->m_recordingAllowed)
            return;
        path = scheduler->m_recordPath;
        for (const auto& [wnd, plan] : scheduler->m_plans)
            plans.push_back(plan);
    }
    const QDateTime now = m_now();
    for (const auto& plan : plans) {
        const int wnd = plan->Plan().Wnd;
        if (plan->Applies(now) && !path.isEmpty())
            Call(m_actions.startPlan, wnd, path);
        else
            Call(m_actions.stopPlan, wnd);
    }
}
