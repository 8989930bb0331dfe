// The motion grid over a channel's snapshot: rows x columns cells (1 to 36 each) that the
// operator selects and clears with the mouse. A press toggles the cell under the pointer; a
// drag down and to the right selects the rectangle from the pressed cell, any other drag
// clears it.
#pragma once

#include <QPixmap>
#include <QWidget>

class CMotionDetectArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxCells = 36;

    CMotionDetectArea(QWidget* parent, int width, int height);

    // Refused (false, nothing changes) unless both lie within 1 to 36.
    bool setGridSize(int rows, int columns);
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    void setCell(int row, int column, bool selected);
    bool cell(int row, int column) const;
    void setPicture(const QString& path);
    const QPixmap& picture() const { return m_picture; }
    // The cell at a point of the widget: false when there is none.
    bool hitTest(const QPoint& point, int& row, int& column) const;
    // The rectangle a cell covers (the last row and column reach the widget's edge).
    QRect cellRect(int row, int column) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
    QPixmap m_picture;
    int m_rows = 12;
    int m_columns = 16;
    bool m_cells[kMaxCells][kMaxCells] = {};
    int m_areaWidth = 0, m_areaHeight = 0, m_cellWidth = 1, m_cellHeight = 1;
    QRect m_area;
    int m_pressedRow = -1, m_pressedColumn = -1;
    QPoint m_last;
};
