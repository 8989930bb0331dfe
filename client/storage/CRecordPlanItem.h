// CRecordPlanItem: the local recording plan of one live-view window, as the record-plan
// scheduler holds it, with its own lock. It keeps the values, writes them back to the
// recording index's plan table and tells whether the plan applies at a moment; the recording
// code starts and stops the window's recording by that answer.
#pragma once

#include "api/PelkClient.h"

#include <QDateTime>
#include <QMutex>

class CStorageManager;

class CRecordPlanItem
{
public:
    explicit CRecordPlanItem(int wnd);

    // Takes the plan's values (window number included) and updates the window's row in the plan
    // table of `index`, the logged-in user's record index (null: none is open), both under the
    // item's lock. False when the row could not be updated (the values are held anyway). A
    // disabled plan is no longer held.
    bool Assign(const Pelk_RecordPlan& plan, CStorageManager* index);
    // Takes values read from the plan table; the window number stays.
    void SetLoaded(const Pelk_RecordPlan& plan);
    Pelk_RecordPlan Plan() const;
    // True when the plan is enabled and `now` (local time) lies on one of its days (every
    // day, or the weekday's flag) within begin..end inclusive; begin and end both 0 mean the
    // whole day. An enabled plan that is held applies at any moment.
    bool Applies(const QDateTime& now) const;
    // The operator switched the window's recording on by hand: it records until switched off,
    // whatever days and span the plan holds. Kept in memory only, not in the plan table.
    void SetHeld(bool held);
    bool Held() const;

private:
    mutable QMutex m_mutex;
    Pelk_RecordPlan m_plan;
    bool m_held = false;
};
