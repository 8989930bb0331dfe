#include "widgets/CItemProcessbarDelegate.h"

#include "ground/CSkin.h"
#include "widgets/ItemRoles.h"

#include <QPainter>

#include <algorithm>

namespace {

// Two pixels of the cell stay free on each side of the bar.
constexpr int kInset = 2;
// Below this (tenths of a percent) nothing has visibly happened yet: no percentage is shown.
constexpr int kShowPercentAbove = 10;

} // namespace

CItemProcessbarDelegate::CItemProcessbarDelegate(QObject* parent) : QItemDelegate(parent) {}

QString CItemProcessbarDelegate::cellText(const QString& text, int progress)
{
    if (progress <= kShowPercentAbove || progress == kFailed)
        return text;
    return text + QStringLiteral("(%1%)").arg(std::min(progress, kFull) / 10);
}

QRect CItemProcessbarDelegate::barRect(const QRect& cell, int progress)
{
    // The bar keeps two pixels free on the left and top and three on the right and bottom; a
    // value above the full one stays inside the cell instead of painting into the next.
    const int full = std::max(0, cell.width() - 5);
    const int height = std::max(0, cell.height() - 5);
    const int value = progress == kFailed ? kFull : std::clamp(progress, 0, kFull);
    const int width = static_cast<int>(static_cast<qint64>(full) * value / kFull);
    if (width <= 0 || height <= 0)
        return QRect();
    return QRect(cell.left() + kInset, cell.top() + kInset, width, height);
}

void CItemProcessbarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const int progress = index.data(ItemRole::UpgradeProgress).toInt();
    painter->save();
    // A selected row shows its selection under the bar, whatever the view's decoration setting.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    else
        drawBackground(painter, option, index);
    const QRect bar = barRect(option.rect, progress);
    if (!bar.isEmpty()) {
        const QColor colour = progress == kFailed
            ? CSkin::global().namedColor(QStringLiteral("#ProgressFailed"), QColor(220, 50, 47))
            : CSkin::global().namedColor(QStringLiteral("#ProgressDone"), QColor(76, 175, 80));
        painter->fillRect(bar, colour);
    }
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(option.rect, Qt::AlignCenter, cellText(index.data(Qt::DisplayRole).toString(), progress));
    painter->restore();
}
