// Helpers of the tests that run on a real X server (tests/gui/x11): what the operator sees is a
// grab of the whole screen (the X root window, so other windows, native child windows and
// stacking show as they are), and the operator's input is real pointer input from xdotool,
// which goes through the X server and the window manager like a mouse.
#pragma once

#include "WaitUntil.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace x11 {

// Generous: the server, the window manager and a sanitizer build may all be slow.
constexpr int kBudgetMs = 20000;

// True when the program runs on an X server (the x11 tests are never meant to run offscreen).
inline bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The whole screen as the X server shows it now.
inline QImage grabScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// Runs the event loop until `condition` holds or the budget is spent; the answer is the last value.
inline bool waitFor(const std::function<bool()>& condition, int budgetMs = kBudgetMs)
{
    return waitUntil(condition, budgetMs);
}

// Waits until a screen grab satisfies `test`; `last` gets the last grab looked at.
inline bool waitForScreen(const std::function<bool(const QImage&)>& test, QImage* last = nullptr,
                          int budgetMs = kBudgetMs)
{
    QImage shot;
    const bool seen = waitFor(
        [&] {
            shot = grabScreen();
            return !shot.isNull() && test(shot);
        },
        budgetMs);
    if (last)
        *last = shot;
    return seen;
}

// The number of different colours in `area` of `image` (a solid layer has one).
inline int coloursIn(const QImage& image, const QRect& area)
{
    QList<QRgb> seen;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QRgb colour = image.pixel(x, y) & 0xFFFFFF;
            if (!seen.contains(colour)) {
                seen.append(colour);
                if (seen.size() > 64)
                    return int(seen.size());
            }
        }
    }
    return int(seen.size());
}

// Runs xdotool with `args`; true when it ran and succeeded.
inline bool xdotool(const QStringList& args)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForStarted(kBudgetMs))
        return false;
    // xdotool is quick; the event loop keeps running so the program answers the input at once.
    if (!waitFor([&] { return tool.state() == QProcess::NotRunning; }))
        return false;
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The managed windows from bottom to top, as the window manager stacks them.
inline QList<WId> stacking()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(kBudgetMs))
        return {};
    QList<WId> windows;
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")).globalMatch(text))
        windows << m.captured(0).toULongLong(nullptr, 16);
    return windows;
}

// True when the window manager stacks `upper` above `lower`.
inline bool stackedAbove(const QWidget* upper, const QWidget* lower)
{
    const QList<WId> order = stacking();
    const qsizetype up = order.indexOf(upper->winId());
    const qsizetype low = order.indexOf(lower->winId());
    return up >= 0 && low >= 0 && up > low;
}

// Moves the real pointer to `global` (screen coordinates) and clicks the left button there.
inline bool clickAt(const QPoint& global)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                    QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Clicks the middle of `widget` with the real pointer.
inline bool clickOn(const QWidget* widget)
{
    return clickAt(widget->mapToGlobal(widget->rect().center()));
}

// Shows `window` and waits until the window manager has mapped it and it is painted on screen.
inline bool showAndWait(QWidget* window)
{
    window->show();
    return waitFor(
        [window] { return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed(); });
}

} // namespace x11
