// The base of the pages that edit one of a block's service slots at a time (alarm centres,
// ARSP): a combo box lists the slots in use, by name, each item carrying its slot number; the
// form shows the chosen slot, and picking another item first stores the form into the slot
// shown. A form the page refuses to store (a text too long for its field) keeps its slot.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

#include <QComboBox>
#include <QString>
#include <QStringList>

class CNetSlotListPage : public CConfigPageBase
{
    Q_OBJECT
public:
    using CConfigPageBase::CConfigPageBase;

protected:
    // Fills `combo` with an item per slot whose name is not `freeName` (shown as `shown(name)`),
    // shows the first item's slot (slot 0 when none) and connects the combo to `onChanged`.
    template <typename Page>
    void fillSlots(QComboBox* combo, const QStringList& names, const QString& freeName,
                   QString (*shown)(const QString&), void (Page::*onChanged)(int))
    {
        auto* page = static_cast<Page*>(this);
        m_slots = combo;
        disconnect(combo, &QComboBox::currentIndexChanged, page, onChanged);
        combo->clear();
        for (int slot = 0; slot < names.size(); ++slot)
            if (names[slot] != freeName)
                combo->addItem(shown ? shown(names[slot]) : names[slot], slot);
        combo->setCurrentIndex(0);
        showSlot(slotOf(0));
        m_nLastTypeIndex = 0;
        connect(combo, &QComboBox::currentIndexChanged, page, onChanged);
    }
    // The slot of an item; slot 0 when there is no such item.
    int slotOf(int item) const;
    // What the combo's slot does with the new index.
    void switchSlot(int index);
    // Stores the form into the slot of the current item (a save's first step).
    bool storeCurrentSlot() { return storeSlot(slotOf(m_slots ? m_slots->currentIndex() : -1)); }
    // The guard's key prefix of a slot's widgets.
    static QString slotPrefix(int slot) { return QStringLiteral("slot%1/").arg(slot); }

    virtual void showSlot(int slot) = 0;
    // Writes the form into `slot` of the block; false (nothing written, a toast shown) when a
    // field is refused.
    virtual bool storeSlot(int slot) = 0;

    int m_nLastTypeIndex = 0;
    CFieldGuard m_guard;

private:
    QComboBox* m_slots = nullptr;
};
