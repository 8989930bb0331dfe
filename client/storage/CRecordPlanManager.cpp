/*
 * Stores device slots and their weekly recording times in recordplan.db and lets two processes
 * share them through a plan type number in the settings file. The worker writes queued records
 * only while that number is 0, then sets 1 after the last device slot or 3 after a week of times.
 * A process of role 1 answers in pollPlanType by reading the tables again and setting 4, which a
 * later poll turns back into 0. Devices and times are also cached, each cache under its own mutex,
 * and window changes reach the recording code through callbacks.
 */
#include "storage/CRecordPlanManager.h"

#include "base/util/CBaseFolder.h"
#include "base/core/CMyThread.h"
#include "base/util/CWriteLogThread.h"
#include "base/crypto/PasswordCipher.h"
#include "base/util/TextUtils.h"
#include "base/settings/CDataFile.h"
#include "base/settings/ConfigKeys.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSettings>
#include <QSqlError>

#include <algorithm>

namespace {

const char* const kSelectFailed = "database insert device failed, select* from devices";

// The length is bounded by the field's size, so a field filled to its last byte without a
// terminator is not read past its end.
QString Text(const char* field, std::size_t size)
{
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}

template <std::size_t N>
QString Text(const char (&field)[N])
{
    return Text(field, N);
}

// The order is that of the marks in updateDevice's statement, up to its closing ID. saveDevice
// uses only the first 13 values, Name to AlarmRecordLen, and places DeviceID and RecordChannel
// itself, so a change here touches both statements.
QVariantList DeviceValues(const Pelk_RecordPlanDevice& d, const QString& passwordHex)
{
    return {Text(d.Name),     Text(d.Address),     d.Port,         Text(d.CloudID), Text(d.MAC),  Text(d.UserName),
            passwordHex,      Text(d.ChannelName), d.DeviceType,   d.LoginType,     d.VendorType, d.RecordLen,
            d.AlarmRecordLen, d.DeviceID,          d.RecordChannel};
}

// Gives PeriodNum and then three values per period, 19 in all for the six periods that the Time
// table has columns for. writeDay relies on this order for both its UPDATE and its INSERT.
QVariantList DayValues(const Pelk_RecordPlanDay& day)
{
    QVariantList values{day.PeriodNum};
    for (const Pelk_RecordPlanPeriod& period : day.periods)
        values << period.RecordType << period.StartTime << period.EndTime;
    return values;
}

} // namespace

// Creates the tables only when the database opened. No thread is started here; the worker and the
// polling are separate steps.
CRecordPlanManager::CRecordPlanManager(const QString& dataDir, int processRole, int accountKind)
    : CSqlStore(QStringLiteral("recordplan"), dataDir + QStringLiteral("/recordplan.db"))
    , m_processRole(processRole)
    , m_accountKind(accountKind)
{
    setObjectName(QStringLiteral("RecordPlanSave"));
    if (Open({}, QStringLiteral("database recordplan open failed, last error = %1"))) {
        createTable(0);
        createTable(1);
    }
}

// Both threads use the queues, caches and settings of this object, so they are ended before its
// members are destroyed.
CRecordPlanManager::~CRecordPlanManager()
{
    stopWorker();
    stopPoll();
}

void CRecordPlanManager::WriteErrorLog(const QString& line)
{
    CWriteLogThread::Log(line);
}

bool CRecordPlanManager::createTable(int kind)
{
    if (m_accountKind != 0) {
        WriteErrorLog(QStringLiteral("Create recordplan table failed, account type is not Account_Local"));
        return false;
    }
    if (kind == 0)
        return Exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT,DeviceID  INTEGER NOT NULL,Name "
            "VARCHAR(64) NOT NULL,Address VARCHAR(64),Port INTEGER NOT NULL,CloudID VARCHAR(64),MAC VARCHAR(32),UserName "
            "VARCHAR(64) NOT NULL,Password VARCHAR(64),RecordChannel INTEGER NOT NULL,ChannelName VARCHAR(64),DeviceType "
            "INTEGER,LoginType INTEGER NOT NULL,VendorType INTEGER,RecordLen INTEGER,AlarmRecordLen INTEGER)"));
    QString columns;
    // Each round adds three columns, RecordType_k, StartTime_k and EndTime_k. Readers count on
    // this layout: period k begins at column 5 + 3 * k.
    for (int k = 0; k < 6; ++k)
        columns +=
            QStringLiteral(",RecordType_%1 INTEGER NOT NULL,StartTime_%1 INTEGER NOT NULL,EndTime_%1 INTEGER NOT NULL")
                .arg(k);
    return Exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS Time (ID INTEGER PRIMARY KEY AUTOINCREMENT,DeviceID  INTEGER NOT "
                       "NULL,Channel  INTEGER NOT NULL,WeekDay INTEGER NOT NULL,PeriodNum INTEGER NOT NULL%1)")
            .arg(columns));
}

// ---- hand-shake -------------------------------------------------------------------------

int CRecordPlanManager::readPlanType()
{
    // A new settings object for each read picks up a number that the other process has written in
    // the meantime.
    const QSettings settings(CDataFile::SettingsFileName(CBaseFolder::ConfigFile()), QSettings::IniFormat);
    return ConfigKey::RecordPlanType.Read(settings);
}

void CRecordPlanManager::writePlanType(int value)
{
    if (!CDataFile::MakeOwnerOnlyRegular(CBaseFolder::ConfigFile()))
        return; // a device or a pipe under the settings' name is never written
    QSettings settings(CBaseFolder::ConfigFile(), QSettings::IniFormat);
    ConfigKey::RecordPlanType.Write(settings, value);
    settings.sync();
}

// Runs one step of the hand-shake. Role 0 only resets a number outside 0 to 3, which includes the
// 4 that role 1 leaves after reading, so either side's poll can release the worker. Role 1 does
// the reading: a 1 leads to the devices, a 3 to the times, and the 4 it then sets becomes 0 in a
// further step.
void CRecordPlanManager::pollPlanType()
{
    const int value = readPlanType();
    if (m_processRole == 0) {
        if (value < 0 || value > 3)
            writePlanType(0);
        return;
    }
    if (m_processRole != 1)
        return;
    switch (value) {
    case 1:
        readAllDevices();
        writePlanType(4);
        break;
    case 3:
        readAllTimes();
        writePlanType(4);
        break;
    case 4:
        writePlanType(0);
        break;
    default:
        break;
    }
}

// One call runs a single step on a thread of its own, after the previous step has been waited for.
// Getting from 1 back to 0 takes two steps, so the caller has to repeat the call.
void CRecordPlanManager::restartPoll()
{
    stopPoll();
    m_pollThread.reset(QThread::create([this] { pollPlanType(); }));
    m_pollThread->start();
}

void CRecordPlanManager::stopPoll()
{
    if (!m_pollThread)
        return;
    // Qt aborts the program when a running QThread is destroyed, so the wait has to come before
    // the reset.
    WaitForThreadEnd(*m_pollThread, 1000, "record plan hand-shake step");
    m_pollThread.reset();
}

// ---- worker -------------------------------------------------------------------------------

void CRecordPlanManager::queueDevice(const Pelk_RecordPlanDevice& device)
{
    {
        // The inner scope releases the queue before wakeWorker takes m_wakeMutex. The worker locks
        // the two in the opposite order, looking at the queues while it holds m_wakeMutex, so
        // keeping both here could deadlock.
        QMutexLocker lock(&m_deviceQueueMutex);
        m_deviceQueue.push_back(device);
    }
    wakeWorker();
}

void CRecordPlanManager::queueTimes(const Pelk_RecordPlanTime& times)
{
    {
        QMutexLocker lock(&m_timeQueueMutex);
        m_timeQueue.push_back(times);
    }
    wakeWorker();
}

int CRecordPlanManager::pendingDevices() const
{
    QMutexLocker lock(&m_deviceQueueMutex);
    return static_cast<int>(m_deviceQueue.size());
}

int CRecordPlanManager::pendingTimes() const
{
    QMutexLocker lock(&m_timeQueueMutex);
    return static_cast<int>(m_timeQueue.size());
}

void CRecordPlanManager::wakeWorker()
{
    // Under the worker's mutex, so the wake cannot fall between its look at the queues and its
    // sleep.
    QMutexLocker lock(&m_wakeMutex);
    m_wake.wakeAll();
}

// The worker calls this with m_wakeMutex held. The two queue mutexes are taken one after the
// other, never together.
bool CRecordPlanManager::hasQueued() const
{
    return pendingDevices() > 0 || pendingTimes() > 0;
}

void CRecordPlanManager::run()
{
    while (!m_stop.load()) {
        {
            // Nothing to write: sleep until something is queued or the worker stops.
            QMutexLocker lock(&m_wakeMutex);
            // The condition is tested again after every wake, since a wait can also return without
            // a reason.
            while (!m_stop.load() && !hasQueued())
                m_wake.wait(&m_wakeMutex);
            if (m_stop.load())
                break;
        }
        // The other process may be re-reading: nothing is written until it said it is done.
        if (readPlanType() == 0) {
            // Devices go before times: a week of times is taken only when no device is queued. The
            // record is copied out and its mutex released before the database is touched, so
            // callers can go on queueing during a slow write.
            bool haveDevice = false;
            Pelk_RecordPlanDevice device;
            {
                QMutexLocker lock(&m_deviceQueueMutex);
                if (!m_deviceQueue.empty()) {
                    device = m_deviceQueue.front();
                    m_deviceQueue.pop_front();
                    haveDevice = true;
                }
            }
            if (haveDevice) {
                saveDevice(device);
                // Only the slot numbered kSlots asks the other process to read, so a full set of
                // slots costs one hand-shake when that slot is queued last. Whatever is still
                // queued then waits until the number is 0 again.
                if (device.ID == kSlots)
                    writePlanType(1);
                continue;
            }
            bool haveTimes = false;
            Pelk_RecordPlanTime times;
            {
                QMutexLocker lock(&m_timeQueueMutex);
                if (!m_timeQueue.empty()) {
                    times = m_timeQueue.front();
                    m_timeQueue.pop_front();
                    haveTimes = true;
                }
            }
            if (haveTimes) {
                saveTimes(times);
                // Each saved week asks for a reading of its own, so the next record waits for the
                // hand-shake to finish.
                writePlanType(3);
                continue;
            }
        }
        // Records wait for the other process: look at the hand-shake again a little later.
        QMutexLocker lock(&m_wakeMutex);
        // The stop flag is looked at again under the mutex; a stop set during the work above would
        // otherwise have sent its wake already, and the worker would sleep out the whole interval.
        // New records also end this wait early.
        if (!m_stop.load())
            m_wake.wait(&m_wakeMutex, kHandshakeLookMs);
    }
}

void CRecordPlanManager::stopWorker()
{
    {
        // Setting the flag under m_wakeMutex means it cannot slip in between the worker's test and
        // its sleep. The scope ends before the wait below, because the worker needs the same mutex
        // to wake up and leave.
        QMutexLocker lock(&m_wakeMutex);
        m_stop.store(true);
        m_wake.wakeAll();
    }
    WaitForThreadEnd(*this, 2000, "record plan worker");
}

// ---- slots ----------------------------------------------------------------------------------

Pelk_RecordPlanDevice CRecordPlanManager::DeviceFromRow(const QSqlQuery& row)
{
    // Expects a row of SELECT * on Devices and reads it by position in the order of createTable.
    // There RecordChannel stands at 9, before ChannelName at 10, unlike the order in DeviceValues.
    Pelk_RecordPlanDevice d;
    d.ID = row.value(0).toInt();
    d.DeviceID = row.value(1).toInt();
    CopyTextBounded(row.value(2).toString(), d.Name);
    CopyTextBounded(row.value(3).toString(), d.Address);
    d.Port = row.value(4).toInt();
    CopyTextBounded(row.value(5).toString(), d.CloudID);
    CopyTextBounded(row.value(6).toString(), d.MAC);
    CopyTextBounded(row.value(7).toString(), d.UserName);
    // The record carries the password in plain text; the file only its enciphered form.
    if (!DecryptPassword(row.value(8).toString().toUtf8().constData(), d.Password, sizeof d.Password, 1))
        d.Password[0] = '\0';
    d.RecordChannel = row.value(9).toInt();
    CopyTextBounded(row.value(10).toString(), d.ChannelName);
    d.DeviceType = row.value(11).toInt();
    d.LoginType = row.value(12).toInt();
    d.VendorType = row.value(13).toInt();
    d.RecordLen = row.value(14).toInt();
    d.AlarmRecordLen = row.value(15).toInt();
    return d;
}

// Writes one slot: an existing row with this ID is updated, otherwise a new one is inserted. The
// record is not const because an insert puts the row's ID into it, and run compares that ID with
// kSlots afterwards.
bool CRecordPlanManager::saveDevice(Pelk_RecordPlanDevice& device)
{
    std::string hex;
    EncryptPassword(FieldString(device.Password).c_str(), hex, 1);
    const QString passwordHex = QString::fromStdString(hex);
    std::fill(hex.begin(), hex.end(), '\0');

    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("SELECT * FROM Devices where ID=?"), {device.ID})) {
        WriteErrorLog(QLatin1String(kSelectFailed));
        qWarning().noquote() << "record plan:" << query.lastError().text();
        return false;
    }
    if (query.next()) {
        // The old device and channel are read before finish ends the select, as the row's values
        // are not available after it; the times can then be deleted and the row updated without an
        // open read.
        const int oldDevice = query.value(1).toInt();
        const int oldChannel = query.value(9).toInt();
        query.finish();
        // The old channel's times go only when the slot now records another channel.
        if (oldDevice != device.DeviceID || oldChannel != device.RecordChannel)
            deleteTimes(oldDevice, oldChannel);
        return updateDevice(device);
    }
    query.finish();

    // A slot is stored under its own number, so the recording side records it in the window
    // the GUI meant, whatever order the slots are saved in.
    QVariantList values{device.ID > 0 ? QVariant(device.ID) : QVariant()};
    // The list must match the 16 marks of the INSERT: ID, DeviceID, the 13 values from Name to
    // AlarmRecordLen, then RecordChannel. An ID of 0 or less was bound as null above, which lets
    // SQLite choose the next number.
    values << device.DeviceID;
    const QVariantList rest = DeviceValues(device, passwordHex);
    for (int i = 0; i < 13; ++i)
        values << rest[i];
    values << device.RecordChannel;
    // columns in table order after DeviceID: Name..AlarmRecordLen with RecordChannel at 9
    const bool inserted =
        Exec(query,
             QStringLiteral(
                 "INSERT INTO Devices (ID,DeviceID,Name, Address, Port,CloudID,MAC,UserName,Password, ChannelName,"
                 "DeviceType,LoginType,VendorType,RecordLen,AlarmRecordLen,RecordChannel) "
                 "VALUES(?,?,?,?,?, ?,?, ?,?, ?, ?, ?,?,?,?,?)"),
             values);
    WriteErrorLog(QStringLiteral("database insert device, result = %1").arg(inserted ? 1 : 0));
    if (!inserted) {
        qWarning().noquote() << "record plan:" << query.lastError().text();
        return false;
    }
    device.ID = query.lastInsertId().toInt();
    // The cache is changed only after the row is stored, so a failed insert leaves the earlier
    // entry in place.
    QMutexLocker lock(&m_deviceCacheMutex);
    m_deviceCache[device.ID] = device;
    return true;
}

bool CRecordPlanManager::updateDevice(const Pelk_RecordPlanDevice& device)
{
    std::string hex;
    EncryptPassword(FieldString(device.Password).c_str(), hex, 1);
    // DeviceValues ends with DeviceID and RecordChannel, the last two columns set by the
    // statement; the ID added after it fills the mark in WHERE.
    QVariantList values = DeviceValues(device, QString::fromStdString(hex));
    std::fill(hex.begin(), hex.end(), '\0');
    values << device.ID;
    QSqlQuery query = Query();
    // SQLite counts matched rows even when their values stay the same, so a count of 0 means that
    // no row has this ID, and that is reported as a failure.
    const bool ok =
        Exec(query,
             QStringLiteral("UPDATE Devices SET Name=?,Address=?,Port=?,CloudID=?,MAC=?,UserName=?,Password=?, "
                            "ChannelName=?, DeviceType=?,LoginType=?, VendorType=?,RecordLen=?,AlarmRecordLen=?,"
                            "DeviceID=?, RecordChannel=? WHERE ID=?"),
             values)
        && query.numRowsAffected() > 0;
    if (!ok) {
        qWarning().noquote() << "record plan:" << query.lastError().text();
        WriteErrorLog(QLatin1String(kSelectFailed));
        return false;
    }
    QMutexLocker lock(&m_deviceCacheMutex);
    m_deviceCache[device.ID] = device;
    return true;
}

bool CRecordPlanManager::deleteDevice(const Pelk_RecordPlanDevice& device)
{
    const int deviceId = device.DeviceID;
    const int channel = device.RecordChannel;
    {
        QMutexLocker lock(&m_deviceCacheMutex);
        for (auto it = m_deviceCache.begin(); it != m_deviceCache.end(); ++it) {
            // A cache entry goes only when slot, device and channel all match, whereas the table's
            // rows are chosen by device and channel. The break has to follow the erase, because
            // the iterator is no longer valid.
            if (it->second.ID == device.ID && it->second.DeviceID == deviceId && it->second.RecordChannel == channel) {
                m_deviceCache.erase(it);
                break;
            }
        }
    }
    return Exec(QStringLiteral("DELETE From Devices WHERE DeviceID=? AND RecordChannel=? "), {deviceId, channel});
}

// ---- times -----------------------------------------------------------------------------------

bool CRecordPlanManager::writeDay(QSqlQuery& query, const Pelk_RecordPlanTime& times, int day, bool insertWhenMissing)
{
    // Tries the UPDATE first and turns to the INSERT only when no row was changed. The 19 day
    // values come first here and the three key values last, as the WHERE clause closes the
    // statement.
    QVariantList values = DayValues(times.days[day]);
    values << times.DeviceID << times.Channel << day;
    QString assignments = QStringLiteral("PeriodNum=?");
    // The period's number replaces every %1 in the text, so k = 2 adds RecordType_2, StartTime_2
    // and EndTime_2.
    for (int k = 0; k < 6; ++k)
        assignments += QStringLiteral(",RecordType_%1=?,StartTime_%1=?,EndTime_%1=?").arg(k);
    if (!Exec(query, QStringLiteral("UPDATE Time SET %1 WHERE DeviceID=? AND Channel=? AND WeekDay=?").arg(assignments),
              values)) {
        qWarning().noquote() << "record plan:" << query.lastError().text();
        WriteErrorLog(QStringLiteral("database insert Time, result = 0"));
        return false;
    }
    // Without insertWhenMissing a day that has no row counts as done, not as an error.
    if (query.numRowsAffected() > 0 || !insertWhenMissing)
        return true;

    // In the INSERT the three key values lead and the 19 day values follow, the reverse of the
    // UPDATE; columns and marks grow together to 22.
    QVariantList insertValues{times.DeviceID, times.Channel, day};
    insertValues << DayValues(times.days[day]);
    QString columns = QStringLiteral("DeviceID,Channel,WeekDay, PeriodNum");
    QString marks = QStringLiteral("?,?,?,?");
    for (int k = 0; k < 6; ++k) {
        columns += QStringLiteral(",RecordType_%1,StartTime_%1,EndTime_%1").arg(k);
        marks += QStringLiteral(",?,?,?");
    }
    const bool inserted =
        Exec(query, QStringLiteral("INSERT INTO Time (%1) VALUES(%2)").arg(columns, marks), insertValues);
    WriteErrorLog(QStringLiteral("database insert device, result = %1").arg(inserted ? 1 : 0));
    return inserted;
}

bool CRecordPlanManager::saveTimes(const Pelk_RecordPlanTime& times)
{
    QSqlDatabase db = Connection();
    // The transaction makes the week appear whole or not at all, and a failed commit is rolled
    // back as well. If none could be begun, the days are written one by one and those before a
    // failure stay.
    const bool inTransaction = db.transaction();
    QSqlQuery query(db);
    bool ok = true;
    for (int day = 0; ok && day < 7; ++day)
        ok = writeDay(query, times, day, true);
    if (inTransaction) {
        if (ok && db.commit())
            return true;
        db.rollback();
        return false;
    }
    return ok;
}

bool CRecordPlanManager::updateTimes(const Pelk_RecordPlanTime& times)
{
    QSqlQuery query = Query();
    bool ok = true;
    for (int day = 0; day < 7; ++day)
        ok = writeDay(query, times, day, false) && ok;
    return ok;
}

bool CRecordPlanManager::deleteTimes(int deviceId, int channel)
{
    return Exec(QStringLiteral("DELETE From Time WHERE DeviceID=? AND Channel=?"), {deviceId, channel});
}

// ---- re-reading --------------------------------------------------------------------------------

bool CRecordPlanManager::readAllDevices()
{
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("SELECT * FROM Devices"))) {
        WriteErrorLog(QLatin1String(kSelectFailed));
        return false;
    }
    // For a role other than 0 and 1 only the select's success counts, and no cache is touched.
    if (m_processRole != 0 && m_processRole != 1)
        return true;
    // The rows are gathered in a local map first, so the cache's mutex is not held while the
    // database is read.
    std::map<int, Pelk_RecordPlanDevice> rows;
    while (query.next()) {
        const Pelk_RecordPlanDevice device = DeviceFromRow(query);
        rows[device.ID] = device;
    }
    if (m_processRole == 0) {
        // Role 0 merges: rows replace or add entries, and entries without a row remain.
        QMutexLocker lock(&m_deviceCacheMutex);
        for (const auto& [id, device] : rows)
            m_deviceCache[id] = device;
        return true;
    }
    {
        // Role 1 parks the rows in m_loaded, because the old cache is still needed for the
        // comparison. The scope releases the mutex, which applyLoadedDevices takes again.
        QMutexLocker lock(&m_deviceCacheMutex);
        m_loaded = std::move(rows);
    }
    applyLoadedDevices();
    return true;
}

void CRecordPlanManager::applyLoadedDevices()
{
    std::vector<int> stopWindows;
    {
        QMutexLocker lock(&m_deviceCacheMutex);
        // This pass has to run before the cache is overwritten below. A window is stopped only
        // when its device is in none of the loaded slots; the channel is not compared. If slot 2
        // held device 7 and device 7 is now in slot 5, window 1 goes on; if device 7 is gone,
        // window 1 is stopped.
        for (int slot = 1; slot <= kSlots; ++slot) {
            auto cached = m_deviceCache.find(slot);
            if (cached == m_deviceCache.end())
                continue;
            bool stillRecorded = false;
            for (int other = 1; other <= kSlots && !stillRecorded; ++other) {
                auto loaded = m_loaded.find(other);
                stillRecorded = loaded != m_loaded.end() && loaded->second.DeviceID == cached->second.DeviceID;
            }
            if (!stillRecorded)
                stopWindows.push_back(slot - 1);
        }
        // Brings slots 1 to kSlots in line with the loaded rows, dropping those that have none.
        for (int slot = 1; slot <= kSlots; ++slot) {
            auto loaded = m_loaded.find(slot);
            if (loaded != m_loaded.end())
                m_deviceCache[slot] = loaded->second;
            else
                m_deviceCache.erase(slot);
        }
        m_loaded.clear();
    }
    // Windows are stopped and the device list reloaded without the cache's lock held.
    for (int wnd : stopWindows) {
        if (m_stopWindow)
            m_stopWindow(wnd);
    }
    if (m_devicesChanged)
        m_devicesChanged();
}

bool CRecordPlanManager::readAllTimes()
{
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("SELECT * FROM Time")))
        return false;
    QMutexLocker lock(&m_timeCacheMutex);
    // Stays false when the table holds no usable row, so the result does not tell an empty table
    // from a failed select.
    bool any = false;
    while (query.next()) {
        const int day = query.value(3).toInt();
        if (day < 0 || day > 6)
            continue;
        const int deviceId = query.value(1).toInt();
        const int channel = query.value(2).toInt();
        // The key is device and channel, such as "7:2". A missing entry is created on first use,
        // so up to seven day rows gather in one record.
        Pelk_RecordPlanTime& times = m_timeCache[QStringLiteral("%1:%2").arg(deviceId).arg(channel)];
        times.DeviceID = deviceId;
        times.Channel = channel;
        times.days[day].PeriodNum = query.value(4).toInt();
        for (int k = 0; k < 6; ++k) {
            // Three columns per period after the five leading ones: period 2 is read from columns
            // 11, 12 and 13.
            times.days[day].periods[k].RecordType = query.value(5 + 3 * k).toInt();
            times.days[day].periods[k].StartTime = query.value(6 + 3 * k).toInt();
            times.days[day].periods[k].EndTime = query.value(7 + 3 * k).toInt();
        }
        any = true;
    }
    return any;
}

// ---- lookups -------------------------------------------------------------------------------------

bool CRecordPlanManager::hasDevice(int deviceId, int source)
{
    // Any source other than FromCache asks the table, where a failed select also gives false.
    if (source == FromCache) {
        QMutexLocker lock(&m_deviceCacheMutex);
        return std::any_of(m_deviceCache.begin(), m_deviceCache.end(),
                           [deviceId](const auto& entry) { return entry.second.DeviceID == deviceId; });
    }
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("SELECT * FROM Devices WHERE DeviceID=?"), {deviceId})) {
        WriteErrorLog(QLatin1String(kSelectFailed));
        return false;
    }
    return query.next();
}

// Returns 0 both for no match and for a failed select; numbers that SQLite assigns itself start at
// 1.
int CRecordPlanManager::getDeviceRowID(int deviceId, int recordChannel, int source)
{
    if (source == FromCache) {
        QMutexLocker lock(&m_deviceCacheMutex);
        for (const auto& entry : m_deviceCache) {
            if (entry.second.DeviceID == deviceId && entry.second.RecordChannel == recordChannel)
                return entry.second.ID;
        }
        return 0;
    }
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("SELECT * FROM Devices WHERE DeviceID=? AND RecordChannel=?"),
              {deviceId, recordChannel})
        || !query.next())
        return 0;
    return query.value(0).toInt();
}

int CRecordPlanManager::getAllDevices(Pelk_RecordPlanDevice* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return 0;
    QMutexLocker lock(&m_deviceCacheMutex);
    int count = 0;
    for (const auto& entry : m_deviceCache) {
        // Entries without a positive device number are passed over and use up none of the caller's
        // capacity.
        if (entry.second.DeviceID <= 0)
            continue;
        if (count == capacity)
            break;
        out[count++] = entry.second;
    }
    return count;
}

int CRecordPlanManager::getTimes(Pelk_RecordPlanTime& out, int deviceId, int channel, int source)
{
    if (source == FromCache) {
        QMutexLocker lock(&m_timeCacheMutex);
        auto it = m_timeCache.find(QStringLiteral("%1:%2").arg(deviceId).arg(channel));
        if (it == m_timeCache.end())
            return 0;
        out = it->second;
        return 1;
    }
    // Unlike the two lookups above, a source that is neither cache nor table finds nothing.
    if (source != FromTable)
        return 0;
    QSqlQuery query = Query();
    int found = 0;
    // Each day is selected on its own, and a day without a row leaves that day of out as the
    // caller passed it. One found day is enough for a result of 1. A failed select returns 0 at
    // once, though earlier days may already be filled in.
    for (int day = 0; day < 7; ++day) {
        if (!Exec(query, QStringLiteral("SELECT * FROM Time WHERE DeviceID=? AND Channel=? AND WeekDay=?"),
                  {deviceId, channel, day}))
            return 0;
        if (!query.next())
            continue;
        out.DeviceID = deviceId;
        out.Channel = channel;
        out.days[day].PeriodNum = query.value(4).toInt();
        for (int k = 0; k < 6; ++k) {
            out.days[day].periods[k].RecordType = query.value(5 + 3 * k).toInt();
            out.days[day].periods[k].StartTime = query.value(6 + 3 * k).toInt();
            out.days[day].periods[k].EndTime = query.value(7 + 3 * k).toInt();
        }
        found = 1;
    }
    return found;
}

// Brings a running window in line with an edited slot; window numbers are slot numbers less one. A
// removed slot is stopped and an unchanged device and channel are left running. If slot 3 goes
// from device 7 channel 1 to device 7 channel 2, window 2 is stopped and started again with the
// new values; if it goes to device 9, window 2 is only stopped.
void CRecordPlanManager::applySlotChange(const Pelk_RecordPlanDevice* oldSlot, const Pelk_RecordPlanDevice* newSlot)
{
    if (oldSlot == nullptr)
        return;
    if (newSlot == nullptr) {
        if (m_stopWindow)
            m_stopWindow(oldSlot->ID - 1);
        return;
    }
    if (oldSlot->DeviceID == newSlot->DeviceID && oldSlot->RecordChannel == newSlot->RecordChannel)
        return;
    if (m_stopWindow)
        m_stopWindow(oldSlot->ID - 1);
    if (oldSlot->DeviceID == newSlot->DeviceID && m_startWindow)
        m_startWindow(*newSlot, newSlot->ID - 1);
}
