#include "storage/CAlarmSettingsCache.h"

#include "storage/CAlarmManager.h"

CAlarmSettingsCache::CAlarmSettingsCache(CStoreSource<CAlarmManager> alarms) : m_alarms(std::move(alarms)) {}

qint64 CAlarmSettingsCache::Key(int devId, int channel)
{
    if (channel >= 0 && channel < 100)
        return static_cast<qint64>(devId) * 100 + channel;
    return (qint64(1) << 62) | (static_cast<qint64>(static_cast<quint32>(devId)) << 31)
        | static_cast<quint32>(channel & 0x7fffffff);
}

bool CAlarmSettingsCache::load()
{
    auto store = m_alarms.Get();
    if (!store)
        return false;
    QMutexLocker lock(&m_mutex);
    return store->loadAllAlarmSettings([this](int devId, int channel, int type, const Pelk_AlarmSettingEntry& entry) {
        auto& item = m_items[Key(devId, channel)];
        if (!item)
            item = std::make_unique<CAlarmSettingsItem>(devId, channel);
        if (type >= 0 && type < PELK_ALARM_TYPES)
            item->SetEntry(type, entry);
    });
}

bool CAlarmSettingsCache::store(int devId, int channel, const Pelk_AlarmSettings& settings)
{
    auto manager = m_alarms.Get();
    if (!manager)
        return false;
    Pelk_AlarmSettings copy;
    for (int type = 0; type < PELK_ALARM_TYPES; ++type)
        copy.entries[type] = settings.entries[type];
    copy.DevID = devId;
    copy.Channel = channel;
    CAlarmSettingsItem* item = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        const qint64 key = Key(devId, channel);
        auto found = m_items.find(key);
        if (found == m_items.end()) {
            // A new channel's seven rows are written with the caller's values straight away
            // (the same rows as defaults followed by an update), and the channel is cached
            // only once they are: a failed write leaves no item that later saves would trust.
            auto fresh = std::make_unique<CAlarmSettingsItem>(devId, channel);
            fresh->SetEntries(copy);
            if (!manager->updateAlarmSettings(copy))
                return false;
            m_items.emplace(key, std::move(fresh));
            return true;
        }
        item = found->second.get(); // items are never removed, so the pointer stays good
    }
    return item->assign(copy, *manager);
}

bool CAlarmSettingsCache::get(int devId, int channel, Pelk_AlarmSettings& out) const
{
    QMutexLocker lock(&m_mutex);
    auto found = m_items.find(Key(devId, channel));
    if (found == m_items.end())
        return false;
    found->second->CopyTo(out);
    return true;
}

int CAlarmSettingsCache::itemCount() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_items.size());
}
