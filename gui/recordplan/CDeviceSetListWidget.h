// A small white panel with two numbers and a close button.
#pragma once

#include <QWidget>

// Declared and not reached: nothing opens this panel; the record plan's table shows its devices.
class CDeviceSetListWidget : public QWidget
{
    Q_OBJECT
public:
    CDeviceSetListWidget(int first, int second, QWidget* parent = nullptr);

    int first() const { return m_first; }
    int second() const { return m_second; }

private:
    int m_first = 0;
    int m_second = 0;
};
