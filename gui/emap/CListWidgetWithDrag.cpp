/*
 * Starts a drag of the list's current item once the pointer has moved far enough from where the
 * left button went down, and reports right clicks on an item by signal.
 */
#include "emap/CListWidgetWithDrag.h"

#include "emap/MyMimeData.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>

CListWidgetWithDrag::CListWidgetWithDrag(QWidget* parent) : QListWidget(parent) {}

void CListWidgetWithDrag::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first because it makes the pressed row current, and both the signal
    // below and a later drag read currentItem().
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->position().toPoint();
    else if (event->button() == Qt::RightButton && currentItem())
        emit itemRclicked(currentItem());
}

void CListWidgetWithDrag::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        performDrag();
    QListWidget::mouseMoveEvent(event);
}

QMimeData* CListWidgetWithDrag::dragPayload() const
{
    QListWidgetItem* item = currentItem();
    if (!item)
        return nullptr;
    auto* data = new MyMimeData;
    data->setText(item->text());
    data->setItem(item);
    return data;
}

void CListWidgetWithDrag::performDrag()
{
    QMimeData* data = dragPayload();
    if (!data)
        return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the payload.
    drag->setMimeData(data);
    if (!currentItem()->icon().isNull())
        drag->setPixmap(currentItem()->icon().pixmap(25, 25));
    drag->exec(Qt::MoveAction);
}
