// Shares a device table's width among its text columns by what they hold. Where there is room
// each column is as wide as its widest text and the room left over goes to one column (the
// device name); a narrow table cuts the widest texts first, so short ones ("Connected", a group)
// stay whole, and a column gives up its title only when the titles alone do not fit. The widths
// follow the rows as they come, change and go, and the table's size.
//
// A list of thousands of devices stays cheap: rows that arrive or change are measured alone, and
// a column is read again only after a removal, or once a while after changes, measuring its few
// longest texts (by characters) rather than every row's glyphs. Layouts after model changes are
// coalesced to one per turn of the event loop.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <vector>

class QAbstractItemModel;
class QModelIndex;
class QTableView;

class CColumnFit : public QObject
{
    Q_OBJECT
public:
    // Room beside a cell's text for the grid line and the item margins.
    static constexpr int kCellPadding = 16;
    // The narrowest a text column gets when even the titles do not fit.
    static constexpr int kNarrowestColumn = 40;
    // How many of a column's longest texts a full measurement weighs.
    static constexpr int kLongestSampled = 8;
    // How long after a change of texts the columns are read again.
    static constexpr int kSettleMs = 1000;

    // What one column asks for: `least` keeps its title whole, `wanted` its widest text.
    struct Need {
        int least = 0;
        int wanted = 0;
    };

    // `columns` are the text columns in their order, `growing` the one of them that takes the
    // room left over; `reserved` answers the width the table's other columns keep.
    CColumnFit(QTableView* table, std::vector<int> columns, int growing, std::function<int()> reserved);

    // The widths of columns with these needs in `room` pixels, the spare going to `growing`.
    static std::vector<int> share(const std::vector<Need>& needs, int room, std::size_t growing);

    // Lays the columns out now, measuring first what is not measured yet.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void measureRows(int first, int last, int firstColumn, int lastColumn);
    void measureAll();
    void schedule(bool remeasure);

    QTableView* m_table;
    QAbstractItemModel* m_model;
    std::vector<int> m_columns;
    std::size_t m_growing = 0;
    std::function<int()> m_reserved;
    // The advance of each column's widest text, in the table's font.
    std::vector<int> m_widest;
    bool m_remeasure = true;
    bool m_queued = false;
    // A changed text may be shorter than the one it replaced: a while after changes the columns
    // are read again, so a state that went from a long refusal to "Connected" gives its room back.
    QTimer m_settle;
};
