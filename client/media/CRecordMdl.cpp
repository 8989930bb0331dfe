#include "media/CRecordMdl.h"

#include "media/CRecordFileRecovery.h"
#include "media/RecordDisk.h"

#include "api/core/CClientContext.h"
#include "api/core/CComponentRegistry.h"
#include "api/core/CMessageHub.h"
#include "api/core/CMonitorHandle.h"
#include "api/core/CMyThread.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/CStorageManager.h"

#include <QLoggingCategory>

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

[[maybe_unused]] const bool g_recordMdlRegistered = [] {
    CRecordMdl::Register();
    return true;
}();

} // namespace

CRecordMdl::Actions CRecordMdl::DefaultActions()
{
    Actions actions;
    actions.startPlan = [](int wnd, const QString& folder) {
        if (CMonitorHandle* handle = CMonitorHandle::Existing())
            handle->StartPlanRecord(wnd, folder.toUtf8().constData());
    };
    actions.stopPlan = [](int wnd) {
        if (CMonitorHandle* handle = CMonitorHandle::Existing())
            handle->StopPlanRecord(wnd);
    };
    actions.stopAll = [] {
        if (CMonitorHandle* handle = CMonitorHandle::Existing())
            handle->StopAllRecord();
    };
    actions.diskFull = [] {
        CMessageHub* hub = CMessageHub::Existing();
        if (!hub)
            return;
        ModuleMessage note;
        note.code = NOTE_DISK_FULL;
        note.direction = MSG_NOTIFY;
        note.source = MODULE_MONITOR;
        note.destination = MODULE_APP;
        hub->PushModuleMessage(note);
    };
    actions.clean = [] {
        if (auto store = CStorageManager::getInstance())
            store->deleteOldestRecordFiles();
    };
    actions.recover = [](const QString& folder, qint64 before) {
        auto store = CStorageManager::getInstance();
        if (!store)
            return false;
        const CRecordFileRecovery::Result result = CRecordFileRecovery::Run(folder, before, *store);
        qCInfo(lcRecord) << "record folder" << folder << "recovered:" << result.repaired << "repaired,"
                         << result.indexed << "indexed," << result.removed << "removed";
        return true;
    };
    return actions;
}

CRecordMdl::CRecordMdl(Actions actions, LocalNow now, bool start)
    : m_actions(std::move(actions))
    , m_now(now ? std::move(now) : LocalNow([] { return QDateTime::currentDateTime(); }))
    , m_diskThread(std::make_unique<CMyThread>())
    , m_planThread(std::make_unique<CMyThread>())
    , m_cleaner(std::make_unique<CMyThread>())
    , m_startedAt(QDateTime::currentSecsSinceEpoch())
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

void CRecordMdl::Register()
{
    static const bool added = [] {
        // The live-view handle, which the workers post through, is registered first: services
        // are released in reverse order, so the workers have stopped before it goes.
        CMonitorHandle::Register();
        CComponentRegistry::AddService({CComponentRegistry::Stage::Handle,
                                        [] {
                                            if (!g_instance.load())
                                                g_instance.store(new CRecordMdl());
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
    Call(module->m_actions.clean);
}

int CRecordMdl::DiskPass()
{
    CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
    const QStringList roots = scheduler->RecordRoots();
    // Before a plan recording may start in them: the record folders of the disks and the
    // folder of manual recordings.
    QStringList folders;
    for (const QString& root : roots)
        folders.append(record_disk::RecordPathOf(root));
    if (CClientContext* context = CClientContext::Existing())
        folders.append(context->GetRecordPath());
    for (const QString& folder : folders) {
        if (!folder.isEmpty() && !m_recovered.contains(folder) && m_actions.recover &&
            m_actions.recover(folder, m_startedAt))
            m_recovered.insert(folder);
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

    int64_t margin = 0;
    int64_t smallMargin = 0;
    QString chosen;
    for (const QString& root : roots) {
        margin = record_disk::GetFreeSpaceAboveReserve(root, scheduler->m_leaveSpace);
        if (margin >= kMarginMb) {
            chosen = root;
            qCDebug(lcRecord) << "record disk" << root << margin;
            break;
        }
        if (margin >= 1)
            smallMargin = margin;
    }
    const int64_t spare = (smallMargin > 0 && margin < kMarginMb) ? smallMargin : margin;

    if (spare <= 0) {
        scheduler->m_recordingAllowed = false;
        Call(m_actions.stopAll);
        // The operator is told once when recording stops for want of room, not every pass.
        if (!m_saidFull)
            Call(m_actions.diskFull);
        m_saidFull = true;
    } else {
        m_saidFull = false;
    }
    if (scheduler->m_cover && spare <= kMarginMb)
        StartWorker(*m_cleaner);
    if (!chosen.isEmpty()) {
        const QString path = record_disk::RecordPathOf(chosen);
        scheduler->m_recordingAllowed = true;
        if (path != scheduler->m_recordPath) {
            scheduler->m_recordPath = path;
            StartWorker(*m_planThread);
        }
    }
    return kDiskPassMs;
}

void CRecordMdl::PlanPass()
{
    CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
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
