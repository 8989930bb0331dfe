/*
 * Ties a Disarm/Arm combo box to one byte in a record that belongs to someone else. bindArmFlag
 * loads the byte into the combo, and from then on onCmbCurrentChanged writes each choice straight
 * back. The row keeps a bare pointer, so the record must outlive it or be left untouched by the
 * combo.
 */
#include "alarms/CAlarmDefinedUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWheelEvent>

// The base class is not called, so scrolling over the box cannot change an arm choice by accident.
void CMyComboBox::wheelEvent(QWheelEvent* event)
{
    // Taken, so the scroll area around does not scroll either.
    event->accept();
}

CAlarmDefinedUnit::CAlarmDefinedUnit(int kind, QWidget* parent) : QFrame(parent), m_kind(kind)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    m_label = new QLabel(kindName(kind), this);
    m_combo = new CMyComboBox(this);
    m_combo->setMinimumWidth(60);
    m_combo->addItem(tr("Disarm"));
    m_combo->addItem(tr("Arm"));
    layout->addWidget(m_label);
    layout->addWidget(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, &CAlarmDefinedUnit::onCmbCurrentChanged);
}

QString CAlarmDefinedUnit::kindName(int kind)
{
    switch (kind) {
    case 0:
        return tr("Motion Detect");
    case 1:
        return tr("Camera Masking");
    case 2:
        return tr("Video Loss");
    case 3:
        return tr("IO Alarm");
    default:
        // A kind without a name shows its number, for example "Alarm:7".
        return QStringLiteral("%1:%2").arg(tr("Alarm")).arg(kind);
    }
}

void CAlarmDefinedUnit::bindArmFlag(unsigned char* armed)
{
    if (!armed)
        return;
    // Set before the combo changes, so the slot writes to the new byte and not to one bound
    // earlier.
    m_armed = armed;
    const int index = *armed != 0 ? 1 : 0;
    // The combo emits nothing when its index stays the same, so the slot is called directly to
    // bring the byte to 0 or 1.
    if (m_combo->currentIndex() == index)
        onCmbCurrentChanged(index); // a stored 5 reads as armed and is kept as 1
    else
        m_combo->setCurrentIndex(index);
}

void CAlarmDefinedUnit::setIndex(int index)
{
    m_combo->setCurrentIndex(index);
}

void CAlarmDefinedUnit::onCmbCurrentChanged(int nIndex)
{
    // Before a byte is bound the choice stays in the combo alone. An index of -1, which means no
    // selection, is not written.
    if (m_armed && (nIndex == 0 || nIndex == 1))
        *m_armed = static_cast<unsigned char>(nIndex);
}
