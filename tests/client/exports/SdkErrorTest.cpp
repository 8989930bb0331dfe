// Cloud-client error codes as export results.

#include "exports/SdkError.h"

#include <gtest/gtest.h>

TEST(SdkError, MapsCloudCodesToExportResults)
{
    struct Case {
        int cloud;
        int result;
    };
    // The last rows pin the fallback: 0, 1 and codes outside the mapped groups, such as -7 or
    // -999, all give -1, while cloud code -1 itself gives 0.
    const Case cases[] = {
        {-1, 0},   {-2, -5},  {-3, -5},  {-4, -5},  {-5, -5},  {-6, -5},   {-9, -5}, {-10, -5},
        {-11, -5}, {-30, -5}, {-12, -4}, {-21, -8}, {-22, -7}, {0, -1},    {1, -1},  {-7, -1},
        {-8, -1},  {-13, -1}, {-20, -1}, {-23, -1}, {-31, -1}, {-999, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapSdkError(c.cloud), c.result) << "cloud code " << c.cloud;
}
