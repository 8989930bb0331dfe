// The daylight-saving rule: when the summer time starts and ends, each point given by week
// (month, which weekday of it, time) or by date. It edits two copies of the points the caller
// hands over; the caller takes them back only after OK.
#pragma once

#include "widgets/CFramelessDialog.h"

#include <cstdint>

class QComboBox;
class QDateEdit;
class QRadioButton;
class QTimeEdit;

// One change point, as the general settings block holds it (24 bytes).
struct DstPoint {
    int32_t year = 0, month = 0, week = 0, day = 0, hour = 0, minute = 0;
};
static_assert(sizeof(DstPoint) == 24, "a change point is six words");

class CDSTSettingDlg : public CFramelessDialog
{
    Q_OBJECT
public:
    explicit CDSTSettingDlg(QWidget* parent = nullptr);

    void setDSTPoints(const DstPoint* start, const DstPoint* end);
    void getDSTPoints(DstPoint* start, DstPoint* end) const;

public slots:
    void onSelectWeek(bool byWeek);
    void onSaveConfig();

private:
    struct Row {
        QComboBox* month = nullptr;
        QComboBox* index = nullptr;
        QComboBox* weekday = nullptr;
        QDateEdit* date = nullptr;
        QTimeEdit* time = nullptr;
    };
    Row buildRow(const char* labelName, const QString& caption, const char* suffix);
    void showForm(bool byWeek);
    void setDates();
    static void readRow(const Row& row, bool byWeek, DstPoint& point);

    QRadioButton* m_week = nullptr;
    QRadioButton* m_date = nullptr;
    Row m_begin;
    Row m_end;
    DstPoint m_start;
    DstPoint m_stop;
};
