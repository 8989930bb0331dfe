// The roof's answer to what the areas ask of the program as a whole: the restart of the tab
// bar, the start-after-exit of the start-up, the LAN search and the windows of the window
// manager. Installed as the application control when the program is loaded, so every program
// that links the roof (Orvane, its tests and tools) answers the same way.
#pragma once

#include "ground/IAppControl.h"

class COrvaneAppControl final : public IAppControl
{
public:
    void restartApplication() override;
    void startAfterExit(const QString& program, const QStringList& arguments) override;
    QThread* searchDeviceThread() override;
    int startSearchDevice(int timeoutMs, int searchType) override;
    QWidget* functionWindow(int functionId) override;
};
