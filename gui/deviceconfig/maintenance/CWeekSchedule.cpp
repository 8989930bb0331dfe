/*
 * Edits a weekly plan of time sections, trigger masks and a mode inside a raw block. load fills
 * the widgets from the block, onWeekChanged stores the rows being left before it shows another
 * entry, and storeForSave stores the last edits and checks them. These steps depend on m_shown,
 * the entry the rows stand for, and on the values each row had when filled, so fillRows has to run
 * before storeRows can tell an edit. m_edited collects the written sections for the order check. A
 * click on a mode goes straight into the block.
 */
#include "CWeekSchedule.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "widgets/FancyMessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimeEdit>

#include <cstring>

namespace {

constexpr int kSectionSize = static_cast<int>(sizeof(cfg::TimeSection));
// A day's six sections lie back to back, so this is the step from one day to the next.
constexpr int kDaySize = CWeekSchedule::kRows * kSectionSize;
constexpr int kBeginHour = CFG_OFFSET(TimeSection, startHour);
constexpr int kBeginMinute = CFG_OFFSET(TimeSection, startMinute);
constexpr int kEndHour = CFG_OFFSET(TimeSection, endHour);
constexpr int kEndMinute = CFG_OFFSET(TimeSection, endMinute);
// The one mode in which the rows are enabled and the order of begin and end is checked.
constexpr int kAutoMode = 2;

// Minutes from midnight of a stored time; 24:00 is the end of the day. In 64 bits: the words
// of an unedited begin or end are the device's, of any value, and still compare in order.
qint64 minutes(int hour, int minute)
{
    // The cast applies to hour before the multiplication; as an int, the product would already
    // overflow for an hour of 100000000. 24:00 gives 1440, one more than 23:59 with 1439.
    return static_cast<qint64>(hour) * 60 + minute;
}

} // namespace

// The block pointer is kept and nothing is copied, so the memory must outlive this object and stay
// where it is: a buffer that reallocates would leave m_block dangling.
CWeekSchedule::CWeekSchedule(QWidget* page, char* block, int size, QGridLayout* grid, int firstRow, int sectionsAt,
                             int triggersAt, int modeAt)
    : QObject(page)
    , m_page(page)
    , m_sectionsAt(sectionsAt)
    , m_triggersAt(triggersAt)
    , m_modeAt(modeAt)
    , m_block(block)
    , m_size(size)
{
    m_modeRow = new QWidget(page);
    auto* modeLayout = new QHBoxLayout(m_modeRow);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    auto* modeLabel = new QLabel(tr("Mode"), m_modeRow);
    modeLabel->setObjectName(QStringLiteral("labelMode"));
    modeLayout->addWidget(modeLabel);
    auto* modes = new QButtonGroup(this);
    const struct {
        const char* name;
        const char* text;
        int mode;
    } buttons[] = {{"radioButtonAuto", QT_TR_NOOP("Auto"), 2},
                   {"radioButtonManual", QT_TR_NOOP("Manual"), 1},
                   {"radioButtonClosed", QT_TR_NOOP("Close"), 0}};
    for (const auto& b : buttons) {
        auto* radio = new QRadioButton(tr(b.text), m_modeRow);
        radio->setObjectName(QString::fromLatin1(b.name));
        // The mode value is both the button's id in the group and its index in m_mode, so the
        // order of the table above decides only the order on screen.
        modes->addButton(radio, b.mode);
        modeLayout->addWidget(radio);
        m_mode[b.mode] = radio;
        // clicked is not emitted by setChecked, so load can tick a button without the mode being
        // written back or modeChosen being emitted.
        connect(radio, &QRadioButton::clicked, this, &CWeekSchedule::onModeChanged);
    }
    modeLayout->addStretch();

    m_weekLabel = new QLabel(tr("Week"), page);
    m_weekLabel->setObjectName(QStringLiteral("labelWeek"));
    grid->addWidget(m_weekLabel, firstRow, 0);
    m_week = new QComboBox(page);
    m_week->setObjectName(QStringLiteral("comboBoxWeek"));
    const char* const days[] = {QT_TR_NOOP("Sunday"),    QT_TR_NOOP("Monday"),   QT_TR_NOOP("Tuesday"),
                                QT_TR_NOOP("Wednesday"), QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"),
                                QT_TR_NOOP("Saturday"),  QT_TR_NOOP("All days")};
    // Eight entries: 0 to 6 are the day numbers used in the block, Sunday first, and 7 is "All
    // days".
    for (int i = 0; i <= kAllDays; ++i)
        m_week->addItem(tr(days[i]), i);
    grid->addWidget(m_week, firstRow, 1, 1, 2);
    const struct {
        const char* name;
        const char* text;
        int column;
    } heads[] = {{"labelGeneral", QT_TR_NOOP("General"), 4},
                 {"labelDetect", QT_TR_NOOP("Detect"), 6},
                 {"labelAlarm", QT_TR_NOOP("Alarm"), 7}};
    for (int i = 0; i < 3; ++i) {
        auto* head = new QLabel(tr(heads[i].text), page);
        head->setObjectName(QString::fromLatin1(heads[i].name));
        head->setAlignment(Qt::AlignCenter);
        grid->addWidget(head, firstRow, heads[i].column);
        m_heads[i] = head;
    }
    // Index 2 is Alarm only through the order of the table above; after a reordering
    // setAlarmOffered would hide another head.
    m_alarmHead = m_heads[2];

    for (int r = 0; r < kRows; ++r) {
        Row& row = m_rows[r];
        const QString n = QString::number(r + 1);
        row.label = new QLabel(tr("TimeSection%1").arg(n), page);
        row.label->setObjectName(QStringLiteral("labelTimeSection") + n);
        row.begin = new QTimeEdit(page);
        row.begin->setObjectName(QStringLiteral("timeEditBeginTime") + n);
        row.end = new QTimeEdit(page);
        row.end->setObjectName(QStringLiteral("timeEditEndTime") + n);
        for (QTimeEdit* edit : {row.begin, row.end}) {
            edit->setDisplayFormat(QStringLiteral("HH:mm"));
            edit->setContextMenuPolicy(Qt::NoContextMenu);
        }
        row.general = new QCheckBox(page);
        row.general->setObjectName(QStringLiteral("checkBoxGeneral") + n);
        row.detect = new QCheckBox(page);
        row.detect->setObjectName(QStringLiteral("checkBoxDetect") + n);
        row.alarm = new QCheckBox(page);
        row.alarm->setObjectName(QStringLiteral("checkBoxAlarm") + n);
        const int at = firstRow + 1 + r;
        grid->addWidget(row.label, at, 0);
        grid->addWidget(row.begin, at, 1);
        grid->addWidget(row.end, at, 2);
        grid->addWidget(row.general, at, 4, Qt::AlignCenter);
        grid->addWidget(row.detect, at, 6, Qt::AlignCenter);
        grid->addWidget(row.alarm, at, 7, Qt::AlignCenter);
        // Rows 5 and 6 are carried, never shown: the devices of this family use four.
        if (r >= 4) {
            for (QWidget* w :
                 std::initializer_list<QWidget*>{row.label, row.begin, row.end, row.general, row.detect, row.alarm})
                w->hide();
        }
    }
}

QCheckBox* CWeekSchedule::triggerBox(int row, Trigger trigger) const
{
    const Row& r = m_rows[row];
    return trigger == General ? r.general : trigger == Detect ? r.detect : r.alarm;
}

int CWeekSchedule::sectionAt(int day, int row) const
{
    // Day 2, row 3 lies 2 * 6 + 3 = 15 sections after m_sectionsAt.
    return m_sectionsAt + day * kDaySize + row * kSectionSize;
}

int CWeekSchedule::maskAt(int day, int row) const
{
    // The masks form an array of their own in the same order, one 4-byte word each: day 2, row 3
    // lies 15 * 4 = 60 bytes after m_triggersAt.
    return m_triggersAt + (day * kRows + row) * 4;
}

quint32 CWeekSchedule::rowBits(const Row& row) const
{
    // General and Detect ticked give 1 | 4 = 5. The bit values do not follow the columns: Detect
    // stands left of Alarm but has the higher bit.
    return (row.general->isChecked() ? General : 0u) | (row.detect->isChecked() ? Detect : 0u)
        | (row.alarm->isChecked() ? Alarm : 0u);
}

void CWeekSchedule::load()
{
    const CBlockFields block(m_block, m_size);
    m_edited.clear();
    // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 and leaves 1 to 6
    // alone, which matches the block's days.
    const int today = QDate::currentDate().dayOfWeek() % 7;
    // memcmp reads raw memory without any bounds, so both arrays must lie wholly inside the block
    // first. If they do not, the comparison is skipped and today is shown.
    bool allEqual = block.contains(m_sectionsAt, kDays * kDaySize) && block.contains(m_triggersAt, kDays * kRows * 4);
    for (int day = 1; allEqual && day < kDays; ++day) {
        allEqual = std::memcmp(m_block + sectionAt(day, 0), m_block + sectionAt(0, 0), kDaySize) == 0
            && std::memcmp(m_block + maskAt(day, 0), m_block + maskAt(0, 0), kRows * 4) == 0;
    }
    m_shown = allEqual ? kAllDays : today;
    {
        const QSignalBlocker blocker(m_week);
        m_week->setCurrentIndex(m_shown);
    }
    // Serves both cases: when all days are equal, today's rows are the same as Sunday's.
    fillRows(today);

    const int mode = block.int32(m_modeAt);
    auto* group = m_mode[0]->group();
    if (mode >= 0 && mode <= kAutoMode) {
        m_mode[mode]->setChecked(true);
        setRowsEnabled(mode == kAutoMode);
    } else {
        // A mode of a newer firmware: nothing ticked, the rows as they are.
        group->setExclusive(false);
        // An exclusive group does not let its checked button be unticked, so exclusivity is off
        // for this loop only.
        for (QRadioButton* radio : m_mode)
            radio->setChecked(false);
        group->setExclusive(true);
    }
    // Connected once only, since a further connection on each reply would run onWeekChanged
    // several times per change. Before the first load the rows hold nothing from the block that
    // could be stored.
    if (!m_connected) {
        m_connected = true;
        connect(m_week, qOverload<int>(&QComboBox::currentIndexChanged), this, &CWeekSchedule::onWeekChanged);
    }
}

void CWeekSchedule::setAlarmOffered(bool offered)
{
    m_alarmHead->setVisible(offered);
    // Stops at four because the boxes of the last two rows must stay hidden.
    for (int r = 0; r < 4; ++r)
        m_rows[r].alarm->setVisible(offered);
}

void CWeekSchedule::fillRows(int day)
{
    const CBlockFields block(m_block, m_size);
    for (int r = 0; r < kRows; ++r) {
        Row& row = m_rows[r];
        const int at = sectionAt(day, r);
        const int endHour = block.int32(at + kEndHour);
        // The end of the day has no place on a clock: it shows as the day's last minute.
        const QTime end = endHour == 24 && block.int32(at + kEndMinute) == 0
            ? QTime(23, 59)
            : QTime(endHour, block.int32(at + kEndMinute));
        const QTime begin(block.int32(at + kBeginHour), block.int32(at + kBeginMinute));
        // A stored 25:00 or 24:30 makes an invalid QTime and shows as 00:00.
        row.begin->setTime(begin.isValid() ? begin : QTime(0, 0));
        row.end->setTime(end.isValid() ? end : QTime(0, 0));
        const quint32 mask = block.uint32(maskAt(day, r));
        row.general->setChecked(mask & General);
        row.detect->setChecked(mask & Detect);
        row.alarm->setChecked(mask & Alarm);
        // Read back from the widgets, not from the block: a stored 24:00 shows as 23:59, and
        // comparing with the stored value would take that for an edit.
        row.shownBegin = row.begin->time();
        row.shownEnd = row.end->time();
        row.shownBits = rowBits(row);
    }
}

void CWeekSchedule::storeRows(CBlockFields& block, int entry, bool endOfDay, QSet<int>& edited) const
{
    const int first = entry == kAllDays ? 0 : entry;
    const int last = entry == kAllDays ? kDays - 1 : entry;
    for (int r = 0; r < kRows; ++r) {
        const Row& row = m_rows[r];
        const bool beginChanged = row.begin->time() != row.shownBegin;
        const bool endChanged = row.end->time() != row.shownEnd;
        const quint32 bits = rowBits(row);
        const bool bitsChanged = bits != row.shownBits;
        if (!beginChanged && !endChanged && !bitsChanged)
            continue;
        // Begin, end and mask are written separately. Under "All days" a changed begin goes to all
        // seven days, while each day keeps its own end and mask.
        for (int day = first; day <= last; ++day) {
            const int at = sectionAt(day, r);
            if (beginChanged) {
                block.setInt32(at + kBeginHour, row.begin->time().hour());
                block.setInt32(at + kBeginMinute, row.begin->time().minute());
            }
            if (endChanged) {
                const QTime end = row.end->time();
                // Only a save passes endOfDay. An end changed from 18:00 to 23:59 is written as 24
                // and 0 by a save, but as 23 and 59 by a week change.
                const bool dayEnd = endOfDay && end == QTime(23, 59);
                block.setInt32(at + kEndHour, dayEnd ? 24 : end.hour());
                block.setInt32(at + kEndMinute, dayEnd ? 0 : end.minute());
            }
            // Bits outside 1, 2 and 4 survive: a mask of 19 with only Detect ticked becomes (19 &
            // ~7) | 4 = 20.
            if (bitsChanged)
                block.setUint32(maskAt(day, r), (block.uint32(maskAt(day, r)) & ~quint32(Triggers)) | bits);
            edited.insert(day * kRows + r);
        }
    }
}

bool CWeekSchedule::editedSectionsInOrder(const CBlockFields& block, const QSet<int>& edited) const
{
    // In the other modes the times are accepted in any order. The mode in the block is current, as
    // onModeChanged writes it on the click.
    if (block.int32(m_modeAt) != kAutoMode)
        return true;
    for (const int key : edited) {
        // Undoes day * kRows + row: key 15 is day 2, row 3.
        const int day = key / kRows;
        const int r = key % kRows;
        if ((block.uint32(maskAt(day, r)) & Triggers) == 0)
            continue;
        const int at = sectionAt(day, r);
        // Equal times fail as well: 08:00 to 08:00 compares 480 with 480.
        if (minutes(block.int32(at + kBeginHour), block.int32(at + kBeginMinute))
            >= minutes(block.int32(at + kEndHour), block.int32(at + kEndMinute)))
            return false;
    }
    return true;
}

bool CWeekSchedule::storeForSave()
{
    // Stored into a copy first: a refused save leaves the block and the edits as they were.
    QByteArray copy(m_block, m_size);
    CBlockFields fields(copy);
    // Edits from earlier week changes are in m_block already and are listed here, so they are
    // checked together with the rows now shown.
    QSet<int> edited = m_edited;
    storeRows(fields, m_shown, true, edited);
    if (!editedSectionsInOrder(fields, edited)) {
        FancyMessageBox::showMessage(tr("begin time bigger than or equal to the end time"));
        return false;
    }
    std::memcpy(m_block, copy.constData(), static_cast<size_t>(m_size));
    // Kept after a save and emptied only by load, so the next save checks these sections again.
    m_edited = edited;
    // What is in the block now is what the rows show.
    for (Row& row : m_rows) {
        // Otherwise an end saved as 24:00 would still count as edited, and the next week change
        // would write it back as 23:59.
        row.shownBegin = row.begin->time();
        row.shownEnd = row.end->time();
        row.shownBits = rowBits(row);
    }
    return true;
}

void CWeekSchedule::onWeekChanged(int index)
{
    if (index < 0 || index > kAllDays)
        return;
    // The order is fixed: storeRows needs the old m_shown and the widgets as edited, and fillRows
    // overwrites those. A call for the entry already shown stores nothing and refills the rows,
    // dropping edits made in them.
    if (index != m_shown) {
        CBlockFields fields(m_block, m_size);
        storeRows(fields, m_shown, false, m_edited);
    }
    fillRows(index == kAllDays ? 0 : index);
    m_shown = index;
}

void CWeekSchedule::onModeChanged()
{
    const auto* radio = qobject_cast<QRadioButton*>(sender());
    // Without a radio button as sender, as in a direct call, the mode stays -1 and nothing
    // changes.
    const int mode = radio ? m_mode[0]->group()->id(const_cast<QRadioButton*>(radio)) : -1;
    if (mode < 0)
        return;
    // Disabling does not undo edits: storeRows compares values only, so changes made before
    // switching to Manual are still stored.
    setRowsEnabled(mode == kAutoMode);
    // Written before the signal, so a slot connected to modeChosen already reads the new mode from
    // the block.
    CBlockFields(m_block, m_size).setInt32(m_modeAt, mode);
    emit modeChosen(mode);
}

// The week, its column heads and its rows: a mode read from the device shows them as choosing
// that mode does.
void CWeekSchedule::setRowsEnabled(bool enabled)
{
    m_weekLabel->setEnabled(enabled);
    m_week->setEnabled(enabled);
    for (QLabel* head : m_heads)
        head->setEnabled(enabled);
    for (Row& row : m_rows) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{row.label, row.begin, row.end, row.general, row.detect, row.alarm})
            w->setEnabled(enabled);
    }
}
