// The record-type box of both search panes: "All", "IOAlarm", "MotionAlarm", "Regular",
// "Manual" with the value each query sends, each with a square of the colour the time view
// draws that type in.
#pragma once

#include <QComboBox>

class CRecordTypeBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CRecordTypeBox(QWidget* parent = nullptr);

    int recordType() const;
};
