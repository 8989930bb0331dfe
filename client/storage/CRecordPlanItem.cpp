#include "storage/CRecordPlanItem.h"

#include "storage/CStorageManager.h"

#include <QMutexLocker>

CRecordPlanItem::CRecordPlanItem(int wnd)
{
    m_plan.Wnd = wnd;
}

void CRecordPlanItem::Assign(const Pelk_RecordPlan& plan)
{
    QMutexLocker lock(&m_mutex);
    m_plan = plan;
    if (auto store = CStorageManager::getInstance())
        store->updatePlan(m_plan);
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
