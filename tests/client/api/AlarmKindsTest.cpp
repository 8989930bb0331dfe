// The alarm kinds over the public alarm numbers: each number is its kind and back, and a number
// no kind has (a newer device's, a damaged log's) is refused rather than read as some kind.
#include "api/PelkAlarmKinds.h"

#include <gtest/gtest.h>

#include <climits>

TEST(AlarmKinds, EachPublicNumberIsItsKindAndOtherNumbersAreRefused)
{
    const struct {
        int code;
        Pelk_AlarmKind kind;
    } known[] = {
        {PELK_ALARM_VIDEO_LOSS, Pelk_AlarmKind::VideoLoss},
        {PELK_ALARM_INPUT, Pelk_AlarmKind::Input},
        {PELK_ALARM_MOTION, Pelk_AlarmKind::Motion},
        {PELK_ALARM_VIDEO_ANALYSIS, Pelk_AlarmKind::VideoAnalysis},
        {PELK_ALARM_CAMERA_MASKING, Pelk_AlarmKind::CameraMasking},
        {PELK_ALARM_DISK_FULL, Pelk_AlarmKind::DiskFull},
        {PELK_ALARM_DISK_ERROR, Pelk_AlarmKind::DiskError},
    };
    ASSERT_EQ(std::size(known), std::size(kPelkAlarmKinds));
    for (const auto& c : known) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(Pelk_AlarmKindOf(c.code).has_value());
        EXPECT_TRUE(*Pelk_AlarmKindOf(c.code) == c.kind);
        EXPECT_EQ(Pelk_AlarmCode(c.kind), c.code);
    }
    for (int code : {-1, static_cast<int>(PELK_ALARM_TYPES), 8, 99, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(Pelk_AlarmKindOf(code).has_value());
    }
}
