// The public records keep the byte layout callers and stored files rely on; sizes and key
// offsets are pinned at compile time in the header, these tests check the defaults and the
// behaviour that a layout alone does not show.
#include "api/PelkClient.h"
#include "base/util/TextUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace {

template <typename Record>
constexpr bool IsPlainRecord = std::is_standard_layout_v<Record>&& std::is_trivially_copyable_v<Record>;

static_assert(IsPlainRecord<Pelk_DeviceInfo>);
static_assert(IsPlainRecord<Pelk_DeviceGroupInfo>);
static_assert(IsPlainRecord<Pelk_UserInfo>);
static_assert(IsPlainRecord<Pelk_ProjectInfo>);
static_assert(IsPlainRecord<Pelk_ViewProjectInfo>);
static_assert(IsPlainRecord<Pelk_RecordPlan>);
static_assert(IsPlainRecord<Pelk_UpdateCheckInfo>);
static_assert(IsPlainRecord<Pelk_AIFaceInfo_CV_Face>);

TEST(PublicRecords, NewDeviceRecordHoldsTheDefaultLogin)
{
    Pelk_DeviceInfo device;
    EXPECT_STREQ(device.UserName, "admin");
    EXPECT_EQ(device.Port, 34567);
    EXPECT_EQ(device.DeviceType, 2);
    EXPECT_EQ(device.Vendor, 0);
    EXPECT_EQ(device.refCount, 1);
    EXPECT_EQ(device.ID, 0);
    EXPECT_EQ(device.loginHandle, 0);
    EXPECT_EQ(device.removed, 0);
    EXPECT_EQ(FieldLength(device.Name), 0u);
    EXPECT_EQ(FieldLength(device.Password), 0u);
}

TEST(PublicRecords, NewRecordPlanAndAlarmEntryDefaults)
{
    Pelk_RecordPlan plan;
    EXPECT_EQ(plan.Enable, 0);
    EXPECT_EQ(plan.DaysOfWeek, 1);
    EXPECT_EQ(plan.Begin, 0);
    EXPECT_EQ(plan.End, 86399);
    EXPECT_EQ(plan.bDaysWeek, 0);

    Pelk_AlarmSettingEntry entry;
    EXPECT_EQ(entry.Enable, 0);
    EXPECT_EQ(entry.Sound, 1);
    EXPECT_EQ(entry.MaxWnd, 0);
    EXPECT_TRUE(entry.SoundFile.empty());

    Pelk_AlarmSettings alarms;
    for (int type = 0; type < PELK_ALARM_TYPES; ++type) {
        EXPECT_EQ(alarms.entries[type].Type, type);
        EXPECT_EQ(alarms.entries[type].Sound, 1);
    }

    Pelk_RecordSettings settings;
    EXPECT_EQ(settings.LeaveSpace, 5000);
    EXPECT_TRUE(settings.Disks.empty());
}

TEST(PublicRecords, ArraysOfRecordsHaveTheRecordSizeAsStride)
{
    Pelk_DeviceInfo devices[3];
    EXPECT_EQ(reinterpret_cast<char*>(&devices[2]) - reinterpret_cast<char*>(&devices[0]), 2 * 420);
    Pelk_DeviceGroupInfo groups[2];
    EXPECT_EQ(reinterpret_cast<char*>(&groups[1]) - reinterpret_cast<char*>(&groups[0]), 68);
}

TEST(PublicRecords, TourAndViewProjectsPlaceTheirWindowsDifferently)
{
    // Same size, different order: a byte copy from one into the other shifts every window.
    Pelk_ProjectInfo tour;
    tour.WindowMode = 4;
    tour.windows[0].isValid = 1;
    tour.windows[0].DeviceID = 7;
    Pelk_ViewProjectInfo view;
    static_assert(sizeof(tour) == sizeof(view));
    std::memcpy(static_cast<void*>(&view), &tour, sizeof(view));
    EXPECT_NE(view.windows[0].DeviceID, 7);
    EXPECT_NE(view.WindowMode, 4);
}

TEST(PublicRecords, FullLengthNameIsCutAndStaysTerminated)
{
    Pelk_DeviceInfo device;
    const std::string name(64, 'N');
    EXPECT_EQ(CopyTextBounded(name, device.Name), 63);
    EXPECT_EQ(FieldLength(device.Name), 63u);
    EXPECT_EQ(device.Name[63], '\0');
    // The neighbouring field is untouched.
    EXPECT_EQ(FieldLength(device.Address), 0u);
}

TEST(PublicRecords, FieldWithoutTerminatorIsReadWithinItsBounds)
{
    // Records written by an older writer may fill a field completely.
    Pelk_DeviceGroupInfo group;
    std::memset(group.Name, 'g', sizeof(group.Name));
    EXPECT_EQ(FieldLength(group.Name), 64u);
    EXPECT_EQ(FieldText(group.Name), QString(64, QLatin1Char('g')));
    EXPECT_EQ(FieldString(group.Name), std::string(64, 'g'));
}

} // namespace
