/*
 * Lets the operator mark cells of a grid drawn over a picture. The owner sets the grid size and
 * cells and reads them back with cell(). A press flips one cell, and a drag sets or clears the
 * rectangle between the pressed cell and the cursor. Mouse positions become cells through
 * hitTest(), and painting places them through cellRect().
 */
#include "CMotionDetectArea.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CMotionDetectArea::CMotionDetectArea(QWidget* parent, int width, int height) : QWidget(parent)
{
    // The size must be fixed before rect() is taken and the cell sizes are worked out.
    setFixedSize(width, height);
    m_area = rect();
    // Cell sizes exist from the start, so a grid never given a region is still usable.
    setGridSize(m_rows, m_columns);
}

bool CMotionDetectArea::setGridSize(int rows, int columns)
{
    // A refused size leaves the former grid in force. The limit is the extent of m_cells.
    if (rows < 1 || rows > kMaxCells || columns < 1 || columns > kMaxCells)
        return false;
    m_rows = rows;
    m_columns = columns;
    m_areaWidth = width();
    m_areaHeight = height();
    m_cellWidth = std::max(1, m_areaWidth / columns);
    m_cellHeight = std::max(1, m_areaHeight / rows);
    return true;
}

void CMotionDetectArea::setCell(int row, int column, bool selected)
{
    // Checked against the array, not the current grid, so cells can be set before setGridSize().
    // Setting one does not repaint.
    if (row >= 0 && row < kMaxCells && column >= 0 && column < kMaxCells)
        m_cells[row][column] = selected;
}

bool CMotionDetectArea::cell(int row, int column) const
{
    return row >= 0 && row < kMaxCells && column >= 0 && column < kMaxCells && m_cells[row][column];
}

void CMotionDetectArea::setPicture(const QString& path)
{
    m_path = path;
    // A file that does not load leaves an empty picture: the grid works on a blank background.
    m_picture = QPixmap(path);
}

QRect CMotionDetectArea::cellRect(int row, int column) const
{
    const int x = column * m_cellWidth;
    const int y = row * m_cellHeight;
    // The last column takes the rest of the division: 400 pixels in 22 columns give 18 each, and
    // the last starts at 378 and is 22 wide.
    const int w = column == m_columns - 1 ? m_areaWidth - x : m_cellWidth;
    const int h = row == m_rows - 1 ? m_areaHeight - y : m_cellHeight;
    return QRect(x, y, w, h);
}

bool CMotionDetectArea::hitTest(const QPoint& point, int& row, int& column) const
{
    const int h = m_area.height();
    const int w = m_area.width();
    row = -1;
    column = -1;
    for (int r = 0; r < m_rows; ++r) {
        const int top = h / m_rows * r;
        const int bottom = r == m_rows - 1 ? h : h / m_rows * (r + 1);
        // Both edges count and the first match wins, so a point on a shared edge belongs to the
        // upper row.
        if (point.y() >= top && point.y() <= bottom) {
            row = r;
            break;
        }
    }
    for (int c = 0; c < m_columns; ++c) {
        const int left = w / m_columns * c;
        const int right = c == m_columns - 1 ? w : w / m_columns * (c + 1);
        if (point.x() >= left && point.x() <= right) {
            column = c;
            break;
        }
    }
    return row >= 0 && column >= 0;
}

void CMotionDetectArea::mousePressEvent(QMouseEvent* event)
{
    m_last = event->position().toPoint();
    // Stays -1 if the press misses the grid, which keeps the following moves from marking
    // anything.
    m_pressedRow = -1;
    m_pressedColumn = -1;
    int row = 0;
    int column = 0;
    if (!hitTest(m_last, row, column))
        return;
    m_pressedRow = row;
    m_pressedColumn = column;
    m_cells[row][column] = !m_cells[row][column];
}

void CMotionDetectArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Moves of up to one cell size on both axes are ignored, so a shaky click does not become a
    // drag.
    if (std::abs(point.x() - m_last.x()) <= m_cellWidth && std::abs(point.y() - m_last.y()) <= m_cellHeight) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_last = point;
    int row = 0;
    int column = 0;
    if (hitTest(point, row, column) && m_pressedRow >= 0) {
        // Only a drag that ends below and to the right selects. From cell 2,3 to 4,6 it sets 12
        // cells; any other direction, or staying in one row or column, clears.
        const bool select = row > m_pressedRow && column > m_pressedColumn;
        for (int r = std::min(row, m_pressedRow); r <= std::max(row, m_pressedRow); ++r)
            for (int c = std::min(column, m_pressedColumn); c <= std::max(column, m_pressedColumn); ++c)
                m_cells[r][c] = select;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void CMotionDetectArea::mouseReleaseEvent(QMouseEvent* event)
{
    // Shows the cell flipped by the press, which did not repaint.
    update();
    QWidget::mouseReleaseEvent(event);
}

void CMotionDetectArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawPixmap(QRect(0, 0, m_areaWidth, m_areaHeight), m_picture);
    painter.setPen(QPen(Qt::white, 3));
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const QRect box = cellRect(r, c);
            if (m_cells[r][c])
                painter.fillRect(box, QColor(143, 197, 254));
            // Drawn after the fill, which would otherwise cover the outline.
            painter.drawRect(box);
        }
    }
    painter.end();
    QWidget::paintEvent(event);
}
