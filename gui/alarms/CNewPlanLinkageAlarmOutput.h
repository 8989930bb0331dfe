// The "Alarm Output" page of the plan's linkage step: the outputs an alarm sets.
#pragma once

#include "alarms/CNewPlanLinkageTable.h"

class CNewPlanLinkageAlarmOutput : public CNewPlanLinkageTable
{
    Q_OBJECT
public:
    explicit CNewPlanLinkageAlarmOutput(QWidget* parent = nullptr) : CNewPlanLinkageTable(parent) {}
};
