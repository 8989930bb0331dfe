// One of the eight resize handles around a decoder on the wall: a small black square, shown
// while its decoder is selected in edit status, that gives the cursor of its direction.
#pragma once

#include <QGraphicsRectItem>

class EResizeFocus : public QGraphicsRectItem
{
public:
    enum { Type = UserType + 1 };
    // Handle types, clockwise from the top centre.
    enum Place { Top = 0, TopRight, Right, BottomRight, Bottom, BottomLeft, Left, TopLeft };

    EResizeFocus(double size, int type, QGraphicsItem* parent);
    EResizeFocus(int type, QGraphicsItem* parent);

    int type() const override { return Type; }
    int resizeType() const { return m_type; }
    double size() const { return m_size; }
    // The cursor shown over a handle of this type.
    static Qt::CursorShape cursorFor(int type);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    int m_type;
    double m_size;
};
