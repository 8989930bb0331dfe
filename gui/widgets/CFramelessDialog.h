// The frameless dialogs of every area (weekly schedules, area selection, channel and account
// dialogs, the device and view dialogs): they draw their own title strip in the skin's title
// colours, have rounded corners, and move when the operator drags any spot that holds no child
// widget. Their content starts below the strip (kTitleBand).
#pragma once

#include <QDialog>

class CFramelessDialog : public QDialog
{
    Q_OBJECT
public:
    // The height of the title strip.
    static constexpr int kTitleBand = 35;

    explicit CFramelessDialog(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Centres the dialog on the screen it opens on.
    void centreOnScreen();
};
