// The digital zoom's region arithmetic: a first drag on the whole picture, a second drag that
// refines the zoomed part, and drags that cannot give a region.
#include "liveview/DigitalZoom.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    ZoomRegion current;
    QPoint start;
    QPoint end;
    int width;
    int height;
    ZoomRegion expected;
};

const ZoomRegion kWhole{0, 0, -1, -1};
const ZoomRegion kFull{0, 0, 8192, 8192};
const ZoomRegion kFirst{204, 546, 2252, 3276};

} // namespace

TEST(DigitalZoom, DragsGiveRegionsInUnitsOfThePicture)
{
    const Case cases[] = {
        {"first drag, 400 x 300", kWhole, {10, 20}, {110, 120}, 400, 300, kFirst},
        {"same drag backwards", kWhole, {110, 120}, {10, 20}, 400, 300, kFirst},
        // W = 2049, H = 2731: left 204 + 100·2049/400, right left + 101·2049/400, …
        {"second drag refines the first", kFirst, {100, 75}, {200, 150}, 400, 300, {716, 1228, 1233, 1919}},
        {"drag that ends where it began", kWhole, {50, 50}, {50, 50}, 400, 300, kFull},
        {"a line, no height", kWhole, {10, 40}, {300, 40}, 400, 300, kFull},
        {"surface without size", kWhole, {10, 20}, {110, 120}, 0, 0, kFull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DigitalZoom::select(c.current, c.start, c.end, c.width, c.height), c.expected) << c.name;
}
