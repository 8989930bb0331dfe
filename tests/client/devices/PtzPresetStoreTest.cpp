/*
 * Checks a store of PTZ presets, cruise points and cruise state, each filed under a key made of
 * device and channel. Every test fills a store of its own, so nothing carries over between tests
 * and only the key is shared. The helpers build small records and reduce a returned list to its
 * preset numbers, which lets one comparison cover content, order and duplicates.
 */
#include "devices/CPtzPresetStore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The marker lands in the first data byte, so two presets with the same number can still be told
// apart.
PtzPreset Preset(int number, int marker = 0)
{
    PtzPreset p;
    p.channel = 1;
    p.presetNo = static_cast<uint8_t>(number);
    p.data[0] = static_cast<uint8_t>(marker);
    return p;
}

PtzCruisePoint Point(int cruise, int preset)
{
    PtzCruisePoint point;
    point.cruiseNo = static_cast<uint8_t>(cruise);
    point.preset = Preset(preset);
    return point;
}

std::vector<int> Numbers(const std::vector<PtzPreset>& presets)
{
    std::vector<int> out;
    for (const PtzPreset& p : presets)
        out.push_back(p.presetNo);
    return out;
}

const QByteArray kKey = CPtzPresetStore::ChannelKey(3, 1);

} // namespace

TEST(PtzPresetStore, ChannelKeyIsDeviceColonChannel)
{
    EXPECT_EQ(CPtzPresetStore::ChannelKey(12, 0), QByteArray("12:0"));
}

TEST(PtzPresetStore, SamePresetNumberOverwrites)
{
    CPtzPresetStore store;
    store.SetPtzPreset(kKey, Preset(4, 1));
    store.SetPtzPreset(kKey, Preset(4, 2));
    store.SetPtzPreset(kKey, Preset(2, 3));
    const auto presets = store.Presets(kKey);
    // An overwrite keeps the preset's place: 4 was stored first and stays ahead of 2, so the order
    // is that of insertion, not of number.
    ASSERT_EQ(Numbers(presets), (std::vector<int>{4, 2}));
    EXPECT_EQ(presets[0].data[0], 2);
    PtzPreset found;
    ASSERT_TRUE(store.FindPtzPreset(kKey, 2, found));
    EXPECT_EQ(found.data[0], 3);
    EXPECT_FALSE(store.FindPtzPreset(kKey, 9, found));
    // The stored preset 4 carries marker 2 and this one 0, so removal has to match by number and
    // not by content.
    store.RemovePtzPreset(kKey, Preset(4));
    EXPECT_EQ(Numbers(store.Presets(kKey)), (std::vector<int>{2}));
}

TEST(PtzPresetStore, RemovingAPresetTakesItOutOfEveryCruise)
{
    CPtzPresetStore store;
    for (const auto& [cruise, preset] :
         std::vector<std::pair<int, int>>{{1, 5}, {1, 2}, {1, 5}, {1, 7}, {2, 5}, {2, 3}})
        store.AddPtzCruisePoint(kKey, Point(cruise, preset));
    // Cruise 1 holds 5, 2, 5, 7: both copies of 5 must go while 2 and 7 keep their order.
    store.RemovePresetFromCruises(kKey, Preset(5));
    EXPECT_EQ(Numbers(store.CruisePoints(kKey, 1)), (std::vector<int>{2, 7}));
    EXPECT_EQ(Numbers(store.CruisePoints(kKey, 2)), (std::vector<int>{3}));
}

TEST(PtzPresetStore, CruisePointRemovalByNumberOrPosition)
{
    CPtzPresetStore store;
    for (int preset : {1, 2, 1})
        store.AddPtzCruisePoint(kKey, Point(1, preset));
    store.RemovePtzCruisePoint(kKey, Point(1, 0), 7); // past the end: nothing
    EXPECT_EQ(Numbers(store.CruisePoints(kKey, 1)), (std::vector<int>{1, 2, 1}));
    // Position -1 means the preset number decides, and only the first match goes: 1, 2, 1 becomes
    // 2, 1.
    store.RemovePtzCruisePoint(kKey, Point(1, 1), -1); // first point of preset 1
    EXPECT_EQ(Numbers(store.CruisePoints(kKey, 1)), (std::vector<int>{2, 1}));
    // A position from 0 up picks the point by itself. No point has preset 0, yet the second one
    // goes.
    store.RemovePtzCruisePoint(kKey, Point(1, 0), 1);
    EXPECT_EQ(Numbers(store.CruisePoints(kKey, 1)), (std::vector<int>{2}));
    store.RemovePtzCruisePoint(kKey, Point(9, 2), -1); // missing cruise
    store.ClearPtzCruise(kKey, 9);
    store.ClearPtzCruise("99:9", 1);
    EXPECT_TRUE(store.HasPtzCruises(kKey));
    store.ClearPtzCruise(kKey, 1);
    EXPECT_TRUE(store.CruisePoints(kKey, 1).empty());
}

TEST(PtzPresetStore, CruiseStateAndLists)
{
    CPtzPresetStore store;
    PtzCruiseState state;
    state.value = 77;
    EXPECT_EQ(store.GetPtzCruiseState(kKey, state), -1);
    EXPECT_EQ(state.value, 77); // untouched
    state.deviceId = 3;
    EXPECT_EQ(store.SetPtzCruiseState(kKey, state), 0);
    PtzCruiseState read;
    EXPECT_EQ(store.GetPtzCruiseState(kKey, read), 0);
    EXPECT_EQ(read.deviceId, 3);

    // A cruise list of two cruises written and read back entry by entry.
    struct {
        PtzCruiseList list;
        PtzCruiseEntry more[1];
    } block{};
    // With a count of 2 the store reads on past the list's own entry into the one behind it, so
    // both must lie in one block.
    block.list.count = 2;
    block.list.entries[0].cruiseNo = 1;
    block.list.entries[0].presetCount = 2;
    block.list.entries[0].presetNos[0] = 4;
    block.list.entries[0].presetNos[1] = 6;
    block.more[0].cruiseNo = 2;
    block.more[0].presetCount = 1;
    block.more[0].presetNos[0] = 9;
    store.SetPtzCruises(kKey, block.list);
    PtzCruiseEntry entry;
    store.GetCruisePresets(kKey, 1, entry);
    EXPECT_EQ(entry.presetCount, 2);
    EXPECT_EQ(entry.presetNos[1], 6);
    EXPECT_EQ(Numbers(store.CruisePoints(kKey, 2)), (std::vector<int>{9}));

    store.SetPtzPreset(kKey, Preset(4));
    PtzPreset update = Preset(4);
    update.value1 = 10;
    update.value2 = 11;
    update.data[0] = 99;
    store.UpdatePtzPreset(kKey, update);
    struct {
        PtzPresetList list;
        PtzPreset more[3];
    } presets{};
    ASSERT_TRUE(store.GetPtzPresets(kKey, presets.list, 4));
    EXPECT_EQ(presets.list.count, 1);
    EXPECT_EQ(presets.list.presets[0].value1, 10);
    EXPECT_EQ(presets.list.presets[0].data[0], 0); // only bytes 2 and 3 change
    // An unknown key is a failure, not an empty list.
    EXPECT_FALSE(store.GetPtzPresets("1:1", presets.list, 4));
}
