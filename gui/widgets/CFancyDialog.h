// A dialog base built like the message box: a frameless, half-transparent dark layer that carries
// a separate frameless CWindow, the visible dialog with its title band and rounded corners.
#pragma once

#include <QDialog>

class CWindow;

class CFancyDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CFancyDialog(QWidget* parent = nullptr);

    CWindow* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CWindow* m_window = nullptr;
};
