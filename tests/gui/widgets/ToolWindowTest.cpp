// Where a tool window goes when it would hang off the screen: moved back inside the screen's
// area, and cut to it when larger.
#include "widgets/ToolWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolWindow, KeptInsideTheArea)
{
    const QRect screen(0, 0, 1920, 1080);
    const QRect second(1920, 0, 1280, 1024);
    const struct {
        const char* what;
        QRect wanted;
        QRect area;
        QRect kept;
    } cases[] = {
        {"inside", {100, 100, 800, 600}, screen, {100, 100, 800, 600}},
        {"touching the far corner", {1120, 480, 800, 600}, screen, {1120, 480, 800, 600}},
        {"off the right and bottom", {1700, 900, 800, 600}, screen, {1120, 480, 800, 600}},
        {"off the left and top", {-300, -50, 800, 600}, screen, {0, 0, 800, 600}},
        {"larger than the area", {200, 100, 2400, 1200}, screen, {0, 0, 1920, 1080}},
        {"on a second screen", {3000, 900, 800, 600}, second, {2400, 424, 800, 600}},
        {"no area known", {-300, -50, 800, 600}, QRect(), {-300, -50, 800, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolWindow::keptInside(c.wanted, c.area), c.kept) << c.what;
}

} // namespace
