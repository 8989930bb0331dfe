/*
 * Edits and draws a week of time sections held as one block of 32-bit words, m_working, which the
 * edits, the chart and the OK step reach through word and setWord. setAlarmPeriod fills it and
 * shows today; fillDay copies a day into the widgets, and writeSections copies operator changes
 * back at once, so the chart follows the typing. m_filling marks changes made by the code itself,
 * which the slots then ignore. Start and end are compared when the day is changed or OK is
 * pressed.
 */
#include "CAlarmPeriod.h"

#include "CBlockFields.h"

#include "widgets/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kDays = 7;
constexpr int kSections = 6;
constexpr int kShownSections = 4;
constexpr int kAllDays = 7;

// Sections lie one after another, day by day, at seven 4-byte words each: 7 * 6 * 28 = 1176 bytes.
// Day 2, section 3 starts at (2 * 6 + 3) * 28 = 420.
int sectionOffset(int day, int section)
{
    return (day * kSections + section) * 28;
}

int valueOf(const QLineEdit* edit)
{
    return edit->text().toInt();
}

} // namespace

CAlarmPeriod::CAlarmPeriod(QWidget* parent)
    : CFramelessDialog(parent), m_working(kScheduleSize, '\0'), m_saved(kScheduleSize, '\0')
{
    setObjectName(QStringLiteral("PeriodSettingDlg"));
    setWindowTitle(tr("CAlarmPeriod"));
    resize(785, 615);
    centreOnScreen();

    auto* labelWeek = new QLabel(tr("Week"), this);
    labelWeek->setObjectName(QStringLiteral("labelWeek"));
    labelWeek->setGeometry(40, 80, 61, 21);
    m_week = new QComboBox(this);
    m_week->setObjectName(QStringLiteral("comboBoxWeek"));
    m_week->setGeometry(120, 80, 161, 22);
    m_week->setStyleSheet(QStringLiteral("QComboBox::drop-list{height:30}"));
    const char* const days[] = {QT_TR_NOOP("Sunday"),    QT_TR_NOOP("Monday"),   QT_TR_NOOP("Tuesday"),
                                QT_TR_NOOP("Wednesday"), QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"),
                                QT_TR_NOOP("Saturday"),  QT_TR_NOOP("All days")};
    for (int i = 0; i < 8; ++i)
        m_week->addItem(tr(days[i]), i);

    // Hours 0 to 24 and minutes 0 to 59 are what a device takes: digits only, two at most.
    const QRegularExpression digits(QStringLiteral("^\\d{0,2}$"));
    const QPoint boxAt[kSections] = {{40, 120}, {360, 120}, {40, 160}, {360, 160}, {40, 200}, {360, 200}};
    // Hidden sections get widgets too, because fillDay expects six boxes and 24 edits, with edit e
    // of section s at s * 4 + e.
    for (int s = 0; s < kSections; ++s) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("checkBoxTime%1").arg(s + 1));
        box->setGeometry(boxAt[s].x(), boxAt[s].y(), 71, 16);
        m_boxes.append(box);
        auto* row = new QWidget(this);
        row->setGeometry(boxAt[s].x() + 80, boxAt[s].y(), 218, 22);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        const char* const names[4] = {"lineEditBeginHour%1", "lineEditBeginMinter%1", "lineEditEndHour%1",
                                      "lineEditEndMinter%1"};
        const char* const separators[3] = {":", "--", ":"};
        for (int e = 0; e < 4; ++e) {
            auto* edit = new QLineEdit(row);
            edit->setObjectName(QString::fromLatin1(names[e]).arg(s + 1));
            edit->setMaxLength(2);
            edit->setValidator(new QRegularExpressionValidator(digits, edit));
            layout->addWidget(edit);
            m_edits.append(edit);
            if (e < 3)
                layout->addWidget(new QLabel(QString::fromLatin1(separators[e]), row));
        }
        if (s >= kShownSections) {
            box->hide();
            row->hide();
        }
    }
    const char* const dayLabels[] = {"labelSunday",   "labelMonday", "labelTuesday", "labelWednesday",
                                     "labelThursday", "labelFriday", "labelSaturday"};
    for (int d = 0; d < kDays; ++d) {
        auto* label = new QLabel(tr(days[d]), this);
        label->setObjectName(QString::fromLatin1(dayLabels[d]));
        label->setGeometry(40, 250 + 30 * d, 71, 21);
    }
    m_timeLine = new QWidget(this);
    m_timeLine->setObjectName(QStringLiteral("widgetTimeLine"));
    // The chart is drawn in the area's own paint event, over whatever background the skin gives
    // every widget; one pixel more each way holds the closing right and bottom lines.
    m_timeLine->setGeometry(120, 250, 541 + 1, 201 + 1);
    m_timeLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timeLine->installEventFilter(this);
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("toolButtonOK"));
    m_ok->setText(tr("OK"));
    m_ok->setGeometry(270, 480, 81, 31);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setGeometry(410, 480, 81, 31);

    connect(m_ok, &QToolButton::clicked, this, &CAlarmPeriod::onbtnOK);
    connect(m_cancel, &QToolButton::clicked, this, &CAlarmPeriod::onbtnCancel);
    // Connected after the combo box is filled: adding its first item already changes the current
    // index, and onWeekChanged needs the boxes and edits to exist.
    connect(m_week, qOverload<int>(&QComboBox::currentIndexChanged), this, &CAlarmPeriod::onWeekChanged);
    for (QLineEdit* edit : m_edits)
        connect(edit, &QLineEdit::textChanged, this, &CAlarmPeriod::onTimeChanged);
    for (QCheckBox* box : m_boxes)
        connect(box, &QCheckBox::stateChanged, this, &CAlarmPeriod::onTimeStateChanged);
    computeGeometry();
}

int CAlarmPeriod::word(int day, int section, int index) const
{
    return CBlockFields(const_cast<char*>(m_working.constData()), kScheduleSize)
        .int32(sectionOffset(day, section) + 4 * index);
}

void CAlarmPeriod::setWord(int day, int section, int index, int value)
{
    CBlockFields(m_working).setInt32(sectionOffset(day, section) + 4 * index, value);
}

// The second argument is not used: 1176 bytes are read from any non-null schedule, so the caller's
// buffer must hold that many.
void CAlarmPeriod::setAlarmPeriod(const char* schedule, int)
{
    m_working = schedule ? QByteArray(schedule, kScheduleSize) : QByteArray(kScheduleSize, '\0');
    m_saved = m_working;
    // Qt counts Monday as 1 and Sunday as 7; 7 % 7 gives the schedule's 0 for Sunday.
    const int today = QDate::currentDate().dayOfWeek() % 7;
    // Every load shows the loaded schedule, whatever the edits held before: a load is never
    // refused for sections the operator left invalid.
    m_filling = true;
    m_week->setCurrentIndex(today);
    m_filling = false;
    // Called directly, because the combo box sends no signal when today is already chosen and
    // onWeekChanged ignores it while m_filling is set.
    fillDay(today);
    update();
}

bool CAlarmPeriod::shownSectionsValid() const
{
    // Sections 5 and 6 are not shown: they are carried as loaded and cannot be corrected here,
    // so only the shown ones are held to start <= end.
    for (int s = 0; s < kShownSections; ++s) {
        if (!m_boxes[s]->isChecked())
            continue;
        // Times compare as minutes of the day: 8:30 is 510 and 24:00 is 1440. Equal times pass.
        const int start = valueOf(m_edits[s * 4]) * 60 + valueOf(m_edits[s * 4 + 1]);
        const int end = valueOf(m_edits[s * 4 + 2]) * 60 + valueOf(m_edits[s * 4 + 3]);
        if (start > end)
            return false;
    }
    return true;
}

// Shows Sunday's values when All days is chosen. That choice alone changes no other day; an edit
// or OK does.
void CAlarmPeriod::fillDay(int index)
{
    const int day = index == kAllDays ? 0 : index;
    // Otherwise the first setChecked or setText could write half-filled widgets into the day shown
    // before, which m_shownDay still names.
    m_filling = true;
    for (int s = 0; s < kSections; ++s) {
        m_boxes[s]->setChecked(word(day, s, 0) != 0);
        const int words[4] = {word(day, s, 1), word(day, s, 2), word(day, s, 4), word(day, s, 5)};
        for (int e = 0; e < 4; ++e)
            m_edits[s * 4 + e]->setText(QString::number(words[e]));
    }
    m_filling = false;
    m_shownDay = index;
    update();
}

void CAlarmPeriod::onWeekChanged(int index)
{
    if (index < 0 || m_filling)
        return;
    if (!shownSectionsValid()) {
        // The edits stay, and so does the day they belong to: later edits must not land in
        // the newly chosen day.
        m_filling = true;
        m_week->setCurrentIndex(m_shownDay);
        m_filling = false;
        FancyMessageBox::showMessage(tr("begin time bigger than the end time"));
        return;
    }
    fillDay(index);
}

// An edit to one field checks them all, and setText would call this slot again, hence m_filling.
// Each hour is handled before its minute: 30 and 45 become 24 and 0, and a minute typed beside
// hour 24 goes back to 0.
void CAlarmPeriod::onTimeChanged(const QString&)
{
    if (m_filling)
        return;
    m_filling = true;
    for (int i = 0; i < m_edits.size(); ++i) {
        QLineEdit* edit = m_edits[i];
        const bool hour = i % 2 == 0;
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));
        const int value = valueOf(edit);
        if (hour && value > 24) {
            edit->setText(QStringLiteral("24"));
            m_edits[i + 1]->setText(QStringLiteral("0"));
        } else if (!hour && value > 59) {
            edit->setText(QStringLiteral("59"));
        } else if (hour && value == 24) {
            m_edits[i + 1]->setText(QStringLiteral("0"));
        }
    }
    m_filling = false;
    // A start later than the end is stored as well, since typing field by field can pass through
    // that state; the chart leaves such a section out.
    writeSections(true);
}

void CAlarmPeriod::onTimeStateChanged(int)
{
    if (m_filling)
        return;
    writeSections(false);
}

// With All days shown, the values go to the seven days at once. A tick alone passes timesToo as
// false, so under All days each day keeps its own times until a time is edited or OK is pressed.
// Before the first load m_shownDay is -1 and nothing is written.
void CAlarmPeriod::writeSections(bool timesToo)
{
    const int index = m_shownDay;
    if (index < 0)
        return;
    const int first = index == kAllDays ? 0 : index;
    const int last = index == kAllDays ? kDays - 1 : index;
    // Hidden sections keep what was loaded: the operator cannot see or change them.
    for (int day = first; day <= last; ++day) {
        for (int s = 0; s < kShownSections; ++s) {
            setWord(day, s, 0, m_boxes[s]->isChecked() ? 1 : 0);
            if (!timesToo)
                continue;
            // Words 3 and 6 have no edit and keep what was loaded.
            setWord(day, s, 1, valueOf(m_edits[s * 4]));
            setWord(day, s, 2, valueOf(m_edits[s * 4 + 1]));
            setWord(day, s, 4, valueOf(m_edits[s * 4 + 2]));
            setWord(day, s, 5, valueOf(m_edits[s * 4 + 3]));
        }
    }
    update();
}

void CAlarmPeriod::onbtnOK()
{
    if (!shownSectionsValid()) {
        FancyMessageBox::showMessage(tr("begin time bigger than the end time"));
        return;
    }
    // Sunday's shown sections are copied to the other six days even when nothing was edited, so
    // the result matches what the dialog displayed.
    if (m_shownDay == kAllDays) {
        for (int day = 1; day < kDays; ++day)
            for (int s = 0; s < kShownSections; ++s)
                for (const int w : {0, 1, 2, 4, 5})
                    setWord(day, s, w, word(0, s, w));
    }
    // The signal follows accept, so its receivers find the dialog closed with its result set and
    // m_working final.
    accept();
    emit getAlarmPeriod();
}

// Edits went straight into m_working, so cancelling has to put back the copy taken at the last
// load.
void CAlarmPeriod::onbtnCancel()
{
    m_working = m_saved;
    reject();
}

// For an area of 541 by 201 at (120, 250), rows are 28 high and hour marks 45 apart. The division
// remainders fall to the last row and the last step, whose ends are set to the borders, 451 and
// 661.
void CAlarmPeriod::computeGeometry()
{
    const QRect area = m_timeLine->geometry().adjusted(0, 0, -1, -1);
    m_left = area.x();
    m_top = area.y();
    m_width = area.width();
    m_right = area.x() + area.width();
    m_bottom = area.y() + area.height();
    const int row = area.height() / 7;
    for (int k = 0; k < 7; ++k)
        m_dayLines[k] = m_top + k * row;
    m_dayLines[7] = m_bottom;
    const int step = area.width() / 12;
    for (int k = 0; k < 12; ++k)
        m_hourMarks[k] = m_left + k * step;
    m_hourMarks[12] = m_right;
}

void CAlarmPeriod::showEvent(QShowEvent* event)
{
    computeGeometry();
    CFramelessDialog::showEvent(event);
}

// Noon in an area 541 wide from 120 gives 120 + 541 * 720 / 1440 = 390. Dividing first would give
// 0 for any time before 24:00.
int CAlarmPeriod::barX(int minutes) const
{
    // A device may send any number: the bars are drawn within the day.
    return m_left + m_width * std::clamp(minutes, 0, 1440) / 1440;
}

bool CAlarmPeriod::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_timeLine && event->type() == QEvent::Paint) {
        // Qt allows painting on a widget from a filter during its paint event. The shift by the
        // widget's position lets paintChart use dialog coordinates, and returning true keeps the
        // widget's own painting from following.
        QPainter painter(m_timeLine);
        painter.translate(-m_timeLine->pos());
        paintChart(painter);
        return true;
    }
    return CFramelessDialog::eventFilter(watched, event);
}

// The order matters: white ground, then bars, then black lines on top. Sections 5 and 6 are drawn
// too, though their fields are hidden.
void CAlarmPeriod::paintChart(QPainter& painter) const
{
    painter.setPen(Qt::white);
    for (int y = m_top; y <= m_bottom; ++y)
        painter.drawLine(m_left, y, m_right, y);
    painter.setPen(QColor(0, 128, 0));
    for (int d = 0; d < kDays; ++d) {
        for (int s = 0; s < kSections; ++s) {
            if (word(d, s, 0) == 0)
                continue;
            const int xs = barX(word(d, s, 1) * 60 + word(d, s, 2));
            const int xe = barX(word(d, s, 4) * 60 + word(d, s, 5));
            if (xs > xe)
                continue;
            for (int y = m_dayLines[d] + 1; y < m_dayLines[d + 1]; ++y)
                painter.drawLine(xs, y, std::min(xe, m_right), y);
        }
    }
    painter.setPen(Qt::black);
    for (int k = 0; k < 8; ++k)
        painter.drawLine(m_left, m_dayLines[k], m_right, m_dayLines[k]);
    painter.drawLine(m_left, m_top, m_left, m_bottom);
    // Marks stand two hours apart; the side borders take the place of those for 0 and 24.
    for (int d = 0; d < kDays; ++d)
        for (int k = 1; k < 12; ++k)
            painter.drawLine(m_hourMarks[k], m_dayLines[d], m_hourMarks[k], m_dayLines[d] + 7);
    painter.drawLine(m_right, m_top, m_right, m_bottom);
}
