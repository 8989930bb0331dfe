// What the start-up tests do once the program under test shows a window: they cannot call it
// from outside the run, so a timer owned by `owner` looks for the window from the run's event
// loop (a modal dialog runs its own loop, which serves the timer too).
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `step` once, on the first visible top-level widget of type T. Deleting the returned
// watcher stops it.
template <typename T>
QTimer* onWindowOwnedBy(QObject* owner, std::function<void(T*)> step)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<T*>(widget);
            if (window && window->isVisible()) {
                timer->deleteLater();
                timer->stop();
                step(window);
                return;
            }
        }
    });
    timer->start();
    return timer;
}
