// Runs in its own process: nothing may be used before MP4_Dec_Init has filled the
// process-wide tables, and an Init with bit 30 set fills nothing.
#include "Lumacor.h"

#include <gtest/gtest.h>

TEST(LumacorUninitialised, OpenAndDecodeAreRefusedUntilInit)
{
    MP4_Dec_OpenParam param = {176, 144};
    EXPECT_EQ(MP4_Dec_Open(&param), nullptr);
    MP4_Dec_Input input{};
    MP4_Dec_Output output{};
    int dummy = 0;
    EXPECT_EQ(MP4_Dec_Decode(&dummy, &input, &output), -1);

    EXPECT_EQ(MP4_Dec_Init(0x40000000), 0);
    EXPECT_EQ(MP4_Dec_Init(static_cast<int32_t>(0xC0000080u)), 0);
    EXPECT_EQ(MP4_Dec_Open(&param), nullptr);

    EXPECT_EQ(MP4_Dec_Init(0), 0);
    void* handle = MP4_Dec_Open(&param);
    EXPECT_NE(handle, nullptr);
    MP4_Dec_Close(handle);
    MP4_Dec_DeInit();
}
