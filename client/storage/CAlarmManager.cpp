/*
 * Keeps the alarm reactions in one table, with a row for each device, channel and alarm type.
 * Writes handle a channel's types as one unit, and updateAlarmSettings also adds rows that are
 * missing, so it serves new channels as well as known ones. Reads take columns by position and
 * therefore depend on the order in the CREATE statement. Flags are brought to 0 or 1 in both
 * directions.
 */
#include "storage/CAlarmManager.h"

#include "storage/CAlarmSettingsItem.h"

CAlarmManager::CAlarmManager(const QString& dataDir)
    : CSqlStore(QStringLiteral("alarmSetting"), dataDir + QStringLiteral("/alarmSetting.db"))
{
    // SELECT * returns the columns in this order, and the readers count on it: ID is 0, DevID 1,
    // Channel 2, Type 3, Enable 4, Sound 5, SoundFile 6, MaxWnd 7. No unique key covers device,
    // channel and type, so insertAlarmSettings is only for a channel without rows; a second call
    // would add a second set.
    Open(
        {QStringLiteral("CREATE TABLE IF NOT EXISTS Alarm (ID INTEGER PRIMARY KEY AUTOINCREMENT,DevID INTEGER NOT NULL,"
                        "Channel INTEGER NOT NULL,Type INTEGER NOT NULL,Enable INTEGER NOT NULL,Sound INTEGER NOT NULL,"
                        "SoundFile VARCHAR(256) NOT NULL,MaxWnd INTEGER NOT NULL)")});
}

static QString SoundFileText(const std::string& file)
{
    return QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size()));
}

bool CAlarmManager::insertAlarmSettings(const CAlarmSettingsItem& item)
{
    Pelk_AlarmSettings settings;
    // Copies under the item's own lock, so all rows come from one state of the item.
    item.CopyTo(settings);
    std::vector<QVariantList> rows;
    for (int type = 0; type < PELK_ALARM_TYPES; ++type) {
        const Pelk_AlarmSettingEntry& e = settings.entries[type];
        rows.push_back({settings.DevID, settings.Channel, type, e.Enable ? 1 : 0, e.Sound ? 1 : 0,
                        SoundFileText(e.SoundFile), e.MaxWnd ? 1 : 0});
    }
    // The seven rows of a channel are written together or not at all.
    return ExecBatch(
        QStringLiteral("INSERT INTO Alarm (DevID, Channel, Type,Enable,Sound,SoundFile,MaxWnd) VALUES(?,?,?,?,?,?,?)"),
        rows);
}

bool CAlarmManager::updateAlarmSettings(const Pelk_AlarmSettings& settings)
{
    // A type whose row is missing (the channel's first write failed, or the rows went) gets
    // one: an update that reaches no row must not pass for a write.
    return ExecTransaction([&](QSqlQuery& query) {
        for (int type = 0; type < PELK_ALARM_TYPES; ++type) {
            const Pelk_AlarmSettingEntry& e = settings.entries[type];
            // The statements need different orders: UPDATE binds these four before the three keys,
            // INSERT after them.
            const QVariantList values{e.Enable ? 1 : 0, e.Sound ? 1 : 0, SoundFileText(e.SoundFile), e.MaxWnd ? 1 : 0};
            if (!Exec(
                    query,
                    QStringLiteral("UPDATE Alarm SET Enable=?,Sound=?,SoundFile=?,MaxWnd=? WHERE DevID=? AND Channel=? "
                                   "AND Type=?"),
                    values + QVariantList{settings.DevID, settings.Channel, type}))
                return false;
            // SQLite counts a matched row even when its values stay the same, so 0 means that the
            // type has no row.
            if (query.numRowsAffected() > 0)
                continue;
            if (!Exec(query,
                      QStringLiteral("INSERT INTO Alarm (DevID, Channel, Type,Enable,Sound,SoundFile,MaxWnd) "
                                     "VALUES(?,?,?,?,?,?,?)"),
                      QVariantList{settings.DevID, settings.Channel, type} + values))
                return false;
        }
        return true;
    });
}

bool CAlarmManager::deleteAlarmSettings(int devId, int channel)
{
    return Exec(QStringLiteral("DELETE From Alarm WHERE DevID=? AND Channel=?"), {devId, channel});
}

int CAlarmManager::getAlarmSettings(int devId, int channel, Pelk_AlarmSettings& out)
{
    QSqlQuery query = Query();
    for (int type = 0; type < PELK_ALARM_TYPES; ++type) {
        // A type without a row, or whose query fails, leaves its entry in `out` as the caller had
        // it. When no type has a row, DevID and Channel stay untouched too, and the result is
        // still 1.
        if (!Exec(query, QStringLiteral("SELECT * FROM Alarm WHERE DevID=? AND Channel=? AND Type=?"),
                  {devId, channel, type})
            || !query.next())
            continue;
        out.DevID = devId;
        out.Channel = channel;
        Pelk_AlarmSettingEntry& e = out.entries[type];
        e.Type = type;
        e.Enable = query.value(4).toBool() ? 1 : 0;
        e.Sound = query.value(5).toBool() ? 1 : 0;
        e.SoundFile = query.value(6).toString().toStdString();
        e.MaxWnd = query.value(7).toBool() ? 1 : 0;
    }
    return 1;
}

bool CAlarmManager::loadAllAlarmSettings(const std::function<void(int, int, int, const Pelk_AlarmSettingEntry&)>& row)
{
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("SELECT * FROM Alarm ORDER BY ID")))
        return false;
    while (query.next()) {
        Pelk_AlarmSettingEntry e;
        e.Type = query.value(3).toInt();
        e.Enable = query.value(4).toBool() ? 1 : 0;
        e.Sound = query.value(5).toBool() ? 1 : 0;
        e.SoundFile = query.value(6).toString().toStdString();
        e.MaxWnd = query.value(7).toBool() ? 1 : 0;
        // The type is passed on as stored, without a range check, so the receiver checks it before
        // using it as an index. CAlarmSettingsCache::load holds its mutex during these calls.
        row(query.value(1).toInt(), query.value(2).toInt(), e.Type, e);
    }
    return true;
}
