// A list view that reports a press of the right button alone, with the view's current index,
// so that its owner can offer a context menu for that item.
#pragma once

#include <QListView>

class CMyListView : public QListView
{
    Q_OBJECT
public:
    explicit CMyListView(QWidget* parent = nullptr);

signals:
    void rightClicked(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
