/*
 * Fits a table's text columns to its viewport in two stages. Measuring keeps the pixel width of
 * each column's widest text in m_widest; layout, in fit(), turns those widths and the titles into
 * needs and lets share() divide the room. Inserted and changed rows are measured at once and can
 * only raise m_widest, so a shrinking column needs the full measurement that schedule(true)
 * requests through m_remeasure. Model signals lead to a queued fit(), while a resize of the
 * viewport lays out directly.
 */
#include "devicemanager/CColumnFit.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <numeric>
#include <utility>

// The model is read from the table once, here, so it must already be set on the table; with no
// model fit() does nothing. The table is the parent and so owns this object.
CColumnFit::CColumnFit(QTableView* table, std::vector<int> columns, int growing, std::function<int()> reserved)
    : QObject(table)
    , m_table(table)
    , m_model(table->model())
    , m_columns(std::move(columns))
    , m_reserved(std::move(reserved))
    , m_widest(m_columns.size(), 0)
{
    // The growing column is kept as a position in m_columns, not as a table column: with columns
    // {1, 3, 4} and growing 3 it becomes 1. A column that is not in the list falls back to the
    // first.
    const auto at = std::find(m_columns.begin(), m_columns.end(), growing);
    m_growing = at == m_columns.end() ? 0 : static_cast<std::size_t>(at - m_columns.begin());
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] { schedule(true); });
    if (m_model) {
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &CColumnFit::onRowsInserted);
        connect(m_model, &QAbstractItemModel::dataChanged, this, &CColumnFit::onDataChanged);
        // A removed row may have held a column's widest text: the column is read again.
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { schedule(true); });
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { schedule(true); });
        connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this] { schedule(false); });
    }
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
}

// For two columns with least and wanted widths of 50/300 and 60/80, the wanted total is 380 and
// the least total 110. In 500 pixels they get 300 and 80, and the spare 120 goes to the growing
// one. In 200 pixels the common width is 120, which gives 120 and 80.
std::vector<int> CColumnFit::share(const std::vector<Need>& needs, int room, std::size_t growing)
{
    std::vector<int> widths(needs.size(), 0);
    if (needs.empty())
        return widths;
    room = std::max(0, room);
    int least = 0;
    int wanted = 0;
    int widest = 0;
    for (const Need& need : needs) {
        least += need.least;
        wanted += std::max(need.least, need.wanted);
        widest = std::max(widest, std::max(need.least, need.wanted));
    }
    if (room >= wanted) {
        for (std::size_t i = 0; i < needs.size(); ++i)
            widths[i] = std::max(needs[i].least, needs[i].wanted);
        widths[std::min(growing, needs.size() - 1)] += room - wanted;
        return widths;
    }
    // The room is not negative here, so least is positive and can be divided by. Titles of 100 and
    // 60 in 120 pixels get 75 and 45. The floor of kNarrowestColumn can make the sum wider than
    // the room.
    if (room < least) {
        // Not even the titles fit: each gives up in proportion to its title.
        for (std::size_t i = 0; i < needs.size(); ++i)
            widths[i] =
                std::max(kNarrowestColumn, static_cast<int>(static_cast<long long>(needs[i].least) * room / least));
        return widths;
    }
    // The widest texts are cut first: every column is held to one common width (never below its
    // title), the largest whose columns fit in the room.
    const auto total = [&needs](int level) {
        int sum = 0;
        for (const Need& need : needs)
            sum += std::clamp(level, need.least, std::max(need.least, need.wanted));
        return sum;
    };
    // The search keeps low at a level that fits: at 0 each column has just its title's width, and
    // those fit after the test above.
    int low = 0;
    int high = widest;
    while (low < high) {
        // Rounded up so that low = level moves forward; rounded down, low 4 and high 5 would try 4
        // for ever.
        const int level = low + (high - low + 1) / 2;
        if (total(level) <= room)
            low = level;
        else
            high = level - 1;
    }
    for (std::size_t i = 0; i < needs.size(); ++i)
        widths[i] = std::clamp(low, needs[i].least, std::max(needs[i].least, needs[i].wanted));
    // The few pixels the common width leaves go to the growing column.
    widths[std::min(growing, needs.size() - 1)] += room - total(low);
    return widths;
}

void CColumnFit::fit()
{
    // Cleared first, so that a change arriving from here on can queue another layout.
    m_queued = false;
    if (!m_model)
        return;
    if (m_remeasure)
        measureAll();
    const QFontMetrics titles = m_table->horizontalHeader()->fontMetrics();
    std::vector<Need> needs;
    needs.reserve(m_columns.size());
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const QString title = m_model->headerData(m_columns[i], Qt::Horizontal).toString();
        Need need;
        need.least = std::max(kNarrowestColumn, titles.horizontalAdvance(title) + kCellPadding);
        // A column without texts wants 0, and share() then holds it to its title's width.
        need.wanted = m_widest[i] > 0 ? m_widest[i] + kCellPadding : 0;
        needs.push_back(need);
    }
    const int room = m_table->viewport()->width() - (m_reserved ? m_reserved() : 0);
    const std::vector<int> widths = share(needs, room, m_growing);
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_table->columnWidth(m_columns[i]) != widths[i])
            m_table->setColumnWidth(m_columns[i], widths[i]);
}

bool CColumnFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fit();
    else if (watched == m_table && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        schedule(true);
    return QObject::eventFilter(watched, event);
}

void CColumnFit::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    // A full measurement still to come reads these rows too, so they are left to it.
    if (parent.isValid() || m_remeasure)
        return;
    // measureRows() never lowers a width, so an equal sum proves that no column changed.
    const int before = std::accumulate(m_widest.begin(), m_widest.end(), 0);
    measureRows(first, last, 0, m_model->columnCount() - 1);
    if (std::accumulate(m_widest.begin(), m_widest.end(), 0) != before)
        schedule(false);
}

void CColumnFit::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (topLeft.parent().isValid() || m_remeasure)
        return;
    const int before = std::accumulate(m_widest.begin(), m_widest.end(), 0);
    measureRows(topLeft.row(), bottomRight.row(), topLeft.column(), bottomRight.column());
    // A running timer is not restarted, or a steady stream of changes would put the full
    // measurement off for ever.
    if (!m_settle.isActive())
        m_settle.start();
    if (std::accumulate(m_widest.begin(), m_widest.end(), 0) != before)
        schedule(false);
}

void CColumnFit::measureRows(int first, int last, int firstColumn, int lastColumn)
{
    const QFontMetrics metrics = m_table->fontMetrics();
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const int column = m_columns[i];
        if (column < firstColumn || column > lastColumn)
            continue;
        for (int row = first; row <= last; ++row) {
            const QString text = m_model->index(row, column).data(Qt::DisplayRole).toString();
            if (!text.isEmpty())
                m_widest[i] = std::max(m_widest[i], metrics.horizontalAdvance(text));
        }
    }
}

void CColumnFit::measureAll()
{
    m_remeasure = false;
    const QFontMetrics metrics = m_table->fontMetrics();
    const int rows = m_model->rowCount();
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        // The longest texts by characters, kept in a short list ordered longest first.
        std::vector<QString> longest;
        for (int row = 0; row < rows; ++row) {
            QString text = m_model->index(row, m_columns[i]).data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            // Several candidates are kept because more characters need not mean more pixels: a few
            // wide letters can outrun many narrow ones.
            if (static_cast<int>(longest.size()) == kLongestSampled && text.size() <= longest.back().size())
                continue;
            const auto at = std::upper_bound(longest.begin(), longest.end(), text,
                                             [](const QString& a, const QString& b) { return a.size() > b.size(); });
            longest.insert(at, std::move(text));
            if (static_cast<int>(longest.size()) > kLongestSampled)
                longest.pop_back();
        }
        m_widest[i] = 0;
        for (const QString& text : longest)
            m_widest[i] = std::max(m_widest[i], metrics.horizontalAdvance(text));
    }
}

void CColumnFit::schedule(bool remeasure)
{
    // A request to measure again sticks until measureAll() runs, even if later calls ask for a
    // layout alone.
    m_remeasure = m_remeasure || remeasure;
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, &CColumnFit::fit, Qt::QueuedConnection);
}
