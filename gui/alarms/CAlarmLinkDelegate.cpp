/*
 * Opens a spin box on a cell, fills it from the cell's text and writes the number back as text.
 * The limits come from CAlarmLinkPanel::columnRange, so the panel decides which columns can be
 * edited.
 */
#include "alarms/CAlarmLinkDelegate.h"

#include "alarms/CAlarmLinkPanel.h"

#include <QSpinBox>

CAlarmLinkDelegate::CAlarmLinkDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QString CAlarmLinkDelegate::noneText()
{
    return tr("None");
}

QWidget* CAlarmLinkDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    int low = 0;
    int high = 0;
    // Without an editor the view does not start editing the cell.
    if (!CAlarmLinkPanel::columnRange(index.column(), &low, &high))
        return nullptr;
    auto* spin = new QSpinBox(parent);
    spin->setRange(low, high);
    return spin;
}

void CAlarmLinkDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* spin = qobject_cast<QSpinBox*>(editor);
    if (!spin) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // "None" (in any language) reads as 0, the spin box's own "no preset".
    spin->setValue(index.data(Qt::DisplayRole).toString().toInt());
}

void CAlarmLinkDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* spin = qobject_cast<QSpinBox*>(editor);
    if (!spin) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Typed text may still be pending; this makes value() reflect it.
    spin->interpretText();
    const int value = spin->value();
    // Zero means "None" in the preset column alone: 0 is written as the caption, 12 as "12".
    const bool none = index.column() == CAlarmLinkPanel::ColPreset && value == 0;
    model->setData(index, none ? noneText() : QString::number(value), Qt::EditRole);
}
