/*
 * Keeps an ordered list of tiles and lays the first m_shown of them out in a grid. A tile's place
 * in the list decides its cell, so adding, inserting or taking tiles moves the others only at the
 * next updateLayout. The usual order is to change the list, set the number with SetShowWndNum and
 * then call updateLayout. A grid can also be switched to one enlarged tile and back, which changes
 * only visibility and leaves the layout as it is.
 */
#include "liveview/CVideoWindow.h"

#include "liveview/CVideoWidget.h"

#include <QGridLayout>

#include <cmath>

namespace {

using Cell = CVideoWindow::Cell;

// Entries are row, column, row span and column span, with the large tile first. Here it fills the
// lower row below four small ones.
const Cell kFive[] = {{1, 0, 1, 4}, {0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}, {0, 3, 1, 1}};
const Cell kSix[] = {{0, 0, 2, 2}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}, {2, 2, 1, 1}};
const Cell kEight[] = {{0, 0, 3, 3}, {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1},
                       {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1}, {3, 3, 1, 1}};
// A grid of four by four with the large tile in the middle and twelve small ones around it.
const Cell kThirteen[] = {{1, 1, 2, 2}, {0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}, {0, 3, 1, 1},
                          {1, 0, 1, 1}, {1, 3, 1, 1}, {2, 0, 1, 1}, {2, 3, 1, 1}, {3, 0, 1, 1},
                          {3, 1, 1, 1}, {3, 2, 1, 1}, {3, 3, 1, 1}};

} // namespace

// The tables are read without a range check, so `tile` must be from 0 to n - 1; the loop in
// layoutWindows keeps to that.
CVideoWindow::Cell CVideoWindow::cellOf(int n, int tile)
{
    switch (n) {
    case 5:
        return kFive[tile];
    case 6:
        return kSix[tile];
    case 8:
        return kEight[tile];
    case 13:
        return kThirteen[tile];
    case 20:
        // Two tiles of 3 by 3 stand side by side above three rows of six. Tile 1 starts at column
        // 3; tile 19 gives 17 / 6 = 2 and 17 % 6 = 5, so row 5, column 5.
        if (tile < 2)
            return {0, 3 * tile, 3, 3};
        return {3 + (tile - 2) / 6, (tile - 2) % 6, 1, 1};
    default:
        break;
    }
    // Square grids: for 16 the side is 4, and tile 6 lands in row 1, column 2.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(n)));
    return {tile / side, tile % side, 1, 1};
}

CVideoWindow::CVideoWindow(QWidget* parent) : QFrame(parent) {}

CVideoWindow::~CVideoWindow() = default;

void CVideoWindow::SetShowWndNum(int nNum)
{
    // Never more than the tiles in the list, so loops up to m_shown stay inside it.
    const int shown = qBound(0, nNum, static_cast<int>(m_tiles.size()));
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_state = shown == 1 ? Single : Grid;
}

void CVideoWindow::updateLayout()
{
    layoutWindows(true);
}

void CVideoWindow::layoutWindows(bool install)
{
    const bool visible = isVisible();
    if (visible)
        hide();
    // A widget accepts a new layout only when it has none, so the old one goes first. Deleting a
    // layout does not delete its tiles.
    delete m_grid;
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    for (int p = 0; p < m_shown; ++p) {
        const Cell cell = cellOf(m_shown, p);
        m_grid->addWidget(m_tiles[p], cell.row, cell.column, cell.rowSpan, cell.columnSpan);
    }
    if (install)
        setLayout(m_grid);
    // Tiles beyond the shown number stay in the list, hidden and without a cell.
    for (int p = 0; p < m_tiles.size(); ++p)
        m_tiles[p]->setVisible(p < m_shown);
    if (visible)
        show();
}

// Toggles between the grid and one tile. The handle matters only on the way to Enlarged; on the
// way back any value restores the grid. A single tile has nothing to toggle.
void CVideoWindow::changeShowMode(void* hWnd)
{
    if (m_state == Single)
        return;
    hide();
    if (m_state == Grid) {
        for (CVideoWidget* tile : m_tiles)
            tile->setVisible(tile->wndHandle() == hWnd);
        m_state = Enlarged;
    } else {
        for (int p = 0; p < m_shown; ++p)
            m_tiles[p]->setVisible(true);
        m_state = Grid;
    }
    show();
}

void CVideoWindow::addWnd(CVideoWidget* tile)
{
    if (tile && !m_tiles.contains(tile))
        m_tiles.append(tile);
}

void CVideoWindow::insertWnd(int position, CVideoWidget* tile)
{
    // A position equal to the number of tiles is refused, so appending needs addWnd.
    if (tile && position >= 0 && position < m_tiles.size())
        m_tiles.insert(position, tile);
}

void CVideoWindow::removeWnd(CVideoWidget* tile)
{
    m_tiles.removeAll(tile);
}

// Takes up to n tiles off the front and returns how many it got. They are neither hidden nor
// deleted, and `first` is written only if at least one was taken.
int CVideoWindow::takeWnds(int n, CVideoWidget** first)
{
    int taken = 0;
    while (taken < n && !m_tiles.isEmpty()) {
        CVideoWidget* tile = m_tiles.takeFirst();
        if (taken == 0 && first)
            *first = tile;
        ++taken;
    }
    m_shown = qMin(m_shown, static_cast<int>(m_tiles.size()));
    return taken;
}

int CVideoWindow::takeLastWnds(int n, CVideoWidget** last)
{
    int taken = 0;
    while (taken < n && !m_tiles.isEmpty()) {
        CVideoWidget* tile = m_tiles.takeLast();
        // Unlike takeWnds, this hides each tile it takes; `last` gets the one that stood at the
        // very end.
        tile->hide();
        if (taken == 0 && last)
            *last = tile;
        ++taken;
    }
    m_shown = qMin(m_shown, static_cast<int>(m_tiles.size()));
    return taken;
}

void* CVideoWindow::wndHandleAt(int i) const
{
    return i >= 0 && i < m_shown ? m_tiles[i]->wndHandle() : nullptr;
}

CVideoWidget* CVideoWindow::wndAt(int i) const
{
    // Negative numbers count back from the last shown tile: with four shown, -1 gives tile 3, and
    // -5 is still negative and gives null.
    if (i < 0)
        i += m_shown;
    return i >= 0 && i < m_shown ? m_tiles[i] : nullptr;
}
