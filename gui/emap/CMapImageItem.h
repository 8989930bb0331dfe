// The mark of a link to a sub-map: a label item with the map icon and the sub-map's name.
#pragma once

#include "emap/CMapLabelItem.h"

class CMapImageItem : public CMapLabelItem
{
    Q_OBJECT
public:
    CMapImageItem(tinyxml2::XMLElement* element, bool editable, QGraphicsItem* parent = nullptr);

    void drawIcon(QPainter* painter, const QPointF& pos) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};
