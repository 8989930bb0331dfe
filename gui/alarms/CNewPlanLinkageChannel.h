// The "Channel" page of the plan's linkage step: the channels an alarm brings up.
#pragma once

#include "alarms/CNewPlanLinkageTable.h"

class CNewPlanLinkageChannel : public CNewPlanLinkageTable
{
    Q_OBJECT
public:
    explicit CNewPlanLinkageChannel(QWidget* parent = nullptr) : CNewPlanLinkageTable(parent) {}
};
