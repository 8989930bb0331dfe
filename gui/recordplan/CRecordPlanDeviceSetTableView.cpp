#include "recordplan/CRecordPlanDeviceSetTableView.h"

#include <QMouseEvent>

CRecordPlanDeviceSetTableView::CRecordPlanDeviceSetTableView(QWidget* parent) : QTableView(parent) {}

void CRecordPlanDeviceSetTableView::press(Qt::MouseButton button, const QPoint& position)
{
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || index.row() < 0 || index.column() < 0) {
        emit setCurrentTableRow(-1);
        return;
    }
    selectRow(index.row());
    emit setCurrentTableRow(index.row());
    if (button == Qt::RightButton)
        emit rightClickedTable(index.row());
}

void CRecordPlanDeviceSetTableView::mousePressEvent(QMouseEvent* event)
{
    press(event->button(), event->position().toPoint());
    event->accept();
}

void CRecordPlanDeviceSetTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        press(Qt::LeftButton, event->position().toPoint());
    event->accept();
}

void CRecordPlanDeviceSetTableView::mouseReleaseEvent(QMouseEvent* event)
{
    // The press is not handed to the view (it would start editing or a drag selection), so the
    // view's own release does not know the cell: the tick is toggled here.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && (index.flags() & Qt::ItemIsUserCheckable)) {
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model()->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    event->accept();
}
