// The split grid through its manager: every split from 1 to 64 shows that many tiles, the fixed
// layouts put their tiles in the cells drawn for them, a double-click enlarges a tile and a
// second one restores the grid, and changing the split reuses the tiles already made.
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWindow.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"

#include "DoubleClick.h"

#include <QGridLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each test builds its own Grid, so tiles made by one test never count in another. Tests name a
// tile by its index; the helpers turn that into a handle and then into the widget, since the
// manager looks widgets up by handle.
struct Grid {
    Grid()
    {
        manager = std::make_unique<CVideoWnd>();
        manager->initWindows(CVideoWnd::MonitorTile, 64, 6);
        manager->resize(800, 600);
        manager->show();
        // A constructor cannot use the ASSERT macros, which return from the function, so a window
        // that is never exposed is recorded as a failure and the test still runs on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(manager.get()));
    }
    CVideoWindow* page() const { return manager->page(0); }
    int visibleTiles() const
    {
        int visible = 0;
        // isVisible() is true only when every ancestor is shown too, so this count depends on the
        // manager having been shown in the constructor.
        for (CVideoWidget* tile : manager->wndMap())
            visible += tile->isVisible() ? 1 : 0;
        return visible;
    }
    CVideoWindow::Cell cellOfTile(int index) const
    {
        QGridLayout* grid = page()->gridLayout();
        // A tile that is not in the layout keeps this value, and row -1 matches no expected cell.
        CVideoWindow::Cell cell{-1, -1, 0, 0};
        const int at = grid->indexOf(manager->wndWidget(manager->wndHandleAt(index)));
        if (at >= 0)
            grid->getItemPosition(at, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
        return cell;
    }
    void doubleClick(int index)
    {
        CVideoWidget* tile = manager->wndWidget(manager->wndHandleAt(index));
        // The centre is taken from the current rect, so the same call works on a tile in the grid
        // and on an enlarged one.
        doubleClickAt(tile->renderArea(), tile->renderArea()->rect().center());
    }
    std::unique_ptr<CVideoWnd> manager;
};

TEST(VideoWindow, EverySplitShowsThatManyTiles)
{
    Grid grid;
    // One manager goes through all splits in rising order, so each step needs just one more tile.
    // Making tiles afresh each time would give 1 + 2 + … + 64 = 2080 instead of the 64 expected
    // below.
    for (int n = 1; n <= 64; ++n) {
        grid.manager->SetShowWndNum(n);
        EXPECT_EQ(grid.page()->showCount(), n);
        EXPECT_EQ(grid.visibleTiles(), n) << "split " << n;
    }
    EXPECT_EQ(grid.manager->createdCount(), 64);
}

TEST(VideoWindow, FixedSplitsPlaceTilesInTheirCells)
{
    using Cell = CVideoWindow::Cell;
    // cells[i] is the place of tile i as row, column, row span and column span. The list must hold
    // n entries, because the loop below indexes it unchecked.
    struct Case {
        int n;
        std::vector<Cell> cells;
    };
    // Two 3x3 tiles fill rows 0 to 2, then rows 3 to 5 add 3 x 6 = 18 single cells, 20 in all.
    // Tile 2 lands at row 3, column 0 and tile 19 at row 5, column 5.
    std::vector<Cell> twenty = {{0, 0, 3, 3}, {0, 3, 3, 3}};
    for (int row = 3; row < 6; ++row)
        for (int column = 0; column < 6; ++column)
            twenty.push_back({row, column, 1, 1});
    const Case cases[] = {
        // clang-format off
        {5, {{1, 0, 1, 4}, {0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}, {0, 3, 1, 1}}},
        {6, {{0, 0, 2, 2}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}, {2, 2, 1, 1}}},
        // Seven falls back to two columns: four rows with the last cell empty.
        {7, {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}, {3, 0, 1, 1}}},
        {8, {{0, 0, 3, 3}, {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1},
             {3, 3, 1, 1}}},
        {13, {{1, 1, 2, 2}, {0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}, {0, 3, 1, 1}, {1, 0, 1, 1}, {1, 3, 1, 1},
              {2, 0, 1, 1}, {2, 3, 1, 1}, {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1}, {3, 3, 1, 1}}},
        {20, twenty},
        // clang-format on
    };
    Grid grid;
    for (const Case& c : cases) {
        grid.manager->SetShowWndNum(c.n);
        // The splits follow each other on one page, so this also catches tiles of the previous
        // split left in the layout.
        ASSERT_EQ(grid.page()->gridLayout()->count(), c.n);
        for (int tile = 0; tile < c.n; ++tile) {
            const Cell cell = grid.cellOfTile(tile);
            const Cell& want = c.cells[static_cast<size_t>(tile)];
            EXPECT_EQ(cell.row, want.row) << "split " << c.n << " tile " << tile;
            EXPECT_EQ(cell.column, want.column) << "split " << c.n << " tile " << tile;
            EXPECT_EQ(cell.rowSpan, want.rowSpan) << "split " << c.n << " tile " << tile;
            EXPECT_EQ(cell.columnSpan, want.columnSpan) << "split " << c.n << " tile " << tile;
        }
    }
    // The big tiles really get the space of their cells.
    grid.manager->SetShowWndNum(20);
    // Layouts are applied through posted events, so sizes are read only after these have run.
    QApplication::processEvents();
    CVideoWidget* big = grid.manager->wndWidget(grid.manager->wndHandleAt(0));
    CVideoWidget* small = grid.manager->wndWidget(grid.manager->wndHandleAt(2));
    // Three cells against one is roughly 3:1; asking for more than 2:1 leaves room for spacing and
    // rounding.
    EXPECT_GT(big->width(), 2 * small->width());
    EXPECT_GT(big->height(), 2 * small->height());
}

TEST(VideoWindow, DoubleClickEnlargesAndRestores)
{
    Grid grid;
    grid.manager->SetShowWndNum(9);
    grid.doubleClick(4);
    EXPECT_EQ(grid.page()->layoutState(), CVideoWindow::Enlarged);
    EXPECT_EQ(grid.visibleTiles(), 1);
    CVideoWidget* enlarged = grid.manager->wndWidget(grid.manager->wndHandleAt(4));
    EXPECT_TRUE(enlarged->isVisible());
    QApplication::processEvents();
    // Multiplying first keeps the integer arithmetic useful: a width of 800 gives 720, whereas 9 /
    // 10 alone would be 0.
    EXPECT_GT(enlarged->width(), grid.manager->width() * 9 / 10);

    grid.doubleClick(4);
    EXPECT_EQ(grid.page()->layoutState(), CVideoWindow::Grid);
    EXPECT_EQ(grid.visibleTiles(), 9);

    // A single-tile page stays as it is.
    grid.manager->SetShowWndNum(1);
    grid.doubleClick(0);
    EXPECT_EQ(grid.page()->layoutState(), CVideoWindow::Single);
    EXPECT_EQ(grid.visibleTiles(), 1);
}

TEST(VideoWindow, ChangingTheSplitReusesTiles)
{
    Grid grid;
    grid.manager->SetShowWndNum(4);
    // The keys are copied while only four tiles exist, to be compared after the split has grown,
    // shrunk and grown again.
    const auto handles = grid.manager->wndMap().keys();
    grid.manager->SetShowWndNum(16);
    EXPECT_EQ(grid.manager->createdCount(), 16);
    grid.manager->SetShowWndNum(4);
    EXPECT_EQ(grid.visibleTiles(), 4);
    // The twelve tiles hidden by the smaller split stay in the manager, so going back to 16 makes
    // none.
    EXPECT_EQ(grid.manager->wndCount(), 16);
    grid.manager->SetShowWndNum(16);
    EXPECT_EQ(grid.manager->createdCount(), 16);
    EXPECT_EQ(grid.visibleTiles(), 16);
    // Counts alone would not show that the first four places still hold the original tiles; their
    // handles do.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(handles.contains(grid.manager->wndHandleAt(i)));
}

TEST(VideoWindow, CountsOutsideOneToSixtyFourChangeNothing)
{
    Grid grid;
    grid.manager->SetShowWndNum(9);
    // 65 and 0 lie just outside the two ends of the range. The split stays at 9 throughout, so
    // every value is tried from the same state.
    for (int bad : {65, 100, 0, -1, -64}) {
        grid.manager->SetShowWndNum(bad);
        EXPECT_EQ(grid.page()->showCount(), 9) << bad;
        // An unchanged count shows that a refused split makes no tiles, not even hidden ones.
        EXPECT_EQ(grid.manager->createdCount(), 9) << bad;
        EXPECT_EQ(grid.visibleTiles(), 9) << bad;
    }
}

} // namespace
