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

// The parts each module is built with, as the library hands them in: each asks for the state of
// the moment (none before the start or after the end). A test that builds a module with the
// library's own parts takes them here.
CPartSource<IDeviceRecords> ContextDeviceRecords();
CPartSource<CRecordPlanScheduler> RecordPlans();
CPartSource<IEventSink> HubEvents();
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

// Hands what is not yet given to a constructor (the message hub and the stores) to the code that uses it (CHandedPart, CHandedStore).
// Done when the library is loaded; a test program that uses the modules without the exports
// calls it itself.
void HandPartsDown();

// Plugs the module threads, built with their parts, the request handles and the decode pool
// into the component registry, in the order their services start (released in reverse): the
// decode pool with the other back-end services; the configure handle, the live-view handle with
// the record module it owns, and the playback handle with the playback module. Done when the
// library is loaded.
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
