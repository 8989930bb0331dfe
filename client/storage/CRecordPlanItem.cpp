#include "storage/CRecordPlanItem.h"

#include "storage/CStorageManager.h"

#include <QMutexLocker>

CRecordPlanItem::CRecordPlanItem(int wnd)
{
    m_plan.Wnd = wnd;
}

bool CRecordPlanItem::Assign(const Pelk_RecordPlan& plan)
{
    QMutexLocker lock(&m_mutex);
    m_plan = plan;
    auto store = CStorageManager::getInstance();
    return store && store->updatePlan(m_plan);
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
