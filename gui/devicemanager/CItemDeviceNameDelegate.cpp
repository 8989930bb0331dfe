/*
 * Edits a device name in a line edit and reports the result as a signal instead of writing the
 * model. The device id is read from the row once, when the editor is created, and travels with the
 * editor as a dynamic property until the commit reads it back.
 */
#include "devicemanager/CItemDeviceNameDelegate.h"

#include "widgets/ItemRoles.h"

#include <QLineEdit>

namespace {
constexpr const char* kDeviceIdProperty = "deviceId";
} // namespace

CItemDeviceNameDelegate::CItemDeviceNameDelegate(QObject* parent) : QItemDelegate(parent) {}

int CItemDeviceNameDelegate::editorDeviceId(const QWidget* editor)
{
    const QVariant id = editor ? editor->property(kDeviceIdProperty) : QVariant();
    return id.isValid() ? id.toInt() : -1;
}

QWidget* CItemDeviceNameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                               const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    // The id is taken from column 0 of the row, whichever column is being edited; a row without
    // one yields -1.
    const QVariant id = index.sibling(index.row(), 0).data(ItemRole::Id);
    editor->setProperty(kDeviceIdProperty, id.isValid() ? id.toInt() : -1);
    return editor;
}

void CItemDeviceNameDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::DisplayRole).toString());
}

void CItemDeviceNameDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        emit nameCommitted(line->text(), editorDeviceId(editor), index);
}

void CItemDeviceNameDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                   const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
