/*
 * Switches a frameless window between a narrow handle and a wide translucent strip. Mouse movement
 * stops any fade and expands it at once; leaving it starts a fade that runs the "fader" property
 * down to 0, and only the end of that fade collapses it. Painting reads the same fader and
 * collapsed flag, and each resize is followed by docking, because the position depends on the
 * size.
 */
#include "liveview/CFancyTabBar.h"

#include "liveview/SideBar.h"

#include <QPainter>
#include <QPropertyAnimation>

CFancyTabBar::CFancyTabBar(QWidget* parent) : QFrame(parent)
{
    // The animation finds the property by this name at run time, so the string must match the
    // Q_PROPERTY in the header.
    m_animation = new QPropertyAnimation(this, "fader", this);
    m_animation->setDuration(SideBar::kFadeMs);
    m_animation->setEndValue(0.0f);
    connect(m_animation, &QPropertyAnimation::finished, this, qOverload<>(&CFancyTabBar::onAnimationFinished));
    resize(kCollapsedWidth, kHeight);
    // Without tracking, moves arrive only while a button is held, and hovering would not expand
    // the strip.
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

QSize CFancyTabBar::sizeHint() const { return {m_collapsed ? kCollapsedWidth : kExpandedWidth, kHeight}; }

void CFancyTabBar::setFader(float value)
{
    m_fader = value;
    update();
}

void CFancyTabBar::dock()
{
    if (m_anchor)
        move(SideBar::dockPosition(m_anchor, size()));
}

// Only an animated collapse is delayed: it returns early and leaves the flag and the size to
// onAnimationFinished. A locked strip turns the request into an expand.
void CFancyTabBar::setCollapsed(bool collapse, bool animate)
{
    if (m_locked)
        collapse = false;
    if (!animate) {
        m_animation->stop();
        m_fader = 1.0f;
    } else if (collapse) {
        m_animation->setStartValue(m_fader);
        m_animation->start();
        return;
    }
    m_collapsed = collapse;
    m_fader = 1.0f;
    resize(sizeHint());
    dock();
    update();
}

void CFancyTabBar::onAnimationFinished(bool bAuto)
{
    // Stopping the animation does not emit finished, so a fade interrupted by the mouse never gets
    // here.
    if (bAuto && m_fader == 0.0f)
        m_collapsed = true;
    // Back to full opacity, or the handle would be painted invisible.
    m_fader = 1.0f;
    resize(sizeHint());
    dock();
}

void CFancyTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_fader);
    if (m_collapsed) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Nothing erases the background (WA_NoSystemBackground), so the old strip is cleared here
        // before the arrow is drawn.
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawPixmap(1, height() / 2, SideBar::arrowPicture());
        return;
    }
    // The fader counts twice, as painter opacity and in the alpha: at 0.5 the colour has alpha 40
    // and is drawn at half of that.
    painter.fillRect(rect(), QColor(100, 100, 100, static_cast<int>(m_fader * 80)));
}

void CFancyTabBar::mouseMoveEvent(QMouseEvent* event)
{
    m_animation->stop();
    m_fader = 1.0f;
    m_collapsed = false;
    resize(sizeHint());
    dock();
    update();
    emit mouseEnter();
    QFrame::mouseMoveEvent(event);
}

void CFancyTabBar::leaveEvent(QEvent* event)
{
    if (!m_locked) {
        m_animation->setStartValue(m_fader);
        m_animation->start();
    }
    QFrame::leaveEvent(event);
}
