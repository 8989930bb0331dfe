// One of the two device lists the shared models keep: the devices added to the client (the
// device manager's right-hand table) or the same devices for the batch upgrade. A row holds the
// device's record as the library reported it (without its password) and the little state the
// list adds to it: the last status line, the operator's tick and, in the upgrade list, the
// progress and result of the last upgrade. Cell texts are made from the record when a view asks
// for them, so a thousand devices cost one record each instead of a dozen items each.
//
// Columns (every cell centred but the added list's box and edit button and the progress bar):
// added list:   0 check box and the device's roles, 1 name, 2 serial number, 3 address:port,
//               4 group, 5 status, 6 the edit button's cell
// upgrade list: 0 check box (only a device that can take the maker's firmware) and the id,
//               1 name, 2 status, 3 type, 4 group, 5 progress, 6 result
// GUI thread only.
#pragma once

#include "PelkClient.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class CDeviceListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Kind { AddedDevices, Upgrade };

    static constexpr int kColumnCount = 7;
    static constexpr int kAddedStatusColumn = 5;
    static constexpr int kUpgradeStatusColumn = 2;
    static constexpr int kUpgradeProgressColumn = 5;
    static constexpr int kUpgradeResultColumn = 6;
    // The most devices the client keeps.
    static constexpr int kReservedRows = 1000;

    CDeviceListModel(Kind kind, const QStringList& header, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }

    // The upgrade list's type column: "DVR", "NVR" or "IPC"; empty for an unknown type.
    static QString deviceTypeText(int deviceType);

    // The first row of the device, or -1.
    int rowOf(int deviceId) const;
    // The device id of a row, or -1 outside the list.
    int idAt(int row) const;
    // The record of a row (its password is never kept); null outside the list.
    const Pelk_DeviceInfo* deviceAt(int row) const;
    // Ids of the rows whose box is ticked, top to bottom.
    QList<int> checkedIds() const;
    // Ticks or clears every box there is (the upgrade list's rows without a box stay as they are).
    void setAllChecked(Qt::CheckState state);

    // A device's row at the end, not connected yet, under the group name given.
    void appendDevice(const Pelk_DeviceInfo& device, const QString& groupName);
    // Several devices' rows at the end in one insertion, in the order given.
    void appendDevices(const std::vector<Pelk_DeviceInfo>& devices, const QString& groupName);
    // The device's changed record: its texts, and in the upgrade list whether it can take the
    // upgrade (a change of that clears the tick and sets the result's reason).
    void updateDevice(const Pelk_DeviceInfo& device, const QString& groupName);
    void removeDevice(int deviceId);
    // The status line of the device's row (also its tool tip: a refusal is longer than the
    // column).
    void setStatus(int deviceId, const QString& text);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Writable: the tick, the name's text (a rename shown before the library confirms it), the
    // upgrade's progress and result, and the id of a row.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Empty rows (id 0, nothing but a box); removal of any rows.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // By the cells' texts, stable; ticks, statuses and open editors stay with their rows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Row {
        Pelk_DeviceInfo record;
        QString group;
        // Null until the first status arrives ("Not Connected" shows then).
        QString status;
        Qt::CheckState check = Qt::Unchecked;
        bool checkable = true;
        // The upgrade list's last upgrade of the device.
        QString progressText;
        QVariant progress;
        QString result;
        // A name written into the name cell by hand; null shows the record's.
        QString shownName;
    };

    static Row makeRow(const Pelk_DeviceInfo& device, const QString& groupName);
    // A new row at the end, inside an insertion the caller began.
    void pushRow(const Pelk_DeviceInfo& device, const QString& groupName);
    void setUpgradable(Row& row);
    QString text(const Row& row, int column) const;
    QVariant firstCellData(const Row& row, int role) const;

    Kind m_kind;
    QStringList m_header;
    std::vector<Row> m_rows;
    // The texts every row shares.
    QString m_notConnected;
    QString m_notAvailable;
    QString m_refusal;
    // Device id to its first row; appends keep it, any other change of the rows rebuilds it at
    // the next lookup.
    mutable QHash<int, int> m_rowOf;
    mutable bool m_rowOfStale = false;
};
