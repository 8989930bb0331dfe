// What the main window asks of a live-view page: its current window count when the run ends,
// and the count a restored preview brings back. The live view's page implements it.
#pragma once

class ILiveViewPage
{
public:
    virtual ~ILiveViewPage() = default;
    virtual int getWindowMode() const = 0;
    virtual void setWindowMode(int count) = 0;
};
