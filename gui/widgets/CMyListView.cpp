#include "widgets/CMyListView.h"

#include <QMouseEvent>

CMyListView::CMyListView(QWidget* parent) : QListView(parent) {}

void CMyListView::mousePressEvent(QMouseEvent* event)
{
    // The usual selection first: a press on an item makes it current before it is reported.
    QListView::mousePressEvent(event);
    const QModelIndex current = currentIndex();
    if (event->buttons() == Qt::RightButton && current.isValid())
        emit rightClicked(current);
}
