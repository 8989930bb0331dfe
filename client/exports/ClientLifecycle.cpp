// Start, end and capabilities of the library.

#include "exports/ClientLifecycle.h"

#include "handles/CAlarmHandle.h"
#include "handles/CAppThread.h"
#include "handles/CClientContext.h"
#include "handles/CConfigureHandle.h"
#include "handles/CDeviceRules.h"
#include "handles/CDevCtrlHandle.h"
#include "handles/CMonitorHandle.h"
#include "handles/CPlaybackHandle.h"
#include "base/core/CComponentRegistry.h"
#include "base/core/CMessageHub.h"
#include "base/util/CWriteLogThread.h"
#include "api/PelkClient.h"
#include "devices/CConfigureMdl.h"
#include "devices/CDevControlMdl.h"
#include "devices/CLoginDeviceMdl.h"
#include "devices/ITalkAudio.h"
#include "media/CDecodeManager.h"
#include "media/CPlaybackSessionStore.h"
#include "storage/CAlarmManager.h"
#include "storage/CAlarmSettingsCache.h"
#include "storage/CDeviceInfoManager.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/CStorageManager.h"
#include "storage/CTourInfoManager.h"
#include "storage/CUserInfoManager.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <thread>

namespace {

// The modules are handed their parts, and the handles and the decode pool plug in, when the
// library is loaded: before any start reads the registry.
const bool g_partsHanded = (RegisterParts(), true);

CPartSource<CDecodeManager> DecodePool()
{
    return CPartSource<CDecodeManager>(&ProcessDecodePool);
}

CPartSource<IRecordSettings> RecordSettings()
{
    return CPartSource<IRecordSettings>([]() -> IRecordSettings* { return CClientContext::Existing(); });
}

// Null while no context exists: a notification 8 then has no device row to save into.
IAppReceiver* ContextReceiver()
{
    return CClientContext::Existing();
}

IAppReceiver* ConfigureReceiver()
{
    return ConfigureHandle();
}

IAppReceiver* MonitorReceiver()
{
    return CMonitorHandle::GetInstance(MonitorHandleParts());
}

IAppReceiver* PlaybackReceiver()
{
    return PlaybackHandle();
}

CPlayWindow* HubPlaybackWindow(int wndNo)
{
    CMessageHub* hub = CMessageHub::Existing();
    return hub ? hub->GetPlaybackWindow(wndNo) : nullptr;
}

// Bit n: devices of vendor code n can be added. Bit 7 names no vendor; callers have always seen
// it set, so it stays.
constexpr int kUnnamedVendorBit = 1 << 7;
constexpr int kVendorCap = Pelk_AddableVendorMask() | kUnnamedVendorBit;
// Bits 0 and 1: local and cloud login.
constexpr int kPlatformCap = 3;

// Live windows decode on the player's decode threads, and glibc gives busy threads arenas of
// their own. Its sliding mmap threshold soon rises above a picture's size, so pictures and
// decoder buffers come from those arenas, and what a closed window freed there stays resident:
// glibc only trims an arena's top beyond a threshold that slides up too, and malloc_trim does
// not touch the tops of thread arenas. A wall of 64 windows closed kept its few hundred
// megabytes, and every drop and reconnect mixed a new generation of buffers into the holes. A
// fixed threshold keeps blocks of a megabyte and more in mappings of their own, returned as they
// are freed, for a little more work on each such block.
constexpr int kOwnMappingFrom = 1024 * 1024;
// An arena's free top beyond this goes back to the system when a large block is freed into it.
// The sliding rule sets the trim threshold to twice the largest mapping freed so far, and the
// program has usually freed a few megabytes of start-up mappings before it starts the library:
// fixing the mmap threshold stops the sliding but keeps that raised trim threshold, and then
// every decode thread's arena kept up to a couple of megabytes of top resident, more of them
// after each drop and reconnect. This is glibc's own starting value.
constexpr int kTrimArenaTopFrom = 128 * 1024;

// glibc makes at most eight arenas per core and then seats further threads in the existing
// ones in turn, the main thread's first. A wall of 64 windows runs some 90 threads, so on an
// eight-core machine (sooner on two cores) a decode thread came to share the GUI thread's
// arena: each time it was preempted holding that arena's lock, the GUI thread's next
// allocation waited for it, up to a tenth of a second under load. One arena per thread for as
// many threads as the library and its SDKs run at most (readers, decode threads and its own);
// arenas are made only as threads ask for them.
constexpr int kArenasAtLeast = 512;

// libavcodec takes every block it allocates, however small, aligned (posix_memalign), several
// for each picture a stream decodes, and glibc serves aligned blocks from the arena's bins,
// never from the thread's cache. Their frees went to the fast bins, and each larger block asked
// for afterwards first merged all of them back into the bins: a decode thread carrying a wall of
// streams spent about a sixth of its time in the allocator, merging and searching. Without fast
// bins a freed block is merged once, as it is freed (small frees still go to the thread's cache
// first).
constexpr int kNoFastBins = 0;

void SetAllocatorForDecoding()
{
#ifdef __GLIBC__
    mallopt(M_MXFAST, kNoFastBins);
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    mallopt(M_TRIM_THRESHOLD, kTrimArenaTopFrom);
    // Read once, when a ninth arena is first needed: this must come before the threads.
    const int perCore = 8 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    mallopt(M_ARENA_MAX, std::max(kArenasAtLeast, perCore));
#endif
}

} // namespace

CPartSource<CRecordPlanScheduler> RecordPlans()
{
    return CPartSource<CRecordPlanScheduler>(
        []() -> CRecordPlanScheduler* { return CRecordPlanScheduler::GetInstance(); });
}

CPartSource<IDeviceRecords> ContextDeviceRecords()
{
    return CPartSource<IDeviceRecords>([]() -> IDeviceRecords* { return CClientContext::Existing(); });
}

CPartSource<IEventSink> HubEvents()
{
    return CPartSource<IEventSink>([]() -> IEventSink* { return CMessageHub::Existing(); });
}

CPartSource<CMessageHub> HubPart()
{
    return CPartSource<CMessageHub>([]() -> CMessageHub* { return CMessageHub::Existing(); });
}

CDecodeManager* ProcessDecodePool()
{
    // A channel reports its window's state from the player's threads at any time, also around
    // the library's start and end: the post makes the hub when there is none, so no state is
    // lost that the application thread would show once it runs.
    static CDecodeManager* pool =
        new CDecodeManager(CPartSource<IEventSink>([]() -> IEventSink* { return CMessageHub::GetInstance(); }));
    return pool; // lives as long as the process
}

CLoginDeviceMdl::Parts LoginParts()
{
    return {ContextDeviceRecords(), HubEvents()};
}

CConfigureMdl::Parts ConfigureParts()
{
    return {ContextDeviceRecords(), CPartSource<CPtzPresetStore>([]() -> CPtzPresetStore* {
                CClientContext* context = CClientContext::Existing();
                return context ? &context->PtzPresets() : nullptr;
            })};
}

CDevCtrlSession::Parts DevCtrlParts()
{
    // A device talk plays and captures through the pool's bare ports.
    return {ContextDeviceRecords(), CPartSource<ITalkAudio>([]() -> ITalkAudio* { return ProcessDecodePool(); }),
            HubEvents()};
}

CMonitorMdl::Parts MonitorParts()
{
    return {{ContextDeviceRecords(), DecodePool(), HubEvents()}, RecordSettings(), RecordPlans()};
}

CStoreSource<CStorageManager> RecordIndex()
{
    return CStoreSource<CStorageManager>([] { return CStorageManager::getInstance(); });
}

CRecordMdl::Parts RecordParts()
{
    return {ContextDeviceRecords(), HubEvents(), RecordSettings(), RecordPlans(), RecordIndex()};
}

const CMonitorHandle::Parts& MonitorHandleParts()
{
    // Asked on every export and report that reaches the handle: made once.
    static const CMonitorHandle::Parts parts{
        CPartSource<CClientContext>([] { return CClientContext::Existing(); }),
        DecodePool(),
        RecordPlans(),
        HubPart(),
        CStoreSource<CStorageManager>([] { return CStorageManager::getInstance(); }),
        CStoreSource<CTourInfoManager>([] { return CTourInfoManager::getInstance(); })};
    return parts;
}

CClientContext* ClientContext()
{
    // Asked by nearly every export: made once.
    static const CClientContext::Parts parts{
        HubPart(),
        CStoreSource<CDeviceInfoManager>([] { return CDeviceInfoManager::getInstance(); }),
        CStoreSource<CUserInfoManager>([] { return CUserInfoManager::getInstance(); }),
        CStoreSource<CAlarmSettingsCache>([] { return CAlarmSettingsCache::getInstance(); }),
        CStoreSource<CAlarmManager>([] { return CAlarmManager::getInstance(); }),
        CPartSource<CDeviceRules>(&DeviceRules)};
    return CClientContext::GetInstance(parts);
}

CDeviceRules* DeviceRules()
{
    // The run-time tables are the context's: the rules make it, as every export that reached
    // them through the context did.
    static const CDeviceRules::Parts parts{
        CStoreSource<CDeviceInfoManager>([] { return CDeviceInfoManager::getInstance(); }), HubPart(),
        CPartSource<CDeviceRunState>([]() -> CDeviceRunState* { return &ClientContext()->RunState(); }),
        &CClientContext::CurrentDeviceServices};
    return CDeviceRules::GetInstance(parts);
}

CAlarmHandle* AlarmHandle()
{
    static const CAlarmHandle::Parts parts{HubEvents()};
    return CAlarmHandle::GetInstance(parts);
}

CConfigureHandle* ConfigureHandle()
{
    static const CConfigureHandle::Parts parts{CPartSource<CClientContext>([] { return CClientContext::Existing(); }),
                                               HubEvents()};
    return CConfigureHandle::GetInstance(parts);
}

CPlaybackHandle* PlaybackHandle()
{
    static const CPlaybackHandle::Parts parts{
        HubPart(), CStoreSource<CStorageManager>([] { return CStorageManager::getInstance(); }),
        [](int port, uint32_t user) {
            return CPlaybackHandle::PlaybackFileEndCallback(CPlaybackHandle::Existing(), port, user);
        }};
    return CPlaybackHandle::GetInstance(parts);
}

CDevCtrlHandle* DevCtrlHandle()
{
    static const CDevCtrlHandle::Parts parts{HubEvents()};
    return CDevCtrlHandle::GetInstance(parts);
}

CPlaybackJob::Parts PlaybackParts()
{
    return {ContextDeviceRecords(), DecodePool(), HubEvents(), &HubPlaybackWindow};
}

void RegisterParts()
{
    // The pool is set up with the library: room for every live-view and playback window.
    static const bool poolAdded = [] {
        CComponentRegistry::AddService(
            {CComponentRegistry::Stage::Backend, [] { ProcessDecodePool()->Start(); }, nullptr});
        return true;
    }();
    (void)poolAdded;
    RegisterModules();
    RegisterConfigureHandle();
    RegisterMonitorHandle();
    RegisterPlaybackHandle();
    RegisterContext();
}

void RegisterModules()
{
    CLoginDeviceMdl::Register(LoginParts());
    CDevControlMdl::Register(DevCtrlParts());
    CConfigureMdl::Register(ConfigureParts());
    CMonitorMdl::Register(MonitorParts());
}

void RegisterConfigureHandle()
{
    CComponentRegistry::SetReceiver(AppReceiverKind::Configure, &ConfigureReceiver);
    CConfigureHandle::SetDigitalChannelAccess(&CConfigureMdl::DigitalChannelAccess);
    static const bool serviceAdded = [] {
        CComponentRegistry::AddService({CComponentRegistry::Stage::Handle, [] { ConfigureHandle(); },
                                        [] {
                                            if (CConfigureHandle* handle = CConfigureHandle::Existing())
                                                handle->ForgetBatch();
                                        }});
        return true;
    }();
    (void)serviceAdded;
}

void RegisterMonitorHandle()
{
    CComponentRegistry::SetReceiver(AppReceiverKind::Monitor, &MonitorReceiver);
    // A removal ends the device's previews and talk in live view; once the previews are stopped
    // the login module logs the device out on its own thread and reports the result.
    CLoginDeviceMdl::SetCloseDevice(
        [](int id) { return CMonitorHandle::GetInstance(MonitorHandleParts())->CloseDevice(id); });
    static const bool serviceAdded = [] {
        CComponentRegistry::AddService({CComponentRegistry::Stage::Handle,
                                        [] { CMonitorHandle::GetInstance(MonitorHandleParts()); },
                                        &CMonitorHandle::Release});
        CMonitorHandle::RegisterRecordModule(
            RecordParts(), CPartSource<CMonitorHandle>([]() -> CMonitorHandle* { return CMonitorHandle::Existing(); }));
        return true;
    }();
    (void)serviceAdded;
}

void RegisterContext()
{
    CComponentRegistry::SetReceiver(AppReceiverKind::Context, &ContextReceiver);
    CLoginDeviceMdl::SetServicesSink(&CClientContext::SetDeviceServices);
    // The library's start makes the context (exports used before it make it on first use); it
    // goes with the library's end, after the services registered later, and the device rules
    // with it (a new context starts with no LAN results and no removal waiting).
    static const bool serviceAdded = [] {
        CComponentRegistry::AddService({CComponentRegistry::Stage::Backend, nullptr, [] {
                                            CClientContext::Release();
                                            CDeviceRules::Release();
                                        }});
        return true;
    }();
    (void)serviceAdded;
}

void RegisterPlaybackHandle()
{
    static const bool serviceAdded = [] {
        CComponentRegistry::AddService({CComponentRegistry::Stage::Handle, nullptr, &CPlaybackHandle::Release});
        CPlaybackHandle::RegisterPlaybackModule(*CPlaybackSessionStore::GetInstance(), PlaybackParts());
        return true;
    }();
    (void)serviceAdded;
    CComponentRegistry::SetReceiver(AppReceiverKind::Playback, &PlaybackReceiver);
}

PELK_API int Pelk_Client_Init(int /*reserved*/, Pelk_EventCallback callback, void* user, int processRole)
{
    // Before the library starts a thread.
    SetAllocatorForDecoding();
    CMessageHub* hub = CMessageHub::GetInstance();
    hub->SetCallback(callback, user);
    hub->SetProcessRole(processRole);
    // A second call only replaces callback and user. The application thread hands alarms and
    // device-control reports to the handles; the alarm handle is made with the first alarm.
    CAppThread::CreateInstance({CPartSource<CMessageHub>([]() -> CMessageHub* { return CMessageHub::Existing(); }),
                                CPartSource<CAlarmHandle>(&AlarmHandle), CPartSource<CDevCtrlHandle>(&DevCtrlHandle)});
    // The error log exists from start-up on, so support staff find a file for every run.
    CWriteLogThread::GetInstance();
    // The shared state and the global user store (users.db) open with the library, before
    // any login; a damaged user file is reported now, to the callback just given.
    ClientContext();
    return 0;
}

PELK_API int Pelk_Client_UnInit()
{
    // Every recording ends as a stop does, while this handle still takes its file's report
    // (the thread's end below waits for it), indexes the file and removes its tag. Ended only
    // by the module as it goes, a file kept its tag and the next start took it for one a kill
    // cut off.
    if (CAppThread::Instance())
        if (CMonitorHandle* monitor = CMonitorHandle::Existing())
            monitor->EndRecordings();
    CAppThread::DestroyInstance();
    // The files the modules closed on the way down are indexed now, not with a later burst.
    if (auto index = CStorageManager::getInstance())
        index->flushRecordFiles();
    return 0;
}

PELK_API int Pelk_Client_GetVendorCap()
{
    return kVendorCap;
}

PELK_API int Pelk_Client_GetPlatformCap()
{
    return kPlatformCap;
}

PELK_API int Pelk_Client_RegisterAllCallback(int kind, Pelk_GeneralCallback fn, void* user)
{
    if (kind == 0 || kind == 1)
        CMessageHub::GetInstance()->SetGeneralCallback(kind, fn, user);
    return 1;
}
