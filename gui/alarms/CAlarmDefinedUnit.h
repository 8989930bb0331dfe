// One arm row of a channel item: the alarm kind's name and a "Disarm"/"Arm" choice written at
// once into the `armed` byte of the item's arm record.
#pragma once

#include <QComboBox>
#include <QFrame>

class QLabel;

// A combo box the wheel does not change, so scrolling the panel over it changes no choice.
class CMyComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

class CAlarmDefinedUnit : public QFrame
{
    Q_OBJECT
public:
    explicit CAlarmDefinedUnit(int kind, QWidget* parent = nullptr);

    // The row edits `armed` from now on and shows it (any non-zero value is armed). Null
    // changes nothing. The byte must outlive the binding.
    void bindArmFlag(unsigned char* armed);
    void setIndex(int index);
    static QString kindName(int kind);

    CMyComboBox* comboBox() const { return m_combo; }
    QLabel* label() const { return m_label; }

public slots:
    void onCmbCurrentChanged(int nIndex);

private:
    QLabel* m_label = nullptr;
    CMyComboBox* m_combo = nullptr;
    int m_kind = 0;
    unsigned char* m_armed = nullptr;
};
