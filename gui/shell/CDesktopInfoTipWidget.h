// The desktop alarm tip: a small always-on-top window with the number of alarms not yet
// processed, animated while that number is above zero. A left double click asks for the alarm
// information window, a right click offers "Hide", and a left drag moves it anywhere. It never
// lies over the main window's controls: it stands beside the window where the screen has room,
// else in the window's caption line, and follows the window until the operator drags it away.
//
// Whoever creates it connects setActionText to the function-window manager's
// onSetActionText and the manager's setAlarmTipWidget to onSetAlarmTipWidget; start-up
// connects showFunction to the main window and the alarm count to onUpdateUnprocessedInfoNum.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class COrvaneMainWidget;
class QLabel;
class QMenu;
class QMovie;

class CDesktopInfoTipWidget : public QWidget
{
    Q_OBJECT
public:
    // The function id a double click asks for: the alarm information window.
    static constexpr int kAlarmInfoFunction = 12;
    // The count label's dynamic property the skin's style sheet colours by: true while
    // unprocessed alarms wait.
    static constexpr const char* kAlarmProperty = "alarm";

    explicit CDesktopInfoTipWidget(QWidget* parent = nullptr);

    QMovie* movie() const { return m_movie; }

    // Whether a right click offers "Hide" (the default). Only where something shows a hidden tip
    // again, the tray's action, may the operator hide it.
    void setHideOffered(bool offered) { m_hideOffered = offered; }

    // Places the tip off `window`'s controls now and whenever the window moves, resizes or is
    // maximised; a tip the operator dragged elsewhere stays where it was put.
    void followWindow(COrvaneMainWidget* window);
    // Where a tip of `tip` size goes beside a window with frame `frame` on a screen whose free
    // area is `screen`: right of the window, else left of it, level with its bottom; a null
    // rectangle when neither side has room (a maximised window).
    static QRect besideWindow(const QSize& tip, const QRect& frame, const QRect& screen);

signals:
    void showFunction(int functionId);
    void setActionText(const QString& text);

public slots:
    void onUpdateUnprocessedInfoNum(int rows, int unprocessed);
    void onSetAlarmTipWidget();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_movieLabel = nullptr;
    QLabel* m_countLabel = nullptr;
    QMovie* m_movie = nullptr;
    QMenu* m_menu = nullptr;
    bool m_shown = true;
    bool m_hideOffered = true;

    void schedulePlacement();
    void placeByWindow();

    QPointer<COrvaneMainWidget> m_window;
    // Where the tip was last put by placeByWindow: found elsewhere, the operator moved it.
    QPoint m_placedAt;
    bool m_placed = false;
    bool m_operatorPlaced = false;
    bool m_placementQueued = false;
};
