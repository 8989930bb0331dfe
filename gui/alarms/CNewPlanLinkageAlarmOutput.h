// The "Alarm Output" page of the plan's linkage step: the outputs an alarm sets.
#pragma once

#include "alarms/CNewPlanLinkageTable.h"

class CNewPlanLinkageAlarmOutput : public CNewPlanLinkageTable
{
    Q_OBJECT
public:
    CNewPlanLinkageAlarmOutput(const CDeviceTrees& devices, QAbstractItemModel& views, QWidget* parent = nullptr)
        : CNewPlanLinkageTable(devices, views, parent)
    {
    }
};
