/*
 * Draws a tool button entirely by hand: a soft band, the icon, and two lines of text for titled
 * actions. An Enter or Leave event animates the fader property, its setter schedules a repaint,
 * and paintEvent turns the value into the strength of the light band. sizeHint reads the same
 * action properties as paintEvent, so the room asked for follows the lines to be drawn.
 */
#include "widgets/FancyToolButton.h"

#include "widgets/CStyleHelper.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

constexpr int kFadeMs = 125;
constexpr int kIconSide = 62;

// Keeps the family of the widget's font but replaces its size, so sizeHint and paintEvent work
// with the same line height.
QFont buttonFont(const QFont& base, bool bold)
{
    QFont font = base;
    font.setPointSizeF(CStyleHelper::fancyButtonFontSize());
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

} // namespace

FancyToolButton::FancyToolButton(QWidget* parent) : QToolButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void FancyToolButton::setFader(float value)
{
    m_fader = value;
    update();
}

void FancyToolButton::setForcedVisible(bool visible)
{
    // Set whichever way the caller decides: a button forced hidden also stays hidden when its
    // action becomes visible later.
    m_forcedVisible = true;
    setVisible(visible);
}

void FancyToolButton::actionChanged()
{
    if (m_forcedVisible)
        return;
    if (QAction* action = defaultAction())
        setVisible(action->isVisible());
}

void FancyToolButton::animateFader(float endValue)
{
    // Each enter and leave runs its own animation; the last one started finishes last.
    auto* animation = new QPropertyAnimation(this, "fader", this);
    animation->setDuration(kFadeMs);
    // Without a start value the animation begins at the fader's current value: a leave at 0.6
    // fades from 0.6 to 0 and does not jump to 1 first.
    animation->setEndValue(endValue);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool FancyToolButton::event(QEvent* event)
{
    // Enter and Leave end here, so QToolButton's own handling of these two does not run.
    if (event->type() == QEvent::Enter) {
        animateFader(1.0f);
        return false;
    }
    if (event->type() == QEvent::Leave) {
        animateFader(0.0f);
        return false;
    }
    return QToolButton::event(event);
}

QSize FancyToolButton::sizeHint() const
{
    QSize size = iconSize().expandedTo(QSize(64, 38));
    const QAction* action = defaultAction();
    if (!action || !action->property("titledAction").toBool())
        return size;
    const QFont bold = buttonFont(font(), true);
    const QFontMetrics metrics(bold);
    const int lineHeight = metrics.height();
    // With an icon size of 62 x 62 and 16-pixel lines, the height grows from 62 to 62 + 10 + 18 +
    // 18 = 108 when both texts are set.
    size.rheight() += 10;
    if (!action->property("heading").toString().isEmpty())
        size.rheight() += lineHeight + 2;
    const QString subtitle = action->property("subtitle").toString();
    if (!subtitle.isEmpty()) {
        // Only the subtitle widens the button, to 90 pixels or more; a heading too long for the
        // width is elided when painted.
        size.setWidth(std::max(metrics.horizontalAdvance(subtitle), 70) + 20);
        size.rheight() += lineHeight + 2;
    }
    return size;
}

void FancyToolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();

    // A soft band across the button: white while hovered, black while down or checked.
    auto band = [&painter, &r](const QColor& middle) {
        QLinearGradient gradient(r.topLeft(), r.topRight());
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(0.5, middle);
        gradient.setColorAt(1, Qt::transparent);
        painter.save();
        painter.fillRect(r, gradient);
        painter.setPen(QPen(gradient, 1.0));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.restore();
    };
    // Down or checked wins over hover, and a disabled button gets no light band. Half faded in,
    // the alpha is int(40 * 0.5) = 20 of 255.
    if (m_fader > 0 && isEnabled() && !isDown() && !isChecked())
        band(QColor(255, 255, 255, int(40 * m_fader)));
    else if (isDown() || isChecked())
        band(QColor(0, 0, 0, 50));

    const QAction* action = defaultAction();
    const bool titled = action && action->property("titledAction").toBool();
    const QString heading = titled ? action->property("heading").toString() : QString();
    const QString subtitle = titled ? action->property("subtitle").toString() : QString();
    const QFont plain = buttonFont(font(), false);
    const QFont bold = buttonFont(font(), true);
    const int lineHeight = QFontMetrics(bold).height();

    QRect iconArea = r;
    if (!heading.isEmpty())
        iconArea.setTop(iconArea.top() + lineHeight + 4);
    if (!subtitle.isEmpty())
        iconArea.setBottom(iconArea.bottom() - lineHeight - 4);
    QRect iconRect(0, 0, kIconSide, kIconSide);
    // The icon is centred in what the texts leave. In a button 108 high with 16-pixel lines and
    // both texts, rows 20 to 87 remain, the icon takes rows 23 to 84 and the heading starts at row
    // 3.
    iconRect.moveCenter(iconArea.center());
    CStyleHelper::paintIconWithShadow(icon(), iconRect, &painter, isEnabled() ? QIcon::Normal : QIcon::Disabled);

    if (!titled)
        return;
    const int textWidth = r.width() - 6;
    const QColor textColour = isEnabled() ? QColor(Qt::white) : QColor(Qt::gray);
    const QColor shadow(30, 30, 30, 80);
    if (!heading.isEmpty()) {
        painter.setFont(plain);
        const QString shown = QFontMetrics(plain).elidedText(heading, Qt::ElideMiddle, textWidth);
        const QRect line(r.left(), iconRect.top() - lineHeight - 4, r.width(), lineHeight);
        // The shadow goes first and one pixel lower, so the text lands on top of it.
        if (isEnabled()) {
            painter.setPen(shadow);
            painter.drawText(line.translated(0, 1), Qt::AlignCenter, shown);
        }
        painter.setPen(textColour);
        painter.drawText(line, Qt::AlignCenter, shown);
    }
    if (!subtitle.isEmpty()) {
        painter.setFont(plain);
        const QString shown = QFontMetrics(bold).elidedText(subtitle, Qt::ElideMiddle, textWidth);
        const QRect line(r.left(), iconRect.center().y() + iconRect.height() / 2 + 10, r.width(), lineHeight);
        if (isEnabled()) {
            painter.setPen(shadow);
            painter.drawText(line.translated(0, 1), Qt::AlignCenter, shown);
        }
        if (!icon().isNull()) {
            painter.setPen(textColour);
            painter.drawText(line, Qt::AlignCenter, shown);
        }
    }
}
