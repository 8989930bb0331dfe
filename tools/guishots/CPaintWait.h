#pragma once

#include <QObject>
#include <QRect>
#include <QPointer>

class QWidget;

// Waits until a window stands mapped on the X server with a painting made after the wait
// began, and until the server has drawn that painting. Exposure alone is not enough for a grab
// from the screen: the paint that follows it (and the last step of a fade, for the toast) comes
// later, and on a loaded machine a grab taken in between shows a black window.
class CPaintWait : public QObject
{
public:
    explicit CPaintWait(QWidget* window);

    // False when the window was not mapped or not painted within `timeoutMs`.
    bool wait(int timeoutMs);

    // Where the server shows the inside of the top-level `window`, in screen pixels; where Qt
    // last heard it to be when that cannot be asked.
    static QRect shownAt(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    bool m_painted = false;
};
