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
