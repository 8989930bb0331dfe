/*
 * Sets up a five-column table and the delegate that edits its cells. For an alarm kind cell the
 * view calls createEditor, then setEditorData to load the stored choice, and setModelData to write
 * it back. The choice is kept twice in the cell: as an index under kAlarmDefinedRole, which the
 * editor reads, and as text for display. Both are written in setModelData, so code that changes
 * one elsewhere must change the other too.
 */
#include "alarms/CAlarmDefinedTable.h"

#include <QComboBox>
#include <QHeaderView>

CAlarmDefinedTable::CAlarmDefinedTable(QWidget* parent) : QTableWidget(parent)
{
    setColumnCount(5);
    setHorizontalHeaderLabels(
        {tr("Channel"), tr("Motion Detect"), tr("Video Cover"), tr("Video Loss"), tr("External Alarm")});
    // Share the width once; later resizes keep the columns as they are.
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    // Read at construction, so the columns come from the table's width at that moment. The
    // division drops the rest: 503 pixels give five columns of 100.
    const int width = viewport()->width();
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (int column = 0; column < 5; ++column)
        header->resizeSection(column, width / 5);
    // A view does not own its delegate; passing the table as parent is what gets it deleted.
    setItemDelegate(new CAlarmDefinedTableDelegate(this));
}

CAlarmDefinedTableDelegate::CAlarmDefinedTableDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize CAlarmDefinedTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Fixes the height at 18 and leaves the width to the base class; it counts when rows are sized
    // to their contents.
    size.setHeight(18);
    return size;
}

QWidget* CAlarmDefinedTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const
{
    if (index.column() == 0)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    // The order of the entries is the stored value: 0 for "Not Defined", 1 for "Defined".
    combo->addItem(CAlarmDefinedTable::tr("Not Defined"));
    combo->addItem(CAlarmDefinedTable::tr("Defined"));
    return combo;
}

void CAlarmDefinedTableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The editor's type tells the cases apart: a combo box means a kind cell, anything else came
    // from the base class for the channel column. A cell without a stored choice reads as 0 and
    // opens on "Not Defined".
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(index.data(kAlarmDefinedRole).toInt());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CAlarmDefinedTableDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                              const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const int chosen = combo->currentIndex();
    // The index is stored apart from the text, so reading a choice back does not depend on the
    // translation.
    model->setData(index, chosen, kAlarmDefinedRole);
    // "Defined" means the day time; the night has its own text for records that carry it.
    switch (chosen) {
    case 0:
        // QTableWidgetItem keeps one value for the edit and display roles, so writing the edit
        // role also changes what the cell shows.
        model->setData(index, CAlarmDefinedTable::tr("Not Defined"), Qt::EditRole);
        break;
    case 1:
        model->setData(index, CAlarmDefinedTable::tr("Day Time"), Qt::EditRole);
        break;
    case 2:
        model->setData(index, CAlarmDefinedTable::tr("Night"), Qt::EditRole);
        break;
    default:
        break;
    }
}

void CAlarmDefinedTableDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                      const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}
