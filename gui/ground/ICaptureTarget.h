// What automatic capture needs of the client library; the client facade implements it.
#pragma once

#include <QString>

class ICaptureTarget
{
public:
    virtual ~ICaptureTarget() = default;
    // The library's capture folder, read at every pass.
    virtual QString capturePath() = 0;
    // The device's name from its record; empty when the device cannot be read.
    virtual QString deviceName(int deviceId) = 0;
    // Asks for a snapshot of live window `wnd` into `path`; false when the request is refused.
    virtual bool captureByWnd(int wnd, const QString& path) = 0;
};
