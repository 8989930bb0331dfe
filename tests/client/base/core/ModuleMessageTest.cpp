// The message record's byte slots: reads and writes outside the payload touch nothing.

#include "base/core/ModuleMessage.h"

#include <gtest/gtest.h>

// Writes and reads slots on both sides of the payload's limits and checks that refused accesses
// read as 0 and leave the neighbouring fields unchanged.
TEST(ModuleMessage, SlotAccessOutsideThePayloadIsRefused)
{
    ModuleMessage m;
    m.code = 11;
    m.result = 12;
    m.parkKey = 13;
    struct Case {
        std::size_t at;
        bool inside;
    };
    // The payload covers offsets 16 to 575, so the last 4-byte slot starts at 572; one at 573
    // would end at 576.
    const Case cases[] = {{0, false},   {12, false},  {15, false},  {16, true},     {572, true},
                          {573, false}, {576, false}, {588, false}, {100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        m.SetInt(c.at, 0x5a5a5a5a);
        EXPECT_EQ(m.GetInt(c.at), c.inside ? 0x5a5a5a5a : 0);
        // Area looks only at the starting offset, so 573 still yields a pointer although an int no
        // longer fits there.
        EXPECT_EQ(m.Area(c.at) != nullptr, c.at >= 16 && c.at < 576);
    }
    EXPECT_EQ(m.code, 11);
    EXPECT_EQ(m.result, 12);
    EXPECT_EQ(m.parkKey, 13);
    // The earlier write at 572 filled the upper half of this slot; the lower half is still 0.
    EXPECT_EQ(m.GetInt64(568), static_cast<int64_t>(0x5a5a5a5a) << 32) << "an 8-byte slot ending at 575 fits";
    m.SetInt64(569, -1);
    EXPECT_EQ(m.GetInt64(569), 0) << "one crossing into parkKey does not";
    EXPECT_EQ(m.parkKey, 13);
    EXPECT_EQ(ModuleMessage::AreaSize(64), 512u);
    EXPECT_EQ(ModuleMessage::AreaSize(576), 0u);
}

TEST(ModuleMessage, NewMessageIsZeroAndBodyCopyLeavesRouting)
{
    ModuleMessage a;
    for (unsigned char byte : a.payload)
        ASSERT_EQ(byte, 0);
    a.code = 1;
    a.SetInt(64, 5);
    a.source = 3;
    a.destination = 4;
    ModuleMessage b;
    b.source = 6;
    // Code and payload come from a, while b keeps its own source 6 and destination 0.
    b.CopyBodyFrom(a);
    EXPECT_EQ(b.code, 1);
    EXPECT_EQ(b.GetInt(64), 5);
    EXPECT_EQ(b.source, 6);
    EXPECT_EQ(b.destination, 0);
}
