#pragma once
// Request handle of live view: everything that happens in a live-view window (live video,
// manual, plan and alarm recording, snapshots, sound, colour, display region, render status,
// PTZ, talk bookkeeping) becomes one message to the module that carries it out, posted through
// the application thread; the handle never waits for an answer. The application thread hands
// it the replies to its requests and the live-view notifications, which it turns into window
// updates and events. It owns the tour runner.

#include "handles/CMonitorProcess.h"
#include "base/core/CStoreSource.h"
#include "base/core/IAppReceiver.h"
#include "media/CRecordMdl.h"
#include "base/core/ModuleMessage.h"

#include <QMutex>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

class CClientContext;
class CDecodeManager;
class CMessageHub;
class CPlayWindow;
class CStorageManager;
class CTourInfoManager;

class CMonitorHandle : public IAppReceiver
{
public:
    // Windows a tour can start on: the first window of one of the four live-view pages'
    // possible 64-window blocks.
    static constexpr int kLastTourFirstWindow = 192;

    // What the handle uses: the shared context (devices, folders, login states), the decode
    // pool (a window's picture size and colours), the record plans' scheduler (where the
    // operator's recordings go), the message hub (the live-view windows, the alarm links, the
    // events), the record index the closed files go into and the tours the tour runner shows.
    struct Parts {
        CPartSource<CClientContext> context;
        CPartSource<CDecodeManager> pool;
        CPartSource<CRecordPlanScheduler> plans;
        CPartSource<CMessageHub> hub;
        CStoreSource<CStorageManager> recordIndex;
        CStoreSource<CTourInfoManager> tours;
    };

    // Created on first use, with `parts`; released with the library (a handle-stage service).
    static CMonitorHandle* GetInstance(const Parts& parts);
    static CMonitorHandle* Existing();
    static void Release();
    // Registers the record module this handle owns, with what its workers ask of live view.
    // Its workers post through the handle `monitor` gives: registered after the handle's
    // service, they have stopped before the handle goes.
    static void RegisterRecordModule(const CRecordMdl::Parts& parts, const CPartSource<CMonitorHandle>& monitor);
    // Live-view window wndNo (0-255) of `hub`, or null (also without a hub).
    static CPlayWindow* LiveWindow(const CMessageHub* hub, int wndNo);
    // The same of the hub this handle was given.
    CPlayWindow* LiveWindow(int wndNo) const;

    CMonitorHandle(const CMonitorHandle&) = delete;
    CMonitorHandle& operator=(const CMonitorHandle&) = delete;

    // ---- live video
    void StartPreview(int deviceId, int channel, int wndNo, int stream, int bound, bool byTour, bool stopFirst);
    void StopPreviewByWnd(int wndNo, bool flag);
    void StopAllPreview();
    void StopPreviewByChannel(int deviceId, int channel);
    void CloseDevicePreview(int deviceId, bool logoutAfter);
    // Ends the device's live video and talk before it is removed. For a logged-in device the
    // device is logged out afterwards and the login module reports the result to the client
    // context; true when that logout was asked for.
    bool CloseDevice(int deviceId);
    void PostCloseDevice(int deviceId);
    void PostLogin(int deviceId);
    void LogoutDevice(int deviceId, int loginHandle);
    void LogoutByConnection(int deviceId, int loginHandle, int deviceType, int vendor);

    // ---- talk
    void StartTalk(int deviceId, int value);
    void StopTalk(int deviceId);

    // ---- recording. A path (UTF-8) must fit the message's 511-byte text area: a longer one
    // is refused (false), never cut. A null or empty path means the user's record folder.
    bool StartManualRecord(int wndNo, const char* path);
    bool StopManualRecord(int wndNo);
    bool ToggleManualRecord(int wndNo);
    void StopManualRecordByChannel(int deviceId, int channel);
    bool StartPlanRecord(int wndNo, const char* path);
    bool StopPlanRecord(int wndNo);
    void StopAllRecord();
    // Ends every local recording as a stop asked for does: the operator's, window by window as
    // its Record button does, then the plans'. Their files' reports come back to this handle.
    void EndRecordings();
    void StartAlarmRecord(int a, int b, int c, int d, int e);

    // ---- snapshots: true when posted. A null or empty path names a new file in the capture
    // folder; a path that does not fit 511 bytes is refused.
    bool CaptureByWnd(int wndNo, const char* path);
    bool CaptureByChannel(int deviceId, int channel, const char* path);

    // ---- sound, colour, volume, region, render status
    bool OpenSound(int wndNo);
    bool CloseSound(int wndNo);
    bool SetColor(int wndNo, int colour1, int colour2, int colour3, int colour4);
    bool SetVolume(int wndNo, int level);
    bool QueryVolume(int wndNo);
    // The two points are copied into the message (8 bytes each: left and top, right and
    // bottom); a null point travels as zeros. The caller's memory is not read later.
    bool DisplayRegion(int wndNo, const void* region, const void* secondRegion, int value1, int value2, bool enable);
    // Windows first to last, clamped to the existing windows 0-319; false (nothing posted)
    // when no window lies in the range.
    bool SetRenderStatus(int first, int last, bool flag);

    // ---- PTZ: commands 0-13, 17-19 and 26-30; the others post nothing. False when nothing
    // was posted.
    bool SendPtzCommand(int wndNo, int command, int value1, int value2);

    // ---- reads from the window's decode channel
    bool GetVideoSize(int wndNo, int* width, int* height);
    bool GetColor(int wndNo, int* colour1, int* colour2, int* colour3, int* colour4);

    // ---- tour
    // False (nothing changes, nothing posted) for a first window outside 0-192.
    bool StartTour(int firstWnd);
    bool StopTour();
    bool IsTouring() const;
    CMonitorProcess& TourRunner() { return *m_tourThread; }

    // ---- parked messages (kept for a module answer that brings one back with reply 281)
    int32_t ParkMessage(const ModuleMessage& msg);
    bool TakeParkedMessage(int32_t key, ModuleMessage& out);

    // ---- from the application thread
    int OnReply(const ModuleMessage& request, const ModuleMessage& reply) override;
    int OnNotify(const ModuleMessage& msg) override;

private:
    explicit CMonitorHandle(Parts parts);
    CClientContext* Context() const { return m_parts.context.Get(); }
    CMessageHub* Hub() const { return m_parts.hub.Get(); }
    void RaiseEvent(Pelk_Event event, int a, int b, int c, intptr_t p1, int d) const;

    const Parts m_parts;
    ~CMonitorHandle() override;

    void OnDeviceStateChanged(const ModuleMessage& msg);
    void OnOpenVideoResult(const ModuleMessage& msg);
    void OnWindowReconnecting(const ModuleMessage& msg);
    void OnRecordFileClosed(const ModuleMessage& msg);
    void OnWindowsOfChannelStopped(const ModuleMessage& request);
    bool PostCapture(int deviceId, int channel, int window, int bound, const char* path);

    QMutex m_parkMutex;
    std::map<int32_t, ModuleMessage> m_parked;
    std::atomic<uint32_t> m_parkKey{0};
    // Numbers each live open (the window's PlayId), so a stop's answer can tell the windows
    // it stopped from those opened after it.
    std::atomic<uint32_t> m_playIds{0};
    // The tour runner is stopped before anything else of the handle goes.
    std::unique_ptr<CMonitorProcess> m_tourThread;
};
