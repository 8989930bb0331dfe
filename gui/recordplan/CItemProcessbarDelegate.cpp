/*
 * Paints a table cell as a progress bar with the cell's text centred over it. The progress comes
 * from the model under ItemRole::UpgradeProgress; paint() passes it to barRect() for the filled
 * area and to cellText() for the wording, and both treat kFailed as a state of its own, not as an
 * amount.
 */
#include "recordplan/CItemProcessbarDelegate.h"

#include "shell/CSkin.h"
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

// Progress counts tenths of a percent and the division drops the remainder: 10 leaves the text
// bare, 11 adds "(1%)", 259 adds "(25%)". Values above kFull are shown as kFull.
QString CItemProcessbarDelegate::cellText(const QString& text, int progress)
{
    if (progress <= kShowPercentAbove || progress == kFailed)
        return text;
    return text + QStringLiteral("(%1%)").arg(std::min(progress, kFull) / 10);
}

// A failure fills the whole inner cell and is tested first, because the clamp below would turn
// kFailed into an ordinary amount.
QRect CItemProcessbarDelegate::barRect(const QRect& cell, int progress)
{
    const QRect inner = cell.adjusted(kInset, kInset, -kInset, -kInset);
    if (progress == kFailed)
        return inner;
    const int value = std::clamp(progress, 0, kFull);
    // Multiplied in 64 bits so a wide cell cannot overflow, and before dividing so the fraction is
    // not lost. A cell of four pixels or less gives no width, hence an empty rectangle that
    // paint() skips.
    const int width = static_cast<int>(static_cast<qint64>(cell.width() - 2 * kInset) * value / kFull);
    if (width <= 0)
        return QRect();
    return QRect(inner.left(), inner.top(), width, inner.height());
}

// The order matters: background, bar, then text, so the text stays readable on top. An index
// without progress data reads as 0 and gets plain centred text.
void CItemProcessbarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const int progress = index.data(ItemRole::UpgradeProgress).toInt();
    painter->save();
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
