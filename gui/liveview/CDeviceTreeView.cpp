#include "liveview/CDeviceTreeView.h"

#include <QApplication>
#include <QMouseEvent>

CDeviceTreeView::CDeviceTreeView(QWidget* parent) : QTreeView(parent) {}

void CDeviceTreeView::selectIndex(const QModelIndex& index)
{
    setCurrentIndex(index);
    emit leftClicked(index);
}

void CDeviceTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        m_pressIndex = indexAt(m_pressPos);
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !visualRect(current).contains(event->position().toPoint()))
        return;
    if (event->buttons() == Qt::RightButton)
        emit rightClicked(current);
    else if (event->buttons() == Qt::LeftButton)
        emit leftClicked(current);
}

void CDeviceTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressIndex = QPersistentModelIndex();
    const QPoint pos = event->position().toPoint();
    const QModelIndex row = indexAt(pos);
    if (row.isValid()) {
        const QVariant state = row.data(Qt::CheckStateRole);
        const QRect rect = visualRect(row);
        if (state.isValid() && pos.x() >= rect.left() && pos.x() < rect.left() + kCheckStripWidth) {
            const int next = state.toInt() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked;
            model()->setData(row, next, Qt::CheckStateRole);
            emit checkChanged(row);
            return;
        }
    } else if (event->button() == Qt::RightButton) {
        emit triggerBackContext();
    }
    QTreeView::mouseReleaseEvent(event);
}

void CDeviceTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // The drag carries the row the press was on, not the current one: a press beside the text
    // or on no row at all leaves the current row where the last click put it. A drag's own
    // release never reaches the view, so the press is spent once its drag starts.
    if ((event->buttons() & Qt::LeftButton) && m_pressIndex.isValid()
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const QModelIndex pressed = m_pressIndex;
        m_pressIndex = QPersistentModelIndex();
        emit dragStart(pressed);
    }
    QTreeView::mouseMoveEvent(event);
}
