// The "System Config" function window: one tab, the basic settings page.
#pragma once

#include "widgets/CDropWidget.h"

class CSysBaseConfig;
class QTabWidget;

class CSystemConfigWidget : public CDropWidget
{
    Q_OBJECT
public:
    explicit CSystemConfigWidget(QWidget* parent = nullptr);

    CSysBaseConfig* basePage() const { return m_basePage; }

private:
    QTabWidget* m_tabs = nullptr;
    CSysBaseConfig* m_basePage = nullptr;
};
