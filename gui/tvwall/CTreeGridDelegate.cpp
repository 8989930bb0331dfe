/*
 * Gives item views a table look by drawing grey lines at the right and bottom of a cell before its
 * normal content.
 */
#include "tvwall/CTreeGridDelegate.h"

#include <QPainter>

CTreeGridDelegate::CTreeGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void CTreeGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QPen pen = painter->pen();
    pen.setColor(Qt::gray);
    painter->save();
    painter->setPen(pen);
    // The right and bottom of a QRect are inclusive, so both lines fall inside the cell.
    const QRect r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
    QStyledItemDelegate::paint(painter, option, index);
}

QSize CTreeGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Adds room for the lines: a hint of 40 by 16 becomes 42 by 22.
    return QStyledItemDelegate::sizeHint(option, index) + QSize(2, 6);
}
