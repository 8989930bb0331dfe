// The owner of the item models several function windows show at once. It makes the parts over
// the device-list slice and hands them out: the device trees with the added-device and batch
// upgrade lists (`CDeviceTrees`), the LAN search list (`CLanSearchModel`), the alarm list
// (`CAlarmListModel`); it keeps the three plain lists itself (saved views, the map tree the map
// fills, the tour plans' headers). Windows attach views to these models and never keep copies
// of their own. Made before the login: making it makes the client facade, which starts the
// client library. GUI thread only.
//
// Model numbers and item roles are in widgets/ItemRoles.h.
#pragma once

#include "widgets/CHeldRows.h"
#include "widgets/ModelCells.h"

#include <QObject>
#include <QString>

class CAlarmListModel;
class CDeviceListModel;
class CDeviceTrees;
class CLanSearchModel;
class IDeviceListLogic;
class QStandardItemModel;

class CModelManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kModelCount = 12;

    static CModelManager* instance();
    static void destroyInstance();

    CDeviceTrees* trees() const { return m_trees; }
    CLanSearchModel* lanSearch() const { return m_lan; }
    CAlarmListModel* alarms() const { return m_alarms; }

    // The item model of that number (0-11), or null; the two device lists are no item models.
    QStandardItemModel* model(int number) const;
    // The device list of that number (6 added devices, 11 batch upgrade), or null.
    CDeviceListModel* deviceList(int number) const;

    // The login's rows wait while the main window is first shown, which lists no device (see
    // CHeldRows): the trees, the device lists and the search list.
    void holdRows() { m_held.hold(); }
    bool holdingRows() const { return m_held.holding(); }

public slots:
    // Builds the rows held since `holdRows` and plays the events kept, in the order they came.
    void releaseRows() { m_held.release(); }
    void onViewProjectAdded(int projectId, const QString& name);

private:
    explicit CModelManager(IDeviceListLogic* logic);
    ~CModelManager() override;

    CHeldRows m_held;
    CSkinIcons m_icons;
    CDeviceTrees* m_trees = nullptr;
    CLanSearchModel* m_lan = nullptr;
    CAlarmListModel* m_alarms = nullptr;
    QStandardItemModel* m_views = nullptr;
    QStandardItemModel* m_maps = nullptr;
    QStandardItemModel* m_tours = nullptr;
};
