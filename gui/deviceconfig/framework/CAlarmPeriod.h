// The weekly schedule dialog of the alarm and detection pages: seven days of six time
// sections (four shown), each on or off with a start and an end time, and bars drawing the
// whole week. The owner loads a schedule before each opening and copies the working schedule
// back into its block when the dialog emits getAlarmPeriod() after OK.
#pragma once

#include "widgets/CFramelessDialog.h"

#include <QByteArray>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPainter;
class QToolButton;

class CAlarmPeriod : public CFramelessDialog
{
    Q_OBJECT
public:
    static constexpr int kScheduleSize = 1176;

    explicit CAlarmPeriod(QWidget* parent = nullptr);

    // Loads a 1176-byte schedule (null: an empty one) into the working and the saved copy.
    void setAlarmPeriod(const char* schedule, int flag = 1);
    // The schedule as edited.
    const QByteArray& workingSchedule() const { return m_working; }
    // Day 0 (Sunday) to 6, section 0 to 5, word 0 (enable) to 6 (end second).
    int word(int day, int section, int index) const;

    QComboBox* weekCombo() const { return m_week; }
    QCheckBox* sectionBox(int section) const { return m_boxes.value(section); }
    // Edit 0 begin hour, 1 begin minute, 2 end hour, 3 end minute of a section.
    QLineEdit* timeEdit(int section, int which) const { return m_edits.value(section * 4 + which); }
    QToolButton* okButton() const { return m_ok; }
    QToolButton* cancelButton() const { return m_cancel; }
    // The bar area's x for a time of day in minutes (clamped to the day).
    int barX(int minutes) const;
    int dayLine(int index) const { return m_dayLines[index]; }

signals:
    void getAlarmPeriod();

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onTimeChanged(const QString& text);
    void onWeekChanged(int index);
    void onTimeStateChanged(int state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool shownSectionsValid() const;
    void fillDay(int day);
    void writeSections(bool timesToo);
    void setWord(int day, int section, int index, int value);
    void computeGeometry();
    // The week's bars, day lines and hour marks, in the dialog's coordinates.
    void paintChart(QPainter& painter) const;

    QByteArray m_working;
    QByteArray m_saved;
    int m_dayLines[8] = {};
    int m_hourMarks[13] = {};
    int m_left = 0, m_right = 0, m_top = 0, m_bottom = 0, m_width = 0;
    QComboBox* m_week = nullptr;
    QWidget* m_timeLine = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
    QList<QCheckBox*> m_boxes;
    QList<QLineEdit*> m_edits;
    bool m_filling = false;
    int m_shownDay = -1; // the day the edits show (the combo is put back to it on a refusal)
};
