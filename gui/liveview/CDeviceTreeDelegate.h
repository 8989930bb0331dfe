// Rows of the device panels: the model paints them; the delegate only fixes their height.
#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

class CDeviceTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CDeviceTreeDelegate(QAbstractItemView* view);

    static constexpr int kRowHeight = 20;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
