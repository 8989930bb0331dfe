/*
 * Remembers which presets, cruise points and cruise state are known for a channel key, and the
 * presence of a key carries meaning: a key with an empty list says the channel was recorded as
 * having none. Methods that add records create the key with operator[], while lookups use find so
 * that asking does not create it. QMutex is not recursive by default, so a method that calls
 * another one here must have released the mutex first. Deleting a preset completely takes both
 * RemovePtzPreset and RemovePresetFromCruises, since neither touches the other's table.
 */
#include "devices/CPtzPresetStore.h"

#include <algorithm>

namespace {

// The lists hold `count` records after their header in the caller's buffer.
template <typename Entry, typename List>
Entry* EntryAt(List& list, int index)
{
    // The address is computed by hand because the list types declare one element and the rest lies
    // behind it in the caller's buffer. The 8 covers the two int32 fields and is asserted in the
    // header; PtzPreset number 2 starts at byte 8 + 2 * 68 = 144.
    return reinterpret_cast<Entry*>(reinterpret_cast<unsigned char*>(&list) + 8) + index;
}
template <typename Entry, typename List>
const Entry* EntryAt(const List& list, int index)
{
    return reinterpret_cast<const Entry*>(reinterpret_cast<const unsigned char*>(&list) + 8) + index;
}

} // namespace

// The separator keeps pairs apart that would otherwise run together: 1 and 23 give "1:23", 12 and
// 3 give "12:3".
QByteArray CPtzPresetStore::ChannelKey(int deviceId, int channel)
{
    return QByteArray::number(deviceId) + ':' + QByteArray::number(channel);
}

void CPtzPresetStore::SetPtzPreset(const QByteArray& key, const PtzPreset& preset)
{
    QMutexLocker lock(&m_presetMutex);
    auto& list = m_presets[key];
    // Matching on the number keeps it unique within a channel, which is why the other methods may
    // stop at the first match.
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const PtzPreset& p) { return p.presetNo == preset.presetNo; });
    if (it != list.end())
        *it = preset;
    else
        list.push_back(preset);
}

// Removing the last preset leaves an empty list under the key, so HasPtzPresets still answers
// true.
void CPtzPresetStore::RemovePtzPreset(const QByteArray& key, const PtzPreset& preset)
{
    QMutexLocker lock(&m_presetMutex);
    const auto channel = m_presets.find(key);
    if (channel == m_presets.end())
        return;
    auto& list = channel->second;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const PtzPreset& p) { return p.presetNo == preset.presetNo; });
    if (it != list.end())
        list.erase(it);
}

bool CPtzPresetStore::FindPtzPreset(const QByteArray& key, int presetNo, PtzPreset& out) const
{
    QMutexLocker lock(&m_presetMutex);
    const auto channel = m_presets.find(key);
    if (channel == m_presets.end())
        return false;
    for (const PtzPreset& p : channel->second) {
        if (p.presetNo == presetNo) {
            out = p;
            return true;
        }
    }
    return false;
}

void CPtzPresetStore::RemovePresetFromCruises(const QByteArray& key, const PtzPreset& preset)
{
    QMutexLocker lock(&m_cruiseMutex);
    const auto channel = m_cruises.find(key);
    if (channel == m_cruises.end())
        return;
    for (auto& [number, points] : channel->second) {
        (void)number;
        // A cruise may visit a preset more than once, so all its points go: 3, 5, 3, 7 without
        // preset 3 becomes 5, 7. A cruise left without points stays in the map.
        points.erase(std::remove_if(points.begin(), points.end(),
                                    [&](const PtzPreset& p) { return p.presetNo == preset.presetNo; }),
                     points.end());
    }
}

void CPtzPresetStore::AddPtzCruisePoint(const QByteArray& key, const PtzCruisePoint& point)
{
    QMutexLocker lock(&m_cruiseMutex);
    m_cruises[key][point.cruiseNo].push_back(point.preset);
}

void CPtzPresetStore::RemovePtzCruisePoint(const QByteArray& key, const PtzCruisePoint& point, int index)
{
    QMutexLocker lock(&m_cruiseMutex);
    const auto channel = m_cruises.find(key);
    if (channel == m_cruises.end())
        return;
    const auto cruise = channel->second.find(point.cruiseNo);
    if (cruise == channel->second.end())
        return;
    auto& points = cruise->second;
    // With points 4, 7, 4, index -1 and preset 4 leave 7, 4, while index 2 leaves 4, 7 and index 3
    // changes nothing. From index 0 up the preset number in the point is ignored.
    if (index < 0) {
        const auto it = std::find_if(points.begin(), points.end(),
                                     [&](const PtzPreset& p) { return p.presetNo == point.preset.presetNo; });
        if (it != points.end())
            points.erase(it);
        return;
    }
    if (static_cast<std::size_t>(index) < points.size())
        points.erase(points.begin() + index);
}

void CPtzPresetStore::ClearPtzCruise(const QByteArray& key, int cruiseNo)
{
    QMutexLocker lock(&m_cruiseMutex);
    const auto channel = m_cruises.find(key);
    // The range is checked before the narrowing cast; otherwise 257 would become 1 and erase
    // cruise 1.
    if (channel != m_cruises.end() && cruiseNo >= 0 && cruiseNo <= 255)
        channel->second.erase(static_cast<uint8_t>(cruiseNo));
}

// Drops the key itself, so HasPtzCruises turns false, whereas ClearPtzCruise keeps the key even
// when its last cruise goes.
void CPtzPresetStore::ClearPtzCruises(const QByteArray& key)
{
    QMutexLocker lock(&m_cruiseMutex);
    m_cruises.erase(key);
}

int CPtzPresetStore::GetPtzCruiseState(const QByteArray& key, PtzCruiseState& out) const
{
    QMutexLocker lock(&m_stateMutex);
    const auto it = m_states.find(key);
    if (it == m_states.end())
        return -1;
    out = it->second;
    return 0;
}

int CPtzPresetStore::SetPtzCruiseState(const QByteArray& key, const PtzCruiseState& state)
{
    QMutexLocker lock(&m_stateMutex);
    m_states[key] = state;
    return 0;
}

void CPtzPresetStore::UpdatePtzPreset(const QByteArray& key, const PtzPreset& preset)
{
    QMutexLocker lock(&m_presetMutex);
    const auto channel = m_presets.find(key);
    if (channel == m_presets.end())
        return;
    // Only the two values change; the stored data bytes and channel stay, and an unknown number is
    // not added, unlike in SetPtzPreset.
    for (PtzPreset& p : channel->second) {
        if (p.presetNo == preset.presetNo) {
            p.value1 = preset.value1;
            p.value2 = preset.value2;
            return;
        }
    }
}

bool CPtzPresetStore::GetPtzPresets(const QByteArray& key, PtzPresetList& list, int capacity) const
{
    QMutexLocker lock(&m_presetMutex);
    const auto channel = m_presets.find(key);
    if (channel == m_presets.end())
        return false;
    // Ten presets with a capacity of 4 give a count of 4; a negative capacity counts as 0.
    const int count = std::min(static_cast<int>(channel->second.size()), std::max(capacity, 0));
    list.count = count;
    for (int i = 0; i < count; ++i)
        *EntryAt<PtzPreset>(list, i) = channel->second[static_cast<std::size_t>(i)];
    return true;
}

void CPtzPresetStore::SetPtzPresets(const QByteArray& key, const PtzPresetList& list)
{
    // An empty list still creates the key, recording that the channel has no presets.
    if (list.count <= 0) {
        QMutexLocker lock(&m_presetMutex);
        m_presets[key].clear();
        return;
    }
    for (int i = 0; i < list.count; ++i)
        SetPtzPreset(key, *EntryAt<PtzPreset>(list, i));
}

void CPtzPresetStore::GetCruisePresets(const QByteArray& key, int cruiseNo, PtzCruiseEntry& entry) const
{
    // Appends behind whatever presetCount already covers, so the caller must pass a zeroed entry.
    // The loop runs over a copy, after the mutex has been released.
    for (const PtzPreset& p : CruisePoints(key, cruiseNo)) {
        if (entry.presetCount >= sizeof entry.presetNos)
            return;
        entry.presetNos[entry.presetCount] = p.presetNo;
        ++entry.presetCount;
    }
}

void CPtzPresetStore::SetPtzCruises(const QByteArray& key, const PtzCruiseList& list)
{
    ClearPtzCruises(key);
    {
        QMutexLocker lock(&m_cruiseMutex);
        // Recreates the key at once so that a list without cruises still makes HasPtzCruises true.
        // The block ends before the loop because AddPtzCruisePoint takes the same mutex.
        m_cruises[key];
    }
    for (int i = 0; i < list.count; ++i) {
        const PtzCruiseEntry& entry = *EntryAt<PtzCruiseEntry>(list, i);
        // presetCount comes from the caller's buffer and can be up to 255, so 200 is cut to the 64
        // numbers the entry holds.
        const int n = std::min<int>(entry.presetCount, sizeof entry.presetNos);
        for (int j = 0; j < n; ++j) {
            PtzCruisePoint point;
            point.cruiseNo = entry.cruiseNo;
            point.preset.presetNo = entry.presetNos[j];
            AddPtzCruisePoint(key, point);
        }
    }
}

bool CPtzPresetStore::HasPtzPresets(const QByteArray& key) const
{
    QMutexLocker lock(&m_presetMutex);
    return m_presets.count(key) > 0;
}

bool CPtzPresetStore::HasPtzCruises(const QByteArray& key) const
{
    QMutexLocker lock(&m_cruiseMutex);
    return m_cruises.count(key) > 0;
}

std::vector<PtzPreset> CPtzPresetStore::CruisePoints(const QByteArray& key, int cruiseNo) const
{
    QMutexLocker lock(&m_cruiseMutex);
    const auto channel = m_cruises.find(key);
    if (channel == m_cruises.end() || cruiseNo < 0 || cruiseNo > 255)
        return {};
    const auto cruise = channel->second.find(static_cast<uint8_t>(cruiseNo));
    return cruise == channel->second.end() ? std::vector<PtzPreset>() : cruise->second;
}

std::vector<PtzPreset> CPtzPresetStore::Presets(const QByteArray& key) const
{
    QMutexLocker lock(&m_presetMutex);
    const auto channel = m_presets.find(key);
    return channel == m_presets.end() ? std::vector<PtzPreset>() : channel->second;
}
