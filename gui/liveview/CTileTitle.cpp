/*
 * Leaves the whole name in the label and shortens it afresh at each paint, so a new width needs no
 * extra step.
 */
#include "liveview/CTileTitle.h"

#include <QPainter>
#include <QStyle>

CTileTitle::CTileTitle(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("TileTitle"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CTileTitle::setName(const QString& name)
{
    setText(name);
    setToolTip(name);
}

QString CTileTitle::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize CTileTitle::minimumSizeHint() const
{
    // With a minimum width of 0 a layout can squeeze the title below its text; the height stays
    // QLabel's.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void CTileTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}
