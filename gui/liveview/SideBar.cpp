/*
 * Draws a column of checkable items at the right edge of an anchor widget and opens the two shared
 * panels to its left. A press toggles an item's action, whose toggled signal shows or hides its
 * panel; a hidden panel unchecks the item again through eventFilter. Leaving the bar starts a fade
 * of m_fader, and moving over it cancels the fade and expands the bar. After a change of
 * m_collapsed the size must be set before docking, because sizeHint reads that flag and the
 * position depends on the size.
 */
#include "liveview/SideBar.h"

#include "liveview/CColorControlWidget.h"
#include "liveview/CPtzCtrlPanel.h"
#include "ground/CSkin.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

// The two panels of all bars. They are no bar's children: the first bar may go while others
// still show them. They go with the last bar.
struct SharedPanels {
    // Raised by each constructor and lowered by each destructor; at zero the panels are deleted.
    int bars = 0;
    // A QPointer turns null when its panel is deleted, so the next bar to be built can tell that
    // it needs a new one.
    QPointer<CPtzCtrlPanel> ptz;
    QPointer<CColorControlWidget> color;
};

SharedPanels& shared()
{
    static SharedPanels panels;
    return panels;
}

} // namespace

SideBar::SideBar(QWidget* parent) : QFrame(parent)
{
    m_animation = new QPropertyAnimation(this, "fader", this);
    m_animation->setDuration(kFadeMs);
    // Only the end is fixed here; each run sets its start from the current fader.
    m_animation->setEndValue(0.0f);
    connect(m_animation, &QPropertyAnimation::finished, this, qOverload<>(&SideBar::onAnimationFinished));
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
    setWindowOpacity(0.9);

    SharedPanels& panels = shared();
    ++panels.bars;
    if (!panels.ptz) {
        panels.ptz = new CPtzCtrlPanel;
        panels.ptz->hide();
    }
    if (!panels.color) {
        panels.color = new CColorControlWidget;
        panels.color->hide();
    }
    // Every bar watches both panels, so a panel hidden through one bar is unchecked in the others
    // too.
    panels.ptz->installEventFilter(this);
    panels.color->installEventFilter(this);

    // The order matters: eventFilter takes item 0 for the PTZ panel and item 1 for the colour
    // panel.
    connect(addItem(tr("PTZ")), &QAction::toggled, this, &SideBar::onPTZContral);
    connect(addItem(tr("VideoColor")), &QAction::toggled, this, &SideBar::onColorContral);
    // Sized after the items are added, since the height follows from their number.
    resize(sizeHint());
}

SideBar::~SideBar()
{
    SharedPanels& panels = shared();
    if (--panels.bars > 0)
        return;
    delete panels.ptz;
    delete panels.color;
}

CPtzCtrlPanel* SideBar::ptzPanel()
{
    return shared().ptz;
}
CColorControlWidget* SideBar::colorPanel()
{
    return shared().color;
}

QAction* SideBar::addItem(const QString& text, const QIcon& icon)
{
    auto* action = new QAction(icon, text, this);
    return addItem(action);
}

// Every item is made checkable, because a press toggles it. An action passed in keeps the parent
// it has.
QAction* SideBar::addItem(QAction* action)
{
    action->setCheckable(true);
    m_actions.append(action);
    update();
    return action;
}

QSize SideBar::sizeHint() const
{
    const int height = static_cast<int>(m_actions.size()) * kItemHeight;
    // A collapsed strip is never taller than its anchor.
    if (m_collapsed)
        return {kCollapsedWidth, m_anchor ? qMin(height, m_anchor->height()) : height};
    return {kExpandedWidth, height};
}

void SideBar::setFader(float value)
{
    m_fader = value;
    update();
}

// Painting and hit testing share this value, so they agree on where items lie. It turns negative
// when the bar is shorter than its items, which then overflow evenly at both ends.
int SideBar::itemsTop() const
{
    return height() / 2 - static_cast<int>(m_actions.size()) * kItemHeight / 2;
}

QAction* SideBar::itemAt(const QPoint& point) const
{
    const int top = itemsTop();
    for (int i = 0; i < m_actions.size(); ++i) {
        if (QRect(0, top + i * kItemHeight, width(), kItemHeight).contains(point))
            return m_actions[i];
    }
    return nullptr;
}

// Gives screen coordinates at the anchor's right edge, centred vertically. An anchor of 800 x 600
// and a size of 60 x 200 give an offset of (740, 200); a bar larger than the anchor starts at the
// anchor's left or top edge.
QPoint SideBar::dockPosition(const QWidget* anchor, const QSize& size)
{
    const QPoint origin = anchor->mapToGlobal(QPoint(0, 0));
    return origin + QPoint(qMax(0, anchor->width() - size.width()), qMax(0, (anchor->height() - size.height()) / 2));
}

QPixmap SideBar::arrowPicture()
{
    return QPixmap(getSkinPath() + QStringLiteral("/buttons/arrow_left.png"));
}

void SideBar::dock()
{
    if (!m_anchor)
        return;
    const QPoint at = dockPosition(m_anchor, size());
    if (at != pos())
        move(at);
}

// A locked bar turns a request to collapse into one to expand. An animated collapse only starts
// the fade and returns, leaving the size unchanged for now; the other cases take effect at once.
void SideBar::setCollapsed(bool collapse, bool animate)
{
    if (m_locked)
        collapse = false;
    if (!m_locked && collapse && m_collapsed)
        return;
    if (!animate) {
        m_animation->stop();
        m_fader = 1.0f;
    } else if (collapse) {
        // The strip collapses when the fade ends.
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

void SideBar::onAnimationFinished(bool bAuto)
{
    // The collapse skips animation, or it would start another fade. If the bar is locked,
    // setCollapsed keeps it expanded.
    if (bAuto && m_fader == 0.0f)
        setCollapsed(true, false);
    // Full opacity is restored, so the bar is not left transparent when it is next painted.
    m_fader = 1.0f;
    resize(sizeHint());
    dock();
    update();
}

void SideBar::onPTZContral(bool bShow)
{
    CPtzCtrlPanel* panel = ptzPanel();
    if (!panel)
        return;
    if (!bShow) {
        panel->hide();
        return;
    }
    // Shown first: a panel centres itself when it is shown.
    panel->show();
    // The panel's right edge meets the bar's left edge.
    panel->move(mapToGlobal(QPoint(0, 0)) - QPoint(panel->width(), 0));
}

void SideBar::onColorContral(bool bShow)
{
    CColorControlWidget* panel = colorPanel();
    if (!panel)
        return;
    if (!bShow) {
        panel->hide();
        return;
    }
    panel->show();
    // Placed one item lower than the PTZ panel, level with the top of the second item in a bar
    // exactly as tall as its items.
    panel->move(mapToGlobal(QPoint(0, 0)) + QPoint(-panel->width(), kItemHeight));
}

bool SideBar::eventFilter(QObject* watched, QEvent* event)
{
    // However a panel was hidden (its own close button too), its item no longer shows checked.
    if (event->type() == QEvent::Hide) {
        const int item = watched == ptzPanel() ? 0 : watched == colorPanel() ? 1 : -1;
        // Unchecking emits toggled, which hides the panel again; it is already hidden, so the
        // chain ends there.
        if (item >= 0 && item < m_actions.size())
            m_actions[item]->setChecked(false);
    }
    return QFrame::eventFilter(watched, event);
}

void SideBar::paintEvent(QPaintEvent* event)
{
    // With nothing drawn on its translucent background, the bar is invisible until the pointer
    // enters.
    if (!m_hovered)
        return;
    QPainter painter(this);
    if (m_collapsed) {
        painter.drawPixmap(1, height() / 2, arrowPicture());
        return;
    }
    // Every colour shares this alpha, so all parts fade together: a fader of 1 gives 200 and 0.5
    // gives 100.
    const int a = static_cast<int>(m_fader * 200);
    QFont font(QStringLiteral("Helvetica Neue"));
    painter.setFont(font);
    const QRect area = event->rect();
    painter.fillRect(area, QColor(125, 125, 125, a));
    painter.setPen(QColor(125, 125, 125, a));
    painter.drawLine(area.topRight(), area.bottomRight());

    const int top = itemsTop();
    for (int i = 0; i < m_actions.size(); ++i) {
        const QAction* action = m_actions[i];
        const QRect band(0, top + i * kItemHeight, width(), kItemHeight);
        if (action->isChecked()) {
            painter.fillRect(band, QColor(19, 19, 19, a));
            painter.setPen(QColor(9, 9, 9, a));
            painter.drawLine(band.topLeft(), band.topRight());
        } else {
            painter.setPen(QColor(15, 15, 15, a));
            painter.drawLine(band.topLeft(), band.topRight());
            painter.setPen(QColor(55, 55, 55, a));
            painter.drawLine(band.topLeft() + QPoint(0, 1), band.topRight() + QPoint(0, 1));
        }
        // Each band draws only its top edge, so the last one must also close the column at the
        // bottom.
        if (i == m_actions.size() - 1) {
            painter.setPen(QColor(15, 15, 15, a));
            painter.drawLine(band.bottomLeft() - QPoint(0, 1), band.bottomRight() - QPoint(0, 1));
            painter.setPen(QColor(55, 55, 55, a));
            painter.drawLine(band.bottomLeft(), band.bottomRight());
        }
        action->icon().paint(&painter, QRect(band.left(), band.top(), band.width(), 40), Qt::AlignCenter, QIcon::Normal,
                             QIcon::Off);
        painter.setPen(action->isChecked() ? QColor(255, 255, 255, a) : QColor(217, 217, 217, a));
        painter.drawText(QRect(band.left(), band.top() + 40, band.width(), 14), Qt::AlignCenter, action->text());
    }
}

// Any move over the bar ends a running fade and expands the strip at once, without going through
// setCollapsed.
void SideBar::mouseMoveEvent(QMouseEvent* event)
{
    m_animation->stop();
    m_fader = 1.0f;
    m_collapsed = false;
    resize(sizeHint());
    dock();
    update();
    QFrame::mouseMoveEvent(event);
}

void SideBar::mousePressEvent(QMouseEvent* event)
{
    m_pressed = itemAt(event->position().toPoint());
    if (m_pressed) {
        // Toggled before the signal, so listeners of itemPressed see the new checked state.
        m_pressed->toggle();
        emit itemPressed(m_pressed);
    }
    update();
}

void SideBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = nullptr;
    // Reports the item under the pointer at release, which may differ from the one pressed.
    if (QAction* action = itemAt(event->position().toPoint()))
        emit itemClicked(action);
    update();
}

void SideBar::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QFrame::enterEvent(event);
}

void SideBar::leaveEvent(QEvent* event)
{
    // A locked bar does not fade. Otherwise the fade starts at the current opacity, which avoids a
    // jump.
    if (!m_locked) {
        m_animation->setStartValue(m_fader);
        m_animation->start();
    }
    // Left towards the panels beside it, the bar stays painted; left the other way, it hides.
    m_hovered = QCursor::pos().x() < mapToGlobal(QPoint(width(), 0)).x();
    update();
    QFrame::leaveEvent(event);
}
