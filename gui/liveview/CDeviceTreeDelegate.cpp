/*
 * Gives the rows of a view one fixed height and, on construction, sets the font of that whole view
 * to 10 points.
 */
#include "liveview/CDeviceTreeDelegate.h"

#include <QAbstractItemView>

CDeviceTreeDelegate::CDeviceTreeDelegate(QAbstractItemView* view) : QStyledItemDelegate(view)
{
    QFont font = view->font();
    font.setPointSize(10);
    view->setFont(font);
}

QSize CDeviceTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kRowHeight);
    return size;
}
