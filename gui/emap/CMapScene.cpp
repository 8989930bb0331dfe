/*
 * Builds the marks of one map from the children of its document element and keeps both in step
 * afterwards. Loading creates a mark for each child with an id and hands sub-maps to the view;
 * placing and removing change the element tree together with the scene. The key map finds marks by
 * id, while walks over the whole scene also reach marks whose id is used twice. Marks hold
 * pointers into the document, so they have to go before the element they belong to is deleted.
 */
#include "emap/CMapScene.h"

#include "emap/CEMapView.h"
#include "emap/CMapDocument.h"
#include "emap/CMapImageItem.h"
#include "emap/CMapLabelItem.h"
#include "emap/EmapLog.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneDragDropEvent>

#include <cstring>

CMapScene::CMapScene(CEMapView* view, const CDeviceTrees* cameras, bool editable, bool isSubMap, CMapDocument* document)
    : QGraphicsScene(view)
    , m_view(view)
    , m_cameras(cameras)
    , m_document(document)
    , m_editable(editable)
    , m_isSubMap(isSubMap)
{
}

IEmapLogic* CMapScene::logic() const
{
    return m_view ? m_view->logic() : nullptr;
}

CMapScene::~CMapScene() = default;

QPixmap* CMapScene::loadPicture(const QString& path)
{
    // Only a regular file is opened: a FIFO or a device named in a hand-edited file would block.
    const QString file = CMapDocument::readablePicture(path.toUtf8().constData());
    QPixmap loaded;
    // Loading into a local pixmap keeps the earlier picture when the new one fails; null is
    // returned only when there is no picture at all.
    if (!file.isEmpty() && loaded.load(file))
        m_pixmap = loaded;
    if (m_pixmap.isNull()) {
        qCWarning(lcEmap) << "cannot load the map picture" << path;
        return nullptr;
    }
    if (m_pixmapItem) {
        QGraphicsScene::removeItem(m_pixmapItem);
        delete m_pixmapItem;
    }
    // Leaves 500 units free on each side: an 800 x 600 picture gives a scene from (-500, -500) to
    // (1300, 1100). The picture's corner lies at (0, 0), so item positions are picture pixels.
    setSceneRect(-500, -500, m_pixmap.width() + 1000, m_pixmap.height() + 1000);
    m_pixmapItem = addPixmap(m_pixmap);
    m_pixmapItem->setPos(0, 0);
    return &m_pixmap;
}

void CMapScene::clearItems()
{
    // Every mark goes, also one whose key a later duplicate took over in m_items.
    const QList<QGraphicsItem*> all = items();
    for (QGraphicsItem* graphicsItem : all) {
        // Only top-level marks are deleted here; a nested one goes with its parent.
        if (auto* label = dynamic_cast<CMapLabelItem*>(graphicsItem); label && !label->parentItem()) {
            QGraphicsScene::removeItem(label);
            delete label;
        }
    }
    m_items.clear();
}

void CMapScene::addMapItem(CMapLabelItem* mapItem, const QString& key, QPointF pos)
{
    mapItem->setPos(pos);
    // The item must be in the scene before connectToScene(), which looks the scene up.
    addItem(mapItem);
    mapItem->connectToScene();
    // A second item with the same key replaces the first in this map, though both stay visible in
    // the scene.
    m_items.insert(key, mapItem);
    mapItem->setKey(key);
}

void CMapScene::loadMap(tinyxml2::XMLElement* mapElement)
{
    clearItems();
    // Known before the children load: a nested map that names this map's id finds it taken.
    m_mapNode = mapElement;
    if (!mapElement)
        return;
    for (tinyxml2::XMLElement* child = mapElement->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* id = child->Attribute("id");
        if (!id)
            continue;
        CMapLabelItem* mapItem = nullptr;
        if (std::strcmp(child->Name(), "Map") == 0) {
            mapItem = new CMapImageItem(child, m_editable);
            // Maps nest two levels deep; a map inside a sub-map is shown as a link only.
            if (m_view && !m_isSubMap)
                m_view->setMapScene(child, false, false);
        } else {
            mapItem = new CMapLabelItem(child, m_editable, m_cameras, nullptr);
        }
        addMapItem(mapItem, QString::fromUtf8(id), CMapDocument::parsePos(child->Attribute("pos")));
    }
}

// When this returns false the element is unchanged and still the caller's. After success it
// belongs to the map's element.
bool CMapScene::placeItem(tinyxml2::XMLElement* element, int x, int y)
{
    const char* id = element ? element->Attribute("id") : nullptr;
    if (!id || !m_mapNode)
        return false;
    const QString key = QString::fromUtf8(id);
    // Ids are unique among placed items, so the same camera cannot be dropped twice on one map.
    if (m_items.contains(key))
        return false;
    element->SetAttribute("pos", CMapDocument::formatPos(QPoint(x, y)).constData());
    auto* mapItem = new CMapLabelItem(element, m_editable, m_cameras, nullptr);
    m_mapNode->InsertEndChild(element);
    addMapItem(mapItem, key, QPointF(x, y));
    emit updateItems(m_items);
    return true;
}

void CMapScene::removeItem(QString key)
{
    QGraphicsWidget* found = m_items.value(key);
    if (!found)
        return;
    if (m_mapNode) {
        // The picture's path is read from the link's own element, so this has to run before the
        // removal below deletes that element.
        for (tinyxml2::XMLElement* child = m_mapNode->FirstChildElement(); child; child = child->NextSiblingElement()) {
            const char* id = child->Attribute("id");
            if (std::strncmp(child->Name(), "Map", 3) == 0 && id && key == QString::fromUtf8(id) && m_document)
                m_document->removePicture(child->Attribute("image"));
        }
    }
    removeItem(static_cast<QGraphicsItem*>(found));
    emit itemRemove(key);
}

// Hides the base class's removeItem(), which would leave the element in the document; where only
// the scene is meant, the base is named explicitly. Items that are not marks are ignored.
void CMapScene::removeItem(QGraphicsItem* graphicsItem)
{
    auto* mapItem = dynamic_cast<CMapLabelItem*>(graphicsItem);
    if (!mapItem)
        return;
    mapItem->removeElement();
    const auto entry = m_items.constFind(mapItem->key());
    // With a duplicate id the key may stand for another mark, whose entry must stay.
    if (entry != m_items.constEnd() && entry.value() == mapItem)
        m_items.remove(mapItem->key());
    QGraphicsScene::removeItem(mapItem);
    // Removal may come from the item's own mouse handler; it goes once that has returned, or
    // with the scene when the scene goes first.
    mapItem->setParent(this);
    mapItem->deleteLater();
    emit itemChanged();
    emit updateItems(m_items);
}

void CMapScene::updateItem(QString key, QString)
{
    if (CMapLabelItem* mapItem = item(key)) {
        mapItem->refresh();
        mapItem->update();
    }
}

void CMapScene::setEditable(bool editable)
{
    // Walks the scene and not m_items, so marks with a duplicate key switch too. The stored flag
    // applies to marks created later.
    const QList<QGraphicsItem*> all = items();
    for (QGraphicsItem* graphicsItem : all) {
        if (auto* label = dynamic_cast<CMapLabelItem*>(graphicsItem)) {
            label->setEditable(editable);
            label->update();
        }
    }
    m_editable = editable;
}

void CMapScene::deleteMap()
{
    if (!m_mapNode)
        return;
    // The image attribute is read while the element still exists.
    if (m_document)
        m_document->removePicture(m_mapNode->Attribute("image"));
    // The items point into the element that goes now.
    clearItems();
    CMapDocument::deleteElement(m_mapNode);
    m_mapNode = nullptr;
}

QStringList CMapScene::subMapIds() const
{
    QStringList ids;
    if (!m_mapNode)
        return ids;
    // Takes direct children only, in document order; links without an id are left out.
    for (const tinyxml2::XMLElement* child = m_mapNode->FirstChildElement("Map"); child;
         child = child->NextSiblingElement("Map"))
        if (const char* id = child->Attribute("id"))
            ids.append(QString::fromUtf8(id));
    return ids;
}

int CMapScene::alarmCount() const
{
    int count = 0;
    for (const QGraphicsWidget* widget : m_items)
        count += static_cast<const CMapLabelItem*>(widget)->isBlinking() ? 1 : 0;
    return count;
}

CMapLabelItem* CMapScene::item(const QString& key) const
{
    return static_cast<CMapLabelItem*>(m_items.value(key));
}

void CMapScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    // Accepts whatever is dragged without asking the items below, so a drag can pass over marks
    // and empty ground alike.
    event->acceptProposedAction();
}

void CMapScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    event->acceptProposedAction();
}
