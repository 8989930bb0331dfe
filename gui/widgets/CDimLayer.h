// The darkening under a question box: a child widget laid over the whole of the window the box
// belongs to, painting it half dark. It is painted inside that window, so it needs no window
// opacity and no compositor; it takes no input (the box is modal anyway) and follows the
// window's size while it lives.
#pragma once

#include <QWidget>

class CDimLayer : public QWidget
{
    Q_OBJECT
public:
    // Lays the layer over `window` (a top-level widget) and shows it.
    explicit CDimLayer(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
