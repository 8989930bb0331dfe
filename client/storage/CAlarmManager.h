// CAlarmManager: alarmSetting.db in the user's data folder, seven rows (one per alarm type)
// for each device channel.
#pragma once

#include "api/PelkClient.h"
#include "storage/CSqlStore.h"

#include <QObject>

#include <functional>

class CAlarmSettingsItem;

class CAlarmManager : public QObject, public CSqlStore, public CStoreInstance<CAlarmManager>
{
    Q_OBJECT
public:
    explicit CAlarmManager(const QString& dataDir);

    // The seven rows of a new channel, from the item's entries; true when all seven ran.
    bool insertAlarmSettings(const CAlarmSettingsItem& item);
    // Writes the channel's seven rows, inserting the row of a type that has none; true when
    // all seven were written (in one transaction: all or none).
    bool updateAlarmSettings(const Pelk_AlarmSettings& settings);
    // True when the statement ran.
    bool deleteAlarmSettings(int devId, int channel);
    // Fills the entries of `out` that have a row; 1.
    int getAlarmSettings(int devId, int channel, Pelk_AlarmSettings& out);
    // Calls `row` for every row in table order: (devId, channel, type, entry).
    bool loadAllAlarmSettings(const std::function<void(int, int, int, const Pelk_AlarmSettingEntry&)>& row);
};
