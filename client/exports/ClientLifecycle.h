#pragma once
// The library's start and end: the one place that builds the parts of its state the modules
// use, hands them down and plugs the request handles and the decode pool in.

#include "devices/CConfigureMdl.h"
#include "devices/CDevCtrlSession.h"
#include "devices/CLoginDeviceMdl.h"
#include "media/CMonitorMdl.h"
#include "media/CPlaybackJob.h"
#include "media/CRecordMdl.h"
#include "handles/CMonitorHandle.h"

class CAlarmHandle;
class CConfigureHandle;
class CMessageHub;
class CPlaybackHandle;
class CDevCtrlHandle;
class CDeviceRules;

// The parts each module is built with, as the library hands them in: each asks for the state of
// the moment (none before the start or after the end). A test that builds a module with the
// library's own parts takes them here.
CPartSource<IDeviceRecords> ContextDeviceRecords();
CPartSource<CRecordPlanScheduler> RecordPlans();
CPartSource<IEventSink> HubEvents();
CPartSource<CMessageHub> HubPart();
CStoreSource<CStorageManager> RecordIndex();
// The decode pool of the live-view and playback windows, made on first use with the hub it posts
// the windows' states to; it lives until the process ends.
CDecodeManager* ProcessDecodePool();
CLoginDeviceMdl::Parts LoginParts();
CConfigureMdl::Parts ConfigureParts();
CDevCtrlSession::Parts DevCtrlParts();
CMonitorMdl::Parts MonitorParts();
CPlaybackJob::Parts PlaybackParts();
CRecordMdl::Parts RecordParts();
const CMonitorHandle::Parts& MonitorHandleParts();

// The client context and the request handles as the exports reach them: each made on first
// use with its parts, so every export that calls one gives it the same ones.
CClientContext* ClientContext();
// The device add, edit and remove rules and the LAN search results; released with the context.
CDeviceRules* DeviceRules();
CAlarmHandle* AlarmHandle();
CConfigureHandle* ConfigureHandle();
CPlaybackHandle* PlaybackHandle();
CDevCtrlHandle* DevCtrlHandle();

// Plugs the module threads, built with their parts, the request handles and the decode pool
// into the component registry, in the order their services start (released in reverse): the
// decode pool with the other back-end services; the configure handle, the live-view handle with
// the record module it owns, the playback handle with the playback module, and the client
// context (released with the back-end services, before the pool). Done when the library is
// loaded.
void RegisterParts();
// The login, device-control, configure and live-view modules into the router. A test that
// cleared the registry plugs in again the modules it uses (each module's Register).
void RegisterModules();
// One handle each: the application thread's receiver of its kind, its service (once per
// process: the registry keeps services across tests that clear it) and what it owns. A test
// that cleared the registry plugs in again the handles it uses.
void RegisterConfigureHandle();
void RegisterMonitorHandle();
void RegisterPlaybackHandle();
// The client context: the application thread's receiver of notification 8, where the login
// module's entry points go, and its release with the library's end.
void RegisterContext();
