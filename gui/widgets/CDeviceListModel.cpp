/*
 * Holds devices as the rows of one table that serves two lists, the added devices and the firmware
 * upgrade; the kind given at construction decides what the columns mean and which rows can be
 * ticked. A row keeps the device record plus what the list adds to it, such as status and
 * progress, and cell texts are computed from it on demand. Lookups by device id use a table that
 * is rebuilt when next needed: code that moves rows or changes an id must mark it stale, while
 * appending extends it. Changes are announced to the views through the model's signals, so rows
 * must not be altered without them.
 */
#include "widgets/CDeviceListModel.h"

#include "widgets/ItemRoles.h"

#include "ground/CLogicTexts.h"
#include "ground/FieldText.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// The texts keep the translation context the lists always had.
QString listText(const char* text)
{
    return QCoreApplication::translate("CModelManager", text);
}

// The order of Qt's item models, which the other tables share: by text, case-sensitive, a cell
// without text after any cell with one.
bool cellLess(const QVariant& left, const QVariant& right)
{
    // Testing the left side first makes two cells without text equal, as a strict ordering
    // requires.
    if (!left.isValid())
        return false;
    if (!right.isValid())
        return true;
    return left.toString().compare(right.toString(), Qt::CaseSensitive) < 0;
}

// A null string stands for a cell that never had a text; an empty but non-null one is still a text
// and sorts before the others.
QVariant textOrNothing(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

} // namespace

// An unknown type gives a null string, so its cell counts as having no text.
QString CDeviceListModel::deviceTypeText(int deviceType)
{
    switch (deviceType) {
    case 0:
    case 4:
    case 5:
        return QStringLiteral("DVR");
    case 1:
    case 3:
        return QStringLiteral("NVR");
    case 2:
        return QStringLiteral("IPC");
    default:
        return QString();
    }
}

// The fixed texts are fetched once here, so a translator installed later does not change them in
// an existing model.
CDeviceListModel::CDeviceListModel(Kind kind, const QStringList& header, QObject* parent)
    : QAbstractTableModel(parent)
    , m_kind(kind)
    , m_header(header)
    , m_notConnected(listText("Not Connected"))
    , m_notAvailable(listText("Not Available"))
    , m_refusal(CLogicTexts::getErrorText(PELK_ERR_NOT_SUPPORTED))
{
    // Room for every device the client keeps, taken once: the login's appends never move the
    // rows, and the pages of rows never used are never touched.
    m_rows.reserve(kReservedRows);
}

// Every record that enters the table passes through here, on append, update and insertion, so the
// password is wiped from each. The caller's own record is untouched.
CDeviceListModel::Row CDeviceListModel::makeRow(const Pelk_DeviceInfo& device, const QString& groupName)
{
    Row row;
    row.record = device;
    // The list never needs it, and no copy of it should linger in the GUI's memory.
    std::memset(row.record.Password, 0, sizeof row.record.Password);
    row.group = groupName;
    return row;
}

// The firmware transfer speaks the maker's protocol alone: another vendor's device is listed
// without a check box, with the reason where a result would stand.
void CDeviceListModel::setUpgradable(Row& row)
{
    // A new row that cannot be upgraded already agrees on checkable, which pushRow sets to false.
    // The comparison of the result is what lets it through to receive the refusal text.
    const bool upgradable = Pelk_VendorCan(row.record.Vendor, PELK_CAN_UPGRADE);
    // Unchanged: the operator's tick and the last upgrade's result stay.
    if (row.checkable == upgradable && (upgradable || row.result == m_refusal))
        return;
    // A change of ability starts the row afresh: the tick goes, and the refusal is set or replaced
    // by an empty, non-null text.
    row.checkable = upgradable;
    row.check = Qt::Unchecked;
    row.result = upgradable ? QStringLiteral("") : m_refusal;
}

// Gives the device's row, or -1 for an unknown id. The rebuild waits for a lookup, so several
// changes with no lookup between them cost one rebuild.
int CDeviceListModel::rowOf(int deviceId) const
{
    if (m_rowOfStale) {
        m_rowOf.clear();
        m_rowOf.reserve(static_cast<qsizetype>(m_rows.size()));
        // From the bottom up, so that of two rows with one id the first one stays.
        for (int row = static_cast<int>(m_rows.size()) - 1; row >= 0; --row)
            m_rowOf.insert(m_rows[static_cast<size_t>(row)].record.ID, row);
        m_rowOfStale = false;
    }
    return m_rowOf.value(deviceId, -1);
}

int CDeviceListModel::idAt(int row) const
{
    const Pelk_DeviceInfo* device = deviceAt(row);
    return device ? device->ID : -1;
}

// The pointer leads into the row storage, so use it at once: an append, insertion, removal or sort
// may leave it dangling or pointing at another device.
const Pelk_DeviceInfo* CDeviceListModel::deviceAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return nullptr;
    return &m_rows[static_cast<size_t>(row)].record;
}

// The ids come in the present row order, so sorting the list changes their order too.
QList<int> CDeviceListModel::checkedIds() const
{
    QList<int> ids;
    for (const Row& row : m_rows) {
        if (row.checkable && row.check == Qt::Checked)
            ids << row.record.ID;
    }
    return ids;
}

void CDeviceListModel::setAllChecked(Qt::CheckState state)
{
    // Without rows the signal below would span row 0 to row -1.
    if (m_rows.empty())
        return;
    for (Row& row : m_rows) {
        if (row.checkable)
            row.check = state;
    }
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

// Callers must wrap this in beginInsertRows and endInsertRows, as both append methods do.
void CDeviceListModel::pushRow(const Pelk_DeviceInfo& device, const QString& groupName)
{
    const int row = rowCount();
    m_rows.push_back(makeRow(device, groupName));
    if (m_kind == Upgrade) {
        // Starting from false makes setUpgradable treat an upgradable device as changed, and so
        // give it its tick box and empty result.
        m_rows.back().checkable = false;
        setUpgradable(m_rows.back());
    }
    // An append moves no other row, so the lookup table is extended instead of marked stale. A
    // repeated id keeps the entry of its first row, as in a rebuild.
    if (!m_rowOfStale && !m_rowOf.contains(device.ID))
        m_rowOf.insert(device.ID, row);
}

void CDeviceListModel::appendDevice(const Pelk_DeviceInfo& device, const QString& groupName)
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    pushRow(device, groupName);
    endInsertRows();
}

void CDeviceListModel::appendDevices(const std::vector<Pelk_DeviceInfo>& devices, const QString& groupName)
{
    if (devices.empty())
        return;
    const int first = rowCount();
    // One announcement covers the whole batch, and its range is inclusive: 3 devices added to 10
    // rows are rows 10 to 12.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(devices.size()) - 1);
    for (const Pelk_DeviceInfo& device : devices)
        pushRow(device, groupName);
    endInsertRows();
}

// Takes over a device's new record and group; an id not in the list changes nothing. The status
// and progress stay as they were.
void CDeviceListModel::updateDevice(const Pelk_DeviceInfo& device, const QString& groupName)
{
    const int at = rowOf(device.ID);
    if (at < 0)
        return;
    Row& row = m_rows[static_cast<size_t>(at)];
    // The texts are computed from the row, so the old ones must be taken before the record is
    // replaced.
    QString before[kColumnCount];
    for (int column = 1; column < kColumnCount; ++column)
        before[column] = text(row, column);
    // Only the record and group are taken from the fresh row; copying all of it would also reset
    // the status, tick, progress and result.
    const Row fresh = makeRow(device, groupName);
    row.record = fresh.record;
    row.group = fresh.group;
    // With a null shown name the cell falls back to the name in the record, so an edited name
    // gives way to the device's.
    row.shownName = QString();
    if (m_kind == Upgrade)
        setUpgradable(row);
    // A view resets an open editor from every cell it is told has changed, so the operator's
    // half-typed name would be lost to a device answering its login: only the first cell, which
    // carries the record's roles and the tick, and the cells whose text changed are signalled.
    emit dataChanged(index(at, 0), index(at, 0));
    for (int column = 1; column < kColumnCount; ++column) {
        if (text(row, column) != before[column])
            emit dataChanged(index(at, column), index(at, column));
    }
}

void CDeviceListModel::removeDevice(int deviceId)
{
    const int row = rowOf(deviceId);
    if (row >= 0)
        removeRows(row, 1);
}

void CDeviceListModel::setStatus(int deviceId, const QString& text)
{
    const int row = rowOf(deviceId);
    if (row < 0)
        return;
    // A null text brings back "Not Connected" in the cell and removes its tool tip.
    m_rows[static_cast<size_t>(row)].status = text;
    const QModelIndex cell = index(row, m_kind == AddedDevices ? kAddedStatusColumn : kUpgradeStatusColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::ToolTipRole});
}

int CDeviceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CDeviceListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

// Gives the text of a cell for display, for sorting and for updateDevice's comparison of old and
// new. A column without a case gives a null string, which data turns into no text.
QString CDeviceListModel::text(const Row& row, int column) const
{
    const Pelk_DeviceInfo& device = row.record;
    if (column == 1)
        return row.shownName.isNull() ? FieldText::read(device.Name) : row.shownName;
    if (m_kind == AddedDevices) {
        switch (column) {
        case 2:
            return Pelk_VendorCan(device.Vendor, PELK_CAN_USE_CLOUD_ID) ? FieldText::read(device.CloudID)
                                                                        : m_notAvailable;
        case 3:
            return QStringLiteral("%1:%2").arg(FieldText::read(device.Address)).arg(device.Port);
        case 4:
            return row.group;
        case kAddedStatusColumn:
            return row.status.isNull() ? m_notConnected : row.status;
        default:
            return QString();
        }
    }
    switch (column) {
    case kUpgradeStatusColumn:
        return row.status.isNull() ? m_notConnected : row.status;
    case 3:
        return deviceTypeText(device.DeviceType);
    case 4:
        return row.group;
    case kUpgradeProgressColumn:
        return row.progressText;
    case kUpgradeResultColumn:
        return row.result;
    default:
        return QString();
    }
}

// Column 0 has no text of its own; it carries the tick and the roles by which other code reads the
// device. In the upgrade list it answers only for the tick, the id and the alignment.
QVariant CDeviceListModel::firstCellData(const Row& row, int role) const
{
    const Pelk_DeviceInfo& device = row.record;
    // An invalid value, unlike Qt::Unchecked, makes a view draw no check box at all.
    if (role == Qt::CheckStateRole)
        return row.checkable ? QVariant(static_cast<int>(row.check)) : QVariant();
    if (role == ItemRole::Id)
        return device.ID;
    if (m_kind == Upgrade)
        return role == Qt::TextAlignmentRole ? QVariant(Qt::AlignCenter) : QVariant();
    switch (role) {
    case ItemRole::DeviceName:
        return row.shownName.isNull() ? FieldText::read(device.Name) : row.shownName;
    case ItemRole::Address:
        return FieldText::read(device.Address);
    case ItemRole::Port:
        return device.Port;
    case ItemRole::CloudId:
        return FieldText::read(device.CloudID);
    case ItemRole::DeviceType:
        return device.DeviceType;
    case ItemRole::Vendor:
        return device.Vendor;
    // The key by which the library looks a device up: serial number, "_", MAC.
    case ItemRole::DeviceKey:
        // Both parts are filled in one pass, so a percent sign in the first cannot be taken for a
        // marker. "A1" and "B2" give "A1_B2".
        return QStringLiteral("%1_%2").arg(FieldText::read(device.CloudID), FieldText::read(device.MAC));
    case ItemRole::GroupId:
        return device.GroupID;
    case ItemRole::UserName:
        return FieldText::read(device.UserName);
    default:
        return QVariant();
    }
}

QVariant CDeviceListModel::data(const QModelIndex& index, int role) const
{
    // Turns away invalid and out-of-range indexes before the row number is used on the vector.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Row& row = m_rows[static_cast<size_t>(index.row())];
    const int column = index.column();
    if (column == 0)
        return firstCellData(row, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A cell that never had a text has none (it sorts last).
        return textOrNothing(text(row, column));
    case Qt::TextAlignmentRole: {
        // The edit button's cell and the progress bar's cell draw themselves.
        const bool plain = m_kind == AddedDevices ? column == kColumnCount - 1 : column == kUpgradeProgressColumn;
        return plain ? QVariant() : QVariant(Qt::AlignCenter);
    }
    case Qt::ToolTipRole: {
        const int statusColumn = m_kind == AddedDevices ? kAddedStatusColumn : kUpgradeStatusColumn;
        // The tip shows the status as it was set, so a row still on the default text has none.
        return column == statusColumn ? textOrNothing(row.status) : QVariant();
    }
    default:
        if (m_kind == Upgrade && column == kUpgradeProgressColumn && role == ItemRole::UpgradeProgress)
            return row.progress;
        return QVariant();
    }
}

// Stores a value in the row's matching field. A combination of column and role that has no field
// returns false and signals nothing.
bool CDeviceListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    Row& row = m_rows[static_cast<size_t>(index.row())];
    const int column = index.column();
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
    if (column == 0 && role == Qt::CheckStateRole) {
        if (!row.checkable)
            return false;
        row.check = static_cast<Qt::CheckState>(value.toInt());
    } else if (column == 0 && role == ItemRole::Id) {
        row.record.ID = value.toInt();
        // The table still leads from the old id to this row, so it has to be rebuilt before the
        // next lookup.
        m_rowOfStale = true;
    } else if (column == 1 && (text || (m_kind == AddedDevices && role == ItemRole::DeviceName))) {
        // The edited name lies over the record's name, which stays unchanged, until updateDevice
        // clears it.
        row.shownName = value.toString();
        // Column 0 is signalled as well, because its DeviceName role returns the same name.
        emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(1));
        return true;
    } else if (m_kind == Upgrade && column == kUpgradeProgressColumn && text) {
        row.progressText = value.toString();
    } else if (m_kind == Upgrade && column == kUpgradeProgressColumn && role == ItemRole::UpgradeProgress) {
        row.progress = value;
    } else if (m_kind == Upgrade && column == kUpgradeResultColumn && text) {
        row.result = value.toString();
    } else {
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags CDeviceListModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags =
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // The tick box is a matter of the row, not of the list: in the upgrade list, devices that
    // cannot be upgraded lack the flag.
    if (index.column() == 0 && m_rows[static_cast<size_t>(index.row())].checkable)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant CDeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole) && section >= 0
        && section < m_header.size())
        return m_header.at(section);
    // Other roles, vertical headers and sections beyond the given texts get Qt's default, which
    // shows section numbers counted from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool CDeviceListModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // A row equal to rowCount() is allowed and appends.
    if (parent.isValid() || row < 0 || row > rowCount() || count < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    Row empty = makeRow(Pelk_DeviceInfo{}, QString());
    // In the upgrade list an empty row has no tick box until updateDevice brings a record whose
    // vendor allows it; for that, the row must first be given the device's id.
    empty.checkable = m_kind == AddedDevices;
    m_rows.insert(m_rows.begin() + row, static_cast<size_t>(count), empty);
    m_rowOfStale = true;
    endInsertRows();
    return true;
}

bool CDeviceListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // A range that is not wholly inside the table removes nothing.
    if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // Later rows move up: removing 3 rows from row 2 makes the old row 5 the new row 2, which is
    // why the lookup table goes stale.
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    m_rowOfStale = true;
    endRemoveRows();
    return true;
}

// Orders the row numbers first and then moves each row once. The order is not kept up afterwards:
// devices appended later go to the end.
void CDeviceListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kColumnCount || m_rows.size() < 2)
        return;
    // Each cell's text is computed once here instead of in every comparison. Column 0 has no text,
    // so sorting by it leaves the order as it is.
    std::vector<QVariant> keys;
    keys.reserve(m_rows.size());
    for (int row = 0; row < rowCount(); ++row)
        keys.push_back(data(index(row, column), Qt::DisplayRole));
    std::vector<int> byKey(m_rows.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    // Stable, so rows with equal texts keep their order in both directions. Descending swaps the
    // arguments; negating the result would call equal cells less than each other and break the
    // ordering. It also puts cells without text first.
    std::stable_sort(byKey.begin(), byKey.end(), [&](int left, int right) {
        return order == Qt::AscendingOrder
            ? cellLess(keys[static_cast<size_t>(left)], keys[static_cast<size_t>(right)])
            : cellLess(keys[static_cast<size_t>(right)], keys[static_cast<size_t>(left)]);
    });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Where byKey leads from new row to old, this leads from old to new: byKey {2, 0, 1} gives {1,
    // 2, 0}.
    std::vector<int> newRowOf(m_rows.size());
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (size_t at = 0; at < byKey.size(); ++at) {
        newRowOf[static_cast<size_t>(byKey[at])] = static_cast<int>(at);
        sorted.push_back(std::move(m_rows[static_cast<size_t>(byKey[at])]));
    }
    m_rows = std::move(sorted);
    m_rowOfStale = true;
    // Read after the first layout signal, since listeners may create persistent indexes in answer
    // to it. Selections and the current cell rest on these indexes and would otherwise pass to
    // whichever device now stands in the old row.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after << index(newRowOf[static_cast<size_t>(old.row())], old.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
