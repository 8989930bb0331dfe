/*
 * Holds one process-wide pointer to the application control; get() hands out a do-nothing object
 * while that pointer is null, so callers can use the result untested.
 */
#include "ground/CAppControl.h"

#include "ground/IAppControl.h"

namespace {

class CNoAppControl final : public IAppControl
{
public:
    void restartApplication() override {}
    void startAfterExit(const QString&, const QStringList&) override {}
    QThread* searchDeviceThread() override { return nullptr; }
    int startSearchDevice(int, int) override { return 1; }
    QWidget* functionWindow(int) override { return nullptr; }
};

IAppControl* g_control = nullptr;

} // namespace

void CAppControl::install(IAppControl* control)
{
    g_control = control;
}

CAppControl::CScope::CScope(IAppControl* control) : m_previous(g_control)
{
    // The initializer has already saved the old pointer, so nested scopes must end in reverse
    // order.
    g_control = control;
}

CAppControl::CScope::~CScope()
{
    g_control = m_previous;
}

IAppControl* CAppControl::get()
{
    static CNoAppControl nothing;
    return g_control ? g_control : &nothing;
}
