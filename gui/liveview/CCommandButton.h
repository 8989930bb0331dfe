// A tool button that reports its press and release with a command code, so a held button
// keeps a PTZ movement going until it is let go.
#pragma once

#include <QToolButton>

class CCommandButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CCommandButton(QWidget* parent = nullptr);

    int command() const { return m_command; }
    void setCommand(int command) { m_command = command; }
    bool showOnOff() const { return m_showOnOff; }
    void setShowOnOff(bool show);

signals:
    // (command, 1) on a left press, (command, 0 or the checked state) on the left release.
    void clicked(int command, int state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_command = 0;
    bool m_showOnOff = false;
};
