// The devices the LAN search reports, one row each (roles in widgets/ItemRoles.h), which the
// device manager and the wizard show: a device already added (same address and port, or same
// serial) is left out. The search thread's start empties it. Made by the model manager over the
// device-list slice and the added devices; its events wait while the owner's rows are held, in
// turn with the device events that change the added list. GUI thread only.
#pragma once

#include "ground/ILanSearchList.h"
#include "widgets/ModelCells.h"

#include "PelkClient.h"

#include <QObject>
#include <QSet>
#include <QString>

class CDeviceListModel;
class CHeldRows;
class IDeviceListLogic;
class QStandardItemModel;

class CLanSearchModel : public QObject, public ILanSearchList
{
    Q_OBJECT
public:
    // Follows the slice notifier's search reports; its columns name a vendor when the library
    // offers another vendor than the maker's own.
    CLanSearchModel(IDeviceListLogic* logic, CHeldRows& held, const CDeviceListModel* added, QObject* parent = nullptr);

    QStandardItemModel* model() const;
    QAbstractItemModel* lanSearchList() override;
    // The column that carries the group (4, or 5 after a vendor column).
    int groupColumn() const { return m_groupColumn; }

public slots:
    // The LAN search thread's start: empties the list.
    void onStartSearchDevice();
    void onDeviceSearched(Pelk_LanDeviceInfo record, int kind);

private:
    bool isAlreadyAdded(const Pelk_LanDeviceInfo& record) const;

    CHeldRows& m_held;
    const CDeviceListModel* m_added = nullptr;
    QStandardItemModel* m_model = nullptr;
    int m_groupColumn = 4;

    // Addresses ("address:port") and serials of the added devices, read again from the added
    // list after any change of it.
    mutable QSet<QString> m_addedEndpoints;
    mutable QSet<QString> m_addedSerials;
    mutable bool m_addedStale = true;
};
