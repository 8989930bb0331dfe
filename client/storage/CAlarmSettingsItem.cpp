/*
 * Holds one channel's alarm entries in memory behind a mutex. Loading fills them one at a time
 * through SetEntry, and CopyTo hands out all of them as one consistent state. A save through
 * assign goes to the store first and changes the memory only when that succeeded.
 */
#include "storage/CAlarmSettingsItem.h"

#include "storage/CAlarmManager.h"

CAlarmSettingsItem::CAlarmSettingsItem(int devId, int channel) : m_devId(devId), m_channel(channel)
{
    for (int type = 0; type < PELK_ALARM_TYPES; ++type)
        m_entries[type].Type = type;
}

void CAlarmSettingsItem::SetEntries(const Pelk_AlarmSettings& settings)
{
    QMutexLocker lock(&m_mutex);
    for (int type = 0; type < PELK_ALARM_TYPES; ++type)
        m_entries[type] = settings.entries[type];
}

void CAlarmSettingsItem::CopyTo(Pelk_AlarmSettings& out) const
{
    QMutexLocker lock(&m_mutex);
    out.DevID = m_devId;
    out.Channel = m_channel;
    for (int type = 0; type < PELK_ALARM_TYPES; ++type)
        out.entries[type] = m_entries[type];
}

void CAlarmSettingsItem::SetEntry(int type, const Pelk_AlarmSettingEntry& entry)
{
    if (type < 0 || type >= PELK_ALARM_TYPES)
        return;
    QMutexLocker lock(&m_mutex);
    m_entries[type] = entry;
    // The slot decides the type, whatever the entry says.
    m_entries[type].Type = type;
}

bool CAlarmSettingsItem::assign(const Pelk_AlarmSettings& settings, CAlarmManager& store)
{
    Pelk_AlarmSettings written;
    // The item's own ids replace the caller's, so the rows written are always this channel's.
    written.DevID = m_devId;
    written.Channel = m_channel;
    for (int type = 0; type < PELK_ALARM_TYPES; ++type)
        written.entries[type] = settings.entries[type];
    // Held across the write, so two saves of one channel leave the item as the file: the item
    // takes the values only once they are written.
    QMutexLocker lock(&m_mutex);
    // insertAlarmSettings could not be called here: it calls CopyTo, which would wait for the
    // mutex already held.
    if (!store.updateAlarmSettings(written))
        return false;
    for (int type = 0; type < PELK_ALARM_TYPES; ++type)
        m_entries[type] = written.entries[type];
    return true;
}
