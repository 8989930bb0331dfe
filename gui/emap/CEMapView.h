// The map area of the e-map window: keeps one scene for every map of the document, shows one at
// a time, zooms and pans it, switches edit mode, takes camera drops, adds sub-maps and shows
// alarms as blinking marks. The pan-zoom panel sits top left, the edit button bottom left and
// the thumbnail bottom right.
#pragma once

#include <QGraphicsView>
#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QString>

class CMapDocument;
class IEmapLogic;
class CMapScene;
class CThumbnail;
class ContralPanel;
class QAction;
class QGraphicsWidget;
class QToolButton;

class CDeviceTrees;

namespace tinyxml2 {
class XMLElement;
}

class CEMapView : public QGraphicsView
{
    Q_OBJECT
public:
    // `cameras` names the camera marks of every map (may be null).
    CEMapView(bool editMode, const CDeviceTrees* cameras, QWidget* parent = nullptr);
    // The slice the map's camera marks name their devices through (not owned).
    void setLogic(IEmapLogic* logic) { m_logic = logic; }
    IEmapLogic* logic() const { return m_logic; }
    ~CEMapView() override;

    // Discards every scene and builds one for every map of the document (null: none).
    void setMapsElement(CMapDocument* document);
    bool selectMap(const QString& id);
    void centerAt(const QPoint& point);
    void centerAt(int x, int y) { centerAt(QPoint(x, y)); }
    void removeMap(const QString& id);
    void removeItemFromMaps(const QString& id);
    void renameItemOnMaps(const QString& id, const QString& text);
    // Scenes go; with removeData their elements and pictures too.
    void clearScenes(bool removeData);

    CMapScene* shownScene() const { return m_shown; }
    CMapScene* scene(const QString& id) const { return m_scenes.value(id); }
    QStringList sceneIds() const { return m_scenes.keys(); }
    bool editMode() const { return m_editMode; }
    double zoom() const { return m_zoom; }
    QPoint center() const { return m_center; }
    const QPixmap* currentPicture() const { return m_picture; }
    ContralPanel* panel() const { return m_panel; }
    QToolButton* editButton() const { return m_editButton; }
    CThumbnail* thumbnail() const { return m_thumbnail; }

signals:
    void mapChanged();
    void zoomChanged(int zoom);
    void itemClicked(QString key);
    void itemRClicked(QString key);
    void itemDoubleClicked(QString key);
    void itemClicked(void* item);
    void itemRClicked(void* item);
    void itemDoubleClicked(void* item);
    void itemRemove(QString key);
    void addMap(QString parentId, QString path, QString name, QPoint pos);
    void addItem(QString mapId, QString cameraId, QPoint pos);

public slots:
    void on_moveCenterUp();
    void on_moveCenterRight();
    void on_moveCenterDown();
    void on_moveCenterLeft();
    void translateto(QPoint point);
    void on_zoomLarger();
    void on_zoomSmaller();
    void on_zoomChanged(int value);
    // 1 starts an alarm of camera sId, 0 ends it; -1 when a start finds the camera on no map.
    int on_emapAlarm(QString sId, int nType, int Status);
    int setMapScene(tinyxml2::XMLElement* nodeInfo, bool bNew = true, bool bset = true);
    bool switchMapScene(CMapScene* scene, QPointF center);
    bool switchMapScene(QString id, QPointF center);
    void onEdit(bool edit);
    void onAddMap();
    void onMapAdded(QString path, QString name);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void onSceneItemRemove(QString key);
    void onSceneItemsChanged(QMap<QString, QGraphicsWidget*>& items);

private:
    IEmapLogic* m_logic = nullptr;
    bool addItemElement(tinyxml2::XMLElement* element, QPoint point);
    void showScene(CMapScene* scene, QPointF center);
    void clearShown();
    void discardScene(CMapScene* scene);
    void setEditButton(bool checked);
    void moveCenter(int dx, int dy);
    void updateThumbnailZoom();
    double scaleFactor() const;

    QMap<QString, CMapScene*> m_scenes;
    CMapScene* m_shown = nullptr;
    QPixmap* m_picture = nullptr;
    CMapDocument* m_document = nullptr;
    bool m_editMode = false;
    const CDeviceTrees* m_cameras = nullptr;
    double m_zoom = 50;
    QPoint m_center;
    QPoint m_pressPos;
    QPoint m_contextPos;
    QToolButton* m_editButton = nullptr;
    QWidget* m_panelHost = nullptr;
    ContralPanel* m_panel = nullptr;
    CThumbnail* m_thumbnail = nullptr;
    QAction* m_addMapAction = nullptr;
};
