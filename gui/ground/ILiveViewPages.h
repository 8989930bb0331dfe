// What restoring the preview file needs of the main window: reopening a live-view page with a
// window count. The main window implements it; tests record the calls.
#pragma once

class ILiveViewPages
{
public:
    virtual ~ILiveViewPages() = default;
    // Selects live-view page `page` (0-3, created on first use) and gives it `windowCount` windows.
    virtual void showLiveViewPage(int page, int windowCount) = 0;
};
