/*
 * Keeps the devices and groups of an account in two maps ordered by id, each map under its own
 * recursive mutex, and for a local account also in two SQLite tables. Changes go to both the map
 * and the table, while lookups and walks read the maps alone. Reloads build a fresh map from the
 * rows and swap it in, carrying over the login and upgrade state that has no column. The add rules
 * and the import share a further mutex, taken before the map mutexes. Backup lines are written and
 * parsed by two matching functions, and an import fills the table without touching the map, so
 * readAllDevices must follow it.
 */
#include "storage/CDeviceInfoManager.h"

#include "base/settings/CDataFile.h"
#include "base/util/TextUtils.h"
#include "storage/StoreCipher.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTextStream>

#include <algorithm>
#include <cstring>

const char* const CDeviceInfoManager::kDefaultGroupName = "Default Group";

namespace {

// The order is a contract: IsTextColumn, BackupLine and ParseBackupLine work by position in this
// list, and the export and the import statement are built from it. AllowBasicRtsp is left out, so
// it never travels in a backup and an imported device gets the column default 0.
const QStringList kDeviceColumns = {"ID",         "GroupID",   "Name",     "Address",       "Port",        "CloudID",
                                    "MAC",        "UserName",  "Password", "AnalogChan",    "DigitalChan", "AlarmChan",
                                    "DeviceType", "LoginType", "Vendor",   "AlarmInputChan"};

// Columns written as quoted text in devices.backup; the rest are integers.
bool IsTextColumn(int index)
{
    // Name, Address, CloudID, MAC, UserName and Password by position in kDeviceColumns. Moving a
    // column there means changing these numbers too.
    return index == 2 || index == 3 || index == 5 || index == 6 || index == 7 || index == 8;
}

Pelk_DeviceGroupInfo DefaultGroup()
{
    // Needed by both the constructor and readAllGroups, because group 0 has no row a reload could
    // bring back.
    Pelk_DeviceGroupInfo group;
    group.ID = 0;
    CopyTextBounded(CDeviceInfoManager::kDefaultGroupName, group.Name);
    return group;
}

void Log(const QString& line)
{
    // Takes ordinary progress messages as well as failures; the second argument stays empty
    // because the line already says it all.
    CSqlStore::ReportFailure(line, QString());
}

constexpr int kSqliteConstraintPrimaryKey = 1555; // SQLITE_CONSTRAINT_PRIMARYKEY
// Far longer than any line an export writes; a longer line is refused whole.
constexpr qint64 kMaxBackupLine = 1 << 16;
// A backup of every device the store can hold is a few hundred kilobytes.
constexpr qint64 kMaxBackupBytes = 16 * 1024 * 1024;

bool HasControl(const QString& text)
{
    // The category covers U+0000 to U+001F and U+007F to U+009F, so line feed, carriage return and
    // tab are caught, while spaces and letters of other scripts pass.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The fields a row does not hold: what logins and upgrades set while the device is held.
void KeepRunTimeFields(Pelk_DeviceInfo& device, const Pelk_DeviceInfo& held)
{
    // A new field without a column has to be copied here as well, or a reload resets it and an
    // update takes the caller's stale value.
    device.loginResult = held.loginResult;
    device.loginHandle = held.loginHandle;
    device.connectMode = held.connectMode;
    device.reserved = held.reserved;
    device.upgradeHandle = held.upgradeHandle;
    device.refCount = held.refCount;
    device.removed = held.removed;
}

} // namespace

// Checked against the fixed column list and value forms; anything else is refused.
bool CDeviceInfoManager::ParseBackupLine(const QString& line, QVariantList& values)
{
    // Built once and compared to the letter, so a line with another column order, other spacing or
    // other case is refused before a value is looked at.
    static const QString head =
        QStringLiteral("insert into Devices(") + kDeviceColumns.join(',') + QStringLiteral(") values(");
    if (!line.startsWith(head))
        return false;
    // From here pos is the next character not yet read; each branch below leaves it just behind
    // its value, where the comma or the closing bracket must stand.
    int pos = head.size();
    const int n = line.size();
    values.clear();
    for (int column = 0; column < kDeviceColumns.size(); ++column) {
        if (column > 0) {
            if (pos >= n || line[pos] != ',')
                return false;
            ++pos;
        }
        if (IsTextColumn(column)) {
            if (pos >= n || line[pos] != '\'')
                return false;
            ++pos;
            // Collects the text without its quotes: 'O''Brien' comes out as O'Brien. A single
            // quote ends the text, and a line that ends before that quote is refused.
            QString text;
            for (;;) {
                if (pos >= n)
                    return false;
                if (line[pos] == '\'') {
                    if (pos + 1 < n && line[pos + 1] == '\'') { // doubled quote inside the text
                        text += '\'';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                text += line[pos++];
            }
            values.append(text);
        } else {
            int start = pos;
            if (pos < n && line[pos] == '-')
                ++pos;
            // The test below 128 keeps out digits of other scripts, which isDigit accepts as well.
            while (pos < n && line[pos].isDigit() && line[pos].unicode() < 128)
                ++pos;
            bool ok = false;
            // With no digits, or only a minus sign, the conversion fails and ok stays false, so an
            // empty number is refused. Parsing in 64 bits lets the range check see 2147483648
            // instead of a wrapped value.
            qlonglong number = line.mid(start, pos - start).toLongLong(&ok);
            if (!ok || number < INT32_MIN || number > INT32_MAX)
                return false;
            values.append(static_cast<int>(number));
        }
    }
    // Only the closing bracket and semicolon may follow the last value, so a line with a second
    // statement behind it is refused.
    QString rest = line.mid(pos).trimmed();
    return rest == QStringLiteral(");");
}

QString CDeviceInfoManager::BackupLine(const QVariantList& values)
{
    QStringList texts;
    for (int column = 0; column < kDeviceColumns.size(); ++column) {
        // A list shorter than the columns is filled up with empty values, which become '' or 0, as
        // a NULL in the table does. The line therefore has 16 values whatever was passed.
        const QVariant value = column < values.size() ? values[column] : QVariant();
        if (IsTextColumn(column)) {
            QString text = value.toString();
            // Doubling the quotes is what lets ParseBackupLine tell a quote inside a text from the
            // one that ends it.
            text.replace('\'', QStringLiteral("''"));
            texts << ('\'' + text + '\'');
        } else {
            texts << QString::number(value.toLongLong());
        }
    }
    // Both texts go into one arg call, which replaces the two markers in a single pass. With two
    // chained calls, a device name containing %1 or %2 would itself be taken for a marker.
    return QStringLiteral("insert into Devices(%1) values(%2);").arg(kDeviceColumns.join(','), texts.join(','));
}

CDeviceInfoManager::CDeviceInfoManager(const QString& dataDir, int accountKind)
    : CSqlStore(QStringLiteral("devices"), dataDir + QStringLiteral("/devices.db")), m_cloud(accountKind != 0)
{
    // The default group is there from the start, also when the file cannot be read.
    m_groups[0] = DefaultGroup();
    // A cloud store stops here and never opens its database, which is why the reading and writing
    // methods test m_cloud before they run a query.
    if (m_cloud)
        return;
    // The column order of Devices matters beyond this statement: ReadRow takes the result of
    // SELECT * by position, with AllowBasicRtsp last at 16.
    Open({QStringLiteral(
              "CREATE TABLE IF NOT EXISTS Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT,GroupID INTEGER NOT NULL,"
              "Name VARCHAR(64) NOT NULL,Address VARCHAR(32),Port INTEGER NOT NULL,CloudID VARCHAR(64),"
              "MAC VARCHAR(32),UserName VARCHAR(64) NOT NULL,Password VARCHAR(64),AnalogChan INTEGER,"
              "DigitalChan INTEGER,AlarmChan INTEGER,DeviceType INTEGER,LoginType INTEGER NOT NULL,"
              "Vendor INTEGER,AlarmInputChan INTEGER,AllowBasicRtsp INTEGER NOT NULL DEFAULT 0)"),
          QStringLiteral(
              "CREATE TABLE IF NOT EXISTS Groups (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL)")},
         QStringLiteral("database devices open failed, last error = %1"),
         {{QStringLiteral("Devices"), kDeviceColumns}, {QStringLiteral("Groups"), {"ID", "Name"}}});
    // Must come after Open, as it asks the opened file which columns it has.
    AddMissingColumns();
}

void CDeviceInfoManager::AddMissingColumns()
{
    if (!IsOpen())
        return;
    // A devices.db of an earlier version lacks the columns added since; its devices get the
    // defaults, which refuse what the new columns allow.
    QSqlQuery query = Query();
    // LIMIT 0 fetches no row but still fills in the result's column names, which is all the check
    // below needs.
    if (!Exec(query, QStringLiteral("SELECT * FROM Devices LIMIT 0")))
        return;
    // SQLite appends an added column at the end, so it lands at position 16 as in a newly created
    // table. It accepts a NOT NULL column on an existing table only with a default that is not
    // NULL.
    if (query.record().indexOf(QStringLiteral("AllowBasicRtsp")) < 0
        && !Exec(query, QStringLiteral("ALTER TABLE Devices ADD COLUMN AllowBasicRtsp INTEGER NOT NULL DEFAULT 0")))
        Log(QStringLiteral("database devices: the column AllowBasicRtsp could not be added"));
}

CDeviceInfoManager::~CDeviceInfoManager() = default;

void CDeviceInfoManager::ReadRow(const QSqlQuery& query, Pelk_DeviceInfo& device) const
{
    // Starting from an empty record clears the fields without a column too. A caller that wants to
    // keep a login has to copy it back afterwards, as readAllDevices does.
    device = Pelk_DeviceInfo();
    device.ID = query.value(0).toInt();
    device.GroupID = query.value(1).toInt();
    CopyTextBounded(query.value(2).toString(), device.Name);
    CopyTextBounded(query.value(3).toString(), device.Address);
    device.Port = query.value(4).toInt();
    CopyTextBounded(query.value(5).toString(), device.CloudID);
    CopyTextBounded(query.value(6).toString(), device.MAC);
    CopyTextBounded(query.value(7).toString(), device.UserName);
    // The whole stored hex form is deciphered, however long the password was.
    CopyTextBounded(DecipherDevicePassword(query.value(8).toString()), device.Password);
    device.AnalogChan = query.value(9).toInt();
    device.DigitalChan = query.value(10).toInt();
    device.AlarmChan = query.value(11).toInt();
    device.DeviceType = query.value(12).toInt();
    device.LoginType = query.value(13).toInt();
    device.Vendor = query.value(14).toInt();
    device.AlarmInputChan = query.value(15).toInt();
    // Just the value 1 turns this on; NULL, 0 or any other number reads as off.
    device.allowBasicRtsp = query.value(16).toInt() == 1 ? 1 : 0;
}

QVariantList CDeviceInfoManager::RowValues(const Pelk_DeviceInfo& d) const
{
    // The order must match the placeholders in both insertDevice and updateDevice. The ID is left
    // out: SQLite assigns it on an insert, and an update appends it last for its WHERE clause. The
    // password leaves here enciphered, the counterpart of the deciphering in ReadRow.
    return {d.GroupID,
            FieldText(d.Name),
            FieldText(d.Address),
            d.Port,
            FieldText(d.CloudID),
            FieldText(d.MAC),
            FieldText(d.UserName),
            EncipherDevicePassword(FieldText(d.Password)),
            d.AnalogChan,
            d.DigitalChan,
            d.AlarmChan,
            d.DeviceType,
            d.LoginType,
            d.Vendor,
            d.AlarmInputChan,
            d.allowBasicRtsp ? 1 : 0};
}

bool CDeviceInfoManager::readAllDevices()
{
    if (m_cloud)
        return false; // a cloud account's devices were added by its login
    // Read and swap under one hold of the lock, so a device inserted meanwhile is either in
    // the rows read or added to the map after the swap, never lost between the two.
    QMutexLocker lock(&m_deviceMutex);
    QSqlQuery query = Query();
    // A failed query returns before anything is swapped, so the devices held so far stay as they
    // were.
    if (!Exec(query, QStringLiteral("SELECT * FROM Devices"))) {
        Log(QStringLiteral("read all devices from db failed, select* from devices error"));
        return false;
    }
    std::map<int, Pelk_DeviceInfo> fresh;
    while (query.next()) {
        Pelk_DeviceInfo device;
        ReadRow(query, device);
        fresh.emplace(device.ID, device);
    }
    Log(QStringLiteral("real all devices from db, query size = %1").arg(fresh.size()));
    // Keep the run-time state of devices that stay (a reload must not forget a login).
    for (auto& [id, device] : fresh) {
        // The rows decide which devices exist: one held in memory without a row is gone after the
        // swap, and one with a row but not yet held starts without a login.
        auto held = m_devices.find(id);
        if (held != m_devices.end())
            KeepRunTimeFields(device, held->second);
    }
    m_devices.swap(fresh);
    // Ids assigned by SQLite start at 1, so a getNextDeviceInfo right after a reload begins at the
    // first of them.
    m_deviceCursor = 0;
    return true;
}

bool CDeviceInfoManager::readAllGroups()
{
    if (m_cloud)
        return false;
    QMutexLocker lock(&m_groupMutex);
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("SELECT * FROM Groups"))) {
        Log(QStringLiteral("read all groups from db failed, select* from groups err"));
        return false;
    }
    std::map<int, Pelk_DeviceGroupInfo> fresh;
    // Put in before the rows, since emplace does not replace an entry: a row with id 0 could not
    // displace the default group.
    fresh[0] = DefaultGroup();
    while (query.next()) {
        Pelk_DeviceGroupInfo group;
        group.ID = query.value(0).toInt();
        CopyTextBounded(query.value(1).toString(), group.Name);
        fresh.emplace(group.ID, group);
    }
    m_groups.swap(fresh);
    // One below the default group's id, so that a getNextGroupInfo after the reload returns group
    // 0 first; a cursor of 0 would skip it.
    m_groupCursor = -1;
    return true;
}

int CDeviceInfoManager::FreeCloudId(const std::map<int, Pelk_DeviceInfo>& held) const
{
    // Count plus one, as ids were given so far; past a removal that id may be taken, so
    // take the next free one instead of replacing a held record.
    int id = static_cast<int>(held.size()) + 1;
    while (held.count(id))
        ++id;
    return id;
}

bool CDeviceInfoManager::insertDevice(Pelk_DeviceInfo& device, QString* failure)
{
    Log(QStringLiteral("database insert device, type = %1").arg(m_cloud ? 1 : 0));
    if (m_cloud) {
        QMutexLocker lock(&m_deviceMutex);
        device.ID = FreeCloudId(m_devices);
        // The ownership fields are set on a copy, so the caller's record changes in its ID alone
        // while the held one starts with one reference and not removed.
        Pelk_DeviceInfo copy = device;
        copy.removed = 0;
        copy.refCount = 1;
        m_devices[copy.ID] = copy;
        return true;
    }
    QSqlQuery query = Query();
    // The row is written before the map is touched, so a failed insert leaves memory unchanged,
    // and the device lock is not held during the write.
    bool ok = Exec(query,
                   QStringLiteral("INSERT INTO Devices (GroupID, Name, Address, Port,CloudID,MAC,UserName,Password,"
                                  "AnalogChan, DigitalChan,AlarmChan,DeviceType,LoginType,Vendor,AlarmInputChan,"
                                  "AllowBasicRtsp) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   RowValues(device));
    Log(QStringLiteral("account local: database insert device, result = %1").arg(ok ? 1 : 0));
    if (!ok && failure)
        *failure = WriteFailure(query.lastError());
    if (!ok)
        return false;
    bool idOk = false;
    int id = query.lastInsertId().toInt(&idOk);
    // SQLite gives its assigned ids from 1 upwards, so zero or a value that does not convert means
    // there is no usable id to hold the device under.
    if (!idOk || id <= 0)
        return false;
    device.ID = id;
    Pelk_DeviceInfo copy = device;
    copy.removed = 0;
    copy.refCount = 1;
    QMutexLocker lock(&m_deviceMutex);
    m_devices[id] = copy;
    return true;
}

CDeviceInfoManager::AddResult CDeviceInfoManager::addDevice(Pelk_DeviceInfo& device)
{
    // Looks at the caller's record alone, so it needs no lock and can refuse before waiting for a
    // running add or import.
    if (HasControlText(device))
        return AddResult::BadText;
    // Held until the insert is done. The mutex is not recursive, so nothing called from here may
    // lock it again; insertDevice and the lookups take only the map mutexes.
    QMutexLocker lock(&m_addMutex);
    if (deviceCount() >= kMaxDevices)
        return AddResult::TooMany;
    // Only receives the copy the lookups insist on; its content is not used.
    Pelk_DeviceInfo existing;
    if (getDeviceInfoByName(FieldText(device.Name), existing))
        return AddResult::NameInUse;
    const QString address = FieldText(device.Address);
    // An empty address is not looked up, because it would match the first device that has none and
    // let only one such device be added.
    if (!address.isEmpty() && getDeviceInfoByAddress(address, existing))
        return AddResult::AddressInUse;
    Pelk_DeviceGroupInfo group;
    // A device in group 0 passes although that group has no row, because the check reads the map,
    // where the default group is held.
    if (!getGroupInfo(device.GroupID, group))
        return AddResult::NoGroup;
    return insertDevice(device, &m_addFailure) ? AddResult::Added : AddResult::StoreFailed;
}

QString CDeviceInfoManager::addFailure() const
{
    // Waits for a running add or import, since the text is written under the same mutex. A later
    // successful add does not clear it.
    QMutexLocker lock(&m_addMutex);
    return m_addFailure;
}

int CDeviceInfoManager::addGroup(Pelk_DeviceGroupInfo& group)
{
    QMutexLocker lock(&m_addMutex);
    Pelk_DeviceGroupInfo existing;
    // The default group is in the map as well, so a new group cannot take its name while it is
    // held.
    if (getGroupInfoByName(FieldText(group.Name), existing)) {
        group.ID = -1;
        return PELK_ERR_INVALID_PARAM;
    }
    // Zero can stand for failure because it is the default group's id and insertGroup never
    // assigns it.
    return insertGroup(group) ? group.ID : 0;
}

bool CDeviceInfoManager::HasControlText(const Pelk_DeviceInfo& d)
{
    // The password is checked in its plain form, as the user typed it, not in the enciphered form
    // the row gets.
    for (const QString& text : {FieldText(d.Name), FieldText(d.Address), FieldText(d.UserName), FieldText(d.Password),
                                FieldText(d.MAC), FieldText(d.CloudID)}) {
        if (HasControl(text))
            return true;
    }
    return false;
}

bool CDeviceInfoManager::updateDevice(Pelk_DeviceInfo& device)
{
    if (HasControlText(device))
        return false;
    {
        QMutexLocker lock(&m_deviceMutex);
        auto held = m_devices.find(device.ID);
        if (held == m_devices.end())
            return false;
        // Goes from the held record into the caller's before the whole record is stored, so an old
        // copy cannot bring back a login handle that has changed since. Both steps need the same
        // hold of the lock.
        KeepRunTimeFields(device, held->second);
        held->second = device;
    }
    if (m_cloud)
        return true;
    QVariantList values = RowValues(device);
    // Fills the seventeenth placeholder, the one in the WHERE clause, after the 16 column values.
    values.append(device.ID);
    QSqlQuery query = Query();
    // SQLite counts a matched row as affected even when its values stay the same, so saving an
    // unchanged device still succeeds; no affected row means there is none with this id.
    return Exec(query,
                QStringLiteral(
                    "UPDATE Devices SET GroupID=?,Name=?,Address=?,Port=?,CloudID=?,MAC=?,UserName=?,Password=?, "
                    "AnalogChan=?, DigitalChan=?,AlarmChan=?, DeviceType=?,LoginType=?,Vendor=?,AlarmInputChan=?, "
                    "AllowBasicRtsp=? WHERE ID=?"),
                values)
        && query.numRowsAffected() > 0;
}

bool CDeviceInfoManager::deleteDevice(int id)
{
    bool held = false;
    {
        QMutexLocker lock(&m_deviceMutex);
        held = m_devices.erase(id) > 0;
    }
    if (m_cloud)
        return held;
    QSqlQuery query = Query();
    // A device known only to the table or only to memory counts as deleted too, as long as the
    // statement ran.
    return Exec(query, QStringLiteral("DELETE From Devices WHERE ID=?"), {id}) && (held || query.numRowsAffected() > 0);
}

bool CDeviceInfoManager::insertGroup(Pelk_DeviceGroupInfo& group)
{
    if (m_cloud) {
        QMutexLocker lock(&m_groupMutex);
        // The default group counts here, so the first group added to a cloud account gets 2, not
        // 1. The loop then steps past ids still taken after a removal.
        int id = static_cast<int>(m_groups.size()) + 1;
        while (m_groups.count(id))
            ++id;
        group.ID = id;
        m_groups[id] = group;
        return true;
    }
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("INSERT INTO Groups (Name)VALUES(?)"), {FieldText(group.Name)}))
        return false;
    bool ok = false;
    int id = query.lastInsertId().toInt(&ok);
    if (!ok || id <= 0)
        return false;
    group.ID = id;
    QMutexLocker lock(&m_groupMutex);
    m_groups[id] = group;
    return true;
}

bool CDeviceInfoManager::updateGroup(int id, const Pelk_DeviceGroupInfo& group)
{
    {
        QMutexLocker lock(&m_groupMutex);
        auto held = m_groups.find(id);
        if (held == m_groups.end())
            return false;
        held->second = group;
        // The caller's record may carry another ID; resetting it keeps the record in step with the
        // key it is held under.
        held->second.ID = id;
    }
    if (m_cloud)
        return true;
    QSqlQuery query = Query();
    return Exec(query, QStringLiteral("UPDATE Groups SET Name=? WHERE ID=?"), {FieldText(group.Name), id});
}

bool CDeviceInfoManager::deleteGroup(int id)
{
    {
        QMutexLocker lock(&m_groupMutex);
        if (m_groups.erase(id) == 0)
            return false;
    }
    // Group 0 exists in memory alone, so there is no row to delete.
    if (m_cloud || id == 0)
        return true;
    QSqlQuery query = Query();
    return Exec(query, QStringLiteral("DELETE From Groups WHERE ID=?"), {id});
}

template <typename Match>
bool CDeviceInfoManager::FindDevice(Match match, Pelk_DeviceInfo& out) const
{
    // The match runs with the lock held, on the stored record itself, and should stay short.
    // Devices are tried in ascending id order, so the lowest id wins when several match, and the
    // cost grows with the number held.
    QMutexLocker lock(&m_deviceMutex);
    for (const auto& [id, device] : m_devices) {
        if (match(device)) {
            out = device;
            return true;
        }
    }
    return false;
}

bool CDeviceInfoManager::getDeviceInfo(int id, Pelk_DeviceInfo& out) const
{
    QMutexLocker lock(&m_deviceMutex);
    auto held = m_devices.find(id);
    if (held == m_devices.end())
        return false;
    out = held->second;
    return true;
}

bool CDeviceInfoManager::getGroupInfo(int id, Pelk_DeviceGroupInfo& out) const
{
    QMutexLocker lock(&m_groupMutex);
    auto held = m_groups.find(id);
    if (held == m_groups.end())
        return false;
    out = held->second;
    return true;
}

bool CDeviceInfoManager::getDeviceInfoByName(const QString& name, Pelk_DeviceInfo& out) const
{
    return FindDevice([&](const Pelk_DeviceInfo& d) { return FieldText(d.Name) == name; }, out);
}

bool CDeviceInfoManager::getDeviceInfoByAddress(const QString& address, Pelk_DeviceInfo& out) const
{
    return FindDevice([&](const Pelk_DeviceInfo& d) { return FieldText(d.Address) == address; }, out);
}

bool CDeviceInfoManager::getDeviceInfoByCloudID(const QString& cloudId, Pelk_DeviceInfo& out) const
{
    return FindDevice([&](const Pelk_DeviceInfo& d) { return FieldText(d.CloudID) == cloudId; }, out);
}

bool CDeviceInfoManager::getDeviceInfoByID(const char* key, Pelk_DeviceInfo& out) const
{
    if (!key)
        return false;
    QByteArray text(key);
    // At most 35 bytes are taken. A key of "ABC_0011 x" gives the serial ABC and the MAC 0011: the
    // first underscore splits it, and whatever follows a space is dropped.
    if (text.size() >= 36)
        return false;
    int underscore = text.indexOf('_');
    // Covers both a key without an underscore (-1) and one that begins with it (0), which would
    // leave the serial empty.
    if (underscore <= 0)
        return false;
    QByteArray serial = text.left(underscore);
    QByteArray mac = text.mid(underscore + 1);
    int space = mac.indexOf(' ');
    if (space >= 0)
        mac.truncate(space);
    if (mac.isEmpty() || serial.size() > 31 || mac.size() > 31)
        return false;
    return FindDevice(
        [&](const Pelk_DeviceInfo& d) {
            return FieldString(d.CloudID) == serial.toStdString() && FieldString(d.MAC) == mac.toStdString();
        },
        out);
}

bool CDeviceInfoManager::getDeviceInfoByLoginHandle(int handle, Pelk_DeviceInfo& out) const
{
    return FindDevice([&](const Pelk_DeviceInfo& d) { return d.loginHandle == handle; }, out);
}

bool CDeviceInfoManager::getDeviceInfoByUpgradeHandle(int handle, Pelk_DeviceInfo& out) const
{
    return FindDevice([&](const Pelk_DeviceInfo& d) { return d.upgradeHandle == handle; }, out);
}

bool CDeviceInfoManager::getDeviceInfoByIndex(int index, Pelk_DeviceInfo& out) const
{
    QMutexLocker lock(&m_deviceMutex);
    // The index is a position in id order, not an id, and shifts when a device before it is added
    // or removed. With ids 2, 5 and 9, index 1 is device 5, and getDeviceIndexByID gives 2 for
    // device 9.
    if (index < 0 || index >= static_cast<int>(m_devices.size()))
        return false;
    out = std::next(m_devices.begin(), index)->second;
    return true;
}

int CDeviceInfoManager::getDeviceIndexByID(int id) const
{
    QMutexLocker lock(&m_deviceMutex);
    auto held = m_devices.find(id);
    return held == m_devices.end() ? -1 : static_cast<int>(std::distance(m_devices.begin(), held));
}

bool CDeviceInfoManager::getGroupInfoByName(const QString& name, Pelk_DeviceGroupInfo& out) const
{
    QMutexLocker lock(&m_groupMutex);
    // Unlike FindDevice this walks to the end, so among groups of the same name the one with the
    // highest id is returned.
    bool found = false;
    for (const auto& [id, group] : m_groups) {
        if (FieldText(group.Name) == name) {
            out = group; // the last match wins
            found = true;
        }
    }
    return found;
}

int CDeviceInfoManager::deviceCount() const
{
    QMutexLocker lock(&m_deviceMutex);
    return static_cast<int>(m_devices.size());
}

int CDeviceInfoManager::groupCount() const
{
    QMutexLocker lock(&m_groupMutex);
    return static_cast<int>(m_groups.size());
}

bool CDeviceInfoManager::getFirstDeviceInfo(Pelk_DeviceInfo& out)
{
    QMutexLocker lock(&m_deviceMutex);
    Log(QStringLiteral("Get first device info, device count = %1").arg(m_devices.size()));
    // Below the ids in use, so the lookup in getNextDeviceInfo finds the lowest one. The recursive
    // mutex allows that call while the lock is held, and no other caller can move the cursor in
    // between.
    m_deviceCursor = INT32_MIN;
    return getNextDeviceInfo(out);
}

bool CDeviceInfoManager::getNextDeviceInfo(Pelk_DeviceInfo& out)
{
    QMutexLocker lock(&m_deviceMutex);
    // The cursor is an id and not an iterator, so removing the device it names does no harm: with
    // 2 and 5 held, cursor 2 leads to 5 even after 2 is gone. There is one cursor for all callers,
    // so walks running at once split the devices between them; devices() gives a full copy
    // instead.
    auto next = m_devices.upper_bound(m_deviceCursor);
    if (next == m_devices.end()) {
        // Keeps the walk ended: further calls return false even if a device is added meanwhile,
        // until getFirstDeviceInfo or a reload resets the cursor.
        m_deviceCursor = INT32_MAX;
        return false;
    }
    m_deviceCursor = next->first;
    out = next->second;
    return true;
}

bool CDeviceInfoManager::getFirstGroupInfo(Pelk_DeviceGroupInfo& out)
{
    QMutexLocker lock(&m_groupMutex);
    m_groupCursor = INT32_MIN;
    return getNextGroupInfo(out);
}

bool CDeviceInfoManager::getNextGroupInfo(Pelk_DeviceGroupInfo& out)
{
    QMutexLocker lock(&m_groupMutex);
    auto next = m_groups.upper_bound(m_groupCursor);
    if (next == m_groups.end()) {
        // As for devices, the walk stays ended until it is started again or the groups are
        // reloaded.
        m_groupCursor = INT32_MAX;
        return false;
    }
    m_groupCursor = next->first;
    out = next->second;
    return true;
}

std::vector<Pelk_DeviceInfo> CDeviceInfoManager::devices() const
{
    QMutexLocker lock(&m_deviceMutex);
    std::vector<Pelk_DeviceInfo> all;
    all.reserve(m_devices.size());
    for (const auto& [id, device] : m_devices)
        all.push_back(device);
    return all;
}

int CDeviceInfoManager::groupDevices(int groupId, Pelk_DeviceInfo* out, int capacity) const
{
    QMutexLocker lock(&m_deviceMutex);
    int copied = 0;
    // A capacity of zero or less copies nothing and leaves `out` untouched. A result equal to the
    // capacity may mean that more devices of the group were left out.
    for (auto held = m_devices.cbegin(); held != m_devices.cend() && copied < capacity; ++held) {
        if (held->second.GroupID == groupId)
            out[copied++] = held->second;
    }
    return copied;
}

std::vector<Pelk_DeviceGroupInfo> CDeviceInfoManager::groups() const
{
    QMutexLocker lock(&m_groupMutex);
    std::vector<Pelk_DeviceGroupInfo> all;
    for (const auto& [id, group] : m_groups)
        all.push_back(group);
    return all;
}

bool CDeviceInfoManager::modifyDevice(int id, const std::function<void(Pelk_DeviceInfo&)>& change)
{
    QMutexLocker lock(&m_deviceMutex);
    auto held = m_devices.find(id);
    if (held == m_devices.end())
        return false;
    // The callback runs under the lock. It may call the lookups, as the mutex is recursive, but it
    // must not delete this device or reload the list, because `held` is used again afterwards.
    change(held->second);
    held->second.ID = id;
    return true;
}

int CDeviceInfoManager::readDeviceFromDB(int id, Pelk_DeviceInfo* out) const
{
    if (!out)
        return -1;
    if (m_cloud)
        return 0;
    QSqlQuery query = Query();
    // Reads the row and not the held record, so on a hit the login state in `out` is reset.
    // Without a matching row `out` keeps what the caller put there, and the result is still 1.
    if (Exec(query, QStringLiteral("SELECT * FROM Devices WHERE ID=?"), {id}) && query.next())
        ReadRow(query, *out);
    return 1;
}

int CDeviceInfoManager::readGroupFromDB(int id, Pelk_DeviceGroupInfo* out) const
{
    if (!out)
        return -1;
    if (m_cloud)
        return 0;
    QSqlQuery query = Query();
    // As with devices, a missing row leaves `out` as it was and still gives 1; group 0 is such a
    // case, as it is never a row.
    if (Exec(query, QStringLiteral("SELECT * FROM Groups WHERE ID=?"), {id}) && query.next()) {
        out->ID = id;
        CopyTextBounded(query.value(1).toString(), out->Name);
    }
    return 1;
}

int CDeviceInfoManager::exportDevicesDB(const QString& folder) const
{
    QStringList lines;
    if (!m_cloud) {
        // A table that cannot be read must not turn into an empty backup over a good one.
        if (!IsOpen())
            return -1;
        QSqlQuery query = Query();
        // Naming the columns, instead of SELECT *, gives BackupLine the positions it expects
        // whatever order the file has them in. The password is exported as stored, still
        // enciphered, and the import puts it back in the same form.
        if (!Exec(query,
                  QStringLiteral("select ") + kDeviceColumns.join(',') + QStringLiteral(" from Devices order by ID")))
            return -1;
        while (query.next()) {
            QVariantList values;
            for (int column = 0; column < kDeviceColumns.size(); ++column)
                values << query.value(column);
            lines << BackupLine(values);
        }
    }
    QByteArray data;
    for (const QString& line : lines)
        data += line.toUtf8() + '\n';
    // Written beside and renamed into place, so a crash never leaves half a backup; the rename
    // replaces a link someone left in the chosen folder, never the file it leads to.
    const QString path = folder + QStringLiteral("/devices.backup");
    if (!CDataFile::Write(path, data)) {
        Log(QStringLiteral("export devices: %1 cannot be written (not a regular file, or no room)").arg(path));
        return -1;
    }
    return 0;
}

int CDeviceInfoManager::importDevicesDB(const QString& folder, int* skipped)
{
    if (skipped)
        *skipped = 0;
    // Nothing can be imported into a cloud store or a file that is no database; say so, and
    // never open a connection, which would create a stray file.
    if (m_cloud || !IsOpen())
        return -1;
    const QString path = folder + QStringLiteral("/devices.backup");
    // Regular files only, read whole once and bounded: a link to a device reads without end,
    // and a pipe would hold the import until a writer came.
    QByteArray bytes;
    const CDataFile::eRead read = CDataFile::Read(path, kMaxBackupBytes, bytes);
    if (read != CDataFile::ReadOk) {
        // A missing backup is an ordinary outcome and is not logged; the other read errors are.
        if (read != CDataFile::ReadMissing)
            Log(QStringLiteral("import devices: %1 %2").arg(path, CDataFile::ReadError(read, kMaxBackupBytes)));
        return -1;
    }
    // The buffer reads from `bytes` without owning it, so `bytes` has to outlive it and stay
    // unchanged during the import.
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    const QString insert = QStringLiteral("INSERT INTO Devices (") + kDeviceColumns.join(',')
        + QStringLiteral(") VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    int added = 0;
    int refused = 0;
    // The adds wait meanwhile, so the device limit holds for both; one transaction keeps a
    // long file quick.
    QMutexLocker lock(&m_addMutex);
    const bool done = ExecTransaction([&](QSqlQuery& query) {
        if (!Exec(query, QStringLiteral("SELECT count(*) FROM Devices")) || !query.next())
            return false;
        // Counts rows rather than held devices, because the import works on the table alone and
        // the map may be behind it.
        int held = query.value(0).toInt();
        while (!file.atEnd()) {
            QByteArray raw = file.readLine(kMaxBackupLine);
            // A missing line end is accepted on the last line of the file; anywhere earlier it
            // means the line was cut at the length limit.
            if (!raw.endsWith('\n') && !file.atEnd()) {
                // The rest of an overlong line is no line of its own.
                while (!file.atEnd() && !file.readLine(kMaxBackupLine).endsWith('\n')) {}
                ++refused;
                continue;
            }
            QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty())
                continue;
            QVariantList values;
            // The control characters are looked for after parsing, in the values themselves; the
            // line's own ending was already trimmed off.
            if (!ParseBackupLine(line, values) || std::any_of(values.begin(), values.end(), [](const QVariant& v) {
                    return HasControl(v.toString());
                })) {
                ++refused;
                continue;
            }
            // With 998 rows and five new devices in the file, two are added and three refused. The
            // loop still runs to the end so that the refused lines are counted in full.
            if (held >= kMaxDevices) {
                // At the limit a device already here is still no refusal.
                if (!Exec(query, QStringLiteral("SELECT 1 FROM Devices WHERE ID=?"), {values[0]}) || !query.next())
                    ++refused;
                continue;
            }
            // Only this fixed statement ever runs; the file's text is data, not SQL.
            if (Exec(query, insert, values)) {
                ++added;
                // Raised for a written row only, so a device already here uses up no room under
                // the limit.
                ++held;
            } else if (NativeErrorCode(query.lastError()) != kSqliteConstraintPrimaryKey) {
                ++refused; // a taken id is a device that is here already; anything else is a refusal
            }
        }
        return true;
    });
    if (!done)
        return -1;
    if (refused > 0)
        Log(QStringLiteral("import devices: %1 line(s) of %2 refused").arg(refused).arg(path));
    // Set only when the transaction went through; on the failing returns above the caller sees the
    // 0 from the start.
    if (skipped)
        *skipped = refused;
    return added;
}
