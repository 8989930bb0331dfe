// CAlarmSettingsCache: the alarm reactions of every device channel of the logged-in user, in
// memory, one item per channel, created on demand and never removed. Opened with the alarm
// store after a login; it reads and writes the alarm store of the moment, one operation at a
// time.
#pragma once

#include "api/PelkClient.h"
#include "base/core/CStoreSource.h"
#include "storage/CAlarmSettingsItem.h"
#include "storage/CSqlStore.h"

#include <QMutex>

#include <map>
#include <memory>

class CAlarmManager;

class CAlarmSettingsCache : public CStoreInstance<CAlarmSettingsCache>
{
public:
    // `alarms` answers the logged-in user's alarm store (alarmSetting.db), null while none is open.
    explicit CAlarmSettingsCache(CStoreSource<CAlarmManager> alarms);

    // The key of a channel: device × 100 + channel for channels below 100 (as stored keys
    // have always been); channels of 100 and more get keys of their own above every such key.
    static qint64 Key(int devId, int channel);

    // Rebuilds the cache from the store's rows. False when the rows could not be read.
    bool load();

    // Stores `settings` for the channel: the first store for a channel writes its seven rows
    // with the defaults first. False when a statement failed.
    bool store(int devId, int channel, const Pelk_AlarmSettings& settings);

    // Copies the channel's settings; false when the channel has none.
    bool get(int devId, int channel, Pelk_AlarmSettings& out) const;

    int itemCount() const;

private:
    const CStoreSource<CAlarmManager> m_alarms;
    mutable QMutex m_mutex;
    std::map<qint64, std::unique_ptr<CAlarmSettingsItem>> m_items;
};
