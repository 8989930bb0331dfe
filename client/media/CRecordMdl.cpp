#include "media/CRecordMdl.h"

#include "api/PelkClient.h"

#include "media/CRecordFileRecovery.h"
#include "media/RecordDisk.h"

#include "devices/IDeviceRecords.h"
#include "media/IRecordSettings.h"
#include "base/core/CComponentRegistry.h"
#include "base/core/CMyThread.h"
#include "base/settings/CDataFile.h"
#include "base/settings/ConfigKeys.h"
#include "base/util/CBaseFolder.h"
#include "base/util/CWriteLogThread.h"
#include "base/util/TextUtils.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/CStorageManager.h"
#include "storage/OpenRecordFiles.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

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

struct RefusalNote {
    int notice;
    QString text;
};

// What the operator and the error log are told of a disk this user may not record on.
RefusalNote NoteOf(const QString& root, record_disk::Refusal why)
{
    const QString own = record_disk::RecordPathOf(root);
    switch (why) {
    case record_disk::kRecordsLink:
        return {CRecordMdl::kRecordsLink, QStringLiteral("its Records folder is a link")};
    case record_disk::kRecordsNoFolder:
        return {CRecordMdl::kRecordsNoFolder, QStringLiteral("its Records is no folder")};
    case record_disk::kRecordsClosed:
        return {CRecordMdl::kNotShared, QStringLiteral("its Records folder is another user's and not shared")};
    case record_disk::kOwnFolderLink:
        return {CRecordMdl::kOwnFolderLink, QStringLiteral("this user's folder %1 is a link").arg(own)};
    case record_disk::kOwnNoFolder:
        return {CRecordMdl::kOwnNoFolder, QStringLiteral("this user's folder %1 is no folder").arg(own)};
    case record_disk::kOwnFolderOthers:
        return {CRecordMdl::kOwnFolderOthers, QStringLiteral("this user's folder %1 is another user's").arg(own)};
    case record_disk::kMayRecord:
    case record_disk::kUnreadable:
        break;
    }
    return {CRecordMdl::kRecordsUnreadable, QStringLiteral("its Records folder cannot be looked into")};
}

} // namespace

CRecordMdl::Actions CRecordMdl::DefaultActions(const Parts& parts)
{
    const CPartSource<IDeviceRecords> records = parts.records;
    const CPartSource<IEventSink> events = parts.events;
    const CStoreSource<CStorageManager> index = parts.index;
    Actions actions;
    actions.diskAlarm = [events](const QString& disks, int alarmKind, int notice) {
        IEventSink* hub = events.Get();
        if (!hub)
            return;
        ModuleMessage note;
        note.code = NOTE_DISK_FULL;
        note.direction = MSG_NOTIFY;
        note.source = MODULE_MONITOR;
        note.destination = MODULE_APP;
        note.SetInt(DiskFullSlot::Kind, alarmKind);
        note.SetInt(DiskFullSlot::Notice, notice);
        CopyTextBounded(disks, reinterpret_cast<char*>(note.Area(DiskFullSlot::Disks)),
                        static_cast<int>(DiskFullSlot::DisksSize));
        hub->PushModuleMessage(note);
    };
    actions.clean = [index](const QString& root, int64_t wantedMb, int maxFiles) -> int64_t {
        auto store = index.Get();
        if (!store)
            return 0;
        const CStorageManager::Freed freed = store->freeRecordSpace(
            root, qint64{wantedMb} << 20, open_record_files::Paths() + open_record_files::PlayedPaths(), maxFiles);
        if (freed.files > 0)
            CWriteLogThread::Log(QStringLiteral("record disk %1: %2 oldest recordings deleted (%3 MiB) to make room")
                                     .arg(root)
                                     .arg(freed.files)
                                     .arg(freed.bytes >> 20));
        return (freed.bytes + (qint64{1} << 20) - 1) >> 20;
    };
    actions.recordedMb = [index](const QString& root) -> int64_t {
        auto store = index.Get();
        return store ? store->recordedBytes(root) >> 20 : 0;
    };
    actions.recover = [records, events, index](const QString& folder, qint64 before) {
        auto store = index.Get();
        if (!store)
            return false;
        const CRecordFileRecovery::Result result =
            CRecordFileRecovery::Run(folder, before, *store, [&records](int device) {
                Pelk_DeviceInfo info;
                IDeviceRecords* context = records.Get();
                return context && context->GetDeviceInfo(device, info) ? info.Vendor : -1;
            });
        qCInfo(lcRecord) << "record folder" << folder << "recovered:" << result.repaired << "repaired,"
                         << result.indexed << "indexed," << result.removed << "removed";
        // Nobody heard these recordings stop: the run ended without a quit. Said now, before a
        // plan records into the folder again, each with the end its file tells.
        IEventSink* hub = events.Get();
        for (const CRecordFileRecovery::Cut& cut : result.cut) {
            if (hub)
                hub->RaiseEvent(PELK_EVENT_PLAN_RECORD_STOPPED, cut.device, cut.channel, -1, cut.manual ? 1 : 0,
                                static_cast<intptr_t>(cut.end), PELK_RECORD_STOP_PROGRAM_KILLED);
        }
        return true;
    };
    actions.recordingFiles = [] { return open_record_files::Paths(); };
    actions.loadMountPoints = [] {
        const QSettings settings(CDataFile::SettingsFileName(CBaseFolder::ConfigFile()), QSettings::IniFormat);
        return ConfigKey::RecordMountPoints.Read(settings);
    };
    actions.saveMountPoints = [](const QStringList& roots) {
        if (!CDataFile::MakeOwnerOnlyRegular(CBaseFolder::ConfigFile()))
            return; // a device or a pipe under the settings' name is never written
        QSettings settings(CBaseFolder::ConfigFile(), QSettings::IniFormat);
        ConfigKey::RecordMountPoints.Write(settings, roots);
        settings.sync();
    };
    return actions;
}

CRecordMdl::CRecordMdl(Parts parts, Actions actions, LocalNow now, bool start)
    : m_parts(std::move(parts))
    , m_actions(std::move(actions))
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

void CRecordMdl::Register(const Parts& parts, const Actions& actions)
{
    static const bool added = [&parts, &actions] {
        CComponentRegistry::AddService({CComponentRegistry::Stage::Handle,
                                        [parts, actions] {
                                            if (!g_instance.load())
                                                g_instance.store(new CRecordMdl(parts, actions));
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
    const int64_t freed = module->m_actions.clean
        ? module->m_actions.clean(module->m_cleanRoot, module->m_cleanWantedMb, kCleanFiles)
        : 0;
    module->m_cleanFreedMb.store(freed);
}

QString CRecordMdl::RecordFolder(CRecordPlanScheduler* scheduler)
{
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
    CRecordPlanScheduler* scheduler = m_parts.plans.Get();
    const QStringList roots = scheduler ? scheduler->RecordRoots() : QStringList();
    // Before a plan recording may start in them: the record folders of the disks and the
    // folder of manual recordings.
    QStringList folders;
    for (const QString& root : roots)
        folders << record_disk::RecordPathOf(root) << record_disk::SharedRecordPathOf(root);
    if (IRecordSettings* settings = m_parts.settings.Get())
        folders.append(settings->GetRecordPath());
    for (const QString& folder : folders) {
        if (!folder.isEmpty() && !m_recovered.contains(folder) && m_actions.recover
            && m_actions.recover(folder, m_startedAt))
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

    // A ticked disk that is not mounted has no room: recording onto its empty mount folder would
    // fill the volume above it. Nor has a disk whose free space cannot be asked, and nothing is
    // deleted on it. A folder never seen with a file system of its own is taken as it is.
    if (!m_mountPointsLoaded) {
        m_mountPointsLoaded = true;
        if (m_actions.loadMountPoints) {
            const QStringList known = m_actions.loadMountPoints();
            m_mountPoints = QSet<QString>(known.begin(), known.end());
        }
    }
    bool newMountPoint = false;
    std::vector<int64_t> margins;
    std::vector<bool> mounted;
    std::vector<bool> asked;
    QStringList unmounted;
    std::vector<std::pair<QString, record_disk::Refusal>> refused;
    int64_t margin = 0;
    int64_t smallMargin = 0;
    QString chosen;
    for (const QString& root : roots) {
        int64_t freeMb = 0;
        const bool mountPoint = record_disk::IsMounted(root);
        if (mountPoint && !m_mountPoints.contains(root)) {
            m_mountPoints.insert(root);
            newMountPoint = true;
        }
        const bool there = mountPoint || !m_mountPoints.contains(root);
        // A disk this user may not record on is passed over as one not mounted.
        const record_disk::Refusal why = there ? record_disk::WhyNotRecordOn(root) : record_disk::kMayRecord;
        const bool open = there && why == record_disk::kMayRecord;
        mounted.push_back(open);
        asked.push_back(open && record_disk::GetDiskSpace(freeMb, root, record_disk::kFreeMiB));
        margins.push_back(asked.back() ? freeMb - scheduler->m_leaveSpace : -int64_t{scheduler->m_leaveSpace});
        if (!there)
            unmounted.append(root);
        else if (!open)
            refused.emplace_back(root, why);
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
    if (newMountPoint && m_actions.saveMountPoints) {
        QStringList known(m_mountPoints.begin(), m_mountPoints.end());
        known.sort();
        m_actions.saveMountPoints(known);
    }
    // Each disk found not mounted is told once, until it is mounted again.
    for (const QString& root : unmounted) {
        if (m_saidUnmounted.contains(root))
            continue;
        m_saidUnmounted.insert(root);
        CWriteLogThread::Log(QStringLiteral("record disk %1 is not mounted: nothing is recorded onto it").arg(root));
        Call(m_actions.diskAlarm, root, int{PELK_ALARM_DISK_ERROR}, static_cast<int>(kNotMounted));
    }
    m_saidUnmounted.intersect(QSet<QString>(unmounted.begin(), unmounted.end()));
    // Each disk refused is told once, until it is refused for another reason or taken again.
    QMap<QString, int> saidRefused;
    for (const auto& [root, why] : refused) {
        const RefusalNote note = NoteOf(root, why);
        saidRefused.insert(root, note.notice);
        if (m_saidRefused.value(root, -1) == note.notice)
            continue;
        CWriteLogThread::Log(QStringLiteral("record disk %1: %2: nothing is recorded onto it").arg(root, note.text));
        Call(m_actions.diskAlarm, root, int{PELK_ALARM_DISK_ERROR}, note.notice);
    }
    m_saidRefused = std::move(saidRefused);

    // The disk the plans record to: the chosen one, else the one of the record path, else the
    // first mounted one.
    QString target = chosen;
    if (target.isEmpty())
        target = CRecordPlanScheduler::RootOf(scheduler->m_recordPath, roots);
    for (std::size_t i = 0; target.isEmpty() && i < mounted.size(); ++i) {
        if (mounted[i])
            target = roots[static_cast<int>(i)];
    }
    if (target.isEmpty())
        target = roots.front();
    const int at = static_cast<int>(roots.indexOf(target));
    const int64_t targetMargin = margins[static_cast<std::size_t>(at)];
    const bool targetMounted = mounted[static_cast<std::size_t>(at)];
    const bool targetAsked = asked[static_cast<std::size_t>(at)];
    const bool cover = scheduler->m_cover;
    if (cover)
        TakeCleanResult(roots, margins, asked);

    // Without overwriting recording stops when no disk has room above the leave space. With it,
    // the disk the plans record to goes on while recordings are left to delete there; once it
    // stopped, recording starts again only on a disk with the margin, as without.
    bool stop = spare <= 0;
    QString full = target;
    if (cover) {
        const bool exhausted = targetMargin <= 0 && m_nothingLeft.contains(target);
        stop = chosen.isEmpty() && (m_stoppedFull || !targetAsked || exhausted);
    } else {
        QStringList withoutRoom;
        for (std::size_t i = 0; i < margins.size(); ++i) {
            if (mounted[i])
                withoutRoom.append(roots[static_cast<int>(i)]);
        }
        full = withoutRoom.join(QStringLiteral(", "));
    }
    if (stop) {
        scheduler->m_recordingAllowed = false;
        Call(m_actions.stopAll);
        // The operator is told once when recording stops for want of room, not every pass; a
        // disk that is not mounted was named already.
        if (!m_stoppedFull && !full.isEmpty() && (!cover || targetMounted)) {
            CWriteLogThread::Log(QStringLiteral("recording stopped: no room above the leave space on %1").arg(full));
            Call(m_actions.diskAlarm, full, int{PELK_ALARM_DISK_FULL}, static_cast<int>(kNoRoomLeft));
        }
        m_stoppedFull = true;
    } else {
        m_stoppedFull = false;
    }
    // With overwriting a disk the plans recorded to, or the first one after a restart, records
    // on while the recordings on it make the room.
    const QString recordOn = !chosen.isEmpty() ? chosen : (cover && !stop ? target : QString());
    if (!recordOn.isEmpty()) {
        const QString path = record_disk::RecordPathOf(recordOn);
        scheduler->m_recordingAllowed = true;
        if (path != scheduler->m_recordPath) {
            scheduler->m_recordPath = path;
            StartWorker(*m_planThread);
        }
    }
    lock.unlock();
    if (cover) {
        const QStringList recording = m_actions.recordingFiles ? m_actions.recordingFiles() : QStringList();
        MeasurePace(roots, recording);
        CleanPass(roots, margins, asked, target, recording, planWaits);
    }
    return kDiskPassMs;
}

void CRecordMdl::MeasurePace(const QStringList& roots, const QStringList& recording)
{
    // A file seen at the last pass wrote what it grew by; a new one all it holds. The files open
    // when the watch first looks wrote before it.
    std::map<QString, qint64> bytes;
    std::map<QString, qint64> written;
    for (const QString& path : recording) {
        const qint64 size = QFileInfo(path).size();
        bytes[path] = size;
        const auto before = m_fileBytes.find(path);
        const qint64 grown = !m_paceSeen  ? 0
            : before == m_fileBytes.end() ? size
                                          : std::max<qint64>(size - before->second, 0);
        const QString root = CRecordPlanScheduler::RootOf(path, roots);
        if (!root.isEmpty())
            written[root] += grown;
    }
    m_fileBytes = std::move(bytes);
    m_paceSeen = true;
    for (const QString& root : roots) {
        std::deque<int64_t>& last = m_writtenMb[root];
        last.push_back((written[root] + (qint64{1} << 20) - 1) >> 20);
        while (last.size() > static_cast<std::size_t>(kPacePasses))
            last.pop_front();
    }
}

int64_t CRecordMdl::UpcomingMb(const QString& root) const
{
    int64_t most = kMinPaceMb;
    const auto it = m_writtenMb.find(root);
    if (it != m_writtenMb.end()) {
        for (int64_t mb : it->second)
            most = std::max(most, mb);
    }
    return most;
}

void CRecordMdl::TakeCleanResult(const QStringList& roots, const std::vector<int64_t>& margins,
                                 const std::vector<bool>& asked)
{
    if (!m_cleanPending || m_cleaner->isRunning())
        return;
    m_cleanPending = false;
    const int64_t freed = m_cleanFreedMb.load();
    if (freed > 0) {
        m_nothingLeft.remove(m_cleanRoot);
        // The free space grew by about what was deleted, less what the recordings wrote
        // meanwhile, unless the volume does not give it back (the files are held elsewhere).
        const int at = static_cast<int>(roots.indexOf(m_cleanRoot));
        if (at < 0 || !asked[static_cast<std::size_t>(at)])
            return;
        const int64_t gained = margins[static_cast<std::size_t>(at)] - m_cleanMarginBefore;
        if (2 * (gained + UpcomingMb(m_cleanRoot)) >= freed) {
            m_noGain.remove(m_cleanRoot);
        } else if (!m_noGain.contains(m_cleanRoot)) {
            CWriteLogThread::Log(QStringLiteral("record disk %1: %2 MiB deleted, the free space grew by %3 MiB: only "
                                                "what the recordings need is deleted")
                                     .arg(m_cleanRoot)
                                     .arg(freed)
                                     .arg(gained));
            m_noGain.insert(m_cleanRoot);
        }
        return;
    }
    if (!m_nothingLeft.contains(m_cleanRoot))
        CWriteLogThread::Log(QStringLiteral("record disk %1: no recording is left to delete").arg(m_cleanRoot));
    m_nothingLeft.insert(m_cleanRoot);
}

void CRecordMdl::CleanPass(const QStringList& roots, const std::vector<int64_t>& margins,
                           const std::vector<bool>& asked, const QString& target, const QStringList& recording,
                           bool planWaits)
{
    if (m_cleaner->isRunning())
        return;
    for (int i = 0; i < roots.size(); ++i) {
        const QString& root = roots[i];
        const int64_t margin = margins[static_cast<std::size_t>(i)];
        if (!asked[static_cast<std::size_t>(i)])
            continue;
        if (margin >= kMarginMb) {
            m_nothingLeft.remove(root);
            m_noGain.remove(root);
        }
        // Room is made only for a recording: a file being written there, or a window about to
        // record there by plan.
        bool needed = planWaits && root == target;
        for (const QString& path : recording) {
            if (needed)
                break;
            needed = !CRecordPlanScheduler::RootOf(path, {root}).isEmpty();
        }
        // The disk keeps after the next pass the margin it would be chosen with, where the
        // recordings can give it back and deleting raises the free space; else only the next
        // pass is made room for.
        if (!needed)
            continue;
        int64_t keep = UpcomingMb(root);
        if (margin < keep + kMarginMb && !m_noGain.contains(root)
            && (!m_actions.recordedMb || m_actions.recordedMb(root) >= keep + kMarginMb - margin))
            keep += kMarginMb;
        if (margin >= keep)
            continue;
        m_cleanRoot = root;
        m_cleanWantedMb = keep - margin;
        m_cleanMarginBefore = margin;
        m_cleanFreedMb.store(0);
        m_cleanPending = true;
        StartWorker(*m_cleaner);
        return; // one disk a run
    }
}

void CRecordMdl::PlanPass()
{
    CRecordPlanScheduler* scheduler = m_parts.plans.Get();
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
