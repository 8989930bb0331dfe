// The scene of one map: its picture and one item for every camera and sub-map link placed on
// it. It is the bridge between those items and the map's element in the map document: it builds
// the items from the element's children, appends the element of a dropped camera and removes
// elements when items go. Every change is reported by signal; the window saves the document.
#pragma once

#include <QGraphicsScene>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>

class CEMapView;
class CMapDocument;
class IEmapLogic;
class CMapLabelItem;
class QGraphicsPixmapItem;
class QGraphicsWidget;

class CDeviceTrees;

namespace tinyxml2 {
class XMLElement;
}

class CMapScene : public QGraphicsScene
{
    Q_OBJECT
public:
    // `document` confines the picture files the scene may delete; `view` (also the parent)
    // registers the sub-maps found on the map; `cameras` names the camera marks; each may be
    // null.
    CMapScene(CEMapView* view, const CDeviceTrees* cameras, bool editable, bool isSubMap,
              CMapDocument* document = nullptr);
    ~CMapScene() override;

    // Loads the picture (regular files only); null when there is none.
    QPixmap* loadPicture(const QString& path);
    void loadMap(tinyxml2::XMLElement* mapElement);
    // Adds the item of a camera dropped at (x, y); the element joins the map's element.
    bool placeItem(tinyxml2::XMLElement* element, int x, int y);
    void setEditable(bool editable);
    // Deletes the picture file (only when it lies in the picture folder) and the map's element.
    void deleteMap();
    QStringList subMapIds() const;
    CMapLabelItem* item(const QString& key) const;
    QMap<QString, QGraphicsWidget*> itemMap() const { return m_items; }
    QPixmap* pixmap() { return &m_pixmap; }
    tinyxml2::XMLElement* mapNode() const { return m_mapNode; }
    // Forgets the element without touching it (it is gone with its parent's).
    void forgetMapNode() { m_mapNode = nullptr; }

    bool isEditable() const { return m_editable; }
    // The view's slice, which the camera marks name their devices through; null without a view.
    IEmapLogic* logic() const;
    bool isSubMap() const { return m_isSubMap; }
    QString sceneId() const { return m_sceneId; }
    void setSceneId(const QString& id) { m_sceneId = id; }
    // The alarms shown on this map: its blinking marks (a repeated start or a stop of an idle
    // mark changes nothing, and a reload that drops marks drops their alarms).
    int alarmCount() const;

signals:
    void itemClicked();
    void itemRClicked();
    void itemDoubleClicked();
    void itemClicked(QString key);
    void itemRClicked(QString key);
    void itemDoubleClicked(QString key);
    void itemClicked(void* item);
    void itemRClicked(void* item);
    void itemDoubleClicked(void* item);
    void itemChanged();
    void updateItems(QMap<QString, QGraphicsWidget*>& items);
    void itemRemove(QString key);

public slots:
    void removeItem(QString key);
    void updateItem(QString key, QString text);
    void removeItem(QGraphicsItem* item);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    void addMapItem(CMapLabelItem* item, const QString& key, QPointF pos);
    void clearItems();

    QPixmap m_pixmap;
    QGraphicsPixmapItem* m_pixmapItem = nullptr;
    tinyxml2::XMLElement* m_mapNode = nullptr;
    QMap<QString, QGraphicsWidget*> m_items;
    CEMapView* m_view = nullptr;
    const CDeviceTrees* m_cameras = nullptr;
    CMapDocument* m_document = nullptr;
    bool m_editable = false;
    bool m_isSubMap = false;
    QString m_sceneId;
};
