// The holder an item view puts into a cell for a row's operation buttons, side by side with no
// gap or margin. The caller makes and connects the buttons.
#pragma once

#include <QWidget>

class QHBoxLayout;

class CItemOperationWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CItemOperationWidget(QWidget* parent = nullptr);

    // A null widget is ignored; `key` is the caller's value for the row (kept, not used here).
    void addOperationWidget(QWidget* widget, int key);
    int key() const { return m_key; }

private:
    QHBoxLayout* m_layout = nullptr;
    int m_key = -1;
};
