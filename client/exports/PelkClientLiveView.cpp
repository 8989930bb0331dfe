// Exports of live view: binding the caller's windows, live video, sound, snapshots, colour,
// display region, manual recording, PTZ, render status, fish-eye mode and the tour. Each checks
// its arguments and hands over to the live-view request handle; none waits for a device.
#include "api/PelkClient.h"
#include "exports/ClientLifecycle.h"

#include "handles/CAppThread.h"
#include "handles/CClientContext.h"
#include "base/core/CLogicMdl.h"
#include "base/core/CMessageHub.h"
#include "handles/CMonitorHandle.h"
#include "handles/CPlaybackHandle.h"
#include "base/core/CPlayWindow.h"
#include "devices/ISocketInterFace.h"

#include <vector>

namespace {

CMonitorHandle* Handle()
{
    return CMonitorHandle::GetInstance(MonitorHandleParts());
}

bool IsPlaybackWindow(int wndNo)
{
    // Live and playback windows share one row of numbers: live ones run from 0 to kLiveWindowCount
    // - 1, and kLiveWindowCount is the first playback window. There is no upper limit here, so a
    // caller that needs one tests it itself. Negative numbers are not playback windows.
    return wndNo >= CMessageHub::kLiveWindowCount;
}

// The live-view windows that exist, in number order.
std::vector<CPlayWindow*> LiveWindows()
{
    std::vector<CPlayWindow*> windows;
    for (int n = 0; n < CMessageHub::kLiveWindowCount; ++n) {
        // Missing windows are left out, so a position in the result is not a window number: if
        // window 1 does not exist, position 1 holds window 2. Callers ask GetWndNo for the number.
        if (CPlayWindow* wnd = CMonitorHandle::LiveWindow(CMessageHub::Existing(), n))
            windows.push_back(wnd);
    }
    return windows;
}

// Whether the operator records the channel the window is bound to. The channel's mark answers,
// which the monitor module changes before it tells of a start or a stop; the window's own copy
// follows only once the library's thread has taken that answer, and read there, a Record click
// right after a stop still found the stopped recording and asked to stop it again.
bool RecordsManually(const CPlayWindow::Binding& b)
{
    const CClientContext* context = CClientContext::Existing();
    // The mark is kept per channel under a "device:channel" key: device 12, channel 3 gives
    // "12:3". Two windows bound to the same channel therefore get the same answer. Without a
    // context nothing counts as recorded.
    return context && context->GetChannelRecording(QStringLiteral("%1:%2").arg(b.DeviceId).arg(b.Channel));
}

// Sound: the window's flag keeps what the handle answered (open: on when asked; close: off
// when asked). An open is marked before it is asked for: a refusal may come back from the
// module before the ask returns, and it must be the last word.
void SwitchSound(CPlayWindow* wnd, bool on)
{
    const int wndNo = wnd->GetWndNo();
    if (on) {
        // Must stay ahead of OpenSound. Set afterwards, it would overwrite a refusal that came in
        // during the call, and the window would show sound it does not have.
        wnd->SetSound(1);
        if (!Handle()->OpenSound(wndNo))
            wnd->SetSound(0);
    } else {
        // A close that is refused puts the flag at 1, so the window goes on counting as sounding.
        wnd->SetSound(Handle()->CloseSound(wndNo) ? 0 : 1);
    }
}

int SwitchSoundOf(int wndNo, bool on)
{
    // The number picks one of three ways: a playback window, every live window for a negative
    // number, or one live window. The result is PELK_OK for all of them, even if the window is
    // missing or the handle refuses; the outcome shows in the window's sound flag.
    if (IsPlaybackWindow(wndNo)) {
        // Playback windows keep the playback handle's answer in their own record.
        if (CPlayWindow* wnd = CMessageHub::GetInstance()->GetPlaybackWindow(wndNo)) {
            CPlaybackHandle* playback = PlaybackHandle();
            if (on)
                wnd->SetSound(playback->OpenSound(wndNo) ? 1 : 0);
            else
                wnd->SetSound(playback->CloseSound(wndNo) ? 0 : 1);
        }
    } else if (wndNo < 0) {
        for (CPlayWindow* wnd : LiveWindows()) {
            // Only windows whose flag differs from the wish are switched: when switching on, one
            // that already has sound is passed over. Naming a single window asks the handle
            // whatever its flag says.
            if ((wnd->GetSound() != 0) != on)
                SwitchSound(wnd, on);
        }
    } else if (CPlayWindow* wnd = CMonitorHandle::LiveWindow(CMessageHub::Existing(), wndNo)) {
        SwitchSound(wnd, on);
    }
    return PELK_OK;
}

} // namespace

PELK_API int Pelk_Client_CreatePlayWindow(int wndNo, uintptr_t windowHandle, int kind)
{
    CMessageHub* hub = CMessageHub::GetInstance();
    const uint64_t handle = static_cast<uint64_t>(windowHandle);
    // The kind and the number must agree: kind 0 takes live numbers, kind 1 the playback numbers
    // up to the last existing one. Any other pair binds nothing, and the export returns 0 all the
    // same.
    if (kind == 0 && wndNo >= 0 && wndNo < CMessageHub::kLiveWindowCount)
        hub->SetPlayWindowHandle(handle, wndNo);
    else if (kind == 1 && IsPlaybackWindow(wndNo)
             && wndNo < CMessageHub::kLiveWindowCount + CMessageHub::kPlaybackWindowCount)
        hub->SetPlaybackWindowHandle(handle, wndNo);
    return 0;
}

PELK_API int Pelk_Client_StartPreview(int deviceId, int wndNo, int channel, int stream, uint8_t keepPlaying)
{
    // Two things change on the way: channel and window swap places, and `keepPlaying` is turned
    // round, so 0 arrives as true in the last argument and any other value as false.
    Handle()->StartPreview(deviceId, channel, wndNo, stream, 1, false, keepPlaying == 0);
    return PELK_OK;
}

PELK_API int Pelk_Client_StopPreviewByWnd(int wndNo)
{
    Handle()->StopPreviewByWnd(wndNo, false);
    return PELK_OK;
}

PELK_API int Pelk_Client_StopPreview(int deviceId, int channel)
{
    Handle()->StopPreviewByChannel(deviceId, channel);
    return PELK_OK;
}

PELK_API int Pelk_Client_StartPreviewAll(int stream)
{
    // Only an existing context is asked. Without one there are no devices to show, which counts as
    // done.
    CClientContext* context = CClientContext::Existing();
    if (!context)
        return PELK_OK;
    const std::vector<Pelk_DeviceInfo> devices = context->GetDevices();
    const std::vector<CPlayWindow*> windows = LiveWindows();
    // Pairs the devices with the existing windows by position and shows channel 0 of each. The
    // shorter list ends the walk: with 5 devices and 4 windows, the first 4 devices are started
    // and the fifth gets no window.
    for (std::size_t i = 0; i < devices.size() && i < windows.size(); ++i)
        Handle()->StartPreview(devices[i].ID, 0, windows[i]->GetWndNo(), stream, 1, false, true);
    return PELK_OK;
}

PELK_API int Pelk_Client_IsWindowPlaying(int wndNo)
{
    const CPlayWindow* wnd = CMonitorHandle::LiveWindow(CMessageHub::Existing(), wndNo);
    if (!wnd)
        return 0;
    const CPlayWindow::Binding b = wnd->GetBinding();
    // A window that is idle but still bound also counts as playing; only one that is both idle and
    // unbound gives 0.
    return b.PlayState != CPlayWindow::Binding::PlayKind::Idle || b.Bound != 0 ? 1 : 0;
}

PELK_API int Pelk_Client_DisplayRegion(int wndNo, const void* region, const void* secondRegion, int value1, int value2,
                                       uint8_t enable)
{
    // The number decides which handle owns the window. The playback handle takes the regions as
    // 32-bit integers, hence the casts, while the live-view handle takes the untyped pointers as
    // they are.
    if (IsPlaybackWindow(wndNo))
        return PlaybackHandle()->DisplayRegion(wndNo, static_cast<const int32_t*>(region),
                                               static_cast<const int32_t*>(secondRegion), value1, value2, enable != 0)
            ? 1
            : 0;
    return Handle()->DisplayRegion(wndNo, region, secondRegion, value1, value2, enable != 0) ? 1 : 0;
}

PELK_API int Pelk_Client_GetVideoSize(int wndNo, int* width, int* height)
{
    if (!width || !height)
        return 0;
    if (IsPlaybackWindow(wndNo))
        return PlaybackHandle()->GetVideoSize(wndNo, width, height) ? 1 : 0;
    return Handle()->GetVideoSize(wndNo, width, height) ? 1 : 0;
}

PELK_API int Pelk_Client_GetWndChannelInfo(int wndNo, int* deviceId, int* channel)
{
    if (!deviceId || !channel)
        return PELK_ERR_INVALID_PARAM;
    // Without a window the outputs are left untouched. With one they are filled even if it is
    // closed and the result is 0, so only a result of 1 means they name a channel that is open.
    const CPlayWindow* wnd = CMonitorHandle::LiveWindow(CMessageHub::Existing(), wndNo);
    if (!wnd)
        return PELK_ERR_NO_SUCH_WINDOW;
    const CPlayWindow::Binding b = wnd->GetBinding();
    *deviceId = b.DeviceId;
    *channel = b.Channel;
    return b.Status != CPlayWindow::Binding::Activity::Closed ? 1 : 0;
}

PELK_API int Pelk_Client_StartTour(int firstWnd)
{
    return Handle()->StartTour(firstWnd) ? PELK_OK : PELK_ERR_INVALID_PARAM;
}

PELK_API int Pelk_Client_StopTour()
{
    Handle()->StopTour();
    return PELK_OK;
}

PELK_API int Pelk_Client_IsTouring()
{
    return Handle()->IsTouring() ? 1 : 0;
}

PELK_API int Pelk_Client_CaptureByWnd(int wndNo, int, const char* path)
{
    return Handle()->CaptureByWnd(wndNo, path) ? 1 : 0;
}

PELK_API int Pelk_Client_CaptureByChannel(int deviceId, int channel, int, const char* path)
{
    return Handle()->CaptureByChannel(deviceId, channel, path) ? 1 : 0;
}

PELK_API int Pelk_Client_StartManualRecord(int wndNo, int, const char* path)
{
    if (wndNo >= 0) {
        CPlayWindow* wnd = CMonitorHandle::LiveWindow(CMessageHub::Existing(), wndNo);
        // A window that does not exist is no error: nothing is started and PELK_OK is returned.
        if (!wnd)
            return PELK_OK;
        // A second start on a recorded channel is refused here, before the handle hears of it. The
        // test is by channel, so a recording started from another window on the same channel
        // refuses this one too.
        if (RecordsManually(wnd->GetBinding()))
            return PELK_ERR_INVALID_PARAM;
        return Handle()->StartManualRecord(wndNo, path) ? PELK_OK : PELK_ERR_INVALID_PARAM;
    }
    // Windows earlier in the walk stay started when a later one refuses.
    for (CPlayWindow* wnd : LiveWindows()) {
        // A negative number means every live window that is playing; the others are passed over
        // without an error.
        if (wnd->GetStatus() != CPlayWindow::Binding::Activity::Playing)
            continue;
        // The first refusal ends the walk. With windows 0, 1 and 2 playing and 1 already recorded,
        // 0 is started, 1 refuses, and 2 is not asked at all.
        if (RecordsManually(wnd->GetBinding()) || !Handle()->StartManualRecord(wnd->GetWndNo(), path))
            return PELK_ERR_INVALID_PARAM;
    }
    return PELK_OK;
}

PELK_API int Pelk_Client_StopManualRecord(int wndNo)
{
    if (wndNo >= 0) {
        CPlayWindow* wnd = CMonitorHandle::LiveWindow(CMessageHub::Existing(), wndNo);
        // Unlike the start, a stop does not refuse: a window that is missing or not recording
        // manually is left alone, and the result is PELK_OK either way.
        if (wnd && RecordsManually(wnd->GetBinding()))
            Handle()->StopManualRecord(wndNo);
        return PELK_OK;
    }
    for (CPlayWindow* wnd : LiveWindows()) {
        // The play status is not asked here, as it is for the start, so a marked recording is
        // stopped even if its window is no longer playing.
        if (RecordsManually(wnd->GetBinding()))
            Handle()->StopManualRecord(wnd->GetWndNo());
    }
    return PELK_OK;
}

PELK_API int Pelk_Client_isRecording(int wndNo)
{
    CMessageHub* hub = CMessageHub::Existing();
    const CPlayWindow* wnd = CMonitorHandle::LiveWindow(CMessageHub::Existing(), wndNo);
    // Looks only for a router that already exists, so a status query does not bring one into
    // being. If the hub, the window or the router is missing, the answer is 0.
    CLogicMdl* router = hub ? hub->ExistingLogicMdl() : nullptr;
    if (!wnd || !router)
        return 0;
    const CPlayWindow::Binding b = wnd->GetBinding();
    return router->IsRecording(b.DeviceId, b.Channel) ? 1 : 0;
}

PELK_API int Pelk_Client_isPlanRecording(int wndNo)
{
    CMessageHub* hub = CMessageHub::Existing();
    const CPlayWindow* wnd = CMonitorHandle::LiveWindow(hub, wndNo);
    CLogicMdl* router = hub ? hub->ExistingLogicMdl() : nullptr;
    if (!wnd || !router)
        return 0;
    const CPlayWindow::Binding b = wnd->GetBinding();
    // The question goes to the router by device and channel, so the answer belongs to the channel
    // and not to the window that was named.
    return router->IsPlanRecording(b.DeviceId, b.Channel) ? 1 : 0;
}

PELK_API int Pelk_Client_isManualRecording(int wndNo)
{
    const CPlayWindow* wnd = CMonitorHandle::LiveWindow(CMessageHub::Existing(), wndNo);
    if (!wnd)
        return 0;
    const CPlayWindow::Binding b = wnd->GetBinding();
    // The mark belongs to the channel, so the window itself must be playing too: one that is bound
    // to a recorded channel but not playing gives 0.
    return b.Status == CPlayWindow::Binding::Activity::Playing && RecordsManually(b) ? 1 : 0;
}

PELK_API int Pelk_Client_StartAlarmRecord(int a, int b, int c, int d, int e)
{
    Handle()->StartAlarmRecord(a, b, c, d, e);
    return PELK_OK;
}

PELK_API int Pelk_Client_StopAlarmRecord()
{
    return PELK_OK;
}

PELK_API int Pelk_Client_OpenSound(int wndNo)
{
    return SwitchSoundOf(wndNo, true);
}

PELK_API int Pelk_Client_CloseSound(int wndNo)
{
    return SwitchSoundOf(wndNo, false);
}

PELK_API int Pelk_Client_isSounding(int wndNo)
{
    const CPlayWindow* wnd = CMonitorHandle::LiveWindow(CMessageHub::Existing(), wndNo);
    // Reads the flag that SwitchSound keeps and does not ask the handle. A missing window counts
    // as silent.
    return wnd && wnd->GetSound() != 0 ? 1 : 0;
}

PELK_API int Pelk_Client_GetColorInfo(int wndNo, Pelk_ColorInfo* out)
{
    // A null pointer skips the call, and the result is 0 either way, so it tells nothing of
    // success.
    if (out)
        Handle()->GetColor(wndNo, &out->brightness, &out->contrast, &out->saturation, &out->hue);
    return 0;
}

PELK_API int Pelk_Client_SetColorInfo(int wndNo, const Pelk_ColorInfo* in)
{
    if (in)
        Handle()->SetColor(wndNo, in->brightness, in->contrast, in->saturation, in->hue);
    return 0;
}

PELK_API int Pelk_Client_SendPTZCommand(int wndNo, int command, int value1, int value2)
{
    int deviceId = 0;
    int channel = 0;
    // Only a result of 1, an open window, has its device checked for the feature this command
    // needs. In the other cases the device ID stays out of the test and the command goes on to the
    // handle, which gets to decide.
    if (Pelk_Client_GetWndChannelInfo(wndNo, &deviceId, &channel) == 1
        && !ISocketInterFace::DeviceSupports(CClientContext::Existing(), deviceId,
                                             ISocketInterFace::PtzFeature(command)))
        return PELK_ERR_NOT_SUPPORTED;
    Handle()->SendPtzCommand(wndNo, command, value1, value2);
    return PELK_OK;
}

PELK_API int Pelk_Client_SetFishEyeMode(int deviceId, int value1, int value2)
{
    ModuleMessage msg;
    // Cleared before anything is set, so that slots not filled below carry no leftover values.
    msg.Clear();
    msg.code = REQ_SET_FISH_EYE;
    msg.direction = MSG_REQUEST;
    msg.SetInt(Slot::Device, deviceId);
    // The Channel and Stream slots merely carry the two values here; whoever handles this request
    // has to read them from the same slots.
    msg.SetInt(Slot::Channel, value1);
    msg.SetInt(Slot::Stream, value2);
    // The request goes to the application thread as a message and not through the live-view
    // handle. PELK_OK therefore tells that it was posted, not that the mode has changed.
    CAppThread::PostRequest(msg);
    return PELK_OK;
}

PELK_API int Pelk_Client_SetPlayRenderStatus(int first, int last, int flag)
{
    // Any non-zero flag counts as on. Here the handle's answer is passed on: a refusal gives
    // PELK_ERR_INVALID_PARAM.
    return Handle()->SetRenderStatus(first, last, flag != 0) ? PELK_OK : PELK_ERR_INVALID_PARAM;
}

PELK_API int Pelk_Client_StopAllRecord()
{
    Handle()->StopAllRecord();
    return PELK_OK;
}
