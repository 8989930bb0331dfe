// The "System Config" function window: one tab, the basic settings page.
#pragma once

#include "widgets/CDropWidget.h"

class CSysBaseConfig;
class QTabWidget;

class IRecordPlanLogic;

class CSystemConfigWidget : public CDropWidget
{
    Q_OBJECT
public:
    // `logic` is the record plan slice of the facade (not owned; null: no library).
    explicit CSystemConfigWidget(IRecordPlanLogic* logic, QWidget* parent = nullptr);

    CSysBaseConfig* basePage() const { return m_basePage; }

private:
    QTabWidget* m_tabs = nullptr;
    CSysBaseConfig* m_basePage = nullptr;
};
