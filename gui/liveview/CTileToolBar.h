// The tool bar of a video tile: the 20-pixel strip at the top of the render area that holds the
// tile's title and buttons. It paints its whole strip itself, with the background the skin's
// style sheet gives it, over an opaque fill. The render area's video surface is a native window,
// which makes the bar one too; a native window nobody paints (or a translucent one on a desktop
// without a compositor) shows whatever the screen held there before, old video included.
#pragma once

#include <QWidget>

class CTileToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit CTileToolBar(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
