/*
 * Turns the devices announced by the search signal into rows of a standard item model, leaving out
 * those already in the device list. The clearing at a search's start and each found record first
 * go through the shared CHeldRows, which may keep them and play them later in order. Reading the
 * model through its accessor settles what is kept. The added endpoints and serials are cached in
 * two sets, marked stale when the device list changes and rebuilt at the next comparison.
 */
#include "widgets/CLanSearchModel.h"

#include "widgets/CDeviceListModel.h"
#include "widgets/CHeldRows.h"
#include "widgets/ItemRoles.h"

#include "ground/CAppSettings.h"
#include "ground/CLogicSignals.h"
#include "ground/FieldText.h"
#include "ground/IDeviceListLogic.h"
#include "ground/VendorProtocol.h"

#include <QStandardItemModel>

namespace {

// The key a search row is added by: the one the library remembered the record under, by the
// vendor row's rule. Devices added by address need none, but carry it all the same.
QString lanKey(int vendor, const QString& serial, const QString& mac)
{
    return QString::fromStdString(Pelk_LanSearchKey(vendor, serial.toStdString(), mac.toStdString()));
}

} // namespace

CLanSearchModel::CLanSearchModel(IDeviceListLogic* logic, CHeldRows& held, const CDeviceListModel* added,
                                 QObject* parent)
    : QObject(parent), m_held(held), m_added(added), m_model(new QStandardItemModel(this))
{
    const CListLogicRef slice(logic);
    const QString cloudTitle =
        CAppSettings::getDefaultCloudName().isEmpty() ? tr("CloudID") : CAppSettings::getDefaultCloudName();
    QStringList header{QString(), tr("Name"), cloudTitle, tr("IP/Port")};
    // Bit 0 is the maker's own protocol; any other vendor gets a column that names it.
    const int vendorCap = slice.get() ? slice.get()->getVendorCap() : 0;
    // Masking out bit 0 leaves the other vendors: a value of 1 gives 0 and no column, 5 gives 4
    // and adds it.
    if ((vendorCap & ~1) != 0)
        header << tr("Vendor");
    header << tr("Group");
    // Group is the last column: 4 without the vendor column, 5 with it. onDeviceSearched tells the
    // two layouts apart by this number.
    m_groupColumn = static_cast<int>(header.size()) - 1;
    m_model->setHorizontalHeaderLabels(header);

    // Only a flag is set, so a burst of changes costs one rebuild, made when the next record is
    // compared.
    const auto addedChanged = [this] { m_addedStale = true; };
    connect(m_added, &QAbstractItemModel::dataChanged, this, addedChanged);
    connect(m_added, &QAbstractItemModel::rowsInserted, this, addedChanged);
    connect(m_added, &QAbstractItemModel::rowsRemoved, this, addedChanged);
    connect(m_added, &QAbstractItemModel::modelReset, this, addedChanged);
    if (CLogicSignals* source = slice.notifier())
        connect(source, &CLogicSignals::searchedOneDevice, this, &CLanSearchModel::onDeviceSearched);
}

QStandardItemModel* CLanSearchModel::model() const
{
    // Kept events are played first, so the caller does not get a model that lacks their rows.
    m_held.settle();
    return m_model;
}

QAbstractItemModel* CLanSearchModel::lanSearchList()
{
    return model();
}

void CLanSearchModel::onStartSearchDevice()
{
    // The clearing is kept in the same queue as the found devices; run out of turn, it would wipe
    // rows of the new search or leave old ones. When played, this function is called again and
    // keep() returns false.
    if (m_held.keep([this] { onStartSearchDevice(); }))
        return;
    // Removing the rows keeps the header labels, which clear() would drop as well.
    m_model->removeRows(0, m_model->rowCount());
}

// A found device is left out when it is one already added: the same address and port, or the
// same serial number. An empty serial says nothing, and simulated or forwarded devices share
// one address on different ports.
bool CLanSearchModel::isAlreadyAdded(const Pelk_LanDeviceInfo& record) const
{
    if (m_addedStale) {
        m_addedEndpoints.clear();
        m_addedSerials.clear();
        for (int row = 0; row < m_added->rowCount(); ++row) {
            const Pelk_DeviceInfo* device = m_added->deviceAt(row);
            // The port is part of the entry, so ports 8000 and 8001 on one address count as two
            // devices.
            m_addedEndpoints.insert(QStringLiteral("%1:%2").arg(FieldText::read(device->Address)).arg(device->Port));
            const QString serial = FieldText::read(device->CloudID);
            if (!serial.isEmpty())
                m_addedSerials.insert(serial);
        }
        m_addedStale = false;
    }
    const QString serial = FieldText::read(record.serialNumber);
    return m_addedEndpoints.contains(QStringLiteral("%1:%2").arg(FieldText::read(record.ipAddress)).arg(record.port))
        || (!serial.isEmpty() && m_addedSerials.contains(serial));
}

void CLanSearchModel::onDeviceSearched(Pelk_LanDeviceInfo record, int kind)
{
    // The record is captured by value, as the parameter is gone by the time a kept event is
    // played.
    if (m_held.keep([this, record, kind] { onDeviceSearched(record, kind); }))
        return;
    if (isAlreadyAdded(record))
        return;
    // Kind 1 takes the IPv6 fields; any other value takes the IPv4 ones.
    const bool ipv6 = kind == 1;
    const QString address = ipv6 ? FieldText::read(record.ipv6Address) : FieldText::read(record.ipAddress);
    const QString mask = ipv6 ? FieldText::read(record.ipv6Prefix) : FieldText::read(record.subnetMask);
    const QString gateway = ipv6 ? FieldText::read(record.ipv6Gateway) : FieldText::read(record.gateway);
    const QString serial = FieldText::read(record.serialNumber);
    const QString mac = FieldText::read(record.mac);
    const int vendor = record.vendor;

    const QString key = lanKey(vendor, serial, mac);

    // Shared by the first cell and the endpoint cell, so both carry the same address data.
    const auto setAddressRoles = [&](QStandardItem* item) {
        item->setData(address, ItemRole::Address);
        item->setData(record.port, ItemRole::Port);
        item->setData(mask, ItemRole::SubnetMask);
        item->setData(gateway, ItemRole::Gateway);
        item->setData(mac, ItemRole::Mac);
        item->setData(serial, ItemRole::CloudId);
    };

    QStandardItem* first = ModelCells::readOnly(ModelCells::centred());
    first->setCheckable(true);
    setAddressRoles(first);
    // A found device has no name of its own here, so its address serves as the name, both in this
    // role and in the Name cell.
    first->setData(address, ItemRole::DeviceName);
    // The value after the vendor is the device type (0 from the maker's own search).
    first->setData(record.adapterValue, ItemRole::DeviceType);
    first->setData(vendor, ItemRole::Vendor);
    first->setData(key, ItemRole::DeviceKey);
    first->setData(0, ItemRole::GroupId);
    first->setData(CAppSettings::getDefaultUser(), ItemRole::UserName);
    first->setData(QString(), ItemRole::Password);

    QStandardItem* endpoint = ModelCells::centred(QStringLiteral("%1:%2").arg(address).arg(record.port));
    // The endpoint can be edited only where the vendor's devices allow their address to be
    // changed.
    endpoint->setEditable(Pelk_VendorCan(vendor, PELK_CAN_CHANGE_ADDRESS));
    setAddressRoles(endpoint);

    const QString cloudId = Pelk_VendorCan(vendor, PELK_CAN_USE_CLOUD_ID) ? serial : tr("Not Available");
    // The order must follow the header: check box, name, cloud ID, endpoint, then the optional
    // vendor and the group.
    QList<QStandardItem*> row{first, ModelCells::centred(address), ModelCells::readOnly(ModelCells::centred(cloudId)),
                              endpoint};
    // True only when the constructor added the vendor column; a cell too many or too few would put
    // the group under the wrong heading.
    if (m_groupColumn == 5) {
        QStandardItem* vendorItem = ModelCells::readOnly(ModelCells::centred(VendorProtocol::name(vendor)));
        vendorItem->setData(vendor, ItemRole::Vendor);
        row << vendorItem;
    }
    QStandardItem* group = ModelCells::centred(tr("Default Group"));
    // The same group id as in the first cell, so the two agree when the row is made.
    group->setData(0, ItemRole::GroupId);
    row << group;
    // The model takes ownership of the items.
    m_model->appendRow(row);
}
