// A title over the still picture of the Overlay page: the channel title (kind 0) or the time
// title (kind 1), white with black text, dragged by the operator within the picture.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;

class COverplayOSDWidget : public QWidget
{
    Q_OBJECT
public:
    COverplayOSDWidget(QWidget* parent, int kind);

    int kind() const { return m_kind; }
    QString text() const { return m_text; }
    // Where the page placed it or the last drag left it.
    QPoint position() const { return m_position; }
    // True once the operator dragged it since the page last placed it (markPlaced).
    bool moved() const { return m_moved; }
    void markPlaced() { m_moved = false; }
    // Shows `text` and keeps every later drag inside the picture (left, top, width, height)
    // for the widget's current size; the widget's place becomes its position.
    void setTextAndBounds(int left, int top, int width, int height, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_kind;
    QLabel* m_label;
    QString m_text;
    bool m_dragging = false;
    bool m_moved = false;
    QPoint m_pressGlobal;
    QPoint m_pressTopLeft;
    QPoint m_position;
    QRect m_picture;
};
