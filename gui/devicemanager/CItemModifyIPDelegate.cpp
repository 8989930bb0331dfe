#include "devicemanager/CItemModifyIPDelegate.h"

#include "devicemanager/CModifyIPWidget.h"
#include "widgets/ItemRoles.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

CItemModifyIPDelegate::CItemModifyIPDelegate(IDeviceManagerLogic* logic, QObject* parent)
    : QItemDelegate(parent), m_logic(logic)
{
}

QWidget* CItemModifyIPDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new CModifyIPWidget(m_logic, parent);
    auto* self = const_cast<CItemModifyIPDelegate*>(this);
    // Escape and Return typed in any of its fields reach the delegate before the field.
    for (QWidget* field : editor->findChildren<QWidget*>())
        field->installEventFilter(self);
    connect(editor, &CModifyIPWidget::ipSaved, self, &CItemModifyIPDelegate::ipSaved);
    // The change is done once the device took it; the editor goes after the row was updated.
    QPointer<CModifyIPWidget> guard(editor);
    connect(
        editor, &CModifyIPWidget::ipSaved, self,
        [self, guard] {
            if (guard)
                self->onCloseEditor(guard);
        },
        Qt::QueuedConnection);
    return editor;
}

void CItemModifyIPDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* widget = qobject_cast<CModifyIPWidget*>(editor);
    if (!widget)
        return;
    widget->setRow(index.row());
    widget->setKey(
        QStringLiteral("%1_%2").arg(index.data(ItemRole::CloudId).toString(), index.data(ItemRole::Mac).toString()));
    widget->setAddress(index.data(ItemRole::Address).toString(), index.data(ItemRole::Port).toInt(),
                       index.data(ItemRole::SubnetMask).toString(), index.data(ItemRole::Gateway).toString());
}

void CItemModifyIPDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {}

void CItemModifyIPDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex&) const
{
    const QRect cell = option.rect;
    // Wider than the English panel where the labels need it ("Subnetzmaske", "Benutzername"),
    // so the addresses beside them stay whole.
    const int width = qMax(kEditorWidth, editor->sizeHint().width());
    editor->setGeometry(cell.left() + (cell.width() - width) / 2, cell.top(), width, kEditorHeight);
}

void CItemModifyIPDelegate::onCloseEditor(QWidget* editor)
{
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// The editor is a panel of fields: focus moving between them, or to a toast, must not close
// it as it would close a single line edit. Only Escape does (besides a successful change).
bool CItemModifyIPDelegate::eventFilter(QObject* object, QEvent* event)
{
    CModifyIPWidget* editor = nullptr;
    for (QObject* at = object; at && !editor; at = at->parent())
        editor = qobject_cast<CModifyIPWidget*>(at);
    if (!editor)
        return QItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            editor->onSave();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut)
        return false;
    return QItemDelegate::eventFilter(object, event);
}
