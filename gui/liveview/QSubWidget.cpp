/*
 * Mouse events become signals according to the mode: PTZ mode sends a direction with type 0 when
 * it begins and type 1 when it ends, and region mode reports a growing rectangle from a timer and
 * the final one on release. Mouse positions arrive in area coordinates and are shifted by
 * m_surfacePos before they leave as region points, so layoutFrame must keep that offset in step
 * with the surface. Playing and active states are asked of the tile each time. Resizing sets both
 * the centre and dead zone used for directions and the surface's place.
 */
#include "liveview/QSubWidget.h"

#include "liveview/CTileToolBar.h"
#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWidget.h"
#include "ground/CSkin.h"

#include <QCloseEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Slopes between the eight sectors, from the same rounded π the direction table was drawn with.
const double kPi = 3.1415926;
// The sector borders lie at 22.5 and 67.5 degrees, with slopes of about 0.414 and 2.414.
const double kTan1 = std::tan(kPi / 8);
const double kTan3 = std::tan(3 * kPi / 8);

// Indexed by direction code, with the centre at 0, so the order must match what directionOf
// returns.
const char* const kCursorImages[] = {
    ":/resources/images/ptzcenter.png",   ":/resources/images/ptzup.png",      ":/resources/images/ptzdown.png",
    ":/resources/images/ptzleft.png",     ":/resources/images/ptzright.png",   ":/resources/images/ptzleftup.png",
    ":/resources/images/ptzleftdown.png", ":/resources/images/ptzrightup.png", ":/resources/images/ptzrightdown.png",
};

} // namespace

QSubWidget::QSubWidget(CVideoWidget* tile, int index) : QFrame(tile), m_tile(tile), m_index(index)
{
    setObjectName(QStringLiteral("CSubWidget"));
    m_frame = new CVideoFrame(this);
    m_frame->setMouseTracking(true);
    m_frame->installEventFilter(this);
    // The surface's number is what the player draws into and what names the tile.
    m_handle = reinterpret_cast<void*>(static_cast<quintptr>(m_frame->surfaceId()));
    // Hover moves must reach the area too, so the PTZ cursor follows the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    connect(&m_hideTimer, &QTimer::timeout, this, &QSubWidget::onTimeOut);

    m_toolBar = new CTileToolBar(this);
    m_toolBar->setStyleSheet(QStringLiteral("QToolButton{background:transparent;}"));
    m_toolBar->hide();
    m_toolBar->setFixedHeight(20);
    m_toolBar->setWindowFlags(m_toolBar->windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_toolBar->setCursor(Qt::ArrowCursor);
    // Until the first layout, the surface counts as lying directly below the bar.
    m_surfacePos = QPoint(0, m_toolBar->height());
}

QSubWidget::~QSubWidget() = default;

// Positive dy points down, as in widget coordinates. For (100, -30), 30 is below 41.4, so the
// result is 4; for (100, -60), 60 lies between 41.4 and 241.4, so it is 7. An offset of (0, 0)
// would give 3, which is why the caller tests the dead zone first.
int QSubWidget::directionOf(int dx, int dy)
{
    if (dy == 0)
        return dx > 0 ? 4 : 3;
    if (dx == 0)
        return dy > 0 ? 2 : 1;
    const double a = std::abs(dx);
    const double b = std::abs(dy);
    if (b < a * kTan1)
        return dx > 0 ? 4 : 3;
    if (b > a * kTan3)
        return dy > 0 ? 2 : 1;
    if (dx > 0)
        return dy > 0 ? 8 : 7;
    return dy > 0 ? 6 : 5;
}

void QSubWidget::setMessage(const QString& text)
{
    m_message = text;
    update();
}

// The text only decides whether to hide the surface; the words painted come from setMessage. An
// empty text does not uncover a covered area.
void QSubWidget::cover(const QString& text)
{
    if (!text.isEmpty() && !m_covered) {
        m_covered = true;
        m_frame->hide();
    }
    update();
}

void QSubWidget::uncover()
{
    m_covered = false;
    m_frame->show();
    update();
}

// The two modes exclude each other, and a new mode replaces the old one at once.
void QSubWidget::setMouseMode(int mode)
{
    m_ptzMode = mode == 1;
    m_regionMode = mode != 0 && mode != 1;
}

void QSubWidget::clearMouseMode()
{
    m_ptzMode = false;
    m_regionMode = false;
    update();
}

void QSubWidget::setKeepProportion(bool keep)
{
    if (keep == m_keepProportion)
        return;
    m_keepProportion = keep;
    layoutFrame();
}

// Turning this off leaves the ratio last used in place, without a new layout.
void QSubWidget::setFollowRatio(bool follow)
{
    m_followRatio = follow;
    if (follow) {
        m_ratio = m_pictureRatio;
        layoutFrame();
    }
}

// The picture's ratio is remembered even while it is not followed, so setFollowRatio(true) can
// apply it later.
void QSubWidget::setNativeRatio(double ratio)
{
    if (m_followRatio) {
        m_ratio = ratio;
        layoutFrame();
    }
    m_pictureRatio = ratio;
}

// While the picture's ratio is followed, the next setNativeRatio replaces this value.
void QSubWidget::setRatio(double ratio)
{
    m_ratio = ratio;
    layoutFrame();
}

// Returns the surface's rectangle inside this area, unlike the QWidget function of the same name.
// The pointer may be null when the screen position is not needed.
QRect QSubWidget::frameGeometry(QPoint* globalTopLeft) const
{
    if (globalTopLeft)
        *globalTopLeft = m_frame->mapToGlobal(QPoint(0, 0));
    return m_frame->geometry();
}

void QSubWidget::setZoomRect(int left, int top, int right, int bottom)
{
    m_zoom[0] = left;
    m_zoom[1] = top;
    m_zoom[2] = right;
    m_zoom[3] = bottom;
}

void QSubWidget::zoomRect(int* left, int* top, int* right, int* bottom) const
{
    *left = m_zoom[0];
    *top = m_zoom[1];
    *right = m_zoom[2];
    *bottom = m_zoom[3];
}

// Keeps a 4:3 shape: a width of 400 asks for a height of 300.
int QSubWidget::heightForWidth(int width) const
{
    return static_cast<int>(width * 0.25 * 3);
}

void QSubWidget::setFloating(bool floating)
{
    if (floating) {
        // The screen position is taken before the flags change, since a top-level window is moved
        // in screen coordinates. Changing the flags hides the widget, so both branches show it
        // again.
        const QPoint topLeft = mapToGlobal(QPoint(0, 0));
        setWindowFlags(Qt::Window);
        move(topLeft);
        showNormal();
        m_floating = true;
    } else {
        setWindowFlags(Qt::Widget);
        show();
        m_floating = false;
    }
    emit floatingChanged(m_floating);
}

bool QSubWidget::isPlaying() const
{
    return m_tile && m_tile->isPlaying();
}

bool QSubWidget::isActive() const
{
    return m_tile && m_tile->isActive();
}

void QSubWidget::showState()
{
    const bool playing = isPlaying();
    m_toolBar->setVisible(playing);
    if (isActive())
        m_toolBar->raise();
    if (!playing)
        m_frame->update();
    update();
}

// The bar stays while the left button is held or the tile is not active.
void QSubWidget::onTimeOut()
{
    if (!m_pressed && isActive()) {
        m_hideTimer.stop();
        if (m_toolBar->isVisible())
            m_toolBar->hide();
    }
}

void QSubWidget::resizeEvent(QResizeEvent* event)
{
    // A collapsed area still keeps a centre and divisors above zero.
    m_halfWidth = std::max(1, width() / 2);
    m_halfHeight = std::max(1, height() / 2);
    // The dead zone reaches a fifth of the way from the centre to each edge: an area 500 wide has
    // a half of 250 and ignores up to 50 pixels to either side.
    m_deadWidth = m_halfWidth / 5;
    m_deadHeight = m_halfHeight / 5;
    layoutFrame();
    QFrame::resizeEvent(event);
}

// Without a kept proportion, or with a ratio of 0, the surface fills everything below the bar.
void QSubWidget::layoutFrame()
{
    const int areaWidth = width();
    const int areaHeight = height();
    const int bar = m_toolBar->height();
    const int below = areaHeight - bar;
    QRect placed(0, bar, areaWidth, below);
    if (m_keepProportion && m_ratio > 0) {
        // Full height is tried first. An area of 500 x 320 with a bar of 20 and a ratio of 1.5
        // gives 450 x 300, centred at x = 25.
        const int w = static_cast<int>(below * m_ratio);
        if (w <= areaWidth) {
            placed = QRect((areaWidth - w) / 2, bar, w, below);
        } else {
            const int h = static_cast<int>(areaWidth / m_ratio);
            placed = QRect(0, bar + (areaHeight - h) / 2, areaWidth, h - bar);
        }
    }
    // The surface never gets an empty size, however small the tile becomes.
    placed.setWidth(std::max(1, placed.width()));
    placed.setHeight(std::max(1, placed.height()));
    m_frame->setGeometry(placed);
    // toSurface subtracts this corner, so it must change together with the geometry.
    m_surfacePos = placed.topLeft();
}

void QSubWidget::paintEvent(QPaintEvent* event)
{
    if (isPlaying()) {
        // Where the surface, fitted to the picture's proportion, leaves room in the area: bars
        // as black as those the player paints beside a picture, not the tile behind the area.
        QPainter bars(this);
        bars.fillRect(event->rect(), Qt::black);
    }
    // The painter for the bars has gone out of scope by now; a widget can have only one active
    // painter at a time.
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The picture keeps 2 pixels free on each side, so an area of 4 pixels or less has no room for
    // it. Areas of kind 5 do without it.
    if (m_areaKind != 5 && !isPlaying() && width() > 4 && height() > 4) {
        QPixmap idle(getSkinPath() + QStringLiteral("/icons/wnd_backgroud.png"));
        if (!idle.isNull())
            painter.drawPixmap(QPointF(2.0, 2.0),
                               idle.scaled(width() - 4, height() - 4, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    // The tile's text lies over the idle picture, or it could never be read.
    if (!m_message.isEmpty()) {
        QFont font = painter.font();
        // The text grows with the tile: 500 pixels wide gives 20 points. The lower limit keeps
        // very narrow tiles from asking for size 0, which QFont rejects.
        font.setPointSize(std::max(1, width() / 25));
        // A weight between DemiBold (600) and Bold (700).
        font.setWeight(static_cast<QFont::Weight>(630));
        painter.setFont(font);
        // The skin's text colour: the idle picture is dark in one skin and light in another.
        painter.setPen(CSkin::global().namedColor(QStringLiteral("#StaticText"), Qt::white));
        // Wrapped: a reason of several words stays readable in a small tile.
        painter.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextWordWrap, m_message);
    }
}

void QSubWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Activation goes out before any PTZ command, so listeners connected directly handle it
        // first.
        emit action(this);
        if (m_ptzMode) {
            // The direction comes from earlier hover moves. It is stored as the running command so
            // that the release can end the same one.
            m_commanded = m_direction;
            emit sig_sendPtzCommand(m_direction, 0);
        } else if (m_regionMode) {
            m_start = event->position().toPoint();
            // (0, 0) marks a drag that has not moved yet; the timer and the release both test for
            // it.
            m_current = QPoint(0, 0);
            if (m_selectionTimer == 0)
                m_selectionTimer = startTimer(10);
        }
    } else if (event->button() == Qt::RightButton) {
        emit sig_rightBtnClick();
    }
    QFrame::mousePressEvent(event);
}

void QSubWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    const int y = event->position().toPoint().y();
    if (m_ptzMode) {
        // Positions outside still arrive while a held button grabs the mouse. The running
        // direction is ended and both codes return to 0, so coming back with the button held
        // starts a new command.
        if (x < 0 || y < 0 || x > 2 * m_halfWidth || y > 2 * m_halfHeight) {
            setDirectionCursor(-1);
            emit sig_sendPtzCommand(m_commanded, 1);
            m_direction = 0;
            m_commanded = 0;
            return;
        }
        const int dx = x - m_halfWidth;
        const int dy = y - m_halfHeight;
        const int direction = (std::abs(dx) <= m_deadWidth && std::abs(dy) <= m_deadHeight) ? 0 : directionOf(dx, dy);
        m_direction = direction;
        setDirectionCursor(direction);
        // While pressed, a change of sector ends the old direction before it starts the next: from
        // 4 to 7 it sends (4, 1), then (7, 0). Moving into the dead zone sends only (4, 1), and
        // nothing more follows until the pointer leaves it.
        if ((m_direction != m_commanded || m_commanded == 0) && m_pressed) {
            if (m_commanded > 0) {
                emit sig_sendPtzCommand(m_commanded, 1);
                m_commanded = m_direction;
            }
            if (m_direction > 0) {
                emit sig_sendPtzCommand(m_direction, 0);
                m_commanded = m_direction;
            }
        }
        return;
    }
    // A drag beyond the area is held at its edge, so it still selects up to the border.
    if (m_regionMode && m_pressed)
        m_current = QPoint(std::clamp(x, 0, 2 * m_halfWidth), std::clamp(y, 0, 2 * m_halfHeight));
    QFrame::mouseMoveEvent(event);
}

void QSubWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        if (m_selectionTimer != 0) {
            killTimer(m_selectionTimer);
            m_selectionTimer = 0;
        }
        if (m_ptzMode) {
            emit sig_sendPtzCommand(m_commanded, 1);
            m_commanded = 0;
        } else if (m_regionMode) {
            const QPoint s = toSurface(m_start);
            const QPoint c = toSurface(m_current);
            // A press without a move, or one that moved less than 5 pixels on both axes, counts as
            // a click and selects nothing. From (100, 100), ending at (104, 103) is dropped, while
            // (105, 100) is reported.
            if (m_current == QPoint(0, 0) || (std::abs(s.x() - c.x()) < 5 && std::abs(s.y() - c.y()) < 5))
                return;
            emit sig_selectRegion(m_handle, s, c, width(), height());
            m_start = m_current = QPoint(0, 0);
            // Equal corners replace the last rectangle the timer reported with an empty one.
            emit sig_RectanglePoint(m_handle, toSurface(QPoint(0, 0)), toSurface(QPoint(0, 0)));
        }
    }
    QFrame::mouseReleaseEvent(event);
}

void QSubWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit DoubleClickVideoWidget(m_index);
    QFrame::mouseDoubleClickEvent(event);
}

// A move brings back the bar of the active, playing tile after onTimeOut has hidden it.
void QSubWidget::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    if (isActive() && isPlaying())
        m_toolBar->show();
}

// The rectangle is repeated every 10 ms while the button is held, even if the pointer rests. Other
// timers belong to the base class.
void QSubWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_selectionTimer) {
        QFrame::timerEvent(event);
        return;
    }
    if (m_pressed && m_current.x() > 0 && m_current.y() > 0)
        emit sig_RectanglePoint(m_handle, toSurface(m_start), toSurface(m_current));
}

void QSubWidget::closeEvent(QCloseEvent* event)
{
    // Closing a floating area puts it back into its tile rather than destroying the tile's surface.
    if (m_floating) {
        event->ignore();
        setFloating(false);
        return;
    }
    QFrame::closeEvent(event);
}

void QSubWidget::setDirectionCursor(int direction)
{
    // The range check guards the picture table; the move handler passes -1 to get the plain arrow.
    if (direction < 0 || direction > 8) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const QPixmap image(QString::fromLatin1(kCursorImages[direction]));
    // A picture that fails to load falls back to the arrow; otherwise the hot spot is its centre.
    if (image.isNull())
        setCursor(Qt::ArrowCursor);
    else
        setCursor(QCursor(image, image.width() / 2, image.height() / 2));
}
