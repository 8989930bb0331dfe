#include "alarms/CLogInfoDevice.h"

#include "shell/FieldText.h"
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

// ---------------------------------------------------------------------------------------------
// Captions. Each entry of a device's log is a group, an event code within it and a detail
// text; these tables turn them into the "Type" and "Remark" texts. The captions are source
// strings of the CLogInfoDevice translation context, translated when used; keywords are
// compared with the untranslated detail text.
// ---------------------------------------------------------------------------------------------

namespace {

#define CAPTION(text) QT_TRANSLATE_NOOP("CLogInfoDevice", text)

QString translated(const char* caption)
{
    return caption ? QCoreApplication::translate("CLogInfoDevice", caption) : QString();
}

// How an entry's remark is made; E is the translated event caption, D the detail text.
enum class Remark {
    None,       // no rule: neither the event caption nor a remark of its own
    NoRemark,   // the event caption only
    Bracketed,  // "[E]D"
    EventOnly,  // "E"
    Keyword,    // "[E]" + the caption of the keyword D, or "[E]D"
    Record,     // "[Record]E"
    Alarm,      // "[phase]ED"
    AlarmChannel, // "[phase]ED Channel"
};

struct EventRule {
    const char* caption;
    Remark remark;
    // A detail text equal to `replaced` is shown as the caption `replacement`.
    const char* replaced = nullptr;
    const char* replacement = nullptr;
};

const char* const kGroupCaptions[] = {
    nullptr,
    CAPTION("SystemManager"),
    CAPTION("ConfigOperation"),
    CAPTION("StorageManager"),
    CAPTION("AlarmEvent"),
    CAPTION("RecordOperation"),
    CAPTION("UserManager"),
    CAPTION("FileAccess"),
};
constexpr int kAlarmGroup = 4;

const EventRule kSystemRules[] = {
    {CAPTION("Shut Down"), Remark::Bracketed},
    {CAPTION("Time Changed"), Remark::Bracketed, "TimeChanged", CAPTION("Check Time")},
    {CAPTION("Modify Time"), Remark::Bracketed},
    {CAPTION("Recover Time"), Remark::EventOnly},
    {CAPTION("NTP"), Remark::Bracketed, "ServerError", CAPTION("Server Error")},
    {CAPTION("Clear Log"), Remark::Bracketed},
    {CAPTION("Reboot"), Remark::NoRemark},
    {CAPTION("Upgrade"), Remark::Bracketed},
    {CAPTION("Update"), Remark::Bracketed},
    {CAPTION("Set Time"), Remark::Bracketed},
    {CAPTION("Nat Server"), Remark::Bracketed},
    {CAPTION("Save System State"), Remark::Bracketed},
};
const EventRule kConfigRules[] = {
    {CAPTION("Save Config"), Remark::Keyword},
};
const EventRule kStorageRules[] = {
    {CAPTION("Set Driver"), Remark::Bracketed},
    {CAPTION("ClearDriver"), Remark::Bracketed},
    {CAPTION("Disk Over"), Remark::EventOnly},
    {CAPTION("Disk Changed"), Remark::Bracketed},
    {CAPTION("Disk Error"), Remark::Bracketed},
};
// Alarm events: the code is phase * 12 + kind; this table is by kind.
const EventRule kAlarmRules[] = {
    {CAPTION("Local Alarm"), Remark::AlarmChannel},
    {CAPTION("Alarm Net"), Remark::AlarmChannel},
    {CAPTION("Alarm Manual"), Remark::AlarmChannel},
    {CAPTION("Motion Detect"), Remark::AlarmChannel},
    {CAPTION("Loss Detect"), Remark::AlarmChannel},
    {CAPTION("Camera Masking"), Remark::AlarmChannel},
    {CAPTION("Video Split"), Remark::Alarm},
    {CAPTION("Storage Failure"), Remark::Alarm},
    {CAPTION("Storage Low Space"), Remark::Alarm},
    {CAPTION("Net Abort"), Remark::Alarm},
    {CAPTION("Storage Not Exist"), Remark::Alarm},
    {CAPTION("IP Conflict"), Remark::Alarm},
};
constexpr int kAlarmKinds = static_cast<int>(std::size(kAlarmRules));
const char* const kPhaseCaptions[] = {CAPTION("Event Start"), CAPTION("Event Stop"), CAPTION("Event Latch")};
const EventRule kRecordRules[] = {
    {CAPTION("Manual Record"), Remark::Record},
    {CAPTION("Timing Record"), Remark::Record},
    {CAPTION("Close Record"), Remark::Record},
    {CAPTION("Unknow"), Remark::Record},
};
const EventRule kUserRules[] = {
    {CAPTION("Login"), Remark::Bracketed},
    {CAPTION("Logout"), Remark::EventOnly},
    {CAPTION("Restore"), Remark::Bracketed},
    {CAPTION("Add User"), Remark::Bracketed},
    {CAPTION("Modify User"), Remark::Bracketed},
    {CAPTION("Delete User"), Remark::Bracketed},
    {CAPTION("Modify Password"), Remark::Bracketed},
    {CAPTION("Add Group"), Remark::Bracketed},
    {CAPTION("Delete Group"), Remark::Bracketed},
    {CAPTION("Modify Group"), Remark::Bracketed},
};
const EventRule kFileRules[] = {
    {CAPTION("File Access Error"), Remark::Bracketed},
    {CAPTION("File Search"), Remark::Bracketed},
    {CAPTION("File Access"), Remark::Bracketed},
};

struct RuleTable {
    const EventRule* rules;
    int count;
};
template <std::size_t N>
constexpr RuleTable table(const EventRule (&rules)[N])
{
    return {rules, static_cast<int>(N)};
}
// By group; the alarm group is looked up by kind instead of code.
const RuleTable kGroupRules[] = {
    {nullptr, 0},        table(kSystemRules), table(kConfigRules), table(kStorageRules),
    table(kAlarmRules),  table(kRecordRules), table(kUserRules),   table(kFileRules),
};
constexpr int kGroups = static_cast<int>(std::size(kGroupRules));

// The configuration item a "Save Config" entry names, and its caption.
struct Keyword {
    const char* word;
    const char* caption;
};
const Keyword kKeywords[] = {
    {"NetCommon", CAPTION("NetCommon")},
    {"NetDNS", CAPTION("NetDNS")},
    {"MotionDetect", CAPTION("MotionDetect")},
    {"Record", CAPTION("Record")},
    {"GUISet", CAPTION("GUI")},
    {"Play", CAPTION("Play Back")},
    {"VideoWidget", CAPTION("Video Widget")},
    {"VideoColor", CAPTION("Video Color")},
    {"OSDInfo", CAPTION("OSD Info")},
    {"NetDHCP", CAPTION("NetDHCP")},
    {"General", CAPTION("General")},
    {"Location", CAPTION("Location")},
    {"BlindDetect", CAPTION("Camera Masking")},
    {"LossDetect", CAPTION("Loss Detect")},
    {"AlarmOut", CAPTION("Alarm Out")},
    {"LocalAlarm", CAPTION("Local Alarm")},
    {"EncodeStaticParam", CAPTION("EncodeStaticParam")},
    {"EncodeStaticParamV2", CAPTION("EncodeStaticParamV2")},
    {"Encode", CAPTION("Encode")},
    {"NetDDNS", CAPTION("NetDDNS")},
    {"NetEmail", CAPTION("NetEmail")},
    {"NetNTP", CAPTION("NetNTP")},
    {"NetPPPoE", CAPTION("NetPPPoE")},
    {"Wifi", CAPTION("Wifi")},
    {"Nat", CAPTION("Nat")},
    {"RS485", CAPTION("RS485")},
    {"Param", CAPTION("Param")},
    {"ClearDriver", CAPTION("Clear Driver")},
    {"StorageNotExist", CAPTION("StorageNotExist")},
    {"NetIPConflict", CAPTION("NetIP Conflict")},
    {"StorageLowSpace", CAPTION("Storage Low Space")},
    {"Snapshot", CAPTION("Snapshot")},
    {"RemoteDeviceV3", CAPTION("RemoteDeviceV3")},
    {"Analyze", CAPTION("Analyze")},
    {"StorageFailure", CAPTION("Storage Failure")},
    {"Net3G", CAPTION("Net3G")},
    {"AlarmServer", CAPTION("AlarmServer")},
    {"DecodeParam", CAPTION("DecodeParam")},
    {"Correspondent", CAPTION("Correspondent")},
    {"NetAlarm", CAPTION("NetAlarm")},
    {"PTZAlarmProtocol", CAPTION("PTZAlarmProtocol")},
    {"AccountManual", CAPTION("AccountManual")},
    {"ExUserMap", CAPTION("ExUserMap")},
    {"Guide", CAPTION("Guide")},
    {"TimeZone", CAPTION("TimeZone")},
    {"VideoOut", CAPTION("VideoOut")},
    {"CarPlate", CAPTION("CarPlate")},
    {"ParameterEx", CAPTION("ParameterEx")},
    {"NetAbort", CAPTION("NetAbort")},
    {"ParamEx", CAPTION("ParamEx")},
    {"FtpAutoUpload", CAPTION("FtpAutoUpload")},
    {"TranCommData", CAPTION("TranCommData")},
};

#undef CAPTION

QString keywordCaption(const QString& detail)
{
    for (const Keyword& keyword : kKeywords)
        if (detail == QLatin1String(keyword.word))
            return translated(keyword.caption);
    return detail;
}

QString bracketed(const QString& inside)
{
    return QLatin1Char('[') + inside + QLatin1Char(']');
}

} // namespace

void CLogInfoDevice::describeLogEntry(int group, int code, QString detail)
{
    // Every entry starts from nothing, so an entry without a remark rule never shows the
    // remark of the entry before it.
    m_logTypeText.clear();
    m_logEventText.clear();
    m_logRemarkText.clear();

    const EventRule* rule = nullptr;
    QString phase;
    if (group > 0 && group < kGroups) {
        m_logTypeText = translated(kGroupCaptions[group]);
        const RuleTable& rules = kGroupRules[group];
        // The alarm group packs a phase and a kind; C++ division truncates toward zero as the
        // device's does, so a negative code has a negative kind and no rule.
        const int index = group == kAlarmGroup ? code % kAlarmKinds : code;
        if (index >= 0 && index < rules.count)
            rule = &rules.rules[index];
        if (group == kAlarmGroup) {
            const int phaseIndex = code / kAlarmKinds;
            if (phaseIndex >= 0 && phaseIndex < static_cast<int>(std::size(kPhaseCaptions)))
                phase = translated(kPhaseCaptions[phaseIndex]);
        }
    }
    // Entries without a remark rule show what the device wrote about them.
    if (!rule || rule->remark == Remark::None) {
        m_logRemarkText = detail;
        return;
    }
    if (rule->replaced && detail == QLatin1String(rule->replaced))
        detail = translated(rule->replacement);
    m_logEventText = translated(rule->caption);
    const QString& event = m_logEventText;
    switch (rule->remark) {
    case Remark::None:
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

constexpr int kColumnWidths[] = {40, 150, 100, 150, 300};
const QString kEditorFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QDateTimeEdit* makeEditor(QWidget* parent, const QTime& time)
{
    auto* editor = new QDateTimeEdit(QDateTime(QDate::currentDate(), time), parent);
    editor->setDisplayFormat(kEditorFormat);
    editor->setFixedWidth(150);
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    return editor;
}

QToolButton* makeButton(QWidget* parent, const QString& text, const char* objectName, int width, int height)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setText(text);
    button->setFixedSize(width, height);
    return button;
}

QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem;
    item->setData(text, Qt::EditRole);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

CLogInfoDevice::CLogInfoDevice(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    auto* beginLabel = new QLabel(tr("Begin Time:"), this);
    beginLabel->setFixedWidth(120);
    grid->addWidget(beginLabel, 0, 0);
    m_beginTimeEdit = makeEditor(this, QTime(0, 0, 0));
    grid->addWidget(m_beginTimeEdit, 0, 1);
    grid->addWidget(new QLabel(tr("End Time:"), this), 0, 2);
    m_endTimeEdit = makeEditor(this, QTime(23, 59, 59));
    grid->addWidget(m_endTimeEdit, 0, 3);
    m_searchButton = makeButton(this, tr("Search"), "CommonToolButton", 100, 40);
    grid->addWidget(m_searchButton, 0, 4, 2, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 5, 2, 1);

    grid->addWidget(new QLabel(tr("Type:"), this), 1, 0);
    m_typeComboBox = new QComboBox(this);
    m_typeComboBox->setFixedWidth(200);
    m_typeComboBox->addItem(tr("All"));
    for (int group = 1; group < static_cast<int>(std::size(kGroupCaptions)); ++group)
        m_typeComboBox->addItem(translated(kGroupCaptions[group]));
    grid->addWidget(m_typeComboBox, 1, 1);
    grid->addWidget(new QLabel(tr("Device Name:"), this), 1, 2);
    m_deviceNameComboBox = new QComboBox(this);
    m_deviceNameComboBox->setFixedWidth(200);
    grid->addWidget(m_deviceNameComboBox, 1, 3);

    m_logModel = new QStandardItemModel(0, static_cast<int>(std::size(kColumnWidths)), this);
    m_logModel->setHorizontalHeaderLabels({tr("No."), tr("Time"), tr("User Name"), tr("Type"), tr("Remark")});
    auto* table = new QTableView(this);
    table->setModel(m_logModel);
    for (int column = 0; column < static_cast<int>(std::size(kColumnWidths)); ++column)
        table->setColumnWidth(column, kColumnWidths[column]);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->addWidget(table, 2, 0, 1, 7);

    auto* pages = new QHBoxLayout;
    pages->addStretch();
    m_previousPageButton = makeButton(this, tr("Previous Page"), "EnableToolButton", 100, 35);
    m_nextPageButton = makeButton(this, tr("Next Page"), "EnableToolButton", 100, 35);
    m_previousPageButton->setEnabled(false);
    m_nextPageButton->setEnabled(false);
    pages->addWidget(m_previousPageButton);
    pages->addWidget(m_nextPageButton);
    pages->addStretch();
    grid->addLayout(pages, 3, 0, 1, 7);

    m_answerTimer = new QTimer(this);
    m_answerTimer->setSingleShot(true);
    m_answerTimer->setInterval(kAnswerTimeoutMs);
    connect(m_answerTimer, &QTimer::timeout, this, &CLogInfoDevice::onAnswerTimeout);

    if (CGlobalLogic* facade = CGlobalLogic::instance()) {
        connect(facade, &CGlobalLogic::deviceLogInfoSearch, this, &CLogInfoDevice::onDeviceLogInfoSearch);
        connect(facade, &CGlobalLogic::emitLoginfoDeviceBtnState, this, &CLogInfoDevice::onSetBtnState);
    }
    connect(m_searchButton, &QToolButton::clicked, this, &CLogInfoDevice::onSearchDeviceLogInfo);
    connect(m_previousPageButton, &QToolButton::clicked, this, &CLogInfoDevice::onSearchPreviousLogInfo);
    connect(m_nextPageButton, &QToolButton::clicked, this, &CLogInfoDevice::onSearchNextLogInfo);
    connect(m_deviceNameComboBox, &QComboBox::currentIndexChanged, this, &CLogInfoDevice::onCurrenIndexDeviceName);
    connect(m_typeComboBox, &QComboBox::currentIndexChanged, this, &CLogInfoDevice::onCurrenIndexType);
    connect(m_endTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoDevice::onDateTimeChangedEnd);
    connect(m_beginTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoDevice::onDateTimeChangedBegin);
    m_selectedDeviceId = -1;
    m_trackDeviceSelection = true;
}

CLogInfoDevice::~CLogInfoDevice() = default;

void CLogInfoDevice::setAnswerTimeout(int ms)
{
    m_answerTimer->setInterval(ms);
}

bool CLogInfoDevice::waitingForAnswer() const
{
    return m_answerTimer->isActive();
}

void CLogInfoDevice::clearLogTable()
{
    m_logModel->removeRows(0, m_logModel->rowCount());
}

void CLogInfoDevice::onSearchDeviceLogInfo()
{
    const QDateTime begin = m_beginTimeEdit->dateTime();
    const QDateTime end = m_endTimeEdit->dateTime();
    if (!(begin < end)) {
        FancyMessageBox::showMessage(tr("Begin time more than end time"));
        return;
    }
    clearLogTable();
    m_searchBegin = begin;
    m_searchEnd = end;
    m_searchTypeIndex = m_typeComboBox->currentIndex();
    m_searchDeviceIndex = m_deviceNameComboBox->currentIndex();
    if (m_deviceNameComboBox->count() == 0) {
        forgetRequest();
        FancyMessageBox::showMessage(tr("There is no device!"));
        return;
    }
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

void CLogInfoDevice::requestNeighbourPage(int move)
{
    clearLogTable();
    m_previousPageButton->setEnabled(false);
    m_nextPageButton->setEnabled(false);
    m_previousEnabled = m_nextEnabled = false;
    if (m_deviceNameComboBox->count() == 0) {
        forgetRequest();
        FancyMessageBox::showMessage(tr("There is no device!"));
        return;
    }
    requestPage(move);
}

void CLogInfoDevice::forgetRequest()
{
    m_answerTimer->stop();
    m_requestDeviceId = -1;
}

void CLogInfoDevice::requestPage(int move)
{
    m_requestDeviceId = m_deviceNameComboBox->currentData(Qt::UserRole).toInt();
    m_answerTimer->start();
    if (CGlobalLogic* facade = CGlobalLogic::instance())
        facade->queryDeviceLogInfo(m_deviceNameComboBox->currentText(), 0, m_typeComboBox->currentIndex(),
                                   m_beginTimeEdit->dateTime(), m_endTimeEdit->dateTime(), move);
}

void CLogInfoDevice::onAnswerTimeout()
{
    FancyMessageBox::showMessage(tr("The device did not answer"));
}

void CLogInfoDevice::onDeviceLogInfoSearch(Pelk_LogInfo info, int count)
{
    // The record names the device but not the request: an entry of another device belongs to
    // an earlier search. The empty first page carries no device at all.
    if (count != 0 && info.DeviceID != m_requestDeviceId)
        return;
    if (m_requestDeviceId < 0)
        return;
    m_answerTimer->stop();
    if (count == 0) {
        FancyMessageBox::showMessage(tr("No logs"));
        return;
    }
    const int n = m_logModel->rowCount();
    // Shown as the digits the device sent, even for a date that cannot be.
    const QString time = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", info.year, info.month, info.day, info.hour,
                                           info.minute, info.second);
    describeLogEntry(info.SubLogType, info.Status, FieldText::read(info.Info));
    m_logModel->insertRow(n, {cell(QString::number(n + 1)), cell(time), cell(FieldText::read(info.DeviceName)),
                              cell(m_logTypeText), cell(m_logRemarkText)});
}

void CLogInfoDevice::onSetBtnState(long device, int previous, int next)
{
    if (device != m_requestDeviceId)
        return;
    m_answerTimer->stop();
    m_previousEnabled = previous != 0;
    m_nextEnabled = next != 0;
    m_previousPageButton->setEnabled(m_previousEnabled);
    m_nextPageButton->setEnabled(m_nextEnabled);
}

void CLogInfoDevice::applySnapshot(const QDateTime& begin, const QDateTime& end, int typeIndex, int deviceIndex)
{
    const bool same = begin == m_searchBegin && end == m_searchEnd && typeIndex == m_searchTypeIndex &&
                      deviceIndex == m_searchDeviceIndex && m_searchBegin.isValid();
    m_previousPageButton->setEnabled(same && m_previousEnabled);
    m_nextPageButton->setEnabled(same && m_nextEnabled);
}

void CLogInfoDevice::onCurrenIndexDeviceName(int index)
{
    applySnapshot(m_beginTimeEdit->dateTime(), m_endTimeEdit->dateTime(), m_typeComboBox->currentIndex(), index);
    if (m_trackDeviceSelection)
        m_selectedDeviceId = index < 0 ? 0 : m_deviceNameComboBox->itemData(index, Qt::UserRole).toInt();
}

void CLogInfoDevice::onCurrenIndexType(int index)
{
    applySnapshot(m_beginTimeEdit->dateTime(), m_endTimeEdit->dateTime(), index,
                  m_deviceNameComboBox->currentIndex());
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

void CLogInfoDevice::onUpdateDevicesInfo(int flag)
{
    if (flag == 0) {
        m_trackDeviceSelection = false;
        return;
    }
    m_trackDeviceSelection = true;
    for (int index = 0; index < m_deviceNameComboBox->count(); ++index) {
        if (m_deviceNameComboBox->itemData(index, Qt::UserRole).toInt() == m_selectedDeviceId) {
            m_deviceNameComboBox->setCurrentIndex(index);
            return;
        }
    }
    m_deviceNameComboBox->setCurrentIndex(m_deviceNameComboBox->count() > 0 ? 0 : -1);
    clearLogTable();
    // Late answers for the device that went away must not fill the emptied table.
    forgetRequest();
}
