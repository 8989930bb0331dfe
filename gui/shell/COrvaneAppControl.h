// The roof's answer to what the areas ask of the program as a whole: the restart of the tab
// bar, the start-after-exit of the start-up, the LAN search and the windows of the window
// manager. The start-up installs it as the application control for its run; a tool or test
// that builds the roof's windows without the start-up installs one itself (CAppControl::CScope).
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
