#include "shell/COrvaneAppControl.h"

#include "ground/CAppControl.h"
#include "shell/CFuncWidgetManager.h"
#include "shell/CMainTabBar.h"
#include "shell/COrvaneStartup.h"

namespace {

COrvaneAppControl g_orvaneControl;
[[maybe_unused]] const bool g_installed = (CAppControl::install(&g_orvaneControl), true);

} // namespace

void COrvaneAppControl::restartApplication()
{
    CMainTabBar::restartApplication();
}

void COrvaneAppControl::startAfterExit(const QString& program, const QStringList& arguments)
{
    COrvaneStartup::startAfterExit(program, arguments);
}

QThread* COrvaneAppControl::searchDeviceThread()
{
    return CFuncWidgetManager::instance()->searchDeviceThread();
}

int COrvaneAppControl::startSearchDevice(int timeoutMs, int searchType)
{
    return CFuncWidgetManager::instance()->startSearchDevice(timeoutMs, searchType);
}

QWidget* COrvaneAppControl::functionWindow(int functionId)
{
    return CFuncWidgetManager::instance()->getWidget(functionId);
}
