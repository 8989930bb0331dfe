// CRecordPlanItem: the local recording plan of one live-view window, as the record-plan
// scheduler holds it, with its own lock. The schedule check that starts and stops plan
// recording belongs to the recording code; this class keeps the values and writes them back
// to the recording index's plan table.
#pragma once

#include "api/PelkClient.h"

#include <QMutex>

class CRecordPlanItem
{
public:
    explicit CRecordPlanItem(int wnd);

    // Takes the plan's values (window number included) and updates the window's row in the
    // plan table, both under the item's lock. False when the row could not be updated (the
    // values are held anyway).
    bool Assign(const Pelk_RecordPlan& plan);
    // Takes values read from the plan table; the window number stays.
    void SetLoaded(const Pelk_RecordPlan& plan);
    Pelk_RecordPlan Plan() const;

private:
    mutable QMutex m_mutex;
    Pelk_RecordPlan m_plan;
};
