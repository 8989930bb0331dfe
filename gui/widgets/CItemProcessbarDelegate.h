// Paints a progress cell: a bar over the cell for the value in ItemRole::UpgradeProgress (tenths
// of a percent, 0 to 1000; -1000 a failure, drawn as a full red bar), the cell's text centred
// over it and, once the work has visibly started, the percentage after the text.
#pragma once

#include <QItemDelegate>

class CItemProcessbarDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kFailed = -1000;
    static constexpr int kFull = 1000;

    explicit CItemProcessbarDelegate(QObject* parent = nullptr);

    // The text drawn in a cell of that progress: the display text, plus "(n%)" above 1%.
    static QString cellText(const QString& text, int progress);
    // The bar's rectangle inside `cell` (empty for no progress); a failure is a full bar.
    static QRect barRect(const QRect& cell, int progress);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
