// A channel row with an enable box and day/night choices.
#pragma once

#include <QFrame>

class QCheckBox;
class QLabel;

class CAlarmDefinedChannelUnit : public QFrame
{
    Q_OBJECT
public:
    explicit CAlarmDefinedChannelUnit(QWidget* parent = nullptr);

    // True ticks the day and clears the night; false the other way round.
    void setDayTime(bool day);

    QLabel* nameLabel() const { return m_lbName; }
    QCheckBox* enableBox() const { return m_ckbEnable; }
    QCheckBox* dayBox() const { return m_ckbDay; }
    QCheckBox* nightBox() const { return m_ckbNight; }

private:
    QLabel* m_lbName = nullptr;
    QCheckBox* m_ckbEnable = nullptr;
    QCheckBox* m_ckbDay = nullptr;
    QCheckBox* m_ckbNight = nullptr;
};
