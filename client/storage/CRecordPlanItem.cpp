/*
 * Guards one window's plan and its hand-switched state with a mutex, so that the scheduler and
 * other threads see whole values. Applies decides in a fixed order: disabled refuses, held
 * accepts, then the weekday and finally the time span are tested.
 */
#include "storage/CRecordPlanItem.h"

#include "storage/CStorageManager.h"

#include <QMutexLocker>

CRecordPlanItem::CRecordPlanItem(int wnd)
{
    m_plan.Wnd = wnd;
}

bool CRecordPlanItem::Assign(const Pelk_RecordPlan& plan, CStorageManager* index)
{
    QMutexLocker lock(&m_mutex);
    m_plan = plan;
    // Clearing the flag here keeps a later enabling from resuming the recording that was switched
    // on by hand.
    if (!m_plan.Enable)
        m_held = false;
    return index && index->updatePlan(m_plan);
}

void CRecordPlanItem::SetLoaded(const Pelk_RecordPlan& plan)
{
    QMutexLocker lock(&m_mutex);
    const int wnd = m_plan.Wnd;
    m_plan = plan;
    m_plan.Wnd = wnd;
}

Pelk_RecordPlan CRecordPlanItem::Plan() const
{
    QMutexLocker lock(&m_mutex);
    return m_plan;
}

bool CRecordPlanItem::Applies(const QDateTime& now) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_plan.Enable)
        return false;
    if (m_held)
        return true;
    const uint8_t days[7] = {m_plan.bMon, m_plan.bTue, m_plan.bWedn, m_plan.bThur,
                             m_plan.bFri, m_plan.bSat, m_plan.bSun};
    const int weekday = now.date().dayOfWeek(); // Monday 1 .. Sunday 7
    if (!m_plan.bDaysWeek && (weekday < 1 || weekday > 7 || !days[weekday - 1]))
        return false;
    if (m_plan.Begin == 0 && m_plan.End == 0)
        return true;
    const QTime time = now.time();
    // Begin and End count seconds from midnight: 08:30:15 becomes 30615, and a plan with End 30615
    // still applies in that second.
    const int second = time.hour() * 3600 + time.minute() * 60 + time.second();
    return m_plan.Begin <= second && second <= m_plan.End;
}

void CRecordPlanItem::SetHeld(bool held)
{
    QMutexLocker lock(&m_mutex);
    m_held = held;
}

bool CRecordPlanItem::Held() const
{
    QMutexLocker lock(&m_mutex);
    return m_held;
}
