/*
 * Shows rows of recorded time under a common time axis and lets the mouse drag, zoom and pick a
 * time. The axle and the bars send their events through this panel's filter, which changes the
 * axle alone; the bars hold a pointer to it and are repainted after each change. Row numbers index
 * the tree, m_bars and m_names alike, so the three must grow together. A click on a bar and a
 * change of row leave as signals.
 */
#include "playback/CTimePanel.h"

#include "playback/CTimeAxle.h"
#include "playback/CTimePanelItem.h"
#include "ground/CSkin.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cmath>

namespace {
// The band under the axis: a colour role the skin names on purpose for no entry.
constexpr int kBandColourRole = 13;
const QColor kHighlightColour(255, 235, 156);
} // namespace

// The first row is made current before the signal is connected, so construction emits no
// currentRowChanged.
CTimePanel::CTimePanel(QWidget* parent) : QFrame(parent), m_axle(new CTimeAxle(this)), m_tree(new QTreeWidget(this))
{
    m_axle->installEventFilter(this);
    m_tree->setObjectName(QStringLiteral("TimeLinePanel"));
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setIndentation(0);
    m_tree->header()->hide();
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnCount(2);
    m_tree->setColumnWidth(0, kNameColumnWidth);
    m_tree->setTextElideMode(Qt::ElideMiddle);
    for (int i = 0; i < 4; ++i)
        addRow();
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { onCurrentChuanged(current); });
}

// A null name gives the row its number counted from 1, so row 2 becomes "(3)"; an empty but
// non-null name is kept. The row number is taken before the bar is appended, and the tree takes
// ownership of the bar.
void CTimePanel::addRow(const QString& name)
{
    const int row = rowCount();
    const QString rowName = name.isNull() ? tr("(%1)").arg(row + 1) : name;
    auto* item = new QTreeWidgetItem(m_tree);
    item->setText(0, rowName);
    item->setTextAlignment(0, Qt::AlignCenter);
    auto* bar = new CTimePanelItem(m_axle, row);
    bar->setObjectName(rowName);
    bar->setMouseTracking(true);
    bar->installEventFilter(this);
    m_tree->setItemWidget(item, 1, bar);
    m_bars.append(bar);
    m_names.append(rowName);
}

CTimePanelItem* CTimePanel::bar(int row) const
{
    return isValidRow(row) ? m_bars.at(row) : nullptr;
}

QString CTimePanel::rowLabel(int row) const
{
    const QTreeWidgetItem* item = m_tree->topLevelItem(row);
    return item ? item->text(0) : QString();
}

// Keeps the row's own name in front, so "(1)" with the text "Gate" reads "(1) Gate"; an empty text
// restores the bare name.
void CTimePanel::setRowText(int row, const QString& text)
{
    if (!isValidRow(row))
        return;
    const QString& name = m_names.at(row);
    m_tree->topLevelItem(row)->setText(0, text.isEmpty() ? name : tr("%1 %2").arg(name, text));
}

void CTimePanel::setDate(const QDate& date)
{
    m_axle->setDate(date);
    for (CTimePanelItem* bar : std::as_const(m_bars))
        bar->update();
}

// A valid index clears that bar and leaves its label; any other index, such as -1, clears all rows
// and restores their names.
void CTimePanel::clear(int index)
{
    if (isValidRow(index)) {
        m_bars.at(index)->clearAll();
        m_bars.at(index)->update();
        return;
    }
    for (int row = 0; row < rowCount(); ++row) {
        m_bars.at(row)->clearAll();
        m_bars.at(row)->update();
        m_tree->topLevelItem(row)->setText(0, m_names.at(row));
    }
}

void CTimePanel::addTime(int nIndex, QDateTime nStart, QDateTime nEnd, QColor color)
{
    if (!isValidRow(nIndex))
        return;
    m_bars.at(nIndex)->addRecord({nStart, nEnd, color});
    m_bars.at(nIndex)->update();
}

void CTimePanel::clearHighlight(int index)
{
    if (isValidRow(index))
        m_bars.at(index)->clearHighlights();
}

void CTimePanel::addHighlight(int nIndex, QDateTime nStart, QDateTime nEnd)
{
    if (isValidRow(nIndex))
        m_bars.at(nIndex)->addHighlight({nStart, nEnd, kHighlightColour});
}

void CTimePanel::setCurrentTime(int nIndex, QDateTime nTime)
{
    if (!isValidRow(nIndex))
        return;
    m_bars.at(nIndex)->setCursorTime(nTime);
    m_bars.at(nIndex)->update();
}

// Changing the current item also emits currentRowChanged through the tree's signal; an index
// without a row is ignored.
void CTimePanel::setCurrentRow(int index)
{
    if (QTreeWidgetItem* item = m_tree->topLevelItem(index))
        m_tree->setCurrentItem(item);
}

void CTimePanel::onCurrentChuanged(QTreeWidgetItem* item)
{
    emit currentRowChanged(item ? m_tree->indexOfTopLevelItem(item) : -1);
}

void CTimePanel::updateHoverText()
{
    m_hoverText = m_axle->timeAtX(m_currentPos.x()).toString(QStringLiteral("hh:mm:ss"));
}

// Positions arrive in the coordinates of the watched widget. The axle and the bars both begin
// right of the name column, so an x from either can be given to the axle.
bool CTimePanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_currentPos = mouse->position().toPoint();
        const int dx = m_currentPos.x() - m_previousPos.x();
        // The sum is signed, so it measures the net shift since the press: 10 to the right and 10
        // back count as 0.
        m_dragDistance += dx;
        m_previousPos = m_currentPos;
        if (mouse->buttons() == Qt::LeftButton)
            m_axle->scrollBy(dx);
        updateHoverText();
        update();
        for (CTimePanelItem* bar : std::as_const(m_bars))
            bar->update();
        break;
    }
    case QEvent::MouseButtonPress:
        m_previousPos = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_dragDistance = 0;
        break;
    case QEvent::MouseButtonRelease:
        // A release after a small net shift counts as a click. Only bars emit a time, as a release
        // on the axle names no row.
        if (std::abs(m_dragDistance) < kClickSlop) {
            if (auto* bar = qobject_cast<CTimePanelItem*>(watched); bar && m_bars.contains(bar))
                emit currentTimeChanged(bar->row(), m_axle->timeAtX(m_currentPos.x()));
        }
        break;
    case QEvent::Wheel: {
        // Only the sign matters: a notch of 120 gives 15 and zooms out, -120 gives -15 and zooms
        // in. Returning true keeps the wheel event from the watched widget.
        const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 8;
        if (steps > 0)
            m_axle->zoomOut();
        else
            m_axle->zoomIn();
        updateHoverText();
        update();
        for (CTimePanelItem* bar : std::as_const(m_bars))
            bar->update();
        return true;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void CTimePanel::enterEvent(QEnterEvent* event)
{
    m_mouseInside = true;
    QFrame::enterEvent(event);
}

void CTimePanel::leaveEvent(QEvent* event)
{
    m_mouseInside = false;
    update();
    QFrame::leaveEvent(event);
}

// Places the axle beside the name column and the tree below it; the lower bound of 0 avoids
// negative sizes in a very small panel.
void CTimePanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const int nameWidth = m_tree->columnWidth(0);
    m_axle->setGeometry(nameWidth, 0, std::max(0, width() - nameWidth), kAxisHeight);
    m_tree->setGeometry(0, kAxisHeight, width(), std::max(0, height() - kAxisHeight));
}

void CTimePanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(1, 1, width(), kAxisHeight), getSkinColor(kBandColourRole));
    painter.setPen(QColor(Qt::gray));
    painter.drawLine(0, kAxisHeight, width(), kAxisHeight);
    if (!m_mouseInside)
        return;
    painter.setPen(QPen(Qt::white, 1, Qt::DashDotLine));
    painter.drawText(m_currentPos.x() + 127, kAxisHeight, m_hoverText);
    // The stored position is relative to a bar or the axle, so the name column's width is added to
    // get the panel's x.
    const int x = m_currentPos.x() + m_tree->columnWidth(0);
    painter.drawLine(x, kAxisHeight, x, height());
}
