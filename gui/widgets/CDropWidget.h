// Base of the home page and of the function windows a dragged tab of the main tab bar may be
// dropped on: the drop moves the tab's page into a window of its own.
#pragma once

#include <QWidget>

class QDropEvent;

class CDropWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CDropWidget(QWidget* parent = nullptr);

    // True for a tab dragged from a main tab bar: not this widget, no "id" entry, and no item-view
    // rows (a channel dragged from the device tree is left to the page's own views).
    static bool isTabDrag(const QDropEvent* event, const QWidget* self);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
