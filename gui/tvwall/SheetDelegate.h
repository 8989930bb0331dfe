// Paints the top-level rows of a tree view as shaded group bars with centred titles; child
// rows are painted as usual.
#pragma once

#include <QItemDelegate>

class QTreeView;

// Declared and not reached: no view paints with it.
class SheetDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    SheetDelegate(QTreeView* view, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QTreeView* m_view;
};
