// The "Alarm Config" function window: one tab, the global alarm settings page.
#pragma once

#include "widgets/CDropWidget.h"

class CAlarmGlobalConfigWidget;
class QTabWidget;

class CAlarmConfigWidget : public CDropWidget
{
    Q_OBJECT
public:
    explicit CAlarmConfigWidget(QWidget* parent = nullptr);

    QTabWidget* tabWidget() const { return m_tabs; }
    CAlarmGlobalConfigWidget* globalPage() const { return m_global; }

private:
    QTabWidget* m_tabs = nullptr;
    CAlarmGlobalConfigWidget* m_global = nullptr;
};
