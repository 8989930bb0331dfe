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

    virtual int isRecording(int wnd) = 0;
    virtual int switchRecord(int wnd) = 0;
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
