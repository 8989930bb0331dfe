// Exports of tours, view projects, media folders, record settings, record plans and alarm
// settings, and the load steps that bring these stores in after a login.
#include "api/PelkClient.h"
#include "exports/ClientLifecycle.h"

#include "base/util/CBaseFolder.h"
#include "handles/CClientContext.h"
#include "base/core/CMessageHub.h"
#include "handles/CMonitorHandle.h"
#include "base/core/CPlayWindow.h"
#include "base/util/TextUtils.h"
#include "base/settings/CDataFile.h"
#include "base/settings/ConfigKeys.h"
#include "storage/CAlarmSettingsCache.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/CStorageManager.h"
#include "storage/CTourInfoManager.h"
#include "storage/CViewProjectInfoManager.h"

#include <QMutexLocker>
#include <QSettings>
#include <QStringList>

namespace {

// The settings file of the user's data folder (the base folder before any login).
QString UserConfigFile()
{
    QString folder;
    // The context is used only if there is one already; with none, or with one that has no data
    // folder yet, the base folder is taken below.
    if (CClientContext* context = CClientContext::Existing())
        folder = context->GetDataDir();
    if (folder.isEmpty())
        folder = CBaseFolder::Path();
    return ConfigKey::FileIn(folder);
}

// The record settings saved in the user's config.ini go into the scheduler.
void LoadRecordSettings()
{
    // The values are read from the file before the lock is taken, so threads waiting for the
    // scheduler are not held up by disk access.
    const QSettings settings(CDataFile::SettingsFileName(UserConfigFile()), QSettings::IniFormat);
    const bool cover = ConfigKey::RecordIsCover.Read(settings);
    const int leaveSpace = ConfigKey::RecordLeaveSpace.Read(settings);
    const int packageTime = ConfigKey::RecordPackageTime.Read(settings);
    const QStringList disks = ConfigKey::RecordDisks.Read(settings);
    CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
    // The four settings change under one lock, so a reader that takes the same mutex never sees a
    // mix of old and new values.
    QMutexLocker lock(&scheduler->Mutex());
    scheduler->m_cover = cover;
    scheduler->m_leaveSpace = leaveSpace;
    scheduler->m_packageTime = packageTime;
    // The list is emptied first; otherwise the disks of the previous user would stay in front of
    // the new ones.
    scheduler->m_disks.clear();
    for (const QString& disk : disks)
        scheduler->m_disks.push_back(disk.toStdString());
}

// Registers the stores of this file with the client context's load pass, once, when the
// library is loaded.
struct StoreRegistration {
    // Each store is described by a load step, an optional open function that receives the data
    // folder, and a load function that reads the contents. The context runs them during its load
    // pass; nothing is opened here.
    StoreRegistration()
    {
        CClientContext::UserStore views;
        views.step = CClientContext::StepProjects;
        views.open = [](const QString& dataDir, int) { CViewProjectInfoManager::openInstance(dataDir, HubEvents()); };
        // The instance is fetched again at load time and tested, since there may be none to read
        // into.
        views.load = [] {
            if (auto store = CViewProjectInfoManager::getInstance())
                store->readAllViewProjects();
        };
        CClientContext::AddUserStore(views);

        CClientContext::UserStore tours;
        // Tours share the step of the view projects.
        tours.step = CClientContext::StepProjects;
        tours.open = [](const QString& dataDir, int) { CTourInfoManager::openInstance(dataDir); };
        tours.load = [] {
            if (auto store = CTourInfoManager::getInstance())
                store->readAllTourProjects();
        };
        CClientContext::AddUserStore(tours);

        CClientContext::UserStore recordSettings;
        // The record settings have no open function, because the scheduler is a singleton and the
        // file is located by UserConfigFile at the time of loading.
        recordSettings.step = CClientContext::StepPaths;
        recordSettings.load = &LoadRecordSettings;
        CClientContext::AddUserStore(recordSettings);

        CClientContext::UserStore plans;
        plans.step = CClientContext::StepRecordPlans;
        plans.open = [](const QString& dataDir, int) {
            // The window plans are the user's: the next user starts from its own file only.
            CRecordPlanScheduler::GetInstance()->ClearPlans();
            CStorageManager::openInstance(dataDir, RecordPlans());
        };
        // Plans are read only after the open function has cleared the scheduler. The other way
        // round, the plans just loaded would be wiped.
        plans.load = [] {
            if (auto store = CStorageManager::getInstance())
                store->loadAllPlans();
        };
        CClientContext::AddUserStore(plans);
    }
};
// Exists only for its constructor's effect. C++ does not fix the order in which globals of
// different source files are constructed, so the registration must not depend on another file's
// global being ready.
const StoreRegistration g_registration;

// A tour's name is terminated within its field (one that fills the field would be read back
// cut) and follows the name rule; a tour may also be left unnamed.
bool TourNameAccepted(const Pelk_ProjectInfo* project)
{
    // The length test must come before FieldText and the name rule. In a field of N bytes a length
    // of N means there is no terminator, so the longest accepted name has N - 1 bytes.
    if (project == nullptr || FieldLength(project->Name) >= sizeof project->Name)
        return false;
    // The empty name is let through before the name rule is asked.
    return project->Name[0] == '\0' || IsAcceptableName(FieldText(project->Name));
}

// Shared by the folder getters. The result 1 says that a copy was made, not that the path fitted
// whole, so callers should pass a buffer of ample size.
int CopyPath(const QString& path, char* buf, int size)
{
    if (buf == nullptr || size <= 0)
        return -1;
    CopyTextBounded(path, buf, size);
    return 1;
}

} // namespace

// ---- tour projects

PELK_API int Pelk_Client_GetTourProjectsCount()
{
    auto store = CTourInfoManager::getInstance();
    // A store that is not open counts as empty.
    return store ? store->count() : 0;
}

PELK_API int Pelk_Client_GetFirstTourProject(Pelk_ProjectInfo* out)
{
    if (out == nullptr)
        return -1;
    auto store = CTourInfoManager::getInstance();
    // The code -2 covers both a store that is not open and a store that has no project to give.
    // The lookup by index further down answers 0 in these cases, so callers cannot test for one
    // common failure code.
    return store && store->getFirstTourProject(*out) ? 1 : -2;
}

PELK_API int Pelk_Client_GetNextTourProject(Pelk_ProjectInfo* out)
{
    if (out == nullptr)
        return -1;
    auto store = CTourInfoManager::getInstance();
    return store && store->getNextTourProject(*out) ? 1 : -2;
}

PELK_API int Pelk_Client_GetTourProject(int tourIndex, Pelk_ProjectInfo* out)
{
    if (out == nullptr)
        return -1;
    auto store = CTourInfoManager::getInstance();
    return store && store->getTourProject(tourIndex, *out) ? 1 : 0;
}

PELK_API int Pelk_Client_AppendTourProject(Pelk_ProjectInfo* project)
{
    auto store = CTourInfoManager::getInstance();
    // The order of the tests matters: TourNameAccepted rejects a null project before the last test
    // dereferences it. The project is not const here, unlike in the edit export, so the store is
    // able to write into the caller's struct.
    return TourNameAccepted(project) && store && store->appendTourProject(*project) ? 1 : 0;
}

PELK_API int Pelk_Client_EditTourProject(int tourIndex, const Pelk_ProjectInfo* project)
{
    auto store = CTourInfoManager::getInstance();
    // The name is checked again on editing, so a change cannot bring in a name that appending
    // would have refused.
    return TourNameAccepted(project) && store && store->editTourProject(tourIndex, *project) ? 1 : 0;
}

PELK_API int Pelk_Client_RemoveTourProject(int tourIndex)
{
    auto store = CTourInfoManager::getInstance();
    return store && store->removeTourProject(tourIndex) ? 1 : 0;
}

// ---- view projects

PELK_API int Pelk_Client_CreateViewProject(const char* name, int firstWnd, int count)
{
    // A view holds 64 windows of one live-view page; a range reaching past the live-view
    // windows names windows that cannot play live.
    if (!IsAcceptableName(name) || firstWnd < 0 || count < 0 || count > PELK_WINDOWS_PER_PAGE
        || firstWnd > CMessageHub::kLiveWindowCount - count)
        return -1;
    // From here on the range is known to lie within the live-view windows. The test above
    // subtracts count instead of adding it to firstWnd, so a huge firstWnd cannot overflow the sum
    // and slip through.
    auto store = CViewProjectInfoManager::getInstance();
    if (!store)
        return -1;
    // A taken name has its own code, -33, and is looked for before the windows. A request with a
    // taken name and nothing playing therefore gets -33, not -23.
    if (store->getViewProjectByName(name))
        return -33;
    Pelk_ViewProjectInfo view;
    CopyTextBounded(name, view.Name);
    // The number of windows asked for is stored as the layout, even when only some of them are
    // playing.
    view.WindowMode = count;
    if (count == 0)
        return -23;
    // Counts the slots that were filled, so that a view without a single picture is refused after
    // the loop.
    int playing = 0;
    for (int j = 0; j < count; ++j) {
        // A missing hub or window is no error; the slot just keeps its default state.
        CPlayWindow* window = CMonitorHandle::LiveWindow(CMessageHub::Existing(), firstWnd + j);
        if (window == nullptr)
            continue;
        // One copy of the binding supplies device, channel and stream, so a window switching
        // cameras meanwhile cannot leave a mixed slot.
        const CPlayWindow::Binding shown = window->GetBinding();
        if (shown.Status != CPlayWindow::Binding::Activity::Playing)
            continue;
        // Slots are counted from the start of the range, not by window number. With firstWnd 64,
        // window 70 goes into slot 6, and an idle window leaves a gap, so the picture positions
        // are kept.
        view.windows[j].isValid = 1;
        view.windows[j].DeviceID = shown.DeviceId;
        view.windows[j].Channel = shown.Channel;
        view.windows[j].Stream = shown.Stream;
        ++playing;
    }
    // With four windows asked for and none playing, nothing is stored and the result is -23, the
    // same as for a count of 0.
    if (playing == 0)
        return -23;
    // The store's result is returned unchanged, not reduced to 1 or 0 as in the other exports of
    // view projects.
    return store->createViewProject(view);
}

PELK_API int Pelk_Client_GetFirstViewProject(Pelk_ViewProjectInfo* out)
{
    if (out == nullptr)
        return -1;
    auto store = CViewProjectInfoManager::getInstance();
    // As with the tours, -2 stands for a closed store as well as for one without a project to
    // give.
    return store && store->getFirstViewProject(*out) ? 1 : -2;
}

PELK_API int Pelk_Client_GetNextViewProject(Pelk_ViewProjectInfo* out)
{
    if (out == nullptr)
        return -1;
    auto store = CViewProjectInfoManager::getInstance();
    return store && store->getNextViewProject(*out) ? 1 : -2;
}

PELK_API int Pelk_Client_GetViewProject(int projectId, Pelk_ViewProjectInfo* out)
{
    if (out == nullptr)
        return -1;
    auto store = CViewProjectInfoManager::getInstance();
    // Lookup by id reports a miss as 0, while the first and next exports report -2.
    return store && store->getViewProject(projectId, *out) ? 1 : 0;
}

PELK_API int Pelk_Client_RemoveViewProject(int projectId)
{
    auto store = CViewProjectInfoManager::getInstance();
    return store && store->removeViewProject(projectId) ? 1 : 0;
}

// ---- folders

PELK_API int Pelk_Client_SetCapturePath(const char* path)
{
    if (path == nullptr)
        return -1;
    CClientContext* context = ClientContext();
    // The path is taken as UTF-8. Only null is refused in this export; an empty text is passed on
    // to the context.
    context->SetCapturePath(QString::fromUtf8(path));
    // Saving must follow the setter, or the old folder would be written.
    context->SavePaths();
    return 1;
}

PELK_API int Pelk_Client_GetCapturePath(char* buf, int size)
{
    return CopyPath(ClientContext()->GetCapturePath(), buf, size);
}

PELK_API int Pelk_Client_SetDownloadPath(const char* path)
{
    if (path == nullptr)
        return -1;
    CClientContext* context = ClientContext();
    context->SetDownloadPath(QString::fromUtf8(path));
    // Saved at once, in the same order as for the capture folder.
    context->SavePaths();
    return 1;
}

PELK_API int Pelk_Client_GetDownloadPath(char* buf, int size)
{
    return CopyPath(ClientContext()->GetDownloadPath(), buf, size);
}

// One buffer serves both directions: with set true it is read as the new folder, otherwise it
// receives the current one. Failure is 0 here, not -1 as in the other folder exports.
PELK_API int Pelk_Client_RecordPath(char* buf, bool set)
{
    if (buf == nullptr)
        return 0;
    CClientContext* context = ClientContext();
    if (set) {
        // The caller's text is read no further than the documented buffer size.
        const QString path = QString::fromUtf8(buf, static_cast<qsizetype>(strnlen(buf, PELK_PATH_BUFFER)));
        // An empty path is refused, so the current record folder stays in force.
        if (path.isEmpty())
            return 0;
        context->SetRecordPath(path);
        // Kept at once, as the other folders are: a run cut off by a kill keeps it too.
        context->SavePaths();
        return 1;
    }
    // No size is passed in, so the caller's buffer must hold at least PELK_PATH_BUFFER bytes when
    // reading.
    CopyTextBounded(context->GetRecordPath(), buf, PELK_PATH_BUFFER);
    return 1;
}

PELK_API int Pelk_Client_SaveCaptureInfo()
{
    return -25;
}

PELK_API int Pelk_Client_QueryCaptureInfo()
{
    return -25;
}

// ---- record settings and plans

PELK_API int Pelk_Client_SetRecordSettings(const Pelk_RecordSettings* settings)
{
    // The settings take effect in the scheduler first and are then written to the file. A 0 after
    // that point means they apply to the current run but were not confirmed as saved.
    if (settings == nullptr)
        return 0;
    CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
    {
        // The inner block ends the lock before the file work begins, so a slow disk does not block
        // other users of the scheduler.
        QMutexLocker lock(&scheduler->Mutex());
        // The flag becomes a bool, so a caller who sets 5 gets 1 back from
        // Pelk_Client_GetRecordSettings.
        scheduler->m_cover = settings->IsCover != 0;
        scheduler->m_disks = settings->Disks;
        scheduler->m_leaveSpace = settings->LeaveSpace;
        scheduler->m_packageTime = settings->PackageTime;
    }
    QStringList disks;
    for (const std::string& disk : settings->Disks)
        disks << QString::fromStdString(disk);
    // Only a regular file is written: a link is replaced, a device or a pipe refused.
    if (!CDataFile::MakeOwnerOnlyRegular(UserConfigFile()))
        return 0;
    QSettings file(UserConfigFile(), QSettings::IniFormat);
    // These are the four keys LoadRecordSettings reads; a setting added here must be added there
    // too, or it is lost at the next load.
    ConfigKey::RecordIsCover.Write(file, settings->IsCover != 0);
    ConfigKey::RecordLeaveSpace.Write(file, settings->LeaveSpace);
    ConfigKey::RecordPackageTime.Write(file, settings->PackageTime);
    ConfigKey::RecordDisks.Write(file, disks);
    // QSettings delays its writing, so without the sync the status below would not yet show a
    // failed write.
    file.sync();
    return file.status() == QSettings::NoError ? 1 : 0;
}

PELK_API int Pelk_Client_GetRecordSettings(Pelk_RecordSettings* out)
{
    if (out == nullptr)
        return 0;
    CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
    // The answer comes from the scheduler, not from the file, and is copied under the lock so that
    // the four values belong together.
    QMutexLocker lock(&scheduler->Mutex());
    out->IsCover = scheduler->m_cover ? 1 : 0;
    out->Disks = scheduler->m_disks;
    out->LeaveSpace = scheduler->m_leaveSpace;
    out->PackageTime = scheduler->m_packageTime;
    return 1;
}

PELK_API int Pelk_Client_SetRecordPlan(const Pelk_RecordPlan* plan)
{
    if (plan == nullptr)
        return 0;
    auto store = CStorageManager::getInstance();
    CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
    // Declared outside the locked block, because the item is still needed after the lock is
    // released.
    std::shared_ptr<CRecordPlanItem> item;
    bool saved = true;
    {
        QMutexLocker lock(&scheduler->Mutex());
        // An empty slot means the window has no plan yet. It is filled within the same lock, so
        // two callers cannot both create an item for one window.
        auto& slot = scheduler->m_plans[plan->Wnd];
        if (!slot) {
            slot = std::make_shared<CRecordPlanItem>(plan->Wnd);
            slot->SetLoaded(*plan);
            // A new plan gets its row in the store before Assign runs on it. Without an open store
            // saved turns false, yet the plan stays in the scheduler and works for this run.
            saved = store && store->insertPlan(*plan);
        }
        item = slot; // kept alive here even when a change of user clears the plans meanwhile
    }
    // Runs for new and existing plans alike, and outside the scheduler's lock. The store pointer
    // is null when no store is open; otherwise the local variable keeps the store alive during the
    // call.
    const bool updated = item->Assign(*plan, store.get());
    // Both steps must succeed. For an existing plan saved is still true, so the result depends on
    // Assign alone.
    return saved && updated ? 1 : 0;
}

PELK_API int Pelk_Client_GetRecordPlan(int wnd, Pelk_RecordPlan* out)
{
    if (out == nullptr)
        return -2;
    CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
    QMutexLocker lock(&scheduler->Mutex());
    // FindPlan gives a plain pointer that owns nothing, so the plan is copied out before the lock
    // ends; afterwards a change of user could remove the item.
    CRecordPlanItem* item = scheduler->FindPlan(wnd);
    if (item == nullptr)
        return -1;
    *out = item->Plan();
    return 1;
}

// Works on existing plans only: unlike Pelk_Client_SetRecordPlan it creates none and answers -1.
// No store is passed along, so this export itself saves nothing.
PELK_API int Pelk_Client_HoldRecordPlan(int wnd, int held)
{
    CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
    QMutexLocker lock(&scheduler->Mutex());
    CRecordPlanItem* item = scheduler->FindPlan(wnd);
    if (item == nullptr)
        return -1;
    item->SetHeld(held != 0);
    return 1;
}

PELK_API int Pelk_Client_AddRecordPlanDevice(const Pelk_RecordPlanDevice*)
{
    return 0;
}

PELK_API int Pelk_Client_GetAllRecordPlanDevices(Pelk_RecordPlanDevice*, int*)
{
    return 0;
}

PELK_API int Pelk_Client_AddRecordPlanTime(const Pelk_RecordPlanTime*)
{
    return 0;
}

PELK_API int Pelk_Client_GetRecordPlanTimeByIDandChannel(int, int, Pelk_RecordPlanTime*)
{
    return 0;
}

// ---- alarm settings

PELK_API int Pelk_Client_SetAlarmSettings(int wndNo, Pelk_AlarmSettings* settings)
{
    // The window is checked before the settings, so a bad window number gives -1 even when
    // settings is null.
    CPlayWindow* window = CMonitorHandle::LiveWindow(CMessageHub::Existing(), wndNo);
    if (window == nullptr)
        return -1;
    if (settings == nullptr)
        return 0;
    // Alarm settings belong to the camera shown, not to the window. The window only tells which
    // device and channel are meant at this moment.
    const CPlayWindow::Binding shown = window->GetBinding();
    const int devId = shown.DeviceId;
    const int channel = shown.Channel;
    // Whatever the caller put into these two fields is overwritten in its own struct, so they
    // always match the key used for the cache.
    settings->DevID = devId;
    settings->Channel = channel;
    auto cache = CAlarmSettingsCache::getInstance();
    return cache && cache->store(devId, channel, *settings) ? 1 : 0;
}

PELK_API int Pelk_Client_GetAlarmSettings(int wndNo, Pelk_AlarmSettings* out)
{
    // A null struct and a missing window share the code -2, while -1 means that the cache gave no
    // settings for the camera.
    if (out == nullptr)
        return -2;
    CPlayWindow* window = CMonitorHandle::LiveWindow(CMessageHub::Existing(), wndNo);
    if (window == nullptr)
        return -2;
    const CPlayWindow::Binding shown = window->GetBinding();
    const int devId = shown.DeviceId;
    const int channel = shown.Channel;
    // Filled in before the lookup, so the cache receives a struct that already names the camera.
    out->DevID = devId;
    out->Channel = channel;
    auto cache = CAlarmSettingsCache::getInstance();
    if (!cache || !cache->get(devId, channel, *out))
        return -1;
    return 1;
}
