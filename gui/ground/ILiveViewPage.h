// What the main window asks of a live-view page when the run ends: its current window count.
// The live view's page implements it.
#pragma once

class ILiveViewPage
{
public:
    virtual ~ILiveViewPage() = default;
    virtual int getWindowMode() const = 0;
};
