/*
 * Searches the log that a device keeps itself and shows it one page at a time, with each raw entry
 * turned into readable type and remark texts. A search or page button leads to requestPage, which
 * records the device asked and starts the answer timer before it sends the query. The answers come
 * back as signals: onDeviceLogInfoSearch adds one row per entry, and onSetBtnState reports which
 * neighbouring pages exist. Both slots drop answers whose device is not the one recorded. The last
 * search's filter values are kept, so the page buttons work only while the controls still match
 * them.
 */
#include "alarms/CLogInfoDevice.h"

#include "alarms/LogViewHelpers.h"
#include "ground/FieldText.h"
#include "ground/IAlarmLogic.h"
#include "ground/VendorProtocol.h"
#include "widgets/FancyMessageBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <iterator>

using namespace LogViewHelpers;

// ---------------------------------------------------------------------------------------------
// Captions. Each entry of a device's log is a group, an event code within it and a detail
// text; these tables turn them into the "Type" and "Remark" texts. The captions are source
// strings of the CLogInfoDevice translation context, translated when used; keywords are
// compared with the untranslated detail text.
// ---------------------------------------------------------------------------------------------

namespace {

// Accepts null because entry 0 of the group captions is null; the result is then an empty string.
// The context name must match the one in the QT_TRANSLATE_NOOP marks, or the lookup falls back to
// the source text.
QString translated(const char* caption)
{
    return caption ? QCoreApplication::translate("CLogInfoDevice", caption) : QString();
}

// How an entry's remark is made; E is the translated event caption, D the detail text. A code
// outside its group's table has no rule at all: no event caption, D as remark.
enum class Remark {
    // The switch in describeLogEntry has one case for each of these values, so a new value needs a
    // case there, or the remark of its entries stays empty.
    NoRemark,     // the event caption, and D as remark
    // With caption "Upgrade" and detail "ok" this gives "[Upgrade]ok".
    Bracketed,    // "[E]D"
    // The detail text is dropped, as it is for Record.
    EventOnly,    // "E"
    Keyword,      // "[E]" + the caption of the keyword D, or "[E]D"
    Record,       // "[Record]E"
    // The phase comes from the event code, not from the detail text, so this form and the next one
    // fit the alarm group alone.
    Alarm,        // "[phase]ED"
    AlarmChannel, // "[phase]ED Channel"
};

// The event code is not stored in the rule: it is the rule's index in its table. Inserting or
// reordering rows therefore changes the caption of every code after that point.
struct EventRule {
    const char* caption;
    Remark remark;
    // A detail text equal to `replaced` is shown as the caption `replacement`.
    const char* replaced = nullptr;
    const char* replacement = nullptr;
};

// Indexed by the group number of an entry, with 0 unused. The same numbers are the positions in
// the type list, where 0 stands for "All", so the order here also decides what a search filters
// on. The table needs as many entries as kGroupRules, because describeLogEntry checks the group
// against that size before reading from here.
const char* const kGroupCaptions[] = {
    nullptr,
    QT_TRANSLATE_NOOP("CLogInfoDevice", "SystemManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "ConfigOperation"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "StorageManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "AlarmEvent"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "RecordOperation"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "UserManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "FileAccess"),
};
// Must stay the position of "AlarmEvent" in the captions and of kAlarmRules in kGroupRules;
// entries of this group have their code split into phase and kind.
constexpr int kAlarmGroup = 4;

// Two rows replace a fixed detail word. Code 4 with detail "ServerError" becomes "[NTP]Server
// Error", while code 4 with another detail, say "abc", becomes "[NTP]abc".
const EventRule kSystemRules[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Shut Down"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Time Changed"), Remark::Bracketed, "TimeChanged",
     QT_TRANSLATE_NOOP("CLogInfoDevice", "Check Time")},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Time"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Recover Time"), Remark::EventOnly},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "NTP"), Remark::Bracketed, "ServerError",
     QT_TRANSLATE_NOOP("CLogInfoDevice", "Server Error")},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Clear Log"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Reboot"), Remark::NoRemark},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Upgrade"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Update"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Set Time"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Nat Server"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Save System State"), Remark::Bracketed},
};
// Code 0 is the one code with a rule here; an entry of this group with code 1 shows its detail
// text alone.
const EventRule kConfigRules[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Save Config"), Remark::Keyword},
};
const EventRule kStorageRules[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Set Driver"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "ClearDriver"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Over"), Remark::EventOnly},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Changed"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Error"), Remark::Bracketed},
};
// Alarm events: the code is phase * 12 + kind; this table is by kind.
const EventRule kAlarmRules[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Local Alarm"), Remark::AlarmChannel},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Net"), Remark::AlarmChannel},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Manual"), Remark::AlarmChannel},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Motion Detect"), Remark::AlarmChannel},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Loss Detect"), Remark::AlarmChannel},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Camera Masking"), Remark::AlarmChannel},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Split"), Remark::Alarm},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Failure"), Remark::Alarm},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Low Space"), Remark::Alarm},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Net Abort"), Remark::Alarm},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Not Exist"), Remark::Alarm},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "IP Conflict"), Remark::Alarm},
};
// Also the divisor that splits an alarm code, so it is part of the code's layout and not just a
// table length. A thirteenth row above would make code 12 read as kind 12 of the first phase
// instead of kind 0 of the second.
constexpr int kAlarmKinds = static_cast<int>(std::size(kAlarmRules));
// Indexed by code / 12: codes 0-11 are starts, 12-23 stops and 24-35 latches.
const char* const kPhaseCaptions[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Start"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Stop"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Latch"),
};
// The detail text is not shown for this group: code 1 gives "[Record]Timing Record" whatever the
// device wrote.
const EventRule kRecordRules[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Manual Record"), Remark::Record},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Timing Record"), Remark::Record},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Close Record"), Remark::Record},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Unknown"), Remark::Record},
};
// Logout, code 1, shows its caption alone; the other rows keep the detail text after the bracketed
// caption.
const EventRule kUserRules[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Login"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Logout"), Remark::EventOnly},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Restore"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Add User"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify User"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Delete User"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Password"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Add Group"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Delete Group"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Group"), Remark::Bracketed},
};
// These details are appended unchanged, since no row here names a replacement.
const EventRule kFileRules[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "File Access Error"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "File Search"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "File Access"), Remark::Bracketed},
};

// Carries the length along with the pointer, because the rule tables differ in size and a plain
// pointer would lose the bound that describeLogEntry checks.
struct RuleTable {
    const EventRule* rules;
    int count;
};
// Takes the array by reference so that the compiler deduces N. A row added to a rule table is thus
// counted without a second number to update.
template <std::size_t N>
constexpr RuleTable table(const EventRule (&rules)[N])
{
    return {rules, static_cast<int>(N)};
}
// By group; the alarm group is looked up by kind instead of code.
const RuleTable kGroupRules[] = {
    {nullptr, 0},       table(kSystemRules), table(kConfigRules), table(kStorageRules),
    table(kAlarmRules), table(kRecordRules), table(kUserRules),   table(kFileRules),
};
// Group numbers from 1 to kGroups - 1 are valid; entry 0 has a null table and is never looked up.
constexpr int kGroups = static_cast<int>(std::size(kGroupRules));

// The configuration item a "Save Config" entry names, and its caption.
struct Keyword {
    // The word as the device writes it, compared exactly and with case; it is not translated.
    const char* word;
    // Often the same text as the word, but kept apart because this one is translated and may read
    // differently, as "GUISet" does with "GUI".
    const char* caption;
};
// Whole words are compared, so the order of the rows does not matter: "EncodeStaticParamV2" is not
// caught by "EncodeStaticParam" or "Encode", although it begins with both.
const Keyword kKeywords[] = {
    {"NetCommon", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetCommon")},
    {"NetDNS", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetDNS")},
    {"MotionDetect", QT_TRANSLATE_NOOP("CLogInfoDevice", "MotionDetect")},
    {"Record", QT_TRANSLATE_NOOP("CLogInfoDevice", "Record")},
    {"GUISet", QT_TRANSLATE_NOOP("CLogInfoDevice", "GUI")},
    {"Play", QT_TRANSLATE_NOOP("CLogInfoDevice", "Play Back")},
    {"VideoWidget", QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Widget")},
    {"VideoColor", QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Color")},
    {"OSDInfo", QT_TRANSLATE_NOOP("CLogInfoDevice", "OSD Info")},
    {"NetDHCP", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetDHCP")},
    {"General", QT_TRANSLATE_NOOP("CLogInfoDevice", "General")},
    {"Location", QT_TRANSLATE_NOOP("CLogInfoDevice", "Location")},
    {"BlindDetect", QT_TRANSLATE_NOOP("CLogInfoDevice", "Camera Masking")},
    {"LossDetect", QT_TRANSLATE_NOOP("CLogInfoDevice", "Loss Detect")},
    {"AlarmOut", QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Out")},
    {"LocalAlarm", QT_TRANSLATE_NOOP("CLogInfoDevice", "Local Alarm")},
    {"EncodeStaticParam", QT_TRANSLATE_NOOP("CLogInfoDevice", "EncodeStaticParam")},
    {"EncodeStaticParamV2", QT_TRANSLATE_NOOP("CLogInfoDevice", "EncodeStaticParamV2")},
    {"Encode", QT_TRANSLATE_NOOP("CLogInfoDevice", "Encode")},
    {"NetDDNS", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetDDNS")},
    {"NetEmail", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetEmail")},
    {"NetNTP", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetNTP")},
    {"NetPPPoE", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetPPPoE")},
    {"Wifi", QT_TRANSLATE_NOOP("CLogInfoDevice", "Wifi")},
    {"Nat", QT_TRANSLATE_NOOP("CLogInfoDevice", "Nat")},
    {"RS485", QT_TRANSLATE_NOOP("CLogInfoDevice", "RS485")},
    {"Param", QT_TRANSLATE_NOOP("CLogInfoDevice", "Param")},
    {"ClearDriver", QT_TRANSLATE_NOOP("CLogInfoDevice", "Clear Driver")},
    {"StorageNotExist", QT_TRANSLATE_NOOP("CLogInfoDevice", "StorageNotExist")},
    {"NetIPConflict", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetIP Conflict")},
    {"StorageLowSpace", QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Low Space")},
    {"Snapshot", QT_TRANSLATE_NOOP("CLogInfoDevice", "Snapshot")},
    {"RemoteDeviceV3", QT_TRANSLATE_NOOP("CLogInfoDevice", "RemoteDeviceV3")},
    {"Analyze", QT_TRANSLATE_NOOP("CLogInfoDevice", "Analyze")},
    {"StorageFailure", QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Failure")},
    {"Net3G", QT_TRANSLATE_NOOP("CLogInfoDevice", "Net3G")},
    {"AlarmServer", QT_TRANSLATE_NOOP("CLogInfoDevice", "AlarmServer")},
    {"DecodeParam", QT_TRANSLATE_NOOP("CLogInfoDevice", "DecodeParam")},
    {"Correspondent", QT_TRANSLATE_NOOP("CLogInfoDevice", "Correspondent")},
    {"NetAlarm", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetAlarm")},
    {"PTZAlarmProtocol", QT_TRANSLATE_NOOP("CLogInfoDevice", "PTZAlarmProtocol")},
    {"AccountManual", QT_TRANSLATE_NOOP("CLogInfoDevice", "AccountManual")},
    {"ExUserMap", QT_TRANSLATE_NOOP("CLogInfoDevice", "ExUserMap")},
    {"Guide", QT_TRANSLATE_NOOP("CLogInfoDevice", "Guide")},
    {"TimeZone", QT_TRANSLATE_NOOP("CLogInfoDevice", "TimeZone")},
    {"VideoOut", QT_TRANSLATE_NOOP("CLogInfoDevice", "VideoOut")},
    {"CarPlate", QT_TRANSLATE_NOOP("CLogInfoDevice", "CarPlate")},
    {"ParameterEx", QT_TRANSLATE_NOOP("CLogInfoDevice", "ParameterEx")},
    {"NetAbort", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetAbort")},
    {"ParamEx", QT_TRANSLATE_NOOP("CLogInfoDevice", "ParamEx")},
    {"FtpAutoUpload", QT_TRANSLATE_NOOP("CLogInfoDevice", "FtpAutoUpload")},
    {"TranCommData", QT_TRANSLATE_NOOP("CLogInfoDevice", "TranCommData")},
};

// Returns an unknown word as it came, so a configuration item missing from the table still appears
// in the remark. "GUISet" ends up as "[Save Config]GUI", and "Foo" as "[Save Config]Foo".
QString keywordCaption(const QString& detail)
{
    for (const Keyword& keyword : kKeywords)
        if (detail == QLatin1String(keyword.word))
            return translated(keyword.caption);
    return detail;
}

// Adds the brackets even around an empty text, which then gives "[]".
QString bracketed(const QString& inside)
{
    return QLatin1Char('[') + inside + QLatin1Char(']');
}

} // namespace

// Leaves its result in the three m_log texts instead of returning it, so the caller must read them
// before the next entry is described. The detail is taken by value because a replacement may
// overwrite it. An unknown group leaves type and event empty; a known group with an unknown code
// still gets its type text.
void CLogInfoDevice::describeLogEntry(int group, int code, QString detail)
{
    // Every entry starts from nothing, so an entry without a remark rule never shows the
    // remark of the entry before it.
    m_logTypeText.clear();
    m_logEventText.clear();
    m_logRemarkText.clear();

    const EventRule* rule = nullptr;
    QString phase;
    // Group 0 and numbers past the tables skip all lookups, which keeps both array accesses below
    // in range and leaves the rule null.
    if (group > 0 && group < kGroups) {
        m_logTypeText = translated(kGroupCaptions[group]);
        const RuleTable& rules = kGroupRules[group];
        // The alarm group packs a phase and a kind; C++ division truncates toward zero as the
        // device's does, so a negative code has a negative kind and no rule.
        const int index = group == kAlarmGroup ? code % kAlarmKinds : code;
        // The index comes from the device, so it is checked against the length of this group's own
        // table. Code 5 has a rule in the system group but none in the storage group, whose codes
        // end at 4.
        if (index >= 0 && index < rules.count)
            rule = &rules.rules[index];
        if (group == kAlarmGroup) {
            // Example: code 15 gives phase 15 / 12 = 1, "Event Stop", and kind 15 % 12 = 3,
            // "Motion Detect". With detail "2" the remark becomes "[Event Stop]Motion Detect2
            // Channel". Codes from 36 up match no phase caption, and the phase stays empty.
            const int phaseIndex = code / kAlarmKinds;
            if (phaseIndex >= 0 && phaseIndex < static_cast<int>(std::size(kPhaseCaptions)))
                phase = translated(kPhaseCaptions[phaseIndex]);
        }
    }
    // Entries without a remark rule show what the device wrote about them.
    if (!rule) {
        m_logRemarkText = detail;
        // Returning here keeps the event text empty and makes the rule pointer valid for
        // everything below.
        return;
    }
    // Compared before any translation, since `replaced` is the device's own wording. The null
    // check matters because rows without a replacement leave both pointers null.
    if (rule->replaced && detail == QLatin1String(rule->replaced))
        detail = translated(rule->replacement);
    m_logEventText = translated(rule->caption);
    // A reference to the member, not a copy; it stays valid because the cases below write the
    // remark text only.
    const QString& event = m_logEventText;
    switch (rule->remark) {
    case Remark::NoRemark:
        m_logRemarkText = detail;
        break;
    case Remark::Bracketed:
        m_logRemarkText = bracketed(event) + detail;
        break;
    case Remark::EventOnly:
        m_logRemarkText = event;
        break;
    case Remark::Keyword:
        m_logRemarkText = bracketed(event) + keywordCaption(detail);
        break;
    case Remark::Record:
        m_logRemarkText = bracketed(tr("Record")) + event;
        break;
    case Remark::Alarm:
        m_logRemarkText = bracketed(phase) + event + detail;
        break;
    case Remark::AlarmChannel:
        m_logRemarkText = bracketed(phase) + event + detail + QLatin1Char(' ') + tr("Channel");
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The tab
// ---------------------------------------------------------------------------------------------

namespace {

// One width per column. The length also sets the model's column count, so it must agree with the
// header labels in the constructor.
constexpr int kDeviceLogColumnWidths[] = {40, 150, 100, 150, 300};

} // namespace

// Takes a null logic as well: the tab is then built without the answer signals, and a query that
// is started ends in the timeout message. The widgets and the timer have this tab as parent, so Qt
// deletes them with it.
CLogInfoDevice::CLogInfoDevice(IAlarmLogic* logic, QWidget* parent) : QWidget(parent), m_logic(logic)
{
    auto* grid = new QGridLayout(this);
    auto* beginLabel = new QLabel(tr("Begin Time:"), this);
    beginLabel->setFixedWidth(120);
    grid->addWidget(beginLabel, 0, 0);
    m_beginTimeEdit = makeRangeEditor(this, QTime(0, 0, 0));
    grid->addWidget(m_beginTimeEdit, 0, 1);
    grid->addWidget(new QLabel(tr("End Time:"), this), 0, 2);
    m_endTimeEdit = makeRangeEditor(this, QTime(23, 59, 59));
    grid->addWidget(m_endTimeEdit, 0, 3);
    m_searchButton = makeButton(this, tr("Search"), "CommonToolButton", 100, 40);
    grid->addWidget(m_searchButton, 0, 4, 2, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 5, 2, 1);

    grid->addWidget(new QLabel(tr("Type:"), this), 1, 0);
    m_typeComboBox = new QComboBox(this);
    m_typeComboBox->setFixedWidth(200);
    // "All" has to be the first item so that the list index equals the group number, which
    // requestPage passes on unchanged. The items are added before the index signal is connected,
    // so filling the list does not run the slot.
    m_typeComboBox->addItem(tr("All"));
    for (int group = 1; group < static_cast<int>(std::size(kGroupCaptions)); ++group)
        m_typeComboBox->addItem(translated(kGroupCaptions[group]));
    grid->addWidget(m_typeComboBox, 1, 1);
    grid->addWidget(new QLabel(tr("Device Name:"), this), 1, 2);
    // Each item is expected to carry its device id under Qt::UserRole and the device name as its
    // text; the query uses the name, the matching of answers the id.
    m_deviceNameComboBox = new QComboBox(this);
    m_deviceNameComboBox->setFixedWidth(200);
    grid->addWidget(m_deviceNameComboBox, 1, 3);

    m_logModel = new QStandardItemModel(0, static_cast<int>(std::size(kDeviceLogColumnWidths)), this);
    m_logModel->setHorizontalHeaderLabels({tr("No."), tr("Time"), tr("User Name"), tr("Type"), tr("Remark")});
    grid->addWidget(
        makeLogTable(this, m_logModel, kDeviceLogColumnWidths, static_cast<int>(std::size(kDeviceLogColumnWidths))), 2,
        0, 1, 7);
    // The pager fills in the two button members through the pointers, so this has to come before
    // the connections to them below.
    grid->addLayout(makePager(this, tr("Previous Page"), tr("Next Page"), &m_previousPageButton, &m_nextPageButton), 3,
                    0, 1, 7);

    m_answerTimer = new QTimer(this);
    // One wait ends in at most one message; the next request starts the timer again.
    m_answerTimer->setSingleShot(true);
    m_answerTimer->setInterval(kAnswerTimeoutMs);
    connect(m_answerTimer, &QTimer::timeout, this, &CLogInfoDevice::onAnswerTimeout);

    if (m_logic) {
        // Entries and the page report arrive as two separate signals, and either one ends the wait
        // for an answer.
        connect(m_logic->notifier(), &CLogicSignals::deviceLogInfoSearch, this, &CLogInfoDevice::onDeviceLogInfoSearch);
        connect(m_logic->notifier(), &CLogicSignals::emitLoginfoDeviceBtnState, this, &CLogInfoDevice::onSetBtnState);
    }
    connect(m_searchButton, &QToolButton::clicked, this, &CLogInfoDevice::onSearchDeviceLogInfo);
    connect(m_previousPageButton, &QToolButton::clicked, this, &CLogInfoDevice::onSearchPreviousLogInfo);
    connect(m_nextPageButton, &QToolButton::clicked, this, &CLogInfoDevice::onSearchNextLogInfo);
    connect(m_deviceNameComboBox, &QComboBox::currentIndexChanged, this, &CLogInfoDevice::onCurrenIndexDeviceName);
    connect(m_typeComboBox, &QComboBox::currentIndexChanged, this, &CLogInfoDevice::onCurrenIndexType);
    connect(m_endTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoDevice::onDateTimeChangedEnd);
    connect(m_beginTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoDevice::onDateTimeChangedBegin);
    // No device has been chosen yet. When the list is first filled, an id of -1 is not expected to
    // match an item, and onUpdateDevicesInfo falls back to the first device.
    m_selectedDeviceId = -1;
    m_trackDeviceSelection = true;
}

CLogInfoDevice::~CLogInfoDevice() = default;

// Applies to later requests, and also to a wait that is already running: Qt restarts an active
// timer with the new interval.
void CLogInfoDevice::setAnswerTimeout(int ms)
{
    m_answerTimer->setInterval(ms);
}

// True from the sending of a request until the first entry, the page report, the timeout or
// forgetRequest, whichever comes first. It says nothing about whether all rows have arrived,
// because the first entry already stops the timer.
bool CLogInfoDevice::waitingForAnswer() const
{
    return m_answerTimer->isActive();
}

// Removes rows only; the columns, their headers and the request state stay.
void CLogInfoDevice::clearLogTable()
{
    m_logModel->removeRows(0, m_logModel->rowCount());
}

// Starts at the first page. The order matters: the range is checked before the table is cleared,
// so a refused search leaves the rows on screen alone.
void CLogInfoDevice::onSearchDeviceLogInfo()
{
    const QDateTime begin = m_beginTimeEdit->dateTime();
    const QDateTime end = m_endTimeEdit->dateTime();
    // Strictly less, so equal times are refused too, as is an end before the begin.
    if (!(begin < end)) {
        FancyMessageBox::showMessage(tr("Begin time more than end time"));
        return;
    }
    clearLogTable();
    // These four values are what applySnapshot later compares the controls with. They are stored
    // before the device check, so they describe the latest accepted time range even if no request
    // follows.
    m_searchBegin = begin;
    m_searchEnd = end;
    m_searchTypeIndex = m_typeComboBox->currentIndex();
    m_searchDeviceIndex = m_deviceNameComboBox->currentIndex();
    if (m_deviceNameComboBox->count() == 0) {
        // Without this, an answer to an earlier request could still put rows into the table that
        // was just cleared.
        forgetRequest();
        FancyMessageBox::showMessage(tr("There is no device!"));
        return;
    }
    // Remembered by id, since positions in the list can shift when the list is refilled.
    m_selectedDeviceId = m_deviceNameComboBox->currentData(Qt::UserRole).toInt();
    requestPage(0);
}

void CLogInfoDevice::onSearchPreviousLogInfo()
{
    requestNeighbourPage(1);
}

void CLogInfoDevice::onSearchNextLogInfo()
{
    requestNeighbourPage(2);
}

// The move is 1 for the previous page and 2 for the next. No page number is kept here: the
// receiver of the query has to know the current page. The filters are read from the controls
// again, which relies on the page buttons being off while the controls differ from the search.
void CLogInfoDevice::requestNeighbourPage(int move)
{
    clearLogTable();
    m_previousPageButton->setEnabled(false);
    m_nextPageButton->setEnabled(false);
    // The stored flags are cleared along with the buttons. Otherwise changing a filter and setting
    // it back during the wait would let applySnapshot switch the buttons on again.
    m_previousEnabled = m_nextEnabled = false;
    if (m_deviceNameComboBox->count() == 0) {
        forgetRequest();
        FancyMessageBox::showMessage(tr("There is no device!"));
        return;
    }
    requestPage(move);
}

// Makes both answer slots ignore whatever still arrives, and stops the timer so that no timeout is
// reported for a request nobody waits for. The -1 works as "no request"; the entry slot tests for
// a negative id, the report slot compares for equality.
void CLogInfoDevice::forgetRequest()
{
    m_answerTimer->stop();
    m_requestDeviceId = -1;
    m_neighbourPageEmpty = false;
}

// Common end of a new search (move 0) and of paging (1 or 2). The caller must have cleared the
// table and made sure that the device list is not empty.
void CLogInfoDevice::requestPage(int move)
{
    const int deviceId = m_deviceNameComboBox->currentData(Qt::UserRole).toInt();
    // The list holds every logged-in device, but only those on the maker's own protocol keep a
    // log the client can read: for another vendor's device the library asks nothing and sends
    // nothing, and the operator would wait for an answer that never comes.
    Pelk_DeviceInfo record;
    // The vendor is judged only if the device record could be read. When the lookup fails, the
    // query is sent anyway and the answer timer covers the case of no reply.
    if (m_logic && m_logic->getDeviceInfo(deviceId, &record) > 0 && !Pelk_VendorCan(record.Vendor, PELK_CAN_READ_LOG)) {
        forgetRequest();
        const QString known = VendorProtocol::name(record.Vendor);
        // A vendor without a known name gets a general wording, so the sentence never has a gap.
        FancyMessageBox::showMessage(tr("This device is connected through %1. The Log window reads the logs of devices "
                                        "on the maker's own protocol only.")
                                         .arg(known.isEmpty() ? tr("another vendor's protocol") : known));
        return;
    }
    // The id, the flag and the timer are set before the query goes out, so an answer delivered
    // during the call would already find them in place.
    m_requestDeviceId = deviceId;
    // Assumes an empty page until an entry proves otherwise. It is set for paging only, because an
    // empty first page is announced by an entry signal with count 0.
    m_neighbourPageEmpty = move != 0;
    m_answerTimer->start();
    if (m_logic)
        m_logic->queryDeviceLogInfo(m_deviceNameComboBox->currentText(), 0, m_typeComboBox->currentIndex(),
                                    m_beginTimeEdit->dateTime(), m_endTimeEdit->dateTime(), move);
}

// Reports the silence but keeps the request: m_requestDeviceId is unchanged, so an answer that
// comes late is still shown.
void CLogInfoDevice::onAnswerTimeout()
{
    FancyMessageBox::showMessage(tr("The device did not answer"));
}

// Called once per entry. A count of 0 means that the search found nothing, and then the entry
// holds no usable data.
void CLogInfoDevice::onDeviceLogInfoSearch(Pelk_LogInfo info, int count)
{
    // The record names the device but not the request: an entry of another device belongs to
    // an earlier search. The empty first page carries no device at all.
    if (count != 0 && info.DeviceID != m_requestDeviceId)
        return;
    // Needed for count 0, which skips the device comparison above: after forgetRequest a late
    // "nothing found" must not open a message.
    if (m_requestDeviceId < 0)
        return;
    // Any accepted entry proves that the device answers; the gaps between later entries are not
    // timed.
    m_answerTimer->stop();
    if (count == 0) {
        FancyMessageBox::showMessage(tr("No logs"));
        return;
    }
    m_neighbourPageEmpty = false;
    // Rows are numbered from 1 on every page, since each request starts with an empty table.
    const int n = m_logModel->rowCount();
    // For a device entry the sub type holds the group and the status holds the event code. The
    // call fills the type and remark texts that the row below reads.
    describeLogEntry(info.SubLogType, info.Status, FieldText::read(info.Info));
    m_logModel->insertRow(n,
                          {cell(QString::number(n + 1)), cell(timeText(info)), cell(FieldText::read(info.DeviceName)),
                           cell(m_logTypeText), cell(m_logRemarkText)});
}

// Any nonzero value for previous or next means that such a page exists. For a page without
// entries, this report may be the only answer.
void CLogInfoDevice::onSetBtnState(long device, int previous, int next)
{
    if (device != m_requestDeviceId)
        return;
    m_answerTimer->stop();
    // Kept beside the button states because a changed filter greys the buttons, and applySnapshot
    // needs the reported values to bring them back.
    m_previousEnabled = previous != 0;
    m_nextEnabled = next != 0;
    m_previousPageButton->setEnabled(m_previousEnabled);
    m_nextPageButton->setEnabled(m_nextEnabled);
    // A full last page still offers Next; the device then finds no further entry and sends
    // only the report, which would leave the operator before an empty table unexplained.
    if (m_neighbourPageEmpty) {
        // Cleared before the message, so a second report for the same request does not show it
        // again.
        m_neighbourPageEmpty = false;
        FancyMessageBox::showMessage(tr("No logs"));
    }
}

// Changes no stored values: it compares the given filters with those of the last search and sets
// the buttons accordingly. If the search was for "All" with a next page, choosing "AlarmEvent"
// greys Next, and going back to "All" enables it again without a new search.
void CLogInfoDevice::applySnapshot(const QDateTime& begin, const QDateTime& end, int typeIndex, int deviceIndex)
{
    // The validity test covers the time before the first search, when no begin time has been
    // stored and there is nothing to page through.
    const bool same = begin == m_searchBegin && end == m_searchEnd && typeIndex == m_searchTypeIndex
        && deviceIndex == m_searchDeviceIndex && m_searchBegin.isValid();
    m_previousPageButton->setEnabled(same && m_previousEnabled);
    m_nextPageButton->setEnabled(same && m_nextEnabled);
}

// Passes the signal's index on as the device filter and takes the other three from their controls.
// An index below 0 means that the list has become empty.
void CLogInfoDevice::onCurrenIndexDeviceName(int index)
{
    applySnapshot(m_beginTimeEdit->dateTime(), m_endTimeEdit->dateTime(), m_typeComboBox->currentIndex(), index);
    // Skipped while the device list is being refilled: the index changes caused by removing and
    // adding items are not choices of the operator and must not overwrite the remembered id.
    if (m_trackDeviceSelection)
        m_selectedDeviceId = index < 0 ? 0 : m_deviceNameComboBox->itemData(index, Qt::UserRole).toInt();
}

void CLogInfoDevice::onCurrenIndexType(int index)
{
    applySnapshot(m_beginTimeEdit->dateTime(), m_endTimeEdit->dateTime(), index, m_deviceNameComboBox->currentIndex());
}

void CLogInfoDevice::onDateTimeChangedEnd(const QDateTime& end)
{
    applySnapshot(m_beginTimeEdit->dateTime(), end, m_typeComboBox->currentIndex(),
                  m_deviceNameComboBox->currentIndex());
}

void CLogInfoDevice::onDateTimeChangedBegin(const QDateTime& begin)
{
    applySnapshot(begin, m_endTimeEdit->dateTime(), m_typeComboBox->currentIndex(),
                  m_deviceNameComboBox->currentIndex());
}

// Brackets a refill of the device list: flag 0 comes before the change, any other value after it.
// The remembered id then finds the same device at its new position, and the table and request are
// left alone. If the device is gone, the first one is selected and the tab returns to an empty
// state.
void CLogInfoDevice::onUpdateDevicesInfo(int flag)
{
    if (flag == 0) {
        m_trackDeviceSelection = false;
        return;
    }
    m_trackDeviceSelection = true;
    for (int index = 0; index < m_deviceNameComboBox->count(); ++index) {
        // Matched by id and not by name or position. Example: if device 7 moves from index 2 to
        // index 1, index 1 is selected.
        if (m_deviceNameComboBox->itemData(index, Qt::UserRole).toInt() == m_selectedDeviceId) {
            m_deviceNameComboBox->setCurrentIndex(index);
            return;
        }
    }
    // The emptied table has no neighbouring page, whatever device now stands at the searched
    // index of the list.
    m_previousEnabled = m_nextEnabled = false;
    // Set directly, because the index change below sends no signal when the list already stands at
    // that index. The flags above are cleared first so that, if the signal does come,
    // applySnapshot cannot enable the buttons again.
    m_previousPageButton->setEnabled(false);
    m_nextPageButton->setEnabled(false);
    m_deviceNameComboBox->setCurrentIndex(m_deviceNameComboBox->count() > 0 ? 0 : -1);
    clearLogTable();
    // Late answers for the device that went away must not fill the emptied table.
    forgetRequest();
}
