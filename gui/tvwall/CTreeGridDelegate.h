// Draws grey grid lines on the right and bottom edge of every cell, for views without a grid
// of their own (the digital-channel panel's channel list).
#pragma once

#include <QStyledItemDelegate>

class CTreeGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CTreeGridDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
