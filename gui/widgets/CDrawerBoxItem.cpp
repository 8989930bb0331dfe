/*
 * Sets up a flat bar of fixed height and paints all of it by hand from the palette's button
 * colour. A left press leaves only as a signal carrying the item, so the mouse alone does not
 * change the checked state that setCheckable allows.
 */
#include "widgets/CDrawerBoxItem.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

CDrawerBoxItem::CDrawerBoxItem(const QString& text, QWidget* widget) : CMyToolButton(text, nullptr)
{
    // The widget is only bound, not used as parent: the bar itself starts without a parent.
    setBoundWidget(widget);
    setAttribute(Qt::WA_Hover);
    setCheckable(true);
    setFixedHeight(25);
    setObjectName(QStringLiteral("DrawerBoxItem"));
    setStyleSheet(QStringLiteral("border-radius:0px;"));
}

// Applies none of the set-up above; a caller that needs the fixed height or a bound widget sets
// them itself.
CDrawerBoxItem::CDrawerBoxItem(QWidget* parent) : CMyToolButton(QString(), parent) {}

void CDrawerBoxItem::mousePressEvent(QMouseEvent* event)
{
    // The standard handling is skipped on purpose: a header never toggles itself.
    if (event->button() == Qt::LeftButton)
        emit pressed(this);
}

void CDrawerBoxItem::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    option.initFrom(this);
    const QBrush button = option.palette.brush(QPalette::Button);
    // A gradient or textured brush has no single colour to derive shades from, so a light grey
    // stands in.
    const QColor base = (button.gradient() || !button.texture().isNull()) ? QColor(230, 230, 230) : button.color();
    const QRect r = option.rect;

    QPainter painter(this);
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, base.lighter(102));
    gradient.setColorAt(1, base.darker(106));
    painter.setPen(Qt::NoPen);
    painter.fillRect(r, gradient);
    painter.setPen(base.lighter(130));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.setPen(base.darker(150));
    painter.drawLine(r.bottomLeft(), r.bottomRight());

    painter.setPen(option.palette.color(QPalette::ButtonText));
    // The text keeps 18 pixels free on the left and 4 on the right, so centred text sits 7 pixels
    // right of the bar's middle.
    style()->drawItemText(&painter, QRect(QPoint(r.left() + 18, r.top()), QPoint(r.right() - 4, r.bottom())),
                          static_cast<int>(m_textAlignment), option.palette, isEnabled(), text());
}
