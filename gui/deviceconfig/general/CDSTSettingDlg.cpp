/*
 * Edits a pair of change points, start and end, in one of two forms: by week (month, ordinal,
 * weekday) or by date. setDSTPoints copies the points in, picks the form from them and fills both
 * rows of widgets; the radio buttons then switch the form by way of onSelectWeek. onSaveConfig
 * reads the widgets back into the copies through readRow and accepts the dialog, and getDSTPoints
 * hands the copies out. A week of 0 marks a point given by date, and both points share one form.
 */
#include "CDSTSettingDlg.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// These tables hold untranslated keys marked for extraction; buildRow passes them through tr()
// when the dialog is built.
const char* const kMonths[] = {
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "January"),   QT_TRANSLATE_NOOP("CDSTSettingDlg", "February"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "March"),     QT_TRANSLATE_NOOP("CDSTSettingDlg", "April"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "May"),       QT_TRANSLATE_NOOP("CDSTSettingDlg", "June"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "July"),      QT_TRANSLATE_NOOP("CDSTSettingDlg", "August"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "September"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "October"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "November"),  QT_TRANSLATE_NOOP("CDSTSettingDlg", "December")};
// Position plus 1 is the stored week, so Last is 5.
const char* const kOrdinals[] = {
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "First"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "Second"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "Third"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "Fourth"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "Last")};
// Sunday comes first because the position itself is stored as the weekday, 0 to 6.
const char* const kWeekdays[] = {
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "Sunday"),   QT_TRANSLATE_NOOP("CDSTSettingDlg", "Monday"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "Tuesday"),  QT_TRANSLATE_NOOP("CDSTSettingDlg", "Wednesday"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "Thursday"), QT_TRANSLATE_NOOP("CDSTSettingDlg", "Friday"),
    QT_TRANSLATE_NOOP("CDSTSettingDlg", "Saturday")};

// A stored value off a list selects its first item, so that OK never writes a month 0 or,
// by week, a week 0 (which would turn the point into a date).
int listIndex(int value, int first, int count)
{
    // With first 1 and count 12, a stored 12 gives index 11, while 0 and 13 both give index 0.
    return value >= first && value < first + count ? value - first : 0;
}

// Turns a point into a date the date edit can show. A point by week may hold weekday 0, which is
// no day of a month, so 0 counts as the 1st. A point that still makes no valid date, such as a
// zeroed one (QDate has no year 0), becomes the 1st of fallbackMonth in the current year.
QDate pointDate(const DstPoint& point, int fallbackMonth)
{
    const QDate date(point.year, point.month, point.day == 0 ? 1 : point.day);
    return date.isValid() ? date : QDate(QDate::currentDate().year(), fallbackMonth, 1);
}

} // namespace

CDSTSettingDlg::CDSTSettingDlg(QWidget* parent) : CFramelessDialog(parent)
{
    setObjectName(QStringLiteral("CDSTSettingDlg"));
    setWindowTitle(tr("DST Setting"));
    resize(521, 234);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 50, 10, 20);
    // The stretch at each end keeps the widgets in the middle whatever the dialog's width.
    const auto centred = [layout](const QList<QWidget*>& widgets) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        for (QWidget* widget : widgets)
            row->addWidget(widget);
        row->addStretch();
        layout->addLayout(row);
    };
    m_week = new QRadioButton(tr("Week"), this);
    m_week->setObjectName(QStringLiteral("radioButtonWeek"));
    m_date = new QRadioButton(tr("Date"), this);
    m_date->setObjectName(QStringLiteral("radioButtonDate"));
    centred({m_week, m_date});
    for (auto [row, labelName, caption, suffix] : {std::make_tuple(&m_begin, "label", tr("Begin"), "Begin"),
                                                   std::make_tuple(&m_end, "label_2", tr("End"), "End")}) {
        *row = buildRow(labelName, caption, suffix);
        // buildRow does not return the label it creates, so it is found again by its object name;
        // the two names must match.
        auto* label = findChild<QLabel*>(QString::fromLatin1(labelName));
        centred({label, row->month, row->index, row->weekday, row->date, row->time});
    }
    auto* ok = new QToolButton(this);
    ok->setObjectName(QStringLiteral("toolButtonOK"));
    ok->setText(tr("OK"));
    auto* cancel = new QToolButton(this);
    cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    cancel->setText(tr("Cancel"));
    for (QToolButton* button : {ok, cancel})
        button->setFixedSize(80, 25);
    centred({ok, cancel});
    connect(ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(cancel, &QToolButton::clicked, this, &QDialog::reject);
    // The radio buttons share a parent and so exclude each other: m_week toggles whenever the
    // choice moves, and one connection serves both.
    connect(m_week, &QRadioButton::toggled, this, &CDSTSettingDlg::onSelectWeek);
}

// The dialog owns the widgets as their parent; Row holds plain pointers. The items must stand in
// the order of the stored numbers, because readRow works from the current index and not from the
// item data.
CDSTSettingDlg::Row CDSTSettingDlg::buildRow(const char* labelName, const QString& caption, const char* suffix)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setFixedWidth(70);
    const QString end = QString::fromLatin1(suffix);
    Row row;
    row.month = new QComboBox(this);
    row.month->setObjectName(QStringLiteral("comboBoxMonth") + end);
    for (int i = 0; i < 12; ++i)
        row.month->addItem(tr(kMonths[i]), i + 1);
    row.index = new QComboBox(this);
    row.index->setObjectName(QStringLiteral("comboBoxIndex") + end);
    for (int i = 0; i < 5; ++i)
        row.index->addItem(tr(kOrdinals[i]), i + 1);
    row.weekday = new QComboBox(this);
    row.weekday->setObjectName(QStringLiteral("comboBoxWeek") + end);
    for (int i = 0; i < 7; ++i)
        row.weekday->addItem(tr(kWeekdays[i]), i);
    row.date = new QDateEdit(this);
    row.date->setObjectName(QStringLiteral("dateEdit") + end);
    row.time = new QTimeEdit(this);
    row.time->setObjectName(QStringLiteral("timeEdit") + end);
    row.time->setDisplayFormat(QStringLiteral("hh:mm"));
    return row;
}

// Hidden inputs keep their values, and readRow relies on that: it takes the year from the date
// edit in the form by week too.
void CDSTSettingDlg::showForm(bool byWeek)
{
    for (const Row* row : {&m_begin, &m_end}) {
        row->date->setVisible(!byWeek);
        for (QComboBox* combo : {row->month, row->index, row->weekday})
            combo->setVisible(byWeek);
    }
}

// For zeroed points the fallback months give 1 May and 1 October of the current year.
void CDSTSettingDlg::setDates()
{
    m_begin.date->setDate(pointDate(m_start, 5));
    m_end.date->setDate(pointDate(m_stop, 10));
}

// Both points are needed: with either one null the call changes nothing. The start alone decides
// the form, and the end is shown in the same one.
void CDSTSettingDlg::setDSTPoints(const DstPoint* start, const DstPoint* end)
{
    if (!start || !end)
        return;
    m_start = *start;
    m_stop = *end;
    const bool byWeek = m_start.week != 0;
    // Checked before the widgets are set: the toggle's own refresh then finds the new points.
    (byWeek ? m_week : m_date)->setChecked(true);
    // Needed besides the toggle, since setChecked emits nothing when m_week keeps its state, as on
    // a first call with points by date.
    showForm(byWeek);
    for (auto [row, point] : {std::make_pair(&m_begin, &m_start), std::make_pair(&m_end, &m_stop)}) {
        row->month->setCurrentIndex(listIndex(point->month, 1, 12));
        // A point by date has no ordinal or weekday to show, so those two lists stay as they are.
        if (byWeek) {
            row->index->setCurrentIndex(listIndex(point->week, 1, 5));
            row->weekday->setCurrentIndex(std::clamp(point->day, 0, 6));
        }
        row->time->setTime(QTime(std::clamp(point->hour, 0, 23), std::clamp(point->minute, 0, 59)));
    }
    setDates();
}

// Copies out the stored points, not the present contents of the widgets. Either pointer may be
// null when one point is enough.
void CDSTSettingDlg::getDSTPoints(DstPoint* start, DstPoint* end) const
{
    if (start)
        *start = m_start;
    if (end)
        *end = m_stop;
}

// The field day is a weekday by week but a day of the month by date. On a switch to weeks it is
// clamped into the weekday list: the 25th gives index 6, Saturday.
void CDSTSettingDlg::onSelectWeek(bool byWeek)
{
    showForm(byWeek);
    if (byWeek) {
        m_begin.weekday->setCurrentIndex(std::clamp(m_start.day, 0, 6));
        m_end.weekday->setCurrentIndex(std::clamp(m_stop.day, 0, 6));
    }
    setDates();
}

// Writes one row into its point. The week tells the forms apart later: 1 to 5 by week, 0 by date.
// The third Sunday of March reads as month 3, week 3, day 0.
void CDSTSettingDlg::readRow(const Row& row, bool byWeek, DstPoint& point)
{
    const QDate date = row.date->date();
    if (byWeek) {
        point.month = row.month->currentIndex() + 1;
        point.week = row.index->currentIndex() + 1;
        point.day = row.weekday->currentIndex();
    } else {
        point.month = date.month();
        point.day = date.day();
        point.week = 0;
    }
    point.year = date.year();
    point.hour = row.time->time().hour();
    point.minute = row.time->time().minute();
}

void CDSTSettingDlg::onSaveConfig()
{
    // One form is read for both rows, and before accept(), so that the copies are up to date when
    // the dialog closes.
    const bool byWeek = m_week->isChecked();
    readRow(m_begin, byWeek, m_start);
    readRow(m_end, byWeek, m_stop);
    accept();
}
