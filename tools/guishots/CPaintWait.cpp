#include "CPaintWait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTest>
#include <QWidget>

#ifdef ORVANE_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

namespace {

#ifdef ORVANE_HAVE_XCB
xcb_connection_t* xConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
#endif

// Whether the server shows the window (it and its parents mapped); true where that cannot be
// asked.
bool isViewable(QWidget* window)
{
#ifdef ORVANE_HAVE_XCB
    xcb_connection_t* connection = xConnection();
    if (!connection)
        return true;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return viewable;
#else
    Q_UNUSED(window);
    return true;
#endif
}

// A round trip to the server: every request sent before it, the painting's included, is done.
void syncWithServer()
{
#ifdef ORVANE_HAVE_XCB
    if (xcb_connection_t* connection = xConnection())
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
#endif
}

} // namespace

CPaintWait::CPaintWait(QWidget* window) : m_window(window)
{
    if (m_window)
        m_window->installEventFilter(this);
}

bool CPaintWait::wait(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    if (!m_window || !QTest::qWaitForWindowExposed(m_window, timeoutMs))
        return false;
    if (!QTest::qWaitFor([this] { return m_window && isViewable(m_window); }, int(deadline.remainingTime())))
        return false;
    // A painting asked for now is one of the window as it is now, mapped and fully shown.
    m_painted = false;
    m_window->update();
    if (!QTest::qWaitFor([this] { return !m_window || m_painted; }, int(deadline.remainingTime())) || !m_window)
        return false;
    // The painting is flushed to the server as the paint event returns.
    QApplication::processEvents();
    syncWithServer();
    // What the server said meanwhile (where the window manager placed the window) is taken in.
    QApplication::processEvents();
    return true;
}

QRect CPaintWait::shownAt(QWidget* window)
{
#ifdef ORVANE_HAVE_XCB
    xcb_connection_t* connection = xConnection();
    xcb_screen_t* screen = connection ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data : nullptr;
    if (screen) {
        const auto id = static_cast<xcb_window_t>(window->winId());
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, screen->root, 0, 0), nullptr);
        xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
        const QRect shown = at && size ? QRect(at->dst_x, at->dst_y, size->width, size->height) : QRect();
        free(at);
        free(size);
        if (shown.isValid())
            return shown;
    }
#endif
    return window->geometry();
}

bool CPaintWait::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Paint)
        m_painted = true;
    return QObject::eventFilter(watched, event);
}
