// The e-map function window: the operator's maps as a tree beside the map view. It owns the map
// document (map.xml and the picture copies under the user's data folder), adds and removes maps,
// lets the operator drag camera channels from the device tree onto a map, and carries alarms,
// renamed devices and removed devices onto the maps. It saves after every change the view reports.
#pragma once

#include "PelkClient.h"

#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

class CDeviceTrees;
class IEmapLogic;
class CDeviceTreeView;
class CEMapView;
class CMapDocument;
class MyMimeData;
class QAction;
class QCheckBox;
class QStandardItem;
class QStandardItemModel;
class QTabWidget;

namespace tinyxml2 {
class XMLElement;
}

class CEMapWidget : public QWidget
{
    Q_OBJECT
public:
    // The largest map picture, in pixels (8192 x 8192): decoded it fills 256 MB, and the view
    // keeps every map's picture in memory.
    static constexpr qint64 kMaxMapPixels = 8192LL * 8192;

    // `devices` gives the channel tree and the cameras' names; `maps` is the shared map tree
    // this window fills.
    CEMapWidget(IEmapLogic* logic, CDeviceTrees& devices, QStandardItemModel& maps, QWidget* parent = nullptr);
    ~CEMapWidget() override;

    // The drag payload of a channel-tree entry (a channel, or a device that stands for its only
    // channel); null for any other entry. The window's drags and the tests build it here.
    static MyMimeData* channelPayload(const QModelIndex& index);
    // Takes a removed device's cameras off the logged-in user's map file while no e-map window
    // holds it (an open window does so itself, on its own copy).
    static void removeDeviceFromMapFile(int device);

    CEMapView* view() const { return m_view; }
    CDeviceTreeView* mapTree() const { return m_mapTree; }
    CDeviceTreeView* channelTree() const { return m_channelTree; }
    QTabWidget* tabs() const { return m_tabs; }
    CMapDocument* document() const { return m_document.get(); }
    QString mapFile() const { return m_mapFile; }
    QString pictureFolder() const { return m_pictureFolder; }
    bool isDragging() const { return m_dragging; }

signals:
    // Declared and never emitted, no receiver.
    void sig_emapAlarm(long device, int channel, int type, int status);

public slots:
    void onViewItemLClicked(const QModelIndex& index);
    void onViewItemRClicked(const QModelIndex& index);
    void onViewItemDoubleClicked(QString id);
    void onUpdateMap(QString path);
    void onItemRemove(QString id);
    void onRemove();
    void onAddMap();
    void onMapAdded(QString path, QString name);
    void onMapAdded(QString parentId, QString path, QString name, QPoint pos);
    void onItemAdded(QString mapId, QString cameraId, QPoint pos);
    void onTriggerTreeBackContex();
    // Drags the channel of the row the operator pressed on.
    void onChannelDraged(const QModelIndex& index);
    void onMapChanged();
    void onEmapAlarm(Pelk_LogInfo info);
    void onUpdateDeviceInfo(Pelk_DeviceInfo info);
    // The device's cameras in the tree and on every map take the name they are shown by now.
    void relabelDevice(int deviceId);
    void onDeviceRemoved(Pelk_DeviceInfo info);

private:
    // A camera is named as everywhere else it is shown apart from the trees.
    QString cameraText(const QString& cameraId) const;
    void loadMapFile(const QString& path);
    void buildMapTree();
    // The tree alone, from the document as it is.
    void rebuildTree();
    void appendMapChildren(tinyxml2::XMLElement* map, QStandardItem* entry);
    void selectShownMapEntry();
    void removeTreeEntries(const QString& id);
    void addMapFrom(const QString& parentId, const QString& path, const QString& name, QPoint pos);
    // Why the map file takes no maps, naming it.
    QString refusalText() const;
    QStandardItem* makeEntry(const tinyxml2::XMLElement* element, bool topLevel) const;
    QStandardItem* findEntry(const QString& id, bool deep) const;
    // Saves at once, or at the end of the batch running now.
    void save();
    void writeDocument();

    QStandardItemModel* m_model = nullptr;
    CEMapView* m_view = nullptr;
    CDeviceTreeView* m_mapTree = nullptr;
    CDeviceTreeView* m_channelTree = nullptr;
    QTabWidget* m_tabs = nullptr;
    QCheckBox* m_showPreview = nullptr;
    QAction* m_removeAction = nullptr;
    QAction* m_addMapAction = nullptr;
    QPersistentModelIndex m_selected;
    bool m_dragging = false;
    // Set while one operation makes many changes: they are saved once at its end.
    bool m_batch = false;
    bool m_batchChanged = false;
    std::unique_ptr<CMapDocument> m_document;
    QString m_mapFile;
    QString m_pictureFolder;
    IEmapLogic* m_logic;
    CDeviceTrees& m_devices;
};
