// The toast: the one short notice of the program, a small frameless window on top that fades in,
// stays, fades out and hides itself. A new notice replaces the text and restarts the fade. It
// stands centred over the window the operator works in (which raised it), and it is opaque: the
// fade is painted by the toast itself, so no compositor is needed to see it. A dialog or tool
// window often raises its notice as it closes: the toast then belongs to the first visible
// window it came from, never to a hidden one the window manager would bury it with.
// It is a widget of the GUI thread: main() makes it there at start-up (instance()), and a notice
// from any other thread is handed over by a queued call.
#pragma once

#include <QLabel>
#include <QPointer>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

class FancyMessageBox : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    // Shows `text` now on the GUI thread; from any other thread it is posted there instead.
    static void showMessage(const QString& text);
    // Hands `text` to the GUI thread by a queued call, whatever the calling thread.
    static void postMessage(const QString& text);
    // Shows `text` over `window` (GUI thread): for a notice that comes with the showing of that
    // window, before the window manager has made it the active one. The notice follows the
    // window as it is placed (full screen once the window manager took it).
    static void showMessageOver(QWidget* window, const QString& text);
    // The toast, made on first use on the GUI thread; null when asked from another thread
    // before it exists (it is never made there).
    static FancyMessageBox* instance();
    // Deletes the toast (GUI thread, while no other thread posts; the program never calls it).
    static void release();

    explicit FancyMessageBox(QWidget* parent = nullptr);
    FancyMessageBox(const QString& text, QWidget* parent);

    double opacity() const;
    void setOpacity(double opacity);
    bool isFading() const;
    // Restarts the fade without touching the text.
    void restartFade();

signals:
    void signal_message(const QString& text);

public slots:
    void slot_message(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void init();
    // Over the first visible window of `over`'s; null: over the active window.
    void showText(const QString& text, QWidget* over = nullptr);
    void placeOverActiveWindow();
    void placeOver(QWidget* owner);
    // `window`'s window, or the first visible one of those it belongs to (its parents, or the
    // window it is transient for); null when none is visible.
    QWidget* firstVisibleWindow(QWidget* window) const;
    // A visible main window or dialog of the program other than `except`, the active one first.
    QWidget* anyVisibleWindow(const QWidget* except) const;
    static QFont textFont();

    QGraphicsOpacityEffect* m_effect = nullptr;
    QPropertyAnimation* m_animation = nullptr;
    // The window the shown notice belongs to; watched so the notice leaves it when it hides.
    QPointer<QWidget> m_owner;
};
