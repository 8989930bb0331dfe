// The frameless dialogs of every area (weekly schedules, area selection, channel and account
// dialogs): they draw their own title strip, have rounded corners, and move when the operator
// drags any spot that holds no child widget.
#pragma once

#include <QColor>
#include <QDialog>

class CFramelessDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CFramelessDialog(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Centres the dialog on the screen it opens on.
    void centreOnScreen();
    // The colour the title band's gradient runs toward at 65 px.
    void setBandGradientEnd(const QColor& colour) { m_bandEnd = colour; }

private:
    QColor m_bandEnd{0x9e, 0x9e, 0x9e};
};
