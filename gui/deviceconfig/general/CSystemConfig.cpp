/*
 * Shows a device's block 37 as editable settings and puts the operator's changes back into the
 * same block. An accepted reply fills the widgets through CBlockFields, then records their values
 * in m_guard as the baseline. A save asks the guard what differs, patches those fields in the
 * block and hands over to the base class. The clock is the exception: it is written even when
 * nobody edited it, provided the device sent a valid one. Daylight saving points go from their own
 * dialog straight into the block and leave with the next save.
 */
#include "CSystemConfig.h"

#include "CDSTSettingDlg.h"
#include "GeneralLayouts.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/PageButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>
#include <cstring>

using namespace gen::general;

namespace {

// The languages a device may name; a language's code is its place here.
const char* const kLanguageNames[] = {
    "English", "SimpChinese", "TradChinese", "Italian", "Spanish",  "Japanese",   "Russian",   "French",
    "German",  "Portugal",    "Turkey",      "Poland",  "Romanian", "Hungarian",  "Finnish",   "Estonian",
    "Korean",  "Farsi",       "Dansk",       "Thai",    "Greek",    "Vietnamese", "Ukrainian", "Brazilian",
    "Hebrew",  "Indonesian",  "Arabic",      "Swedish", "Czech",    "Bulgarian",  "Slovakia",  "Dutch"};

// Signed hhmm rather than minutes: 545 is UTC+05:45. Each value is also the item data in m_zone,
// so a save depends on the value and not on its position here.
const int kZones[] = {-1200, -1100, -1000, -900, -800, -700, -600, -500, -400, -330, -300,
                      -200,  -100,  0,     100,  200,  300,  330,  400,  430,  500,  530,
                      545,   600,   630,   700,  800,  900,  930,  1000, 1100, 1200, 1300};

// Drops the sign, then splits hhmm into its two digit pairs: -330 gives 3 and 30 and reads
// "[UTC-03:30]". Zero takes the plus sign.
QString zoneText(int value)
{
    const int magnitude = value < 0 ? -value : value;
    return QStringLiteral("[UTC%1%2:%3]")
        .arg(value < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 100, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// An index the combo lacks selects nothing. onSaveConfig skips a combo with no selection, so a
// device value unknown to this page stays in the block.
void selectIndex(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

DstPoint readPoint(const CBlockFields& fields, int at)
{
    // Only a read of exactly the struct's size is copied; any other length leaves the point as
    // constructed.
    DstPoint point;
    const QByteArray raw = fields.bytes(at, kDstPointSize);
    if (raw.size() == static_cast<int>(sizeof point))
        std::memcpy(&point, raw.constData(), sizeof point);
    return point;
}

} // namespace

// Turns minutes west into hhmm east, hence the change of sign.
int CSystemConfig::zoneValue(int minutesWest)
{
    // Wide arithmetic: a hostile block's minutes must not overflow into a listed zone.
    const long long hours = minutesWest / 60;
    // Division truncates toward zero, so hours and remainder share a sign: -330 gives -5 and -30,
    // and the result is -(-500 - 30) = 530.
    const long long value = -(100 * hours + (minutesWest - 60 * hours));
    // 1000000 matches no zone item, so findData answers -1 and the combo shows no selection.
    return value >= -9999 && value <= 9999 ? static_cast<int>(value) : 1000000;
}

// Inverse of zoneValue for the listed zones: 530 gives n = -530 and hours = -5, then -300 - 30 =
// -330 minutes west.
int CSystemConfig::zoneMinutes(int value)
{
    const int n = -value;
    const int hours = n / 100;
    return 60 * hours + (n - 100 * hours);
}

CSystemConfig::CSystemConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CSystemConfig"));
    setWindowTitle(QStringLiteral("CSystemConfig"));
    setConfigBuffer<char>(37, nullptr, kSize);
    auto* grid = new QGridLayout(this);
    int r = 0;
    // Adds a captioned line and moves r on by one, so code after a call finds the line just added
    // at r - 1. The widget's object name set here is also its key in m_guard and must stay unique
    // on the page.
    const auto row = [this, grid, &r](const char* labelName, const QString& caption, QWidget* widget,
                                      const char* name) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(labelName));
        widget->setObjectName(QString::fromLatin1(name));
        widget->setMinimumWidth(160);
        grid->addWidget(label, r, 0);
        grid->addWidget(widget, r, 1);
        ++r;
        return label;
    };
    m_zone = new QComboBox(this);
    row("labelTimeZone", tr("TimeZone"), m_zone, "comboBoxTimeZone");
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dateEditDate"));
    m_time = new QTimeEdit(this);
    m_time->setObjectName(QStringLiteral("timeEditTime"));
    m_time->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    m_dst = new QCheckBox(tr("DST"), this);
    m_dst->setObjectName(QStringLiteral("checkBoxDST"));
    m_dstSetting = new QToolButton(this);
    m_dstSetting->setObjectName(QStringLiteral("toolButtonDSTSetting"));
    m_dstSetting->setText(tr("Setting"));
    auto* label = new QLabel(tr("System Time"), this);
    label->setObjectName(QStringLiteral("label_2"));
    // Date, time, the DST box and its button share one grid line, so they are laid out by hand and
    // named above instead of through row().
    auto* clock = new QHBoxLayout;
    for (QWidget* widget : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_time), static_cast<QWidget*>(m_dst),
                            static_cast<QWidget*>(m_dstSetting)})
        clock->addWidget(widget);
    clock->addStretch();
    grid->addWidget(label, r, 0);
    grid->addLayout(clock, r++, 1, 1, 2);
    m_dateFormat = new QComboBox(this);
    row("label_3", tr("Date Format"), m_dateFormat, "comboBoxDateFormat");
    m_separator = new QComboBox(this);
    row("label_4", tr("Date Separator"), m_separator, "comboBoxDateSeparator");
    m_timeFormat = new QComboBox(this);
    row("label_5", tr("Time Format"), m_timeFormat, "comboBoxTimeFormat");
    m_language = new QComboBox(this);
    row("label_6", tr("Language"), m_language, "comboBoxLanguage");
    m_diskFull = new QComboBox(this);
    row("label_7", tr("Operation When Disk Full"), m_diskFull, "comboBoxOprWhenDiskFull");
    m_standard = new QComboBox(this);
    row("label_8", tr("Video Standard"), m_standard, "comboBoxVideoStandard");
    m_standby = new QLineEdit(this);
    row("label_9", tr("Standby Time"), m_standby, "lineEditStandbyTime");
    auto* minutes = new QLabel(tr("Minutes"), this);
    minutes->setObjectName(QStringLiteral("label_10"));
    // The row() call has already advanced r, so r - 1 puts the unit beside the standby field.
    grid->addWidget(minutes, r - 1, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(r, 1);
    grid->addLayout(
        pagebuttons::build(this, &CSystemConfig::onApply, &CSystemConfig::onOK, &CSystemConfig::returnToMainPanel),
        r + 1, 0, 1, 4);

    // For these fixed lists the item's position is the number stored in the block. Reordering or
    // inserting entries would change the meaning of saved values.
    m_dateFormat->addItems({tr("YYMMDD"), tr("MMDDYY"), tr("DDMMYY")});
    m_separator->addItems({QStringLiteral("."), QStringLiteral("-"), QStringLiteral("/")});
    m_timeFormat->addItems({tr("24H"), tr("12H")});
    m_diskFull->addItems({tr("StopRecord"), tr("OverWrite")});
    // The value goes in as item data because the block stores minutes, which onSaveConfig derives
    // from it.
    for (int value : kZones)
        m_zone->addItem(zoneText(value), value);
    // Whole minutes up to an hour; a typed 61 is refused at its second digit.
    m_standby->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]|[1-5][0-9]|60")), m_standby));
    connect(m_dstSetting, &QToolButton::clicked, this, &CSystemConfig::onBtnDstSetting);
    connect(m_dst, &QCheckBox::stateChanged, this, &CSystemConfig::onEnableDst);
}

void CSystemConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    // Must come before the fields are filled: it enables every field, the DST button included, and
    // the lines below then narrow that down.
    setFieldsShown(true);
    const CBlockFields fields(block(), blockSize());
    // Baselines of the previous load must not be compared with this device's values.
    m_guard.clear();
    m_zone->setVisible(fields.flag(kZonePresent) && !fields.flag(kZoneSuppressed));
    // isVisibleTo(this) tells whether the combo would show once the page does; isVisible() would
    // be false while the page itself is hidden.
    if (auto* label = findChild<QLabel*>(QStringLiteral("labelTimeZone")))
        label->setVisible(m_zone->isVisibleTo(this));
    // A zone off the list shows none rather than the previous device's.
    m_zone->setCurrentIndex(m_zone->findData(zoneValue(fields.int32(kZoneMinutesWest))));
    m_dst->setChecked(fields.int32(kDstOn) != 0);
    // Set explicitly because stateChanged fires only on a real change: a box that was already
    // unticked would leave the button enabled.
    m_dstSetting->setEnabled(fields.int32(kDstOn) != 0);

    const QDate date(fields.int32(kYear), fields.int32(kMonth), fields.int32(kDay));
    const QTime time(fields.int32(kHour), fields.int32(kMinute), fields.int32(kSecond));
    if (date.isValid())
        m_date->setDate(date);
    if (time.isValid())
        m_time->setTime(time);
    // UTC keeps the host's own daylight saving out of the sum made at save time, so the six
    // numbers are carried through as the device counts them.
    m_loadedClock = date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
    // A monotonic timer, so the time added at save does not depend on changes to the host's clock.
    m_sinceLoad.start();

    selectIndex(m_dateFormat, fields.int32(kDateFormat));
    selectIndex(m_separator, fields.int32(kDateSeparator));
    selectIndex(m_timeFormat, fields.int32(kTimeFormat));
    m_language->clear();
    // The count comes from the device. The clamp keeps the loop inside the block's name table, and
    // a negative count gives an empty list.
    const int languages = std::clamp(fields.int32(kLanguageCount), 0, kLanguageCapacity);
    for (int i = 0; i < languages; ++i) {
        // Names absent from kLanguageNames get no item, so position and code differ: a device
        // offering English and French has items 0 and 1 with codes 0 and 7. The code therefore
        // travels as item data.
        const QString name = fields.text(kLanguages + kNameWidth * i, kNameWidth);
        for (int code = 0; code < static_cast<int>(std::size(kLanguageNames)); ++code)
            if (name == QLatin1String(kLanguageNames[code]))
                m_language->addItem(tr(kLanguageNames[code]), code);
    }
    m_language->setCurrentIndex(m_language->findData(fields.int32(kLanguage)));
    selectIndex(m_diskFull, fields.int32(kDiskFull));
    m_standard->clear();
    const int standards = std::clamp(fields.int32(kStandardCount), 0, kStandardCapacity);
    // Unlike the languages, a standard is stored by its position in the device's own list, so each
    // name gets an item, even an empty one, to keep the positions aligned.
    for (int i = 0; i < standards; ++i)
        m_standard->addItem(tr(fields.text(kStandards + kNameWidth * i, kNameWidth).toUtf8().constData()));
    selectIndex(m_standard, fields.int32(kStandard));
    // setText bypasses the validator, so a device value above 60 is still shown and is left in the
    // block unless the text is edited.
    m_standby->setText(QString::number(fields.int32(kStandby)));

    // Baselines are taken once all widgets are filled, and from the widgets rather than the block,
    // so a value the page could not show does not count as an edit.
    for (QComboBox* combo : {m_zone, m_dateFormat, m_separator, m_timeFormat, m_language, m_diskFull, m_standard})
        m_guard.remember(combo->objectName(), combo->currentIndex());
    m_guard.remember(m_dst->objectName(), m_dst->isChecked());
    m_guard.remember(m_date->objectName(), m_date->date());
    m_guard.remember(m_time->objectName(), m_time->time());
    m_guard.remember(m_standby->objectName(), m_standby->text());
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CSystemConfig::onSaveConfig()
{
    // Before a load there are no device values to patch, so the widgets are not read and the base
    // class handles the request alone.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CBlockFields fields(block(), blockSize());
    // The selection test comes first: a blank combo has no value to write, whatever its baseline
    // was.
    const auto changed = [this](QComboBox* combo) {
        return combo->currentIndex() >= 0 && m_guard.changed(combo->objectName(), combo->currentIndex());
    };
    if (changed(m_zone))
        fields.setInt32(kZoneMinutesWest, zoneMinutes(m_zone->currentData().toInt()));
    if (m_guard.changed(m_dst->objectName(), m_dst->isChecked()))
        fields.setInt32(kDstOn, m_dst->isChecked() ? 1 : 0);

    // Both are asked: the clock is written whole, and the guard must learn each half.
    const bool dateEdited = m_guard.changed(m_date->objectName(), m_date->date());
    const bool timeEdited = m_guard.changed(m_time->objectName(), m_time->time());
    // An edit to either half sends both as the widgets show them. With neither edited, a clock
    // loaded as 10:00:00 and saved 90 seconds later goes out as 10:01:30.
    const bool clockEdited = dateEdited || timeEdited;
    // The device's clock ran on since the load: an untouched clock is sent as it stands now.
    const QDateTime clock = clockEdited ? QDateTime(m_date->date(), m_time->time(), Qt::UTC)
        : m_loadedClock.isValid()       ? m_loadedClock.addMSecs(m_sinceLoad.elapsed())
                                        : QDateTime();
    // With no valid clock from the device and no edit, the six fields keep what the block held.
    if (clock.isValid()) {
        const int values[6] = {clock.date().year(), clock.date().month(),  clock.date().day(),
                               clock.time().hour(), clock.time().minute(), clock.time().second()};
        // Paired with values by index, so both arrays must keep the same order.
        const int at[6] = {kYear, kMonth, kDay, kHour, kMinute, kSecond};
        for (int i = 0; i < 6; ++i)
            fields.setInt32(at[i], values[i]);
    }
    if (changed(m_dateFormat))
        fields.setInt32(kDateFormat, m_dateFormat->currentIndex());
    if (changed(m_separator))
        fields.setInt32(kDateSeparator, m_separator->currentIndex());
    if (changed(m_timeFormat))
        fields.setInt32(kTimeFormat, m_timeFormat->currentIndex());
    // Writes the language code, not the position in the device's list.
    if (changed(m_language))
        fields.setInt32(kLanguage, m_language->currentData().toInt());
    if (changed(m_diskFull))
        fields.setInt32(kDiskFull, m_diskFull->currentIndex());
    if (changed(m_standard))
        fields.setInt32(kStandard, m_standard->currentIndex());
    if (m_guard.changed(m_standby->objectName(), m_standby->text()))
        fields.setInt32(kStandby, m_standby->text().toInt());
    // Comes last, when every changed field is already in the block.
    CConfigPageBase::onSaveConfig();
}

void CSystemConfig::onNotifyUpdateResult(int nType, int nResult)
{
    // Results for other blocks are ignored, so they cannot blank this page.
    if (nType != configId())
        return;
    CConfigPageBase::onNotifyUpdateResult(nType, nResult);
    // nResult is not consulted here: any result for this block empties the fields until the next
    // accepted reply.
    setFieldsShown(false);
}

void CSystemConfig::setFieldsShown(bool shown)
{
    const QList<QWidget*> fields = {m_zone,      m_date,       m_time,     m_dst,      m_dstSetting, m_dateFormat,
                                    m_separator, m_timeFormat, m_language, m_diskFull, m_standard,   m_standby};
    for (QWidget* field : fields)
        field->setEnabled(shown);
    // A blank shows where the minimum would: no invented date or time is read as the device's.
    const QString blank = shown ? QString() : QStringLiteral(" ");
    // Qt shows this text in place of the minimum value, and an empty string switches the feature
    // off. That is why the blank is a space.
    m_date->setSpecialValueText(blank);
    m_time->setSpecialValueText(blank);
    if (shown)
        return;
    // The blank appears only while the widget stands at its minimum, so both are moved there.
    m_date->setDate(m_date->minimumDate());
    m_time->setTime(m_time->minimumTime());
    for (QComboBox* combo : {m_zone, m_dateFormat, m_separator, m_timeFormat, m_language, m_diskFull, m_standard})
        combo->setCurrentIndex(-1);
    m_dst->setChecked(false);
    m_standby->clear();
}

void CSystemConfig::onBtnDstSetting()
{
    CBlockFields fields(block(), blockSize());
    // The dialog edits copies: Cancel leaves the block as it was.
    DstPoint start = readPoint(fields, kDstStart);
    DstPoint end = readPoint(fields, kDstEnd);
    // The year comes from the block as loaded or last saved, not from the date field on the page.
    start.year = end.year = fields.int32(kYear);
    CDSTSettingDlg dialog(this);
    dialog.setDSTPoints(&start, &end);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog's onSaveConfig has to run before the points are fetched from it.
    dialog.onSaveConfig();
    dialog.getDSTPoints(&start, &end);
    // The points bypass m_guard and nothing is sent here; they wait in the block until Apply or
    // OK.
    fields.setBytes(kDstStart, QByteArray(reinterpret_cast<const char*>(&start), sizeof start));
    fields.setBytes(kDstEnd, QByteArray(reinterpret_cast<const char*>(&end), sizeof end));
}

// Follows the tick at once, while the block's DST flag changes only in onSaveConfig.
void CSystemConfig::onEnableDst(int state)
{
    m_dstSetting->setEnabled(state == Qt::Checked);
}

void CSystemConfig::onOK()
{
    // Saving precedes the signal, so the block is handled before a receiver can leave the page.
    // The page is left whatever the save's outcome.
    onSaveConfig();
    emit returnToMainPanel();
}

void CSystemConfig::onApply()
{
    onSaveConfig();
}
