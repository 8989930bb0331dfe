// The presets, cruises (tours of presets) and cruise run records of every camera channel that
// received PTZ commands, kept in memory for the life of the process. The configure module
// records here what the device confirmed; nothing is read back by the exports.
//
// Every entry is keyed by the channel key "<device id>:<channel>" (ChannelKey). Each table has
// its own mutex, held for the whole of an operation; no operation holds two.
#pragma once

#include <QByteArray>
#include <QMutex>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// One preset; only the channel and the preset number are interpreted, the rest is carried.
struct PtzPreset {
    uint8_t channel = 0;
    uint8_t presetNo = 0;
    uint8_t value1 = 0;
    uint8_t value2 = 0;
    uint8_t data[64] = {};
};
static_assert(sizeof(PtzPreset) == 68, "PtzPreset layout");

// The argument form of one cruise point: the cruise number, then the preset.
#pragma pack(push, 1)
struct PtzCruisePoint {
    uint8_t cruiseNo = 0;
    PtzPreset preset;
};
#pragma pack(pop)
static_assert(sizeof(PtzCruisePoint) == 69, "PtzCruisePoint layout");

// A channel's presets as a list: count, then the presets.
struct PtzPresetList {
    int32_t reserved = 0;
    int32_t count = 0;
    PtzPreset presets[1]; // `count` entries follow in the caller's buffer
};

// One cruise of a channel's cruise list: byte 0 its number, byte 2 the number n of presets,
// bytes 4 to 4 + n - 1 the preset numbers in order.
struct PtzCruiseEntry {
    uint8_t cruiseNo = 0;
    uint8_t reserved1 = 0;
    uint8_t presetCount = 0;
    uint8_t reserved2 = 0;
    uint8_t presetNos[64] = {};
};
static_assert(sizeof(PtzCruiseEntry) == 68, "PtzCruiseEntry layout");

struct PtzCruiseList {
    int32_t reserved = 0;
    int32_t count = 0;
    PtzCruiseEntry entries[1]; // `count` entries follow in the caller's buffer
};

struct PtzCruiseState {
    int32_t state = 0;
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
    int32_t deviceId = 0;
    int32_t value = 0;
};

class CPtzPresetStore
{
public:
    static QByteArray ChannelKey(int deviceId, int channel);

    // Overwrites the channel's preset with the same number, or appends a copy.
    void SetPtzPreset(const QByteArray& key, const PtzPreset& preset);
    void RemovePtzPreset(const QByteArray& key, const PtzPreset& preset);
    // A copy of the channel's first preset with that number; false when there is none.
    bool FindPtzPreset(const QByteArray& key, int presetNo, PtzPreset& out) const;
    void RemovePresetFromCruises(const QByteArray& key, const PtzPreset& preset);
    void AddPtzCruisePoint(const QByteArray& key, const PtzCruisePoint& point);
    // index -1: the cruise's first point with the point's preset number; 0 and above: the
    // point at that position (nothing past the end).
    void RemovePtzCruisePoint(const QByteArray& key, const PtzCruisePoint& point, int index);
    void ClearPtzCruise(const QByteArray& key, int cruiseNo);
    void ClearPtzCruises(const QByteArray& key);
    // 0 and the record, or -1 (out untouched) when the channel has none.
    int GetPtzCruiseState(const QByteArray& key, PtzCruiseState& out) const;
    int SetPtzCruiseState(const QByteArray& key, const PtzCruiseState& state);
    void UpdatePtzPreset(const QByteArray& key, const PtzPreset& preset);
    // Fills `list` (room for `capacity` presets); false when the channel has no preset list.
    bool GetPtzPresets(const QByteArray& key, PtzPresetList& list, int capacity) const;
    void SetPtzPresets(const QByteArray& key, const PtzPresetList& list);
    // Adds the cruise's preset numbers to a zeroed entry (at most 64).
    void GetCruisePresets(const QByteArray& key, int cruiseNo, PtzCruiseEntry& entry) const;
    void SetPtzCruises(const QByteArray& key, const PtzCruiseList& list);
    bool HasPtzPresets(const QByteArray& key) const;
    bool HasPtzCruises(const QByteArray& key) const;

    // The points of one cruise in order (empty when missing).
    std::vector<PtzPreset> CruisePoints(const QByteArray& key, int cruiseNo) const;
    std::vector<PtzPreset> Presets(const QByteArray& key) const;

private:
    mutable QMutex m_presetMutex;
    std::map<QByteArray, std::vector<PtzPreset>> m_presets;
    mutable QMutex m_cruiseMutex;
    std::map<QByteArray, std::map<uint8_t, std::vector<PtzPreset>>> m_cruises;
    mutable QMutex m_stateMutex;
    std::map<QByteArray, PtzCruiseState> m_states;
};
static_assert(offsetof(PtzPresetList, presets) == 8, "PtzPresetList layout");
static_assert(offsetof(PtzCruiseList, entries) == 8, "PtzCruiseList layout");
