// The alarm reactions of one device channel, held by CAlarmSettingsCache.
#pragma once

#include "api/PelkClient.h"

#include <QMutex>

class CAlarmManager;

class CAlarmSettingsItem
{
public:
    CAlarmSettingsItem(int devId, int channel);

    int DevID() const { return m_devId; }
    int Channel() const { return m_channel; }

    // Copies the entries in or out under the item's own mutex, so a reader never sees an
    // entry half written.
    void SetEntries(const Pelk_AlarmSettings& settings);
    void CopyTo(Pelk_AlarmSettings& out) const;
    void SetEntry(int type, const Pelk_AlarmSettingEntry& entry);

    // Writes `settings`' entries to `store` (the alarm store its cache holds for the operation)
    // and takes them once written; false (the item unchanged) when the store refused them.
    bool assign(const Pelk_AlarmSettings& settings, CAlarmManager& store);

private:
    const int m_devId;
    const int m_channel;
    mutable QMutex m_mutex;
    Pelk_AlarmSettingEntry m_entries[PELK_ALARM_TYPES];
};
