/*
 * Wraps a tile grid and translates between tile indexes, counted from 0, and the library's window
 * numbers, which start at m_first. Tiles are registered with the facade as their handles appear,
 * and the open and close slots then mark a tile as bound and playing or clear it again. For full
 * screen the grid is taken out of this widget and becomes a window of its own until Escape brings
 * it back, so its ownership changes with m_fullScreen.
 */
#include "playback/CPlaybackDisplay.h"

#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "liveview/VideoTileTypes.h"
#include "shell/CGlobalLogic.h"
#include "widgets/FancyMessageBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {
// The library's kind for a playback window's native handle.
constexpr int kPlaybackWindowKind = 1;
} // namespace

CPlaybackDisplay::CPlaybackDisplay(QWidget* parent, int firstWindow, int count)
    : QWidget(parent)
    , m_videoWnd(new CVideoWnd(this))
    , m_first(firstWindow)
    , m_count(count)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_videoWnd);
    // The grid's own playback tile is not there yet: monitor tiles carry the picture as well.
    m_videoWnd->initWindows(CVideoWnd::MonitorTile, count, 0);
    bindWindows();
    connect(m_videoWnd, &CVideoWnd::activeWnd, this, &CPlaybackDisplay::activeWnd);
    connect(this, &CPlaybackDisplay::changeWindowMode, this, &CPlaybackDisplay::setWindowMode);
}

CPlaybackDisplay::~CPlaybackDisplay()
{
    // In full screen the grid has no parent, so Qt's deletion of children would not reach it.
    if (m_fullScreen)
        delete m_videoWnd;
}

void CPlaybackDisplay::bindWindows()
{
    // Tiles are made as a split first shows them; each is bound once, for good.
    CGlobalLogic* facade = CGlobalLogic::instance();
    // m_bound keeps its place between calls: with four handles present it stops at 4, and after a
    // larger split it goes on from tile 4 without binding the first four again.
    while (m_bound < m_count && m_videoWnd->wndHandleAt(m_bound)) {
        if (facade)
            facade->createPlayWindow(m_first + m_bound, reinterpret_cast<uintptr_t>(m_videoWnd->wndHandleAt(m_bound)),
                                     kPlaybackWindowKind);
        ++m_bound;
    }
}

void CPlaybackDisplay::setWindowMode(int count)
{
    m_videoWnd->SetShowWndNum(count);
    bindWindows();
    if (m_videoWnd->activeWndIndex() < 0)
        m_videoWnd->SetActiveWnd(0);
}

int CPlaybackDisplay::activeIndex() const { return std::max(0, m_videoWnd->activeWndIndex()); }

bool CPlaybackDisplay::isWindowPlaying(int index) const
{
    CVideoWidget* tile = m_videoWnd->wndWidget(m_videoWnd->wndHandleAt(index));
    return tile && tile->isPlaying();
}

QWidget* CPlaybackDisplay::windowSurface(int index) const
{
    CVideoWidget* tile = m_videoWnd->wndWidget(m_videoWnd->wndHandleAt(index));
    return tile ? tile->renderArea() : nullptr;
}

void CPlaybackDisplay::activateNextWnd() { m_videoWnd->ActiveNext(true); }

bool CPlaybackDisplay::isActiveWndPlaying() const { return isWindowPlaying(activeIndex()); }

bool CPlaybackDisplay::isChannelShown(long device, int channel) const
{
    return m_videoWnd->isChannelShown(static_cast<int>(device), channel);
}

void CPlaybackDisplay::onActiveWnd(int index) { m_videoWnd->SetActiveWnd(index); }

void CPlaybackDisplay::onOpenVideo(int wnd, long binding)
{
    void* handle = m_videoWnd->wndHandleAt(wnd - m_first);
    if (!handle)
        return;
    m_videoWnd->setWndBinding(handle, static_cast<int>(binding));
    m_videoWnd->setWndStatus(handle, 1);
}

void CPlaybackDisplay::onCloseVideo(int wnd)
{
    // The range is checked before the lookup: with first 10 and count 4, only windows 10 to 13
    // pass.
    void* handle = wnd >= m_first && wnd < m_first + m_count ? m_videoWnd->wndHandleAt(wnd - m_first) : nullptr;
    if (!handle)
        return;
    m_videoWnd->setWndStatus(handle, 0);
    m_videoWnd->setWndBinding(handle, 0);
    m_videoWnd->setWndTitle(handle, QString());
}

void CPlaybackDisplay::onShowFullScreen(bool on)
{
    if (!on || m_fullScreen)
        return;
    m_fullScreen = true;
    layout()->removeWidget(m_videoWnd);
    // showFullScreen() works on top-level windows, so the grid must leave the layout and its
    // parent first. The event filter is then the way Escape reaches this widget.
    m_videoWnd->setParent(nullptr);
    m_videoWnd->installEventFilter(this);
    m_videoWnd->showFullScreen();
    FancyMessageBox::showMessage(tr("Press the key 'ESC' to exit the full screen"));
}

void CPlaybackDisplay::leaveFullScreen()
{
    m_fullScreen = false;
    m_videoWnd->removeEventFilter(this);
    m_videoWnd->showNormal();
    // Setting a parent hides a widget, hence the show() after it is back in the layout.
    m_videoWnd->setParent(this);
    layout()->addWidget(m_videoWnd);
    m_videoWnd->show();
    emit setWndModeNum();
}

bool CPlaybackDisplay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_videoWnd && m_fullScreen && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        leaveFullScreen();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
