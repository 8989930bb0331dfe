// The "Channel" page of the plan's linkage step: the channels an alarm brings up.
#pragma once

#include "alarms/CNewPlanLinkageTable.h"

class CNewPlanLinkageChannel : public CNewPlanLinkageTable
{
    Q_OBJECT
public:
    CNewPlanLinkageChannel(const CDeviceTrees& devices, QAbstractItemModel& views, QWidget* parent = nullptr)
        : CNewPlanLinkageTable(devices, views, parent)
    {
    }
};
