// The desktop alarm tip: a small always-on-top window with the number of alarms not yet
// processed, animated while that number is above zero. A left double click asks for the alarm
// information window, a right click offers "Hide", and a left drag moves it anywhere.
//
// Whoever creates it connects setActionText to the function-window manager's
// onSetActionText and the manager's setAlarmTipWidget to onSetAlarmTipWidget; start-up
// connects showFunction to the main window and the alarm count to onUpdateUnprocessedInfoNum.
#pragma once

#include <QPoint>
#include <QWidget>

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

signals:
    void showFunction(int functionId);
    void setActionText(const QString& text);

public slots:
    void onUpdateUnprocessedInfoNum(int rows, int unprocessed);
    void onSetAlarmTipWidget();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_movieLabel = nullptr;
    QLabel* m_countLabel = nullptr;
    QMovie* m_movie = nullptr;
    QMenu* m_menu = nullptr;
    bool m_shown = true;
};
