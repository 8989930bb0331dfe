// The round direction pad of the PTZ panel: eight ring sectors and a (disabled) centre, each a
// command button masked to its polygon so the mask is also what can be clicked.
#pragma once

#include <QFrame>
#include <QPolygon>

class CCommandButton;

class CPTZButtons : public QFrame
{
    Q_OBJECT
public:
    explicit CPTZButtons(QWidget* parent = nullptr);

    static constexpr int kWidth = 94;
    static constexpr int kHeight = 91;
    static constexpr int kCentre = 46;
    static constexpr int kOuterRadius = 46;
    static constexpr int kInnerRadius = 20;

    // Ring vertex at m × 22.5° clockwise from straight up, m taken modulo 16.
    static QPoint vertex(int radius, int m);
    // The sector around direction d × 45° (0 up, 2 right, 4 down, 6 left).
    static QPolygon sector(int direction);
    static QPolygon centre();

    QList<CCommandButton*> buttons() const { return m_buttons; }

signals:
    void clicked(int command, int state);

private:
    QList<CCommandButton*> m_buttons;
};
