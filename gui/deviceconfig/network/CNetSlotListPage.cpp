/*
 * Moves a form from one slot to another as the combo changes, and puts the combo back when the
 * form cannot be stored.
 */
#include "CNetSlotListPage.h"

#include <QSignalBlocker>

int CNetSlotListPage::slotOf(int item) const
{
    if (!m_slots || item < 0 || item >= m_slots->count())
        return 0;
    return m_slots->itemData(item).toInt();
}

void CNetSlotListPage::switchSlot(int index)
{
    if (index == -1 || !m_slots)
        return;
    if (index != m_nLastTypeIndex && !storeSlot(slotOf(m_nLastTypeIndex))) {
        // Without the blocker, restoring the index would call this method again.
        const QSignalBlocker blocker(m_slots);
        m_slots->setCurrentIndex(m_nLastTypeIndex);
        return;
    }
    showSlot(slotOf(index));
    m_nLastTypeIndex = index;
}
