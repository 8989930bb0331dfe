/*
 * Gives a sub-map link its own icon and label; box, mouse handling and blinking come from the base
 * class.
 */
#include "emap/CMapImageItem.h"

#include "emap/CMapDocument.h"

#include <QPainter>
#include <QPixmap>

CMapImageItem::CMapImageItem(tinyxml2::XMLElement* element, bool editable, QGraphicsItem* parent)
    : CMapLabelItem(element, editable, nullptr, parent)
{
    // Set here because the base refresh() takes a label only for Camera elements.
    setText(tr("Map") + QLatin1Char(':') + CMapDocument::text(element, "name"));
}

void CMapImageItem::drawIcon(QPainter* painter, const QPointF& pos)
{
    painter->drawPixmap(pos, QPixmap(QStringLiteral(":/images/map.png")));
}

void CMapImageItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    CMapLabelItem::paint(painter, option, widget);
}
