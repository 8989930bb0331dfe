/*
 * Edits one day's periods in the dialog's private copy of a week. The constructor builds the
 * controls, each show fills them from the copy, and OK writes them back and then duplicates the
 * edited day onto the other ticked days. Cancel leaves the copy as it was. The caller fetches the
 * week with getRecordPlanTime once exec has returned. A day index outside 0 to 6 loads and stores
 * nothing.
 */
#include "recordplan/CRecordPlanPeriodWidget.h"

#include "recordplan/CRecordSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Bits of RecordType, free to combine: 5 is Normal with Alarm. The day bar picks its bands by the
// same values, so the two places must change together.
constexpr int kNormal = 4;
constexpr int kMotion = 2;
constexpr int kAlarm = 1;

} // namespace

CRecordPlanPeriodWidget::CRecordPlanPeriodWidget(const Pelk_RecordPlanTime& time, int day, QWidget* parent)
    : CFramelessDialog(parent), m_time(time), m_day(day)
{
    // Must come first: the day boxes and the All Week box used below are null until the form is
    // built.
    buildForm();
    setWindowTitle(tr("Record Plan Time"));
    // The edited day is the source of the copy, so its own box cannot be chosen as a target.
    if (m_day >= 0 && m_day < kDays)
        m_days[m_day]->setEnabled(false);
    connect(m_allWeek, &QCheckBox::stateChanged, this, &CRecordPlanPeriodWidget::onSelectAllWeek);
}

void CRecordPlanPeriodWidget::buildForm()
{
    resize(552, 497);
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_4"));
    outer->setSpacing(10);
    outer->setContentsMargins(55, 40, 40, 20);

    auto* periods = new QGridLayout;
    periods->setObjectName(QStringLiteral("gridLayout"));
    periods->setSpacing(20);
    const QString heads[3] = {tr("Normal"), tr("Motion"), tr("Alarm")};
    for (int i = 0; i < 3; ++i) {
        auto* head = new QLabel(heads[i], this);
        // The heads become label_9 to label_11 and the dashes further down label_3 to label_8, so
        // the two runs of names do not meet.
        head->setObjectName(QStringLiteral("label_%1").arg(9 + i));
        periods->addWidget(head, 0, 4 + i);
    }
    for (int k = 0; k < kPeriods; ++k) {
        const int row = k + 1;
        auto* label = new QLabel(tr("Period%1").arg(row), this);
        label->setObjectName(QStringLiteral("labelPeriod_%1").arg(row));
        periods->addWidget(label, row, 0);
        m_starts[k] = new QTimeEdit(this);
        m_starts[k]->setObjectName(QStringLiteral("timeEditStartTime_%1").arg(row));
        periods->addWidget(m_starts[k], row, 1);
        auto* dash = new QLabel(QStringLiteral("--"), this);
        dash->setObjectName(QStringLiteral("label_%1").arg(row + 2));
        periods->addWidget(dash, row, 2);
        m_ends[k] = new QTimeEdit(this);
        m_ends[k]->setObjectName(QStringLiteral("timeEditEndTime_%1").arg(row));
        periods->addWidget(m_ends[k], row, 3);
        // Seconds are part of the format because a whole day ends at 23:59:59, the latest time the
        // edit can hold.
        for (QTimeEdit* edit : {m_starts[k], m_ends[k]})
            edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        m_normal[k] = new QCheckBox(this);
        m_normal[k]->setObjectName(QStringLiteral("checkBoxNormal_%1").arg(row));
        m_motion[k] = new QCheckBox(this);
        m_motion[k]->setObjectName(QStringLiteral("checkBoxMontion_%1").arg(row));
        m_alarm[k] = new QCheckBox(this);
        m_alarm[k]->setObjectName(QStringLiteral("checkBoxAlarm_%1").arg(row));
        periods->addWidget(m_normal[k], row, 4);
        periods->addWidget(m_motion[k], row, 5);
        periods->addWidget(m_alarm[k], row, 6);
    }
    outer->addLayout(periods, 0, 0);

    auto* week = new QGroupBox(tr("Week Day"), this);
    week->setObjectName(QStringLiteral("groupBox"));
    week->setMinimumSize(450, 100);
    auto* layoutWidget = new QWidget(week);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    // Placed by hand, not by a layout: 20 + 421 and 30 + 61 just fit the group box's minimum of
    // 450 by 100, so a smaller minimum could cut the days off.
    layoutWidget->setGeometry(20, 30, 421, 61);
    auto* days = new QGridLayout(layoutWidget);
    days->setObjectName(QStringLiteral("gridLayout_2"));
    days->setSpacing(10);
    days->setContentsMargins(0, 0, 0, 0);
    const char* const names[kDays] = {"checkBoxSunday",   "checkBoxMonday", "checkBoxTuesday", "checkBoxWednesday",
                                      "checkBoxThursday", "checkBoxFriday", "checkBoxSaturday"};
    const QString texts[kDays] = {tr("Sunday"),   tr("Monday"), tr("Tuesday"), tr("Wednesday"),
                                  tr("Thursday"), tr("Friday"), tr("Saturday")};
    for (int d = 0; d < kDays; ++d) {
        m_days[d] = new QCheckBox(texts[d], layoutWidget);
        m_days[d]->setObjectName(QLatin1String(names[d]));
        // Four boxes to a row: Wednesday (3) ends row 0, Thursday (4) starts row 1 and Saturday
        // (6) lands in column 2, which leaves column 3 of that row for All Week.
        days->addWidget(m_days[d], d / 4, d % 4);
    }
    m_allWeek = new QCheckBox(tr("All Week"), layoutWidget);
    m_allWeek->setObjectName(QStringLiteral("checkBoxAllWeek"));
    days->addWidget(m_allWeek, 1, 3);
    outer->addWidget(week, 1, 0);

    auto* buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout_3"));
    buttons->setSpacing(6);
    // Columns 0 and 3 share the spare width, which keeps the two buttons in the middle.
    buttons->setColumnStretch(0, 1);
    auto* ok = new QToolButton(this);
    ok->setObjectName(QStringLiteral("toolButtonOK"));
    ok->setText(tr("OK"));
    auto* cancel = new QToolButton(this);
    cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    cancel->setText(tr("Cancel"));
    for (QToolButton* button : {ok, cancel})
        button->setFixedSize(75, 25);
    buttons->addWidget(ok, 0, 1);
    buttons->addWidget(cancel, 0, 2);
    buttons->setColumnStretch(3, 1);
    outer->addLayout(buttons, 2, 0);
    connect(ok, &QToolButton::clicked, this, &CRecordPlanPeriodWidget::onBtnOK);
    connect(cancel, &QToolButton::clicked, this, &CRecordPlanPeriodWidget::onBtnCancel);
}

// Copies out the whole week, not just the edited day. It does not ask how the dialog ended: before
// OK the result is the week passed to the constructor. False comes back only for a null `out`.
bool CRecordPlanPeriodWidget::getRecordPlanTime(Pelk_RecordPlanTime* out) const
{
    if (!out)
        return false;
    *out = m_time;
    return true;
}

void CRecordPlanPeriodWidget::showEvent(QShowEvent* event)
{
    CFramelessDialog::showEvent(event);
    // The index reaches into days[7] below, so an outside value has to stop here; the controls
    // then keep their initial state.
    if (m_day < 0 || m_day >= kDays)
        return;
    const Pelk_RecordPlanDay& day = m_time.days[m_day];
    for (int k = 0; k < kPeriods; ++k) {
        const Pelk_RecordPlanPeriod& period = day.periods[k];
        // timeOf clamps to 0 to 86399, so a stored end of 86400 shows as 23:59:59, and OK would
        // store it as 86399.
        m_starts[k]->setTime(CRecordSettings::timeOf(period.StartTime));
        m_ends[k]->setTime(CRecordSettings::timeOf(period.EndTime));
        m_normal[k]->setChecked(period.RecordType & kNormal);
        m_motion[k]->setChecked(period.RecordType & kMotion);
        m_alarm[k]->setChecked(period.RecordType & kAlarm);
    }
}

void CRecordPlanPeriodWidget::onBtnOK()
{
    if (m_day >= 0 && m_day < kDays) {
        Pelk_RecordPlanDay& day = m_time.days[m_day];
        for (int k = 0; k < kPeriods; ++k) {
            Pelk_RecordPlanPeriod& period = day.periods[k];
            period.StartTime = CRecordSettings::secondsOf(m_starts[k]->time());
            period.EndTime = CRecordSettings::secondsOf(m_ends[k]->time());
            // The type is built anew from the three boxes, with Normal and Alarm ticked giving 4 +
            // 0 + 1 = 5; a stored bit outside these three is not carried over.
            period.RecordType = (m_normal[k]->checkState() != Qt::Unchecked ? kNormal : 0)
                + (m_motion[k]->checkState() != Qt::Unchecked ? kMotion : 0)
                + (m_alarm[k]->checkState() != Qt::Unchecked ? kAlarm : 0);
        }
        // Runs only after all six periods are read back: `day` refers into m_time, and an earlier
        // copy would hand on a half-updated day. Each target takes the whole day record, so its
        // former periods are replaced.
        for (int d = 0; d < kDays; ++d)
            if (d != m_day && m_days[d]->isChecked())
                m_time.days[d] = day;
    }
    accept();
}

void CRecordPlanPeriodWidget::onBtnCancel()
{
    reject();
}

void CRecordPlanPeriodWidget::onSelectAllWeek(int state)
{
    // Ticking gives state 2 and unticking 0, so unticking All Week also clears days picked one by
    // one. The edited day is skipped and stays unticked. Nothing flows back: changing a single day
    // leaves All Week as it is.
    for (int d = 0; d < kDays; ++d)
        if (d != m_day)
            m_days[d]->setChecked(state > 0);
}
