/*
 * Lets a table cell be edited through a drop-down of device groups. The list is fetched from the
 * logic each time an editor opens, the cell's current text selects the entry, and a commit writes
 * the chosen name and id back into the same cell.
 */
#include "devicemanager/CItemCBGroupDelegate.h"

#include "devicemanager/DeviceGroups.h"
#include "widgets/ItemRoles.h"

#include <QComboBox>

CItemCBGroupDelegate::CItemCBGroupDelegate(IDeviceManagerLogic* logic, QObject* parent)
    : QItemDelegate(parent), m_logic(logic)
{
}

QWidget* CItemCBGroupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    for (const DeviceGroups::Group& group : DeviceGroups::list(m_logic))
        combo->addItem(group.name, group.id);
    return combo;
}

void CItemCBGroupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // A text that matches no group gives index -1, which leaves the box without a selection.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setCurrentIndex(combo->findText(index.data(Qt::DisplayRole).toString(), Qt::MatchExactly));
}

void CItemCBGroupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    // With nothing selected the cell keeps both its old name and its old id.
    if (!combo || combo->currentIndex() < 0)
        return;
    model->setData(index, combo->currentText(), Qt::EditRole);
    model->setData(index, combo->currentData(), ItemRole::GroupId);
}

void CItemCBGroupDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
