/*
 * Owns a list of layout items and flows them into rows. One routine, placeItems, does the walk
 * both for setGeometry, which moves the items, and for heightForWidth, which only measures, so the
 * promised height matches the placement. Gaps come from the layout's own spacing, then its parent,
 * then a widget's style.
 */
#include "widgets/FlowLayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    // A margin of -1 leaves the choice to QLayout, which then takes the margins from the parent
    // widget's style.
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing) : m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, and the base class cannot reach this list to delete them. The
    // widgets behind the items are not deleted here.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// The caller owns the item it gets back; an index out of range gives null, which ends the
// destructor's loop.
QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    // Each item may stand alone in a row, so the largest minimum counts, not the sum: 80 x 20 and
    // 50 x 30 need 80 x 30 plus margins.
    QSize size(0, 0);
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    placeItems(rect, false);
}

int FlowLayout::heightForWidth(int width) const
{
    return placeItems(QRect(0, 0, width, 0), true);
}

int FlowLayout::horizontalGap() const
{
    return m_hSpacing >= 0 ? m_hSpacing : spacingFromParent(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalGap() const
{
    return m_vSpacing >= 0 ? m_vSpacing : spacingFromParent(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::spacingFromParent(QStyle::PixelMetric metric) const
{
    QObject* owner = parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    // A layout's parent is either a widget or another layout, which makes this cast valid.
    return static_cast<QLayout*>(owner)->spacing();
}

// The gap after `item` when the layout has none of its own: its widget's style decides, and an
// item without a widget (a spacer) takes the style of the widget the layout belongs to.
int FlowLayout::itemGap(const QLayoutItem* item, Qt::Orientation orientation) const
{
    const int gap = orientation == Qt::Horizontal ? horizontalGap() : verticalGap();
    if (gap != -1)
        return gap;
    const QWidget* widget = item->widget();
    const QWidget* styled = widget ? widget : parentWidget();
    if (!styled)
        return 0;
    return styled->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, orientation, nullptr,
                                          styled);
}

int FlowLayout::placeItems(const QRect& rect, bool testOnly) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        const int gx = itemGap(item, Qt::Horizontal);
        const int gy = itemGap(item, Qt::Vertical);
        const QSize hint = item->sizeHint();
        // nextX includes the gap after the item, which the test takes off again. In an area from 0
        // to 99 with gap 10, two items 45 wide give 110 - 10 - 1 = 99 and share the row; a second
        // one 46 wide gives 100 and wraps. An item too wide for any row stays in the row it
        // begins.
        int nextX = x + hint.width() + gx;
        // Wrap only when the item would really pass the right edge: one that ends exactly on it fits.
        if (nextX - gx - 1 > area.right() && rowHeight > 0) {
            x = area.x();
            y = y + rowHeight + gy;
            nextX = x + hint.width() + gx;
            rowHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // y started below the top margin, so only the bottom one is added.
    return y + rowHeight - rect.y() + margins.bottom();
}
