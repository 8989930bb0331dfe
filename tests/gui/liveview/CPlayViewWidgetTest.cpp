// The playback grid's tile: the render area alone, without a title line or buttons, and the
// speed texts its control strip would show.
#include "liveview/CPlayViewWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"

#include <QTest>

#include <gtest/gtest.h>

// The position, speed, record and title setters all run on a tile whose bar has no height. They
// must leave the render area's message empty, and only setWndMessage may put text there. The bar's
// height is checked at both ends, so a setter that opened the bar would fail.
TEST(PlayViewWidget, GridOfKindTwoMakesBarlessTilesThatShowOnlyText)
{
    CVideoWnd grid;
    grid.initWindows(CVideoWnd::PlaybackTile, CVideoWnd::kMaxTiles, 5);
    grid.SetShowWndNum(4);
    grid.resize(800, 600);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // The count follows SetShowWndNum, not the kMaxTiles given to initWindows.
    ASSERT_EQ(grid.wndCount(), 4);
    auto* tile = qobject_cast<CPlayViewWidget*>(grid.wndWidget(grid.wndHandleAt(1)));
    ASSERT_NE(tile, nullptr);
    tile->resize(500, 400);
    EXPECT_EQ(tile->toolBar()->height(), 0);

    grid.setWndPosition(grid.wndHandleAt(1), 500);
    grid.setWndSpeed(grid.wndHandleAt(1), 2048);
    grid.setBtnCheck(grid.wndHandleAt(1), Btn_Record, 1);
    grid.setWndTitle(grid.wndHandleAt(1), QStringLiteral("Ch 2"));
    EXPECT_EQ(tile->renderArea()->message(), QString());
    grid.setWndMessage(grid.wndHandleAt(1), QStringLiteral("No record"));
    EXPECT_EQ(tile->renderArea()->message(), QStringLiteral("No record"));
    EXPECT_EQ(tile->toolBar()->height(), 0);
}

// The text is the value divided by 1024: 128 gives 1/8X, 2048 gives 2X. Of the values tried, 0,
// 1000 and 16384 must give an empty text.
TEST(PlayViewWidget, SpeedTexts)
{
    const struct {
        int value;
        const char* text;
    } cases[] = {{128, "1/8X"}, {256, "1/4X"}, {512, "1/2X"}, {1024, "1X"}, {2048, "2X"},
                 {4096, "4X"},  {8192, "8X"},  {0, ""},       {1000, ""},   {16384, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CPlayViewWidget::setSpeedText(c.value), QString::fromLatin1(c.text)) << c.value;
}
