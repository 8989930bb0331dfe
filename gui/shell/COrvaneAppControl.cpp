/*
 * Plain forwarding without state of its own: each call goes to a static function or to the
 * CFuncWidgetManager singleton, whose result comes back unchanged, so replacing the installed
 * object loses nothing.
 */
#include "shell/COrvaneAppControl.h"

#include "shell/CFuncWidgetManager.h"
#include "shell/CMainTabBar.h"
#include "shell/COrvaneStartup.h"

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
