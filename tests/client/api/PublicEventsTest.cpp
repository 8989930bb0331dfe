// The event names of the public header carry the (type, kind) pairs of the library's event
// table, so a receiver that switches on names sees exactly the events the library raises.
#include "api/PelkClient.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// One row of the expected table: a public name and the type and kind it must stand for.
struct EventCase {
    Pelk_Event event;
    int type;
    int kind;
};

// The pairs are written out as plain numbers, so a name whose value shifts in the header no longer
// matches its row. Kinds may have gaps: type 1 has no row for 2 or 8, and type 3 none for 5 or 6.
// The test walks these rows only, so a new name is covered once it has a row here.
constexpr EventCase kEvents[] = {
    // clang-format off
    {PELK_EVENT_DEVICE_EDITED, 1, 1},           {PELK_EVENT_DEVICE_LOGIN, 1, 3},
    {PELK_EVENT_DEVICE_LOST, 1, 4},             {PELK_EVENT_TALK_STARTED, 1, 5},
    {PELK_EVENT_TALK_STOPPED, 1, 6},            {PELK_EVENT_REBOOT_DONE, 1, 7},
    {PELK_EVENT_TIME_SYNC_DONE, 1, 9},          {PELK_EVENT_DEVICE_LOG_RECORD, 1, 10},
    {PELK_EVENT_DEVICE_LOG_PAGE, 1, 11},        {PELK_EVENT_RECORD_FOUND, 1, 12},
    {PELK_EVENT_PLAN_RECORD_STARTED, 1, 13},    {PELK_EVENT_PLAN_RECORD_STOPPED, 1, 14},
    {PELK_EVENT_TALK_FAILED, 1, 15},            {PELK_EVENT_TALK_AUDIO, 1, 16},
    {PELK_EVENT_ALARMS_NOT_PASSED_ON, 1, 17},
    {PELK_EVENT_WINDOW_OPEN_RESULT, 2, 0},      {PELK_EVENT_WINDOW_STOPPED, 2, 1},
    {PELK_EVENT_WINDOW_DEVICE_LOST, 2, 3},      {PELK_EVENT_VIDEO_OPENED, 3, 0},
    {PELK_EVENT_VIDEO_CLOSED, 3, 1},            {PELK_EVENT_CAPTURE_DONE, 3, 2},
    {PELK_EVENT_LOCAL_RECORD_STARTED, 3, 3},    {PELK_EVENT_LOCAL_RECORD_STOPPED, 3, 4},
    {PELK_EVENT_PICTURE_SIZE, 3, 7},            {PELK_EVENT_PLAYBACK_OPENED, 3, 8},
    {PELK_EVENT_PLAYBACK_CLOSED, 3, 9},         {PELK_EVENT_DOWNLOAD_FILE_PROGRESS, 3, 10},
    {PELK_EVENT_DOWNLOAD_TIME_PROGRESS, 3, 11}, {PELK_EVENT_DOWNLOAD_FILE_FAILED, 3, 12},
    {PELK_EVENT_DOWNLOAD_TIME_FAILED, 3, 13},   {PELK_EVENT_PLAYBACK_PAUSED, 3, 14},
    {PELK_EVENT_PLAYBACK_WINDOW, 3, 15},        {PELK_EVENT_PLAYBACK_SPEED, 3, 16},
    {PELK_EVENT_TOUR_SWITCHED, 3, 17},          {PELK_EVENT_PTZ_DONE, 3, 18},
    {PELK_EVENT_SOUND_SWITCHED, 3, 19},         {PELK_EVENT_COLOUR_APPLIED, 3, 20},
    {PELK_EVENT_USER_DATA_LOADED, 3, 21},       {PELK_EVENT_VIEW_REMOVED, 3, 22},
    {PELK_EVENT_CONFIG_READ, 4, 0},             {PELK_EVENT_CONFIG_WRITTEN, 4, 1},
    {PELK_EVENT_STREAM_VALUES, 4, 2},           {PELK_EVENT_STREAM_VALUES_ASKED, 4, 3},
    {PELK_EVENT_CHANNEL_NAMES, 4, 4},           {PELK_EVENT_UPGRADE_PROGRESS, 4, 6},
    {PELK_EVENT_OPERATOR_MESSAGE, 7, 0},        {PELK_EVENT_ALARM_VIDEO_LOSS, 8, 0},
    {PELK_EVENT_ALARM_INPUT, 8, 1},             {PELK_EVENT_ALARM_MOTION, 8, 2},
    {PELK_EVENT_ALARM_VIDEO_ANALYSIS, 8, 3},    {PELK_EVENT_ALARM_CAMERA_MASKING, 8, 4},
    {PELK_EVENT_ALARM_DISK_FULL, 8, 5},         {PELK_EVENT_ALARM_DISK_ERROR, 8, 6},
    // clang-format on
};

TEST(PublicEvents, NamesCarryTheTypeAndKindOfTheEventTable)
{
    std::set<int> seen;
    // Each row is checked in both directions: for PELK_EVENT_VIEW_REMOVED, 3 and 22 must encode to
    // the name's value, and that value must decode to 3 and 22 again. The trace prints the pair,
    // since a failure inside the loop would not show which row it came from.
    for (const EventCase& c : kEvents) {
        SCOPED_TRACE(testing::Message() << "(" << c.type << ", " << c.kind << ")");
        EXPECT_EQ(Pelk_EventCode(c.type, c.kind), c.event);
        EXPECT_EQ(Pelk_EventTypeOf(c.event), c.type);
        EXPECT_EQ(Pelk_EventKindOf(c.event), c.kind);
        // The insert reports false when the value is already in the set, which happens if two rows
        // carry the same code.
        EXPECT_TRUE(seen.insert(c.event).second) << "two names for one event";
    }
}

TEST(PublicEvents, PairsOutsideTheRangeMatchNoName)
{
    // Each pair breaks one limit while its other number is acceptable: kind below 0, kind 256,
    // type below 0, type 128. The answer is -1 rather than a code that could be taken for another
    // event.
    for (const auto& [type, kind] : {std::pair{1, -1}, std::pair{1, 256}, std::pair{-1, 0}, std::pair{128, 0}})
        EXPECT_EQ(Pelk_EventCode(type, kind), -1) << type << ", " << kind;
    // An alarm kind the library does not know still decodes to type 8, without a name.
    EXPECT_EQ(Pelk_EventTypeOf(Pelk_EventCode(PELK_EVENT_TYPE_ALARM, 9)), PELK_EVENT_TYPE_ALARM);
}

} // namespace
