#include "widgets/CWindowPlacement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#ifdef ORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

// Qt's X11 layer writes WM_TRANSIENT_FOR only as it maps a window, and only for dialogs, tool
// windows and the like; it deletes it whenever it maps any other window. So a window of the
// main type (a tab dragged out into a window of its own) had no owner for the window manager
// and fell behind its maximised owner after one click there, and a window shown already kept
// its old owner (a toast whose dialog closed went down with that dialog). This writes the
// property now when the window is shown, and again after every mapping.
class CTransientForWriter : public QObject
{
public:
    CTransientForWriter(QWindow* window, QWindow* owner) : QObject(window), m_window(window), m_owner(owner)
    {
        // Queued: the property is written once Qt has mapped the window (and deleted it).
        if (!qtWritesOwner(window))
            connect(window, &QWindow::visibleChanged, this, &CTransientForWriter::write, Qt::QueuedConnection);
        write();
    }

    // Needed for a window Qt maps without its owner, and for one shown already, whose owner Qt
    // would only tell the window manager at its next mapping.
    static bool needed(const QWindow* window)
    {
        return QGuiApplication::platformName() == QLatin1String("xcb")
            && (!qtWritesOwner(window) || window->isVisible());
    }

    static bool qtWritesOwner(const QWindow* window)
    {
        switch (window->type()) {
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Tool:
        case Qt::SplashScreen:
        case Qt::ToolTip:
        case Qt::Drawer:
        case Qt::Popup:
            return true;
        default:
            return false;
        }
    }

    void setOwner(QWindow* owner)
    {
        m_owner = owner;
        write();
    }

private:
    void write()
    {
#ifdef ORVANE_HAVE_XCB
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection || !m_window || !m_window->isVisible())
            return;
        const auto window = static_cast<xcb_window_t>(m_window->winId());
        if (m_owner && m_owner->handle()) {
            const auto owner = static_cast<xcb_window_t>(m_owner->winId());
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                                32, 1, &owner);
        } else {
            xcb_delete_property(connection, window, XCB_ATOM_WM_TRANSIENT_FOR);
        }
        xcb_flush(connection);
#endif
    }

    QPointer<QWindow> m_window;
    QPointer<QWindow> m_owner;
};

} // namespace

QRect CWindowPlacement::keptInside(const QRect& wanted, const QRect& area)
{
    if (area.isEmpty())
        return wanted;
    QRect placed = wanted;
    // Right and bottom first, so a window too large for the area keeps its top-left inside.
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    return placed;
}

QRect CWindowPlacement::centredOn(const QSize& size, const QRect& over)
{
    return QRect(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2,
                 size.width(), size.height());
}

QRect CWindowPlacement::availableAt(const QPoint& point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void CWindowPlacement::setOwner(QWidget* tool, QWidget* owner)
{
    if (!tool || !tool->isWindow())
        return;
    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    if (ownerWindow == tool)
        return;
    if (ownerWindow && !ownerWindow->windowHandle())
        ownerWindow->winId();
    if (!tool->windowHandle())
        tool->winId();
    QWindow* handle = tool->windowHandle();
    QWindow* ownerHandle = ownerWindow ? ownerWindow->windowHandle() : nullptr;
    handle->setTransientParent(ownerHandle);
    if (!CTransientForWriter::needed(handle))
        return;
    for (QObject* child : handle->children()) {
        if (auto* writer = dynamic_cast<CTransientForWriter*>(child)) {
            writer->setOwner(ownerHandle);
            return;
        }
    }
    new CTransientForWriter(handle, ownerHandle);
}

void CWindowPlacement::showRaised(QWidget* tool)
{
    tool->show();
    tool->raise();
    if (!tool->testAttribute(Qt::WA_ShowWithoutActivating))
        tool->activateWindow();
}
