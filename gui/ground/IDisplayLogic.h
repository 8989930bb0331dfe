// What a display of video tiles asks of the client library, on a live page and on the playback
// page alike: binding its tiles to the library's windows, whether a window records, draws or
// plays sound, its colours, a capture, a digital zoom and the name a tile's title shows. The
// live and playback slices include it; the facade implements it.
#pragma once

#include "PelkClient.h"

#include <QString>

#include <cstdint>

class IDisplayLogic
{
public:
    virtual ~IDisplayLogic() = default;

    virtual int createPlayWindow(int wnd, uintptr_t windowHandle, int kind) = 0;
    virtual int getWndChannelInfo(int wnd, int* deviceId, int* channel) = 0;
    virtual int setPlayRenderStatus(int first, int last, int flag) = 0;
    virtual int stopPreviewByWnd(int wnd) = 0;

    // Whether the window records, by its plan or by the operator.
    virtual int isRecording(int wnd) = 0;
    // The operator's own recording of the window (indexed as a manual one), apart from what the
    // window's record plan records.
    virtual int isManualRecording(int wnd) = 0;
    virtual int startRecord(int wnd) = 0;
    virtual int stopRecord(int wnd) = 0;
    // The window's stored record plan is enabled: the window records by its plan.
    virtual bool recordsByPlan(int wnd) = 0;
    // Disables the window's stored plan (its days and span stay): 1, or 0 when the change could
    // not be saved (it holds until the program ends).
    virtual int disableRecordPlan(int wnd) = 0;
    virtual int getRecordSettings(Pelk_RecordSettings* out) = 0;
    virtual int captureByWnd(int wnd, int reserved, const QString& path) = 0;
    virtual int switchSound(int wnd) = 0;
    virtual int openSound(int wnd) = 0;
    virtual int closeSound(int wnd) = 0;
    virtual int setColorInfo(int wnd, const Pelk_ColorInfo* in) = 0;
    virtual int getColorInfo(int wnd, Pelk_ColorInfo* out) = 0;
    virtual int displayRegion(int wnd, const void* region, const void* secondRegion, int value1, int value2,
                              bool enable) = 0;

    virtual bool getUserPower(int bit) = 0;
    virtual QString deviceName(int deviceId) = 0;
};
