/*
 * Runs one test on enter, move and drop, and answers a matching drop by reporting a move; the
 * dragged data itself is not read for content here.
 */
#include "widgets/CDropWidget.h"

#include "widgets/CTabMimeData.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {
// The format under which Qt's item views offer dragged rows.
const QString kItemModelFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");
}

CDropWidget::CDropWidget(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

bool CDropWidget::isTabDrag(const QDropEvent* event, const QWidget* self)
{
    const QMimeData* mime = event->mimeData();
    if (!mime)
        return false;
    const QObject* source = CTabMimeData::sourceOf(event);
    // Only a drag known to start at this widget is refused here; an unknown source goes on to the
    // format tests.
    if (source && source == self)
        return false;
    // A missing "id" entry reads as empty data.
    return QString::fromUtf8(mime->data(QStringLiteral("id"))).isEmpty() && !mime->hasFormat(kItemModelFormat);
}

void CDropWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (isTabDrag(event, this))
        event->accept();
}

void CDropWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (isTabDrag(event, this))
        event->accept();
}

void CDropWidget::dropEvent(QDropEvent* event)
{
    if (!isTabDrag(event, this))
        return;
    // The dragging tab reads a move as "dropped outside every tab bar" and opens a new window.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
