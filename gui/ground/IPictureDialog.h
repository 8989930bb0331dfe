// The dialog that shows a captured picture, as the function-window manager uses it; the live
// view's picture dialog implements it.
#pragma once

#include <QString>

class IPictureDialog
{
public:
    virtual ~IPictureDialog() = default;
    // Fills the dialog; negative when the picture file cannot be loaded.
    virtual int setCaptureInfo(long deviceId, int channel, int reason, const QString& path) = 0;
    // Runs the dialog modally; 1 when the operator accepted (kept) the picture.
    virtual int exec() = 0;
};
