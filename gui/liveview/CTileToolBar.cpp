#include "liveview/CTileToolBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

CTileToolBar::CTileToolBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TileToolBar"));
    // Every pixel of the strip is painted below, so nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CTileToolBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The window colour first: a sheet without a rule for the bar, or one with a translucent
    // background, still leaves no pixel of the strip unpainted.
    painter.fillRect(rect(), palette().window());
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
