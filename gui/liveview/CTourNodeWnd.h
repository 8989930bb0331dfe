// The clickable picture of a tour node: a gray sketch of the project's window layout, so the
// operator tells the projects apart at a glance.
#pragma once

#include <QLine>
#include <QList>
#include <QToolButton>

class CTourNodeWnd : public QToolButton
{
    Q_OBJECT
public:
    explicit CTourNodeWnd(QWidget* parent = nullptr);

    // Takes effect at the next paint.
    void setWindowMode(int mode) { m_mode = mode; }
    int windowMode() const { return m_mode; }

    // The white lines of the sketch of `mode` on a width x height picture; none for a layout
    // the sketch does not know (the picture stays plain gray).
    static QList<QLine> sketchLines(int mode, int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_mode = 4;
};
