// The outline of a digital-zoom drag: a transparent child laid over a tile's video surface that
// paints a red 1-pixel rectangle between the drag's start and current point, above whatever the
// player drew. It takes no mouse input, so the drag goes on reaching the surface below.
#pragma once

#include <QPoint>
#include <QWidget>

class CRubberBandOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit CRubberBandOverlay(QWidget* surface);

    // Equal points clear the outline.
    void setBand(QPoint start, QPoint current);
    bool hasBand() const { return m_start != m_current; }
    QPoint start() const { return m_start; }
    QPoint current() const { return m_current; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_start;
    QPoint m_current;
};
