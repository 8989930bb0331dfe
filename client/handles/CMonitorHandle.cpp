#include "handles/CMonitorHandle.h"

#include "handles/CAppThread.h"
#include "handles/CClientContext.h"
#include "base/core/CLazyInstance.h"
#include "base/core/CLogicMdl.h"
#include "base/core/CMessageHub.h"
#include "handles/HubEvents.h"
#include "base/core/CPlayWindow.h"
#include "base/util/CWriteLogThread.h"
#include "base/util/TextUtils.h"
#include "media/CDecodeManager.h"
#include "media/CMonitorMdl.h"
#include "media/CRecordMdl.h"
#include "media/RecordFileTag.h"
#include "storage/CStorageManager.h"
#include "storage/OpenRecordFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {

using Activity = CPlayWindow::Binding::Activity;
using PlayKind = CPlayWindow::Binding::PlayKind;

CLazyInstance<CMonitorHandle> g_monitor;

constexpr int kWindowWaitTries = 4;
constexpr int kWindowWaitMs = 5;
constexpr int kLastWindow = CMessageHub::kLiveWindowCount + CMessageHub::kPlaybackWindowCount - 1;

// What the record module's workers ask of live view, on top of its own defaults.
CRecordMdl::Actions RecordActions(const CRecordMdl::Parts& parts, const CPartSource<CMonitorHandle>& monitor)
{
    CRecordMdl::Actions actions = CRecordMdl::DefaultActions(parts);
    actions.startPlan = [monitor](int wnd, const QString& folder) {
        if (CMonitorHandle* handle = monitor.Get())
            handle->StartPlanRecord(wnd, folder.toUtf8().constData());
    };
    actions.stopPlan = [monitor](int wnd) {
        if (CMonitorHandle* handle = monitor.Get())
            handle->StopPlanRecord(wnd);
    };
    actions.stopAll = [monitor] {
        if (CMonitorHandle* handle = monitor.Get())
            handle->StopAllRecord();
    };
    actions.windowOpen = [monitor](int wnd) {
        const CMonitorHandle* handle = monitor.Get();
        CPlayWindow* window = handle ? handle->LiveWindow(wnd) : nullptr;
        return window && window->GetStatus() == Activity::Playing;
    };
    return actions;
}

QString ChannelKey(int deviceId, int channel)
{
    return QStringLiteral("%1:%2").arg(deviceId).arg(channel);
}

ModuleMessage NewMessage(int32_t code, int32_t direction, int deviceId, int channel)
{
    ModuleMessage msg;
    msg.Clear();
    msg.code = code;
    msg.direction = direction;
    msg.SetInt(Slot::Device, deviceId);
    msg.SetInt(Slot::Channel, channel);
    return msg;
}

int Post(ModuleMessage& msg)
{
    return CAppThread::PostRequest(msg);
}

// What a request about one live-view window needs of it.
enum class Need {
    Any,
    Active,  // something requested or playing (status not 0)
    Open,    // status 1
    Playing, // live video (play state 1)
};

struct WindowRequest {
    CPlayWindow* wnd = nullptr;
    CPlayWindow::Binding shown;
    ModuleMessage msg; // device and channel of the window filled in
};

// The start of a request about live-view window wndNo, when the window exists and is as
// `need` asks.
std::optional<WindowRequest> ForWindow(const CMessageHub* hub, int wndNo, Need need, int32_t code, int32_t direction)
{
    WindowRequest r;
    r.wnd = CMonitorHandle::LiveWindow(hub, wndNo);
    if (!r.wnd)
        return std::nullopt;
    r.shown = r.wnd->GetBinding();
    const bool ready = need == Need::Any || (need == Need::Active && r.shown.Status != Activity::Closed)
        || (need == Need::Open && r.shown.Status == Activity::Playing)
        || (need == Need::Playing && r.shown.PlayState == PlayKind::Live);
    if (!ready)
        return std::nullopt;
    r.msg = NewMessage(code, direction, r.shown.DeviceId, r.shown.Channel);
    return r;
}

// A notification about the window with nothing besides device and channel; true when the
// window was as `need` asks.
bool PostForWindow(const CMessageHub* hub, int wndNo, Need need, int32_t code)
{
    auto r = ForWindow(hub, wndNo, need, code, MSG_NOTIFY);
    if (!r)
        return false;
    Post(r->msg);
    return true;
}

// A sound switch names its window, so that a refusal comes back to the window that asked.
bool PostSound(const CMessageHub* hub, int wndNo, int32_t code)
{
    auto r = ForWindow(hub, wndNo, Need::Open, code, MSG_NOTIFY);
    if (!r)
        return false;
    r->msg.SetInt(MonitorSlot::Window, wndNo);
    Post(r->msg);
    return true;
}

// Copies a path into the message's text area; false (nothing written) when it would not fit
// whole: a cut path names another file.
bool PutPath(ModuleMessage& msg, const QByteArray& path)
{
    if (path.size() >= static_cast<qsizetype>(MonitorSlot::PathSize))
        return false;
    CopyTextBounded(path.constData(), static_cast<std::size_t>(path.size()),
                    reinterpret_cast<char*>(msg.Area(MonitorSlot::Path)), static_cast<int>(MonitorSlot::PathSize));
    return true;
}

// A record folder as the recording and its index keep it: a relative one is taken from the
// working folder now, so that the index names the files where they were really written.
QByteArray AbsoluteRecordFolder(const QByteArray& folder)
{
    const QString path = QString::fromUtf8(folder);
    return !path.isEmpty() && QDir::isRelativePath(path) ? QDir::current().absoluteFilePath(path).toUtf8() : folder;
}

// A text field of a module's message, read no further than its field.
QByteArray FieldBytes(const ModuleMessage& msg, std::size_t at, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(msg.Area(at));
    return text ? QByteArray(text, static_cast<qsizetype>(msg.TextLength(at, size))) : QByteArray();
}

// The window plays (or waits to play again) that channel of that device.
bool ShowsLive(const CPlayWindow& wnd, int deviceId, int channel)
{
    const CPlayWindow::Binding b = wnd.GetBinding();
    return b.PlayState == PlayKind::Live && b.DeviceId == deviceId && b.Channel == channel;
}

bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

// True when the open `playId` was asked for after the one numbered `stopped`. Play ids count
// 1 … INT32_MAX and start again at 1, so the later of two is the one less than half the range
// ahead; 0 is a window no open of this handle numbered, older than any.
bool OpenedAfter(int32_t playId, int32_t stopped)
{
    if (playId == 0)
        return false;
    const uint32_t ahead = (static_cast<uint32_t>(playId) - static_cast<uint32_t>(stopped)) & 0x7fffffffu;
    return ahead != 0 && ahead < 0x40000000u;
}

} // namespace

// ---- life cycle

CMonitorHandle* CMonitorHandle::GetInstance(const Parts& parts)
{
    return g_monitor.Get([&parts] { return new CMonitorHandle(parts); });
}

CPlayWindow* CMonitorHandle::LiveWindow(const CMessageHub* hub, int wndNo)
{
    if (!hub || wndNo < 0 || wndNo >= CMessageHub::kLiveWindowCount)
        return nullptr;
    return hub->GetPlayWindow(wndNo);
}

CPlayWindow* CMonitorHandle::LiveWindow(int wndNo) const
{
    return LiveWindow(Hub(), wndNo);
}

void CMonitorHandle::RaiseEvent(Pelk_Event event, int a, int b, int c, intptr_t p1, int d) const
{
    if (CMessageHub* hub = Hub())
        hub->CallUserCallback(event, a, b, c, p1, 0, d);
}

CMonitorHandle* CMonitorHandle::Existing()
{
    return g_monitor.Existing();
}

void CMonitorHandle::Release()
{
    delete g_monitor.Take();
}

void CMonitorHandle::RegisterRecordModule(const CRecordMdl::Parts& parts, const CPartSource<CMonitorHandle>& monitor)
{
    CRecordMdl::Register(parts, RecordActions(parts, monitor));
}

CMonitorHandle::CMonitorHandle(Parts parts)
    : m_parts(std::move(parts))
    , m_tourThread(std::make_unique<CMonitorProcess>(
          *this, CMonitorProcess::Parts{m_parts.tours, CPartSource<IEventSink>([hub = m_parts.hub]() -> IEventSink* {
                                            return hub.Get();
                                        })}))
{
}

CMonitorHandle::~CMonitorHandle()
{
    m_tourThread->End();
}

// ---- live video

void CMonitorHandle::StartPreview(int deviceId, int channel, int wndNo, int stream, int bound, bool byTour,
                                  bool stopFirst)
{
    // The caller may bind the window from another thread just before.
    CPlayWindow* wnd = LiveWindow(wndNo);
    for (int tries = 0; !wnd && tries < kWindowWaitTries; ++tries) {
        QThread::msleep(kWindowWaitMs);
        wnd = LiveWindow(wndNo);
    }
    if (!wnd)
        return;
    if (stopFirst && wnd->GetPlayState() == PlayKind::Live)
        StopPreviewByWnd(wndNo, false);
    // Each open has its own play id: the answer to a stop asked before it leaves it alone,
    // even when it shows the same channel.
    const int32_t playId = NextMessageKey(m_playIds);
    wnd->Update([&](CPlayWindow::Binding& b) {
        b.DeviceId = deviceId;
        b.Channel = channel;
        b.Stream = stream;
        b.Status = Activity::Playing;
        b.PlayState = PlayKind::Live;
        b.Bound = bound;
        b.PlayId = playId;
    });
    ModuleMessage msg = NewMessage(NOTE_OPEN_VIDEO, MSG_NOTIFY, deviceId, channel);
    msg.SetInt(Slot::Stream, stream);
    msg.SetInt(MonitorSlot::Bound, bound);
    msg.SetFlag(MonitorSlot::ByTour, byTour);
    msg.SetInt64(Slot::Pointer, static_cast<int64_t>(wnd->GetWnd()));
    msg.SetInt(MonitorSlot::OpenWindow, wndNo);
    msg.SetInt(MonitorSlot::OpenPlayId, playId);
    Post(msg);
}

void CMonitorHandle::StopPreviewByWnd(int wndNo, bool flag)
{
    auto r = ForWindow(Hub(), wndNo, Need::Playing, REQ_CLOSE_WINDOW_VIDEO, MSG_REQUEST);
    if (!r) {
        // Nothing plays, but the window may still wait for a lost device: the operator's
        // recording that waited with it ends now, or it went on in whatever tile next showed
        // the camera, unasked.
        if (LiveWindow(wndNo)) {
            ModuleMessage release = NewMessage(NOTE_RELEASE_WINDOW, MSG_NOTIFY, 0, 0);
            release.SetInt(MonitorSlot::Window, wndNo);
            Post(release);
        }
        return;
    }
    r->msg.SetInt(MonitorSlot::Window, wndNo);
    r->msg.SetInt(MonitorSlot::ManualRecord, r->shown.ManualRecord);
    r->msg.SetInt64(Slot::Pointer, static_cast<int64_t>(r->wnd->GetWnd()));
    r->msg.SetInt(MonitorSlot::PlayId, r->shown.PlayId);
    r->msg.SetFlag(MonitorSlot::StopFlag, flag);
    r->msg.SetFlag(MonitorSlot::DeviceLost, r->shown.WaitReconnect != 0);
    Post(r->msg);
    r->wnd->Reset();
}

void CMonitorHandle::StopAllPreview()
{
    for (int n = 0; n < CMessageHub::kLiveWindowCount; ++n) {
        CPlayWindow* wnd = LiveWindow(n);
        if (!wnd)
            continue;
        const CPlayWindow::Binding b = wnd->GetBinding();
        if (b.PlayState != PlayKind::Live)
            continue;
        ModuleMessage msg = NewMessage(REQ_CLOSE_WINDOW_VIDEO, MSG_REQUEST, b.DeviceId, b.Channel);
        msg.SetInt(MonitorSlot::Window, n);
        msg.SetInt64(Slot::Pointer, static_cast<int64_t>(wnd->GetWnd()));
        msg.SetInt(MonitorSlot::PlayId, b.PlayId);
        Post(msg);
        wnd->Reset();
    }
}

void CMonitorHandle::StopPreviewByChannel(int deviceId, int channel)
{
    CMessageHub* hub = Hub();
    if (!hub)
        return;
    // The stop carries the newest play id showing the channel now: its answer frees these
    // windows and none the channel is opened in afterwards.
    bool found = false;
    int32_t playId = 0;
    auto look = [&](const CPlayWindow* wnd) {
        if (!wnd)
            return;
        const CPlayWindow::Binding b = wnd->GetBinding();
        if (b.DeviceId != deviceId || b.Channel != channel)
            return;
        if (!found || OpenedAfter(b.PlayId, playId))
            playId = b.PlayId;
        found = true;
    };
    for (int n = 0; n < CMessageHub::kLiveWindowCount; ++n)
        look(hub->GetPlayWindow(n));
    for (int i = 0; i < CMessageHub::kSpareWindowCount; ++i)
        look(hub->GetSpareWindow(i));
    if (!found)
        return;
    ModuleMessage msg = NewMessage(REQ_CLOSE_CAMERA_VIDEO, MSG_REQUEST, deviceId, channel);
    msg.SetInt(MonitorSlot::PlayId, playId);
    Post(msg);
}

void CMonitorHandle::CloseDevicePreview(int deviceId, bool logoutAfter)
{
    ModuleMessage msg = NewMessage(REQ_CLOSE_DEVICE_VIDEO, MSG_REQUEST, deviceId, 0);
    msg.SetFlag(MonitorSlot::CloseFlag, logoutAfter);
    if (CMessageHub* hub = Hub()) {
        auto reset = [deviceId](CPlayWindow* wnd) {
            if (wnd && wnd->GetDeviceId() == deviceId)
                wnd->Reset();
        };
        for (int n = 0; n < CMessageHub::kLiveWindowCount; ++n)
            reset(hub->GetPlayWindow(n));
        for (int i = 0; i < CMessageHub::kSpareWindowCount; ++i)
            reset(hub->GetSpareWindow(i));
    }
    Post(msg);
}

bool CMonitorHandle::CloseDevice(int deviceId)
{
    bool logoutAsked = false;
    CClientContext* context = Context();
    Pelk_DeviceInfo device;
    if (context && context->GetDeviceInfo(deviceId, device) && device.loginHandle > 0) {
        CloseDevicePreview(deviceId, true);
        // Without a live-view module nobody answers the close with the logout, so the device's
        // modules are told directly and the login module logs it out.
        if (CMessageHub* hub = Hub();
            hub && hub->ExistingLogicMdl() && !hub->ExistingLogicMdl()->HasModule(MODULE_MONITOR)) {
            PostCloseDevice(deviceId);
            ModuleMessage logout = NewMessage(NOTE_LOGOUT_DEVICE, MSG_NOTIFY, deviceId, 0);
            logoutAsked = Post(logout) == PELK_OK;
        } else {
            logoutAsked = true;
        }
    }
    StopTalk(deviceId);
    return logoutAsked;
}

void CMonitorHandle::PostCloseDevice(int deviceId)
{
    ModuleMessage msg = NewMessage(NOTE_DEVICE_CLOSED, MSG_NOTIFY, deviceId, 0);
    Post(msg);
}

void CMonitorHandle::PostLogin(int deviceId)
{
    ModuleMessage msg = NewMessage(REQ_LOGIN_DEVICE, MSG_REQUEST, deviceId, 0);
    Post(msg);
}

void CMonitorHandle::LogoutDevice(int deviceId, int loginHandle)
{
    ModuleMessage msg = NewMessage(NOTE_LOGOUT_DEVICE, MSG_NOTIFY, deviceId, 0);
    msg.SetInt(Slot::LoginHandle, loginHandle);
    Post(msg);
}

void CMonitorHandle::LogoutByConnection(int deviceId, int loginHandle, int deviceType, int vendor)
{
    ModuleMessage msg = NewMessage(NOTE_DISCONNECT, MSG_NOTIFY, deviceId, 0);
    msg.SetInt(DisconnectSlot::LoginHandle, loginHandle);
    msg.SetInt(DisconnectSlot::DeviceType, deviceType);
    msg.SetInt(DisconnectSlot::Vendor, vendor);
    Post(msg);
}

// ---- talk

void CMonitorHandle::StartTalk(int deviceId, int value)
{
    ModuleMessage msg = NewMessage(REQ_START_TALK, MSG_REQUEST, deviceId, 0);
    msg.SetInt(TalkSlot::Mode, value);
    if (CMessageHub* hub = Hub())
        hub->SetTalkDevice(deviceId);
    Post(msg);
}

void CMonitorHandle::StopTalk(int deviceId)
{
    ModuleMessage msg = NewMessage(REQ_STOP_TALK, MSG_REQUEST, deviceId, 0);
    if (CMessageHub* hub = Hub())
        hub->SetTalkDevice(0);
    Post(msg);
}

// ---- recording

bool CMonitorHandle::StartManualRecord(int wndNo, const char* path)
{
    auto r = ForWindow(Hub(), wndNo, Need::Any, REQ_START_MANUAL_RECORD, MSG_REQUEST);
    if (!r)
        return false;
    ModuleMessage& msg = r->msg;
    msg.parkKey = wndNo;
    QByteArray folder;
    if (IsEmpty(path)) {
        // The operator's recordings go to the disk the record settings ticked, beside the
        // plans' (indexed, recovered and cleaned with them); the record folder a caller of the
        // library set serves only where no disk is ticked.
        folder = CRecordMdl::RecordFolder(m_parts.plans.Get()).toUtf8();
        CClientContext* context = Context();
        if (folder.isEmpty() && context)
            folder = context->GetRecordPath().toUtf8();
    } else {
        folder = QByteArray(path);
    }
    // Without a folder of its own, a record disk or a record folder there is nowhere to
    // record: refused here, not dropped by the module without a word.
    if (folder.isEmpty() || !PutPath(msg, AbsoluteRecordFolder(folder)))
        return false;
    msg.SetInt(MonitorSlot::PlayId, r->shown.PlayId);
    return Post(msg) == PELK_OK;
}

bool CMonitorHandle::StopManualRecord(int wndNo)
{
    auto r = ForWindow(Hub(), wndNo, Need::Any, REQ_STOP_MANUAL_RECORD, MSG_REQUEST);
    if (!r)
        return false;
    r->msg.parkKey = wndNo;
    r->msg.SetInt(MonitorSlot::PlayId, r->shown.PlayId);
    return Post(r->msg) == PELK_OK;
}

bool CMonitorHandle::ToggleManualRecord(int wndNo)
{
    CClientContext* context = Context();
    auto r = ForWindow(Hub(), wndNo, Need::Playing, REQ_START_MANUAL_RECORD, MSG_REQUEST);
    if (!r || !context)
        return false;
    if (context->GetChannelRecording(ChannelKey(r->shown.DeviceId, r->shown.Channel)))
        r->msg.code = REQ_STOP_MANUAL_RECORD;
    r->msg.parkKey = wndNo;
    r->msg.SetInt(MonitorSlot::PlayId, r->shown.PlayId);
    return Post(r->msg) == PELK_OK;
}

void CMonitorHandle::StopManualRecordByChannel(int deviceId, int channel)
{
    ModuleMessage msg = NewMessage(REQ_STOP_MANUAL_RECORD, MSG_REQUEST, deviceId, channel);
    Post(msg);
}

bool CMonitorHandle::StartPlanRecord(int wndNo, const char* path)
{
    auto r = ForWindow(Hub(), wndNo, Need::Open, REQ_START_PLAN_RECORD, MSG_REQUEST);
    if (!r || IsEmpty(path))
        return false;
    r->msg.SetInt(MonitorSlot::Window, wndNo);
    if (!PutPath(r->msg, AbsoluteRecordFolder(QByteArray(path))))
        return false;
    return Post(r->msg) == PELK_OK;
}

bool CMonitorHandle::StopPlanRecord(int wndNo)
{
    auto r = ForWindow(Hub(), wndNo, Need::Open, REQ_STOP_PLAN_RECORD, MSG_REQUEST);
    return r && Post(r->msg) == PELK_OK;
}

void CMonitorHandle::StopAllRecord()
{
    ModuleMessage msg = NewMessage(REQ_STOP_ALL_PLAN_RECORDS, MSG_REQUEST, 0, 0);
    Post(msg);
}

void CMonitorHandle::EndRecordings()
{
    if (CClientContext* context = Context()) {
        for (int wndNo = 0; wndNo < CMessageHub::kLiveWindowCount; ++wndNo) {
            const CPlayWindow* wnd = LiveWindow(wndNo);
            if (!wnd)
                continue;
            const CPlayWindow::Binding b = wnd->GetBinding();
            if (context->GetChannelRecording(ChannelKey(b.DeviceId, b.Channel)))
                StopManualRecord(wndNo);
        }
    }
    StopAllRecord();
}

void CMonitorHandle::StartAlarmRecord(int a, int b, int c, int d, int e)
{
    ModuleMessage msg = NewMessage(REQ_START_ALARM_RECORD, MSG_REQUEST, a, b);
    msg.SetInt(Slot::Stream, c);
    msg.SetInt(Slot::LoginHandle, d);
    msg.SetInt(Slot::WindowNo, e);
    Post(msg);
}

// ---- snapshots

bool CMonitorHandle::PostCapture(int deviceId, int channel, int window, int bound, const char* path)
{
    ModuleMessage msg = NewMessage(REQ_CAPTURE, MSG_REQUEST, deviceId, channel);
    msg.SetInt(MonitorSlot::Window, window);
    QByteArray file;
    if (IsEmpty(path)) {
        CClientContext* context = Context();
        const QString folder = context ? context->GetCapturePath() : QString();
        file = QStringLiteral("%1/%2.bmp")
                   .arg(folder, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")))
                   .toUtf8();
    } else {
        file = QByteArray(path);
    }
    if (window >= 0) {
        msg.SetInt(MonitorSlot::Bound, bound);
        msg.SetInt(MonitorSlot::PathGiven, IsEmpty(path) ? 0 : 1);
    }
    if (!PutPath(msg, file))
        return false;
    return Post(msg) == PELK_OK;
}

bool CMonitorHandle::CaptureByWnd(int wndNo, const char* path)
{
    auto r = ForWindow(Hub(), wndNo, Need::Open, REQ_CAPTURE, MSG_REQUEST);
    return r && PostCapture(r->shown.DeviceId, r->shown.Channel, wndNo, r->shown.Bound, path);
}

bool CMonitorHandle::CaptureByChannel(int deviceId, int channel, const char* path)
{
    return PostCapture(deviceId, channel, -1, 0, path);
}

// ---- sound, colour, volume, region, render status

bool CMonitorHandle::OpenSound(int wndNo)
{
    return PostSound(Hub(), wndNo, NOTE_SOUND_ON);
}

bool CMonitorHandle::CloseSound(int wndNo)
{
    return PostSound(Hub(), wndNo, NOTE_SOUND_OFF);
}

bool CMonitorHandle::SetColor(int wndNo, int colour1, int colour2, int colour3, int colour4)
{
    auto r = ForWindow(Hub(), wndNo, Need::Active, NOTE_SET_COLOUR, MSG_NOTIFY);
    if (!r)
        return false;
    ModuleMessage& msg = r->msg;
    msg.SetInt(MonitorSlot::Value1, colour1);
    msg.SetInt(MonitorSlot::Value2, colour2);
    // A notification gets no sequence and parks nothing, so those two fields carry the last
    // two values; the monitor module reads them there.
    msg.parkKey = colour3;
    msg.sequence = colour4;
    Post(msg);
    return true;
}

bool CMonitorHandle::SetVolume(int wndNo, int level)
{
    auto r = ForWindow(Hub(), wndNo, Need::Any, NOTE_SET_VOLUME, MSG_NOTIFY);
    if (!r)
        return false;
    r->msg.SetInt(MonitorSlot::Value1, level);
    Post(r->msg);
    return true;
}

bool CMonitorHandle::QueryVolume(int wndNo)
{
    return PostForWindow(Hub(), wndNo, Need::Any, NOTE_GET_VOLUME);
}

bool CMonitorHandle::DisplayRegion(int wndNo, const void* region, const void* secondRegion, int value1, int value2,
                                   bool enable)
{
    auto r = ForWindow(Hub(), wndNo, Need::Any, NOTE_DISPLAY_REGION, MSG_NOTIFY);
    if (!r)
        return false;
    ModuleMessage& msg = r->msg;
    msg.SetInt64(Slot::Pointer, static_cast<int64_t>(r->wnd->GetWnd()));
    msg.SetInt(MonitorSlot::Value1, value1);
    msg.SetInt(MonitorSlot::Value2, value2);
    msg.SetFlag(MonitorSlot::Enable, enable);
    // The module applies the region later on its own thread: it gets the points themselves.
    if (region)
        std::memcpy(msg.Area(MonitorSlot::RegionFirst), region, sizeof(int64_t));
    if (secondRegion)
        std::memcpy(msg.Area(MonitorSlot::RegionSecond), secondRegion, sizeof(int64_t));
    Post(msg);
    return true;
}

bool CMonitorHandle::SetRenderStatus(int first, int last, bool flag)
{
    first = std::max(first, 0);
    last = std::min(last, kLastWindow);
    if (first > last)
        return false;
    ModuleMessage msg = NewMessage(NOTE_RENDER_STATUS, MSG_NOTIFY, 0, 0);
    msg.SetInt(MonitorSlot::RenderFirst, first);
    // The export names the last window; the module takes the window after it.
    msg.SetInt(MonitorSlot::RenderEnd, last + 1);
    msg.SetFlag(MonitorSlot::RenderFlag, flag);
    Post(msg);
    return true;
}

// ---- PTZ

bool CMonitorHandle::SendPtzCommand(int wndNo, int command, int value1, int value2)
{
    auto r = ForWindow(Hub(), wndNo, Need::Playing, 0, MSG_REQUEST);
    if (!r)
        return false;
    ModuleMessage& msg = r->msg;
    msg.SetInt(PtzSlot::Command, command);
    // A cruise point packs cruise number, preset number and dwell time into value2.
    auto packCruisePoint = [&] {
        msg.SetInt(PtzSlot::Value1, value2 & 0xFF);
        msg.SetInt(PtzSlot::Preset, (value2 >> 8) & 0xFF);
        msg.SetInt(PtzSlot::Number, value2 >> 16);
    };
    if (command >= 0 && command <= 13) {
        msg.code = command <= 7 ? REQ_PTZ_DIRECTION : REQ_PTZ_LENS;
        msg.SetInt(PtzSlot::Value1, value1);
        msg.SetInt(PtzSlot::Value2, value2);
    } else if (command >= 17 && command <= 19) {
        msg.code = command == 17 ? REQ_PTZ_SET_PRESET : command == 18 ? REQ_PTZ_REMOVE_PRESET : REQ_PTZ_GOTO_PRESET;
        msg.SetInt(PtzSlot::Number, value2);
    } else if (command == 26 || command == 27) {
        msg.code = command == 26 ? REQ_PTZ_ADD_CRUISE_POINT : REQ_PTZ_REMOVE_CRUISE_POINT;
        packCruisePoint();
    } else if (command == 28 || command == 29) {
        msg.code = REQ_PTZ_CRUISE;
        msg.SetInt(PtzSlot::Value1, value2);
    } else if (command == 30) {
        msg.code = REQ_PTZ_CLEAR_CRUISE;
        msg.SetInt(PtzSlot::Value1, value2 & 0xFF);
    } else {
        return false;
    }
    return Post(msg) == PELK_OK;
}

// ---- reads from the decode channel

bool CMonitorHandle::GetVideoSize(int wndNo, int* width, int* height)
{
    CPlayWindow* wnd = LiveWindow(wndNo);
    if (!wnd)
        return false;
    if (wnd->GetStatus() == Activity::Closed)
        return false;
    CDecodeManager* pool = m_parts.pool.Get();
    CDecodeChannel* channel = pool ? pool->GetChannel(wnd->GetWndNo()) : nullptr;
    if (!channel)
        return false;
    return channel->GetPictureSize(0, width, height);
}

bool CMonitorHandle::GetColor(int wndNo, int* colour1, int* colour2, int* colour3, int* colour4)
{
    CPlayWindow* wnd = LiveWindow(wndNo);
    if (!wnd)
        return true;
    if (wnd->GetStatus() == Activity::Closed)
        return false;
    CDecodeManager* pool = m_parts.pool.Get();
    CDecodeChannel* channel = pool ? pool->GetChannel(wnd->GetWndNo()) : nullptr;
    if (!channel)
        return true;
    // A value the player does not give stays at its neutral 64.
    int values[4] = {64, 64, 64, 64};
    channel->GetColor(0, &values[0], &values[1], &values[2], &values[3]);
    int* outs[4] = {colour1, colour2, colour3, colour4};
    for (int i = 0; i < 4; ++i) {
        if (outs[i])
            *outs[i] = values[i];
    }
    return true;
}

// ---- tour

bool CMonitorHandle::StartTour(int firstWnd)
{
    if (firstWnd < 0 || firstWnd > kLastTourFirstWindow)
        return false;
    StopTour();
    m_tourThread->Begin(firstWnd);
    if (CMessageHub* hub = Hub())
        hub->SetTouring(1);
    return true;
}

bool CMonitorHandle::StopTour()
{
    m_tourThread->End();
    StopAllPreview();
    if (CMessageHub* hub = Hub())
        hub->SetTouring(0);
    return true;
}

bool CMonitorHandle::IsTouring() const
{
    CMessageHub* hub = Hub();
    return hub && hub->GetTouring() == 1;
}

// ---- parked messages

int32_t CMonitorHandle::ParkMessage(const ModuleMessage& msg)
{
    const int32_t key = NextMessageKey(m_parkKey);
    ModuleMessage body;
    body.Clear();
    body.CopyBodyFrom(msg);
    QMutexLocker lock(&m_parkMutex);
    m_parked[key] = body;
    return key;
}

bool CMonitorHandle::TakeParkedMessage(int32_t key, ModuleMessage& out)
{
    QMutexLocker lock(&m_parkMutex);
    auto it = m_parked.find(key);
    if (it == m_parked.end())
        return false;
    out = it->second;
    m_parked.erase(it);
    return true;
}

// ---- replies

void CMonitorHandle::OnWindowsOfChannelStopped(const ModuleMessage& request)
{
    CMessageHub* hub = Hub();
    if (!hub)
        return;
    const int deviceId = request.GetInt(Slot::Device);
    const int channel = request.GetInt(Slot::Channel);
    const int32_t stopped = request.GetInt(MonitorSlot::PlayId);
    auto stop = [&](CPlayWindow* wnd, int number) {
        if (!wnd)
            return;
        // The window is free before anyone hears of it: a caller that opens it again from the
        // event keeps what it opened, and a reader after the event never sees the old binding.
        // A window the channel was opened in after the stop was asked plays on.
        const bool freed = wnd->Update([&](CPlayWindow::Binding& b) {
            if (b.DeviceId != deviceId || b.Channel != channel || OpenedAfter(b.PlayId, stopped))
                return false;
            b = CPlayWindow::Binding{};
            return true;
        });
        if (!freed)
            return;
        RaiseEvent(PELK_EVENT_VIDEO_CLOSED, deviceId, channel, number, 0, 0);
        RaiseEvent(PELK_EVENT_WINDOW_STOPPED, deviceId, channel, number, 0, 0);
    };
    for (int n = 0; n < CMessageHub::kLiveWindowCount; ++n)
        stop(hub->GetPlayWindow(n), n);
    for (int i = 0; i < CMessageHub::kSpareWindowCount; ++i)
        stop(hub->GetSpareWindow(i), i);
}

int CMonitorHandle::OnReply(const ModuleMessage& request, const ModuleMessage& reply)
{
    CClientContext* context = Context();
    const int deviceId = request.GetInt(Slot::Device);
    const int channel = request.GetInt(Slot::Channel);
    // A stop's answer is about what the stop named, whatever happened since: the channel may
    // already be open again (the module opens it right after the stop), and asking whether it
    // is open would keep the stopped windows bound and silent. The play ids tell the windows
    // the stop meant from those opened after it.
    switch (request.code) {
    case REQ_CLOSE_WINDOW_VIDEO: {
        const int window = request.GetInt(MonitorSlot::Window);
        if (CPlayWindow* wnd = LiveWindow(window)) {
            const int playId = request.GetInt(MonitorSlot::PlayId);
            wnd->Update([&](CPlayWindow::Binding& b) {
                if (b.DeviceId == deviceId && b.Channel == channel && b.PlayId == playId)
                    b = CPlayWindow::Binding{};
            });
        }
        RaiseEvent(PELK_EVENT_WINDOW_STOPPED, deviceId, channel, window, 0, 0);
        RaiseEvent(PELK_EVENT_VIDEO_CLOSED, deviceId, channel, window, 0, 0);
        break;
    }
    case REQ_CLOSE_CAMERA_VIDEO: {
        Pelk_DeviceInfo device;
        if (context && context->GetDeviceInfo(deviceId, device))
            OnWindowsOfChannelStopped(request);
        break;
    }
    case REQ_CLOSE_DEVICE_VIDEO:
        if (reply.result == 0 && request.Area(MonitorSlot::CloseFlag)[0] != 0) {
            ModuleMessage logout = NewMessage(NOTE_LOGOUT_DEVICE, MSG_NOTIFY, deviceId, 0);
            Post(logout);
        }
        break;
    case REQ_START_MANUAL_RECORD:
    case REQ_STOP_MANUAL_RECORD:
        // The window that asked is marked only while it shows what it showed then: one stopped
        // (or given another channel) before the answer came is left as its stop made it, or its
        // own stop would later give up the recording of a channel it does not record.
        if (CPlayWindow* wnd = LiveWindow(request.parkKey); wnd && context) {
            const bool recording = context->GetChannelRecording(ChannelKey(deviceId, channel));
            const int32_t playId = request.GetInt(MonitorSlot::PlayId);
            wnd->Update([&](CPlayWindow::Binding& b) {
                if (b.DeviceId == deviceId && b.Channel == channel && b.PlayId == playId)
                    b.ManualRecord = recording ? 1 : 0;
            });
        }
        if (request.code == REQ_START_MANUAL_RECORD && reply.result == CMonitorMdl::kNoRecordFile) {
            const QByteArray folder = FieldBytes(request, MonitorSlot::Path, MonitorSlot::PathSize);
            CWriteLogThread::Log(
                QStringLiteral("manual recording of window %1 not started: no file could be made in %2")
                    .arg(request.parkKey)
                    .arg(QString::fromUtf8(folder)));
            RaiseEvent(PELK_EVENT_MANUAL_RECORD_FAILED, deviceId, channel, request.parkKey,
                       reinterpret_cast<intptr_t>(folder.constData()), 0);
        }
        break;
    case REQ_CAPTURE: {
        // The path travels as a terminated copy; a failed snapshot names no file.
        const QByteArray path = FieldBytes(request, MonitorSlot::Path, MonitorSlot::PathSize);
        const intptr_t p1 = reply.result < 0 ? 0 : reinterpret_cast<intptr_t>(path.constData());
        RaiseEvent(PELK_EVENT_CAPTURE_DONE, deviceId, channel, request.GetInt(MonitorSlot::Window), p1, 0);
        break;
    }
    case REQ_LOGIN_DEVICE:
        RaiseEvent(PELK_EVENT_DEVICE_LOGIN, deviceId, 0, reply.result, 0, 0);
        break;
    case REQ_QUERY_AFTER_LOGIN: {
        ModuleMessage parked;
        if (TakeParkedMessage(request.parkKey, parked))
            StartPreview(parked.GetInt(Slot::Device), parked.GetInt(Slot::Channel), parked.GetInt(Slot::Stream),
                         parked.GetInt(Slot::WindowNo), parked.GetInt(MonitorSlot::Bound), false, true);
        break;
    }
    case REQ_START_TALK:
        if (reply.result != 0) {
            if (CMessageHub* hub = Hub())
                hub->SetTalkDevice(0);
        }
        break;
    default:
        break;
    }
    return 0;
}

// ---- notifications

int CMonitorHandle::OnNotify(const ModuleMessage& msg)
{
    switch (msg.code) {
    case NOTE_DEVICE_STATE:
        OnDeviceStateChanged(msg);
        break;
    case NOTE_OPEN_VIDEO_RESULT:
        OnOpenVideoResult(msg);
        break;
    case NOTE_WINDOW_RECONNECTING:
        OnWindowReconnecting(msg);
        break;
    case NOTE_ALARM_LINK: {
        AlarmLinkRecord record;
        if (CMessageHub* hub = Hub())
            hub->TakeAlarmLinkRecord(msg.GetInt(AlarmLinkSlot::Key), record);
        break;
    }
    case NOTE_RECORD_FILE_CLOSED:
        OnRecordFileClosed(msg);
        break;
    case NOTE_DISK_FULL: {
        // Plan recording stopped for want of room on the record disks (disk full), or a ticked
        // record disk is not mounted or refused (disk error): an alarm of this client's own disk
        // (no device, no channel), raised as device alarms are, with the disk named and the notice.
        const QByteArray disks = FieldBytes(msg, DiskFullSlot::Disks, DiskFullSlot::DisksSize);
        const int kind =
            msg.GetInt(DiskFullSlot::Kind) == PELK_ALARM_DISK_ERROR ? PELK_ALARM_DISK_ERROR : PELK_ALARM_DISK_FULL;
        RaiseHubEvent(m_parts.hub, PELK_EVENT_TYPE_ALARM, kind, 0, -1,
                      static_cast<int>(QDateTime::currentSecsSinceEpoch()), 1,
                      reinterpret_cast<intptr_t>(disks.constData()), msg.GetInt(DiskFullSlot::Notice));
        break;
    }
    default:
        break;
    }
    return 0;
}

void CMonitorHandle::OnDeviceStateChanged(const ModuleMessage& msg)
{
    CClientContext* context = Context();
    const int deviceId = msg.GetInt(Slot::Device);
    const int loginHandle = msg.GetInt(Slot::LoginHandle);
    Pelk_DeviceInfo device;
    if (!context || context->GetDeviceLoginState(deviceId) == 2 || !context->GetDeviceInfo(deviceId, device)
        || loginHandle == 0)
        return;
    // The windows keep device, channel and binding, so the caller can reopen them when the
    // device is back. They say what was lost: the device, or only its camera's stream.
    const intptr_t lost = context->GetDeviceLossCause(deviceId);
    for (int n = 0; n < CMessageHub::kLiveWindowCount; ++n) {
        CPlayWindow* wnd = LiveWindow(n);
        if (!wnd)
            continue;
        const CPlayWindow::Binding b = wnd->Update([&](CPlayWindow::Binding& binding) {
            if (binding.Bound == 1 && binding.DeviceId == deviceId)
                binding.WaitReconnect = 1;
            return binding;
        });
        if (b.Bound != 1 || b.DeviceId != deviceId)
            continue;
        RaiseEvent(PELK_EVENT_WINDOW_DEVICE_LOST, deviceId, b.Channel, n, lost, b.Stream);
        RaiseEvent(PELK_EVENT_VIDEO_CLOSED, deviceId, b.Channel, n, 0, 0);
    }
    RaiseEvent(PELK_EVENT_DEVICE_LOST, deviceId, 0, 0, 0, 0);
    LogoutDevice(deviceId, loginHandle);
    PostCloseDevice(deviceId);
}

void CMonitorHandle::OnOpenVideoResult(const ModuleMessage& msg)
{
    CMessageHub* hub = Hub();
    if (!hub)
        return;
    const int result = msg.GetInt(OpenVideoSlot::Result);
    const int stream = msg.GetInt(OpenVideoSlot::Stream);
    const int window = msg.GetInt(OpenVideoSlot::Window);
    const int channel = msg.GetInt(OpenVideoSlot::Channel);
    const int deviceId = msg.GetInt(OpenVideoSlot::Device);
    const bool spare = msg.GetInt(OpenVideoSlot::Spare) != 0;
    CPlayWindow* wnd = spare ? hub->GetSpareWindow(window) : LiveWindow(window);
    if (!wnd)
        return;
    // The module's own try answers nobody: a window stopped or given another channel since
    // stays as it is (the stop that freed it ends the module's session too).
    const bool retry = msg.GetInt(OpenVideoSlot::Retry) != 0;
    if (retry && !ShowsLive(*wnd, deviceId, channel))
        return;
    // The answer to the caller's open is about that open only: a window stopped (or opened
    // again) while its device was still answering is left as the later call made it, and hears
    // nothing of it. Taken as playing, a stopped window stayed bound for good: no one opened it
    // again, not even when its device came back after a loss.
    const int32_t playId = msg.GetInt(OpenVideoSlot::PlayId);
    bool stale = false;
    const int32_t now = static_cast<int32_t>(QDateTime::currentSecsSinceEpoch());
    // The operator's recording of the channel outlives an outage of its window: the window
    // that plays it again is marked as recording it.
    CClientContext* context = Context();
    const bool manual = context && context->GetChannelRecording(ChannelKey(deviceId, channel));
    const CPlayWindow::Binding b = wnd->Update([&](CPlayWindow::Binding& binding) {
        if (!retry && !spare && binding.PlayId != playId) {
            stale = true;
        } else if (result == 0) {
            binding.WaitReconnect = 0;
            binding.ManualRecord = manual ? 1 : 0;
            binding.Status = Activity::Playing;
            binding.PlayState = PlayKind::Live;
            binding.DeviceId = deviceId;
            binding.Channel = channel;
            if (spare)
                binding.OpenTime = now;
        } else if (binding.DeviceId == deviceId && binding.Channel == channel) {
            binding = CPlayWindow::Binding{};
        }
        return binding;
    });
    if (stale)
        return;
    RaiseEvent(PELK_EVENT_WINDOW_OPEN_RESULT, deviceId, channel, stream, 0, result);
    if (result < 0)
        RaiseEvent(PELK_EVENT_VIDEO_CLOSED, deviceId, channel, window, 0, result);
    else
        RaiseEvent(PELK_EVENT_VIDEO_OPENED, b.DeviceId, b.Channel, wnd->GetWndNo(), 0, result);
}

void CMonitorHandle::OnWindowReconnecting(const ModuleMessage& msg)
{
    const int reason = msg.GetInt(OpenVideoSlot::Result);
    const int window = msg.GetInt(OpenVideoSlot::Window);
    const int channel = msg.GetInt(OpenVideoSlot::Channel);
    const int deviceId = msg.GetInt(OpenVideoSlot::Device);
    CPlayWindow* wnd = LiveWindow(window);
    // The window stays asked for its channel while the module tries again: it is one of the
    // playing windows for the caller, its plan recording is asked for and resumes once it plays.
    const bool waits = wnd && wnd->Update([&](CPlayWindow::Binding& binding) {
        if (binding.PlayState != PlayKind::Live || binding.DeviceId != deviceId || binding.Channel != channel)
            return false;
        binding.WaitReconnect = 1;
        return true;
    });
    if (!waits)
        return;
    if (msg.GetInt(OpenVideoSlot::Retry) == 0)
        RaiseEvent(PELK_EVENT_WINDOW_OPEN_RESULT, deviceId, channel, msg.GetInt(OpenVideoSlot::Stream), 0, reason);
    RaiseEvent(PELK_EVENT_WINDOW_RECONNECTING, deviceId, channel, window, 0, reason);
}

void CMonitorHandle::OnRecordFileClosed(const ModuleMessage& msg)
{
    const int window = msg.GetInt(RecordFileSlot::Window);
    const QString folder = QString::fromUtf8(FieldBytes(msg, RecordFileSlot::Folder, RecordFileSlot::TextSize));
    const QString name = QString::fromUtf8(FieldBytes(msg, RecordFileSlot::FileName, RecordFileSlot::TextSize));
    const QString path = QStringLiteral("%1/%2/%3").arg(folder).arg(window + 1).arg(name);
    // However the close ends, the file is no longer being written; once indexed, its row
    // lists it.
    struct Closed {
        const QString& path;
        ~Closed() { open_record_files::Closed(path); }
    } closed{path};

    CClientContext* context = Context();
    const int deviceId = msg.GetInt(Slot::Device);
    const int channel = msg.GetInt(Slot::Channel);
    Pelk_DeviceInfo device;
    if (!context || !context->GetDeviceInfo(deviceId, device))
        return;
    // The module keeps the channel's manual mark, and changes it before it tells of a start or
    // an end: this report may come after the channel's next recording started, so the window
    // takes the mark as it is now, and the report changes nothing (a plan file of the channel
    // closing leaves the operator's recording marked).
    if (msg.GetInt(RecordFileSlot::Type) == record_file_tag::kManualRecordType) {
        if (CMessageHub* hub = Hub()) {
            if (CPlayWindow* wnd = hub->FindLiveWindow(deviceId, channel))
                wnd->SetManualRecord(context->GetChannelRecording(ChannelKey(deviceId, channel)) ? 1 : 0);
        }
    }

    const QFileInfo file(path);
    if (!file.exists()) {
        record_file_tag::Remove(path);
        return;
    }
    if (file.size() <= CMonitorMdl::kSmallestKeptFileBytes) {
        QFile::remove(path);
        record_file_tag::Remove(path);
        return;
    }
    RecordFileItem item;
    const QByteArray pathBytes = path.toUtf8();
    // A cut path would name another file, which the cleaner would then delete.
    if (pathBytes.size() >= static_cast<qsizetype>(sizeof(item.FilePath))) {
        CWriteLogThread::Log(QStringLiteral("record file path too long to index: %1").arg(path));
        record_file_tag::Remove(path);
        return;
    }
    item.DevID = static_cast<uint32_t>(deviceId);
    item.Type = static_cast<uint8_t>(msg.GetInt(RecordFileSlot::Type));
    item.Channel = static_cast<uint8_t>(channel);
    item.Wnd = static_cast<uint8_t>(window);
    item.StartTime = msg.GetInt(RecordFileSlot::Start);
    item.EndTime = msg.GetInt(RecordFileSlot::End);
    CopyTextBounded(pathBytes.constData(), static_cast<std::size_t>(pathBytes.size()), item.FilePath,
                    static_cast<int>(sizeof(item.FilePath)));
    item.FileSize = static_cast<int32_t>(file.size() / 1024);
    CopyTextBounded(device.Address, item.DeviceAddress);
    item.Provider = device.Vendor;
    // The tag stays for the next run's recovery until the index holds the file.
    if (auto store = m_parts.recordIndex.Get(); store && store->insertRecordFile(item))
        record_file_tag::Remove(path);
}
