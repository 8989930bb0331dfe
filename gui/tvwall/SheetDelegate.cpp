/*
 * Draws the top-level rows of a tree as gradient bars with a light line at the top and a dark one
 * at the bottom, and leaves child rows to QItemDelegate. All shades of a bar derive from one base
 * colour, and the view supplies expansion state, style and enabled state.
 */
#include "tvwall/SheetDelegate.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTreeView>

SheetDelegate::SheetDelegate(QTreeView* view, QObject* parent) : QItemDelegate(parent), m_view(view) {}

void SheetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.parent().isValid()) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    const QBrush button = option.palette.brush(QPalette::Button);
    QColor bar(230, 230, 230);
    // A gradient or textured button brush has no single colour to shade from, so the light grey
    // stays.
    if (!button.gradient() && button.texture().isNull())
        bar = button.color();
    const QColor outline = bar.darker(150);
    const QColor highlight = bar.lighter(130);
    const QModelIndex previous = index.sibling(index.row() - 1, index.column());
    // Below an expanded group the bar draws its own dark top edge and moves the highlight one
    // pixel down.
    const bool topLine = index.row() > 0 && m_view && m_view->isExpanded(previous);
    const int offset = topLine ? 1 : 0;
    const QRect r = option.rect;

    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, bar.lighter(102));
    gradient.setColorAt(1, bar.darker(106));
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRect(r);
    painter->setPen(highlight);
    painter->drawLine(QPoint(r.left(), r.top() + offset), QPoint(r.right(), r.top() + offset));
    painter->setPen(outline);
    if (topLine)
        painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();

    // The unequal margins, 18 and 4 pixels, put the title's centre 7 pixels right of the bar's.
    const QRect textRect(QPoint(r.left() + 18, r.top()), QPoint(r.right() - 4, r.bottom()));
    const QString text =
        option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, textRect.width());
    if (m_view)
        m_view->style()->drawItemText(painter, textRect, Qt::AlignCenter, option.palette, m_view->isEnabled(), text);
}

QSize SheetDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QItemDelegate::sizeHint(option, index) + QSize(2, 4);
}
