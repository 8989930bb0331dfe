#include "shell/CDesktopInfoTipWidget.h"

#include "ground/CSkin.h"
#include "shell/COrvaneMainWidget.h"
#include "widgets/CWindowDragger.h"
#include "widgets/CWindowPlacement.h"

#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QStyle>

#include <algorithm>

namespace {

// Between the tip and the window it stands beside, and between the tip and the screen's edge.
constexpr int kTipGap = 10;
// From the desktop's edges, where the tip stands when the window leaves it no better place.
constexpr int kDesktopCornerMargin = 40;

} // namespace

CDesktopInfoTipWidget::CDesktopInfoTipWidget(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("DesktopInfoTipWidget"));
    setWindowOpacity(0.85);
    resize(141, 45);
    // The tip is all labels: a left drag of any point moves it.
    CWindowDragger::install(this, CWindowDragger::GripAnywhere);

    m_movieLabel = new QLabel(this);
    m_movieLabel->setObjectName(QStringLiteral("DesktopInfoForwordMovie"));
    m_movieLabel->setAlignment(Qt::AlignCenter);
    m_movieLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_countLabel = new QLabel(QStringLiteral("0"), this);
    m_countLabel->setObjectName(QStringLiteral("DesktopInfoLabel"));
    m_countLabel->setAlignment(Qt::AlignCenter);
    m_countLabel->setFont(QFont(QStringLiteral("Arial"), 28, QFont::Bold));
    m_countLabel->setProperty(kAlarmProperty, false);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    grid->addWidget(m_movieLabel, 0, 0);
    grid->addWidget(m_countLabel, 0, 1);

    m_movie = new QMovie(getSkinPath() + QStringLiteral("/image/alarmtip.gif"), QByteArray(), this);
    m_movie->start();
    const int frameHeight = m_movie->currentPixmap().height();
    m_movie->stop();
    m_movieLabel->setMovie(m_movie);
    // Without the picture the tip keeps the form's height rather than folding to nothing.
    if (frameHeight > 0)
        setFixedHeight(frameHeight);
    setToolTip(tr("Double click to see the messages"));
    onUpdateUnprocessedInfoNum(0, 0);
}

void CDesktopInfoTipWidget::onUpdateUnprocessedInfoNum(int, int unprocessed)
{
    // The skin's style sheet colours the count by this property (red while alarms wait); a
    // palette would be overridden by the application's style sheet.
    const bool alarm = unprocessed > 0;
    if (m_countLabel->property(kAlarmProperty).toBool() != alarm) {
        m_countLabel->setProperty(kAlarmProperty, alarm);
        m_countLabel->style()->unpolish(m_countLabel);
        m_countLabel->style()->polish(m_countLabel);
    }
    m_countLabel->setText(QString::number(unprocessed > 0 ? unprocessed : 0));
    if (unprocessed > 0)
        m_movie->start();
    else
        m_movie->stop();
}

void CDesktopInfoTipWidget::onSetAlarmTipWidget()
{
    if (m_shown) {
        emit setActionText(tr("Show alarm tip"));
        hide();
    } else {
        emit setActionText(tr("Hide alarm tip"));
        CWindowPlacement::showRaised(this);
    }
    m_shown = !m_shown;
    // A hidden tip gives the window's caption line back; shown again, it takes its place.
    if (m_window)
        placeByWindow();
}

void CDesktopInfoTipWidget::followWindow(COrvaneMainWidget* window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    m_placed = false;
    m_operatorPlaced = false;
    if (!window)
        return;
    window->installEventFilter(this);
    placeByWindow();
}

QRect CDesktopInfoTipWidget::besideWindow(const QSize& tip, const QRect& frame, const QRect& screen)
{
    const int room = tip.width() + 2 * kTipGap;
    const int lowest = screen.bottom() + 1 - kTipGap - tip.height();
    const int y = std::max(screen.top() + kTipGap, std::min(frame.bottom() + 1 - kTipGap - tip.height(), lowest));
    if (screen.right() - frame.right() >= room)
        return QRect(QPoint(frame.right() + 1 + kTipGap, y), tip);
    if (frame.left() - screen.left() >= room)
        return QRect(QPoint(frame.left() - kTipGap - tip.width(), y), tip);
    return {};
}

bool CDesktopInfoTipWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowStateChange:
            schedulePlacement();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CDesktopInfoTipWidget::schedulePlacement()
{
    // A maximise brings a state change, a move and a resize: one placement after them all.
    if (m_placementQueued)
        return;
    m_placementQueued = true;
    QMetaObject::invokeMethod(this, &CDesktopInfoTipWidget::placeByWindow, Qt::QueuedConnection);
}

void CDesktopInfoTipWidget::placeByWindow()
{
    m_placementQueued = false;
    COrvaneMainWidget* window = m_window;
    if (!window)
        return;
    if (m_placed && pos() != m_placedAt)
        m_operatorPlaced = true;
    if (!m_shown || m_operatorPlaced) {
        window->reserveTipRoom(QSize());
        return;
    }
    // A minimised or hidden window leaves the tip where it stands on the desktop.
    if (!window->isVisible() || window->isMinimized())
        return;
    const QRect frame = window->frameGeometry();
    const QRect screen = CWindowPlacement::availableAt(frame.center());
    QRect target = besideWindow(size(), frame, screen);
    // The caption line is the window's bottom strip: on the screen only when the window's
    // bottom is.
    const QRect strip(frame.left(), frame.bottom() + 1 - height() - 2 * kTipGap, width() + 2 * kTipGap,
                      height() + 2 * kTipGap);
    if (target.isNull() && screen.contains(strip))
        target = window->reserveTipRoom(size());
    else
        window->reserveTipRoom(QSize());
    // A window larger than the screen, or one whose pages cannot give up the height: the tip
    // keeps to the desktop's bottom right corner.
    if (target.isEmpty() || !screen.contains(target)) {
        window->reserveTipRoom(QSize());
        target = QRect(QPoint(screen.right() + 1 - width() - kDesktopCornerMargin,
                              screen.bottom() + 1 - height() - kDesktopCornerMargin),
                       size());
    }
    move(target.topLeft());
    m_placedAt = target.topLeft();
    m_placed = true;
}

void CDesktopInfoTipWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && m_hideOffered) {
        if (!m_menu) {
            m_menu = new QMenu(this);
            m_menu->addAction(tr("Hide"), this, &CDesktopInfoTipWidget::onSetAlarmTipWidget);
        }
        m_menu->popup(QCursor::pos());
    }
}

void CDesktopInfoTipWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit showFunction(kAlarmInfoFunction);
}

void CDesktopInfoTipWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    CWindowDragger::setRoundedMask(this, 27);
}
