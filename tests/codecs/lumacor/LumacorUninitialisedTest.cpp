// Nothing may be used before MP4_Dec_Init has filled the process-wide tables, and an Init
// with bit 30 set fills nothing. The checks need a process in which no Init has run yet: in
// the program that joins this folder's tests, others run first in most shuffled orders, so
// they run in a fresh copy of the program (a threadsafe death test starts one) that exits 0
// when every check held.
#include "Lumacor.h"
#include "Reconstruction.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void CheckInitFromScratch()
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

    EXPECT_EQ(lumacor::g_reconstruction.idct8x8, nullptr);

    // Bit 31 keeps the given flags (here: no SIMD); without it the SIMD set is used.
    EXPECT_EQ(MP4_Dec_Init(static_cast<int32_t>(0x80000000u)), 0);
    EXPECT_EQ(lumacor::g_reconstruction.idct8x8, &lumacor::IdctPlain);
    EXPECT_EQ(lumacor::g_reconstruction.halfpelHV8x4, &lumacor::HalfpelHV8x4Plain);
    EXPECT_EQ(MP4_Dec_Init(0), 0);
    EXPECT_NE(lumacor::g_reconstruction.idct8x8, &lumacor::IdctPlain);
    EXPECT_EQ(lumacor::g_reconstruction.halfpelHV8x4, &lumacor::HalfpelHV8x4Plain); // no SIMD version
    EXPECT_EQ(MP4_Dec_Init(static_cast<int32_t>(0x80000080u)), 0);
    EXPECT_NE(lumacor::g_reconstruction.idct8x8, &lumacor::IdctPlain);
    EXPECT_EQ(MP4_Dec_Init(static_cast<int32_t>(0x80000000u)), 0);
    EXPECT_EQ(lumacor::g_reconstruction.idct8x8, &lumacor::IdctPlain); // every Init refills the table
    void* handle = MP4_Dec_Open(&param);
    EXPECT_NE(handle, nullptr);
    MP4_Dec_Close(handle);
    MP4_Dec_DeInit();
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

} // namespace

TEST(LumacorUninitialised, OpenAndDecodeAreRefusedUntilInit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckInitFromScratch(), ::testing::ExitedWithCode(0), "");
}
