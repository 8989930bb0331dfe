#include "recordplan/CRecordSettings.h"

#include "recordplan/CStorageVolumes.h"
#include "ground/CAppPaths.h"
#include "ground/AppSettingKeys.h"
#include "ground/CAppSettings.h"
#include "ground/CLogicTexts.h"
#include "ground/IRecordPlanLogic.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLoggingCategory>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <iterator>

Q_LOGGING_CATEGORY(lcRecordSettings, "orvane.recordsettings", QtInfoMsg)

namespace {

constexpr int kSecondsPerDay = 86400;
// Room above the reserve (MiB) the library's disk watch needs before it records on a disk.
constexpr qint64 kRecordMarginMib = 1024;
constexpr int kDrivesPerRow = 9;
const char* const kTimeFormat = "HH:mm:ss";

bool samePlan(const Pelk_RecordPlan& a, const Pelk_RecordPlan& b)
{
    // Byte 5 is padding: field by field.
    return a.Wnd == b.Wnd && a.Enable == b.Enable && a.DaysOfWeek == b.DaysOfWeek && a.Begin == b.Begin
        && a.End == b.End && a.bDaysWeek == b.bDaysWeek && a.bMon == b.bMon && a.bTue == b.bTue && a.bWedn == b.bWedn
        && a.bThur == b.bThur && a.bFri == b.bFri && a.bSat == b.bSat && a.bSun == b.bSun;
}

// A bound of the per-user file: a whole number from 0 to INT_MAX, else the default.
int BoundValue(const CTextSetting& setting)
{
    bool ok = false;
    const qulonglong value = CAppSettings::getUserText(setting).trimmed().toULongLong(&ok);
    if (!ok || value > static_cast<qulonglong>(INT_MAX))
        return QString::fromLatin1(setting.fallback).toInt();
    return static_cast<int>(value);
}

QSpinBox* PlainSpinBox(QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    return box;
}

QToolButton* ToolButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    return button;
}

} // namespace

CRecordSettings::CRecordSettings(IRecordPlanLogic* logic, QWidget* parent) : CDropWidget(parent), m_logic(logic)
{
    m_kept.Wnd = 0;
    buildForm();
    m_bounds = readBounds();
    m_sbLeaveSpace->setRange(m_bounds.minLeaveSpace, m_bounds.maxLeaveSpace);
    m_sbPackageTime->setRange(m_bounds.minPackageTime, m_bounds.maxPackageTime);
    m_labelReseveSpace->setText(QStringLiteral("%1-%2(MB)").arg(m_bounds.minLeaveSpace).arg(m_bounds.maxLeaveSpace));
    m_labelPacketTime->setText(
        QStringLiteral("%1-%2(%3)").arg(m_bounds.minPackageTime).arg(m_bounds.maxPackageTime).arg(tr("minute")));
    buildDriveBoxes();

    connect(m_comboBoxWindow, qOverload<int>(&QComboBox::currentIndexChanged), this, &CRecordSettings::onCurrentWindow);
    connect(m_btnApply, &QToolButton::clicked, this, &CRecordSettings::onApply);
    connect(m_btnCopy, &QToolButton::clicked, this, &CRecordSettings::onCopy);
    connect(m_btnPaste, &QToolButton::clicked, this, &CRecordSettings::onPaste);
    connect(m_btnCopyALL, &QToolButton::clicked, this, &CRecordSettings::onCopyAll);
    connect(m_btnDefault, &QToolButton::clicked, this, &CRecordSettings::onDefault);
    connect(m_ckbEveryDay, &QCheckBox::stateChanged, this, &CRecordSettings::onCheckEveryDay);
    connect(m_sbLeaveSpace, qOverload<int>(&QSpinBox::valueChanged), this, [this] { showDiskRoom(); });

    m_btnCopy->hide();
    m_btnCopyALL->hide();
    m_btnPaste->hide();
}

CRecordSettings::Bounds CRecordSettings::readBounds()
{
    Bounds bounds;
    const int minLeave = BoundValue(AppKey::RecordMinLeaveSpace);
    const int maxLeave = BoundValue(AppKey::RecordMaxLeaveSpace);
    if (minLeave <= maxLeave) {
        bounds.minLeaveSpace = minLeave;
        bounds.maxLeaveSpace = maxLeave;
    }
    const int minPackage = BoundValue(AppKey::RecordMinPackageTime);
    const int maxPackage = BoundValue(AppKey::RecordMaxPackageTime);
    if (minPackage <= maxPackage) {
        bounds.minPackageTime = minPackage;
        bounds.maxPackageTime = maxPackage;
    }
    return bounds;
}

int CRecordSettings::secondsOf(const QTime& time)
{
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

QTime CRecordSettings::timeOf(int seconds)
{
    const int clamped = std::clamp(seconds, 0, kSecondsPerDay - 1);
    return QTime(clamped / 3600, (clamped % 3600) / 60, clamped % 60);
}

void CRecordSettings::buildForm()
{
    resize(909, 595);
    setFocusPolicy(Qt::ClickFocus);
    auto* outer = new QVBoxLayout(this);

    // Storage.
    auto* storage = new QGroupBox(tr("Storage Setting"), this);
    storage->setObjectName(QStringLiteral("ButtonPanelGroup"));
    auto* storageLayout = new QGridLayout(storage);
    auto* drives = new QGroupBox(storage);
    drives->setObjectName(QStringLiteral("gridGroupBox"));
    drives->setStyleSheet(QStringLiteral("QGroupBox{border:0px;}"));
    m_gridLayout = new QGridLayout(drives);
    m_gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_gridLayout->setContentsMargins(9, 15, 9, 9);
    storageLayout->addWidget(drives, 0, 0, 1, 4);
    m_diskRoom = new QLabel(storage);
    m_diskRoom->setObjectName(QStringLiteral("labelDiskRoom"));
    m_diskRoom->setWordWrap(true);
    m_diskRoom->hide();
    storageLayout->addWidget(m_diskRoom, 1, 0, 1, 4);

    storageLayout->addWidget(new QLabel(tr("Disk Reserve Space:"), storage), 2, 0);
    m_sbLeaveSpace = PlainSpinBox(storage);
    m_sbLeaveSpace->setObjectName(QStringLiteral("m_sbLeaveSpace"));
    m_sbLeaveSpace->setMaximumWidth(60);
    storageLayout->addWidget(m_sbLeaveSpace, 2, 1);
    m_labelReseveSpace = new QLabel(storage);
    m_labelReseveSpace->setObjectName(QStringLiteral("labelReseveSpace"));
    storageLayout->addWidget(m_labelReseveSpace, 2, 2);

    storageLayout->addWidget(new QLabel(tr("File Packet Time:"), storage), 3, 0);
    m_sbPackageTime = PlainSpinBox(storage);
    m_sbPackageTime->setObjectName(QStringLiteral("m_sbPackageTime"));
    m_sbPackageTime->setSingleStep(5);
    storageLayout->addWidget(m_sbPackageTime, 3, 1);
    m_labelPacketTime = new QLabel(storage);
    m_labelPacketTime->setObjectName(QStringLiteral("labelPacketTime"));
    storageLayout->addWidget(m_labelPacketTime, 3, 2);

    storageLayout->addWidget(new QLabel(tr("When the storage space is full"), storage), 4, 0);
    m_rbStopRec = new QRadioButton(tr("Stop recording"), storage);
    m_rbStopRec->setObjectName(QStringLiteral("m_rbStopRec"));
    m_rbRecover = new QRadioButton(tr("Overwrite"), storage);
    m_rbRecover->setObjectName(QStringLiteral("m_rbRecover"));
    auto* fullGroup = new QButtonGroup(storage);
    fullGroup->addButton(m_rbStopRec);
    fullGroup->addButton(m_rbRecover);
    storageLayout->addWidget(m_rbStopRec, 4, 1);
    storageLayout->addWidget(m_rbRecover, 4, 2);
    storageLayout->setColumnStretch(3, 1);
    outer->addWidget(storage);

    // Days.
    auto* planning = new QGroupBox(tr("Record Planning"), this);
    planning->setObjectName(QStringLiteral("ButtonPanelGroup"));
    auto* planningLayout = new QVBoxLayout(planning);
    m_ckbEveryDay = new QCheckBox(tr("Every Day"), planning);
    m_ckbEveryDay->setObjectName(QStringLiteral("m_ckbEveryDay"));
    planningLayout->addWidget(m_ckbEveryDay);
    m_weekFrame = new QFrame(planning);
    m_weekFrame->setObjectName(QStringLiteral("m_weekFrame"));
    m_weekFrame->setFrameShape(QFrame::StyledPanel);
    m_weekFrame->setFrameShadow(QFrame::Raised);
    auto* weekLayout = new QHBoxLayout(m_weekFrame);
    const char* const dayNames[7] = {"m_ckbMonday", "m_ckbTuesday",  "m_ckbWednesday", "m_ckbThursday",
                                     "m_ckbFriday", "m_ckbSaturday", "m_ckbSunday"};
    const QString dayTexts[7] = {tr("Monday"), tr("Tuesday"),  tr("Wednesday"), tr("Thursday"),
                                 tr("Friday"), tr("Saturday"), tr("Sunday")};
    for (int day = 0; day < 7; ++day) {
        m_dayBoxes[day] = new QCheckBox(dayTexts[day], m_weekFrame);
        m_dayBoxes[day]->setObjectName(QLatin1String(dayNames[day]));
        weekLayout->addWidget(m_dayBoxes[day]);
    }
    planningLayout->addWidget(m_weekFrame);
    outer->addWidget(planning);

    // The shown window's plan.
    auto* setting = new QGroupBox(tr("Record Setting"), this);
    setting->setObjectName(QStringLiteral("ButtonPanelGroup"));
    auto* settingLayout = new QGridLayout(setting);
    settingLayout->addWidget(new QLabel(tr("Windows"), setting), 0, 0);
    m_comboBoxWindow = new QComboBox(setting);
    m_comboBoxWindow->setObjectName(QStringLiteral("comboBoxWindow"));
    settingLayout->addWidget(m_comboBoxWindow, 0, 1);
    m_ckbEnable = new QCheckBox(tr("Enable Record"), setting);
    m_ckbEnable->setObjectName(QStringLiteral("m_ckbEnable"));
    settingLayout->addWidget(m_ckbEnable, 1, 0, 1, 2);
    settingLayout->addWidget(new QLabel(tr("Time Span:"), setting), 2, 0);
    m_teStart = new QTimeEdit(setting);
    m_teStart->setObjectName(QStringLiteral("m_teStart"));
    m_teEnd = new QTimeEdit(setting);
    m_teEnd->setObjectName(QStringLiteral("m_teEnd"));
    for (QTimeEdit* edit : {m_teStart, m_teEnd}) {
        edit->setDisplayFormat(QLatin1String(kTimeFormat));
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    }
    settingLayout->addWidget(m_teStart, 2, 1);
    settingLayout->addWidget(new QLabel(tr("To"), setting), 2, 2);
    settingLayout->addWidget(m_teEnd, 2, 3);
    m_spanMixed = new QLabel(tr("The windows' spans differ: a time changed here is given to every window."), setting);
    m_spanMixed->setObjectName(QStringLiteral("labelSpanMixed"));
    m_spanMixed->hide();
    settingLayout->addWidget(m_spanMixed, 2, 4);
    m_btnCopy = ToolButton(tr("Copy Plan"), setting);
    m_btnPaste = ToolButton(tr("Paste Plan"), setting);
    m_btnCopyALL = ToolButton(tr("Copy To Others"), setting);
    for (QToolButton* button : {m_btnCopy, m_btnPaste, m_btnCopyALL}) {
        button->setMinimumSize(60, 26);
        button->setObjectName(QStringLiteral("CommonToolButton"));
    }
    settingLayout->addWidget(m_btnCopy, 3, 0);
    settingLayout->addWidget(m_btnPaste, 3, 1);
    settingLayout->addWidget(m_btnCopyALL, 3, 2);
    settingLayout->setColumnStretch(4, 1);
    outer->addWidget(setting);
    outer->addStretch(1);

    auto* buttons = new QHBoxLayout;
    m_btnApply = ToolButton(tr("Apply"), this);
    m_btnApply->setMinimumSize(70, 35);
    m_btnDefault = ToolButton(tr("Restore Default"), this);
    m_btnDefault->setMinimumSize(60, 35);
    for (QToolButton* button : {m_btnApply, m_btnDefault})
        button->setObjectName(QStringLiteral("CommonToolButton"));
    buttons->addStretch(1);
    buttons->addWidget(m_btnApply);
    buttons->addWidget(m_btnDefault);
    buttons->addStretch(1);
    outer->addLayout(buttons);
}

void CRecordSettings::buildDriveBoxes()
{
    for (auto& [root, box] : m_driveBoxes)
        delete box;
    m_driveBoxes.clear();
    m_driveCells = 0;
    // The system volume itself is never offered, so recordings never land among the system's
    // own folders; a folder of their own on it is, for machines with no other volume.
    for (const CStorageVolume& volume : CStorageVolumes::list()) {
        if (m_driveBoxes.count(volume.root))
            continue;
        if (volume.system) {
            const QString folder = systemRecordFolder();
            if (!m_driveBoxes.count(folder))
                addDriveBox(folder, tr("%1 (system volume)").arg(folder));
            continue;
        }
        addDriveBox(volume.root, volume.root);
    }
    showDiskRoom();
}

void CRecordSettings::showDiskRoom()
{
    // The recorder writes on a disk only with a GiB above the reserve (checkedDisks holds Apply
    // to the same): a disk short of that is named before the operator ticks it, with its room
    // and the room it needs at the reserve shown now.
    QStringList lines;
    for (const auto& [root, box] : m_driveBoxes) {
        const QString why = roomShortfall(root, m_sbLeaveSpace->value());
        if (!why.isEmpty())
            lines << why;
        box->setToolTip(why);
    }
    // A disk of the machine missing from the list is named with the reason.
    for (const CStorageVolume& volume : CStorageVolumes::refused()) {
        if (volume.system)
            continue;
        switch (volume.refusal) {
        case CStorageVolume::Refusal::NotReady:
            lines << tr("%1 is not offered: it is not ready.").arg(volume.root);
            break;
        case CStorageVolume::Refusal::ReadOnly:
            lines << tr("%1 is not offered: it is mounted read-only.").arg(volume.root);
            break;
        case CStorageVolume::Refusal::NotWritable:
            lines << tr("%1 is not offered: this user may not write there.").arg(volume.root);
            break;
        case CStorageVolume::Refusal::None:
            break;
        }
    }
    m_diskRoom->setText(lines.join(QLatin1Char('\n')));
    m_diskRoom->setVisible(!lines.isEmpty());
}

QCheckBox* CRecordSettings::addDriveBox(const QString& root, const QString& text)
{
    auto* box = new QCheckBox(text, m_gridLayout->parentWidget());
    m_gridLayout->addWidget(box, m_driveCells / kDrivesPerRow, m_driveCells % kDrivesPerRow);
    m_driveBoxes[root] = box;
    ++m_driveCells;
    return box;
}

QString CRecordSettings::systemRecordFolder()
{
    return CAppPaths::baseFolder() + QStringLiteral("/recordings");
}

QCheckBox* CRecordSettings::driveBox(const QString& root) const
{
    const auto it = m_driveBoxes.find(root);
    return it == m_driveBoxes.end() ? nullptr : it->second;
}

QStringList CRecordSettings::driveRoots() const
{
    QStringList roots;
    for (const auto& [root, box] : m_driveBoxes)
        roots << root;
    return roots;
}

void CRecordSettings::showEvent(QShowEvent* event)
{
    CDropWidget::showEvent(event);
    loadStorageSettings();
    rebuildWindowList();
}

void CRecordSettings::onUpdateDevices()
{
    if (isVisible())
        rebuildWindowList();
}

void CRecordSettings::rebuildWindowList()
{
    m_comboBoxWindow->clear();
    m_comboBoxWindow->addItem(tr("All"), kAllKey);
    for (int wnd = 0; wnd < kWindows; ++wnd)
        m_comboBoxWindow->addItem(QStringLiteral("%1").arg(wnd + 1), wnd);
    if (m_comboBoxWindow->currentIndex() == 0)
        onCurrentWindow(0); // shown again even when row 0 stayed current
    else
        m_comboBoxWindow->setCurrentIndex(0);
}

Pelk_RecordPlan CRecordSettings::storedPlan(int wnd) const
{
    Pelk_RecordPlan plan;
    plan.Wnd = wnd;
    Pelk_RecordPlan stored;
    if (m_logic && m_logic->getRecordPlan(wnd, &stored) == 1) {
        plan = stored;
        plan.Wnd = wnd;
    }
    return plan;
}

Pelk_RecordPlan& CRecordSettings::entry(int key)
{
    auto it = m_plans.find(key);
    if (it == m_plans.end()) {
        Pelk_RecordPlan plan;
        plan.Wnd = key;
        it = m_plans.emplace(key, plan).first;
    }
    return it->second;
}

void CRecordSettings::onCurrentWindow(int row)
{
    if (row < 0)
        return;
    m_shownKey = m_comboBoxWindow->itemData(row, Qt::UserRole).toInt();
    Pelk_RecordPlan& plan = entry(m_shownKey);
    if (m_shownKey != kAllKey) {
        Pelk_RecordPlan stored;
        if (m_logic && m_logic->getRecordPlan(m_shownKey, &stored) == 1) {
            plan = stored;
            plan.Wnd = m_shownKey;
        }
        showPlan(plan);
        return;
    }
    // One window's plan shown for all would be written into all by the next Apply.
    std::vector<Pelk_RecordPlan> plans;
    for (int wnd = 0; wnd < kWindows; ++wnd)
        plans.push_back(storedPlan(wnd));
    plan = plans.front();
    plan.Wnd = kAllKey;
    showForm(commonState(plans));
}

CRecordSettings::FormState CRecordSettings::stateOf(const Pelk_RecordPlan& plan)
{
    const auto state = [](bool on) { return on ? Qt::Checked : Qt::Unchecked; };
    FormState form;
    form.enable = state(plan.Enable != 0);
    form.start = timeOf(plan.Begin);
    form.end = timeOf(plan.End);
    form.everyDay = state(plan.bDaysWeek != 0);
    const uint8_t flags[7] = {plan.bMon, plan.bTue, plan.bWedn, plan.bThur, plan.bFri, plan.bSat, plan.bSun};
    // Every day shows the seven days ticked.
    for (int day = 0; day < 7; ++day)
        form.days[day] = state(plan.bDaysWeek != 0 || flags[day] != 0);
    return form;
}

CRecordSettings::FormState CRecordSettings::commonState(const std::vector<Pelk_RecordPlan>& plans)
{
    FormState common;
    if (plans.empty())
        return common;
    common = stateOf(plans.front());
    const auto merge = [](Qt::CheckState& into, Qt::CheckState other) {
        if (into != other)
            into = Qt::PartiallyChecked;
    };
    for (const Pelk_RecordPlan& plan : plans) {
        const FormState one = stateOf(plan);
        merge(common.enable, one.enable);
        merge(common.everyDay, one.everyDay);
        for (int day = 0; day < 7; ++day)
            merge(common.days[day], one.days[day]);
        // A span cannot be shown half: the first window's stands, a note says so, and each
        // window keeps its own unless the operator changes it.
        common.mixedSpan = common.mixedSpan || one.start != common.start || one.end != common.end;
    }
    return common;
}

CRecordSettings::FormState CRecordSettings::formState() const
{
    FormState form;
    form.enable = m_ckbEnable->checkState();
    form.start = m_teStart->time();
    form.end = m_teEnd->time();
    form.everyDay = m_ckbEveryDay->checkState();
    for (int day = 0; day < 7; ++day)
        form.days[day] = m_dayBoxes[day]->checkState();
    return form;
}

void CRecordSettings::showForm(const FormState& state)
{
    // A box is half-tickable only while the windows it stands for differ; a click then goes
    // to ticked, unticked and back to "each window its own".
    const auto show = [](QCheckBox* box, Qt::CheckState check) {
        box->setTristate(check == Qt::PartiallyChecked);
        box->setCheckState(check);
    };
    show(m_ckbEnable, state.enable);
    m_teStart->setTime(state.start);
    m_teEnd->setTime(state.end);
    m_spanMixed->setVisible(state.mixedSpan);
    for (int day = 0; day < 7; ++day)
        show(m_dayBoxes[day], state.days[day]);
    show(m_ckbEveryDay, state.everyDay);
    m_weekFrame->setEnabled(state.everyDay != Qt::Checked);
    m_shownForm = formState();
}

bool CRecordSettings::applyChanges(const FormState& shown, const FormState& now, Pelk_RecordPlan& plan)
{
    const auto changed = [](Qt::CheckState before, Qt::CheckState after) {
        return after != before && after != Qt::PartiallyChecked;
    };
    if (changed(shown.enable, now.enable))
        plan.Enable = now.enable == Qt::Checked ? 1 : 0;
    bool span = false;
    if (now.start != shown.start) {
        plan.Begin = secondsOf(now.start);
        span = true;
    }
    if (now.end != shown.end) {
        plan.End = secondsOf(now.end);
        span = true;
    }
    // Every day switched writes the seven days as the form shows them, as one window's Apply
    // always did.
    const bool everyDay = changed(shown.everyDay, now.everyDay);
    if (everyDay)
        plan.bDaysWeek = now.everyDay == Qt::Checked ? 1 : 0;
    uint8_t* flags[7] = {&plan.bMon, &plan.bTue, &plan.bWedn, &plan.bThur, &plan.bFri, &plan.bSat, &plan.bSun};
    for (int day = 0; day < 7; ++day) {
        if (now.days[day] != Qt::PartiallyChecked && (everyDay || now.days[day] != shown.days[day]))
            *flags[day] = now.days[day] == Qt::Checked ? 1 : 0;
    }
    return span;
}

void CRecordSettings::showPlan(const Pelk_RecordPlan& plan)
{
    showForm(stateOf(plan));
}

void CRecordSettings::onCheckEveryDay(int state)
{
    if (state == Qt::PartiallyChecked) {
        // Back to "each window its own": so are the days.
        for (int day = 0; day < 7; ++day) {
            m_dayBoxes[day]->setTristate(m_shownForm.days[day] == Qt::PartiallyChecked);
            m_dayBoxes[day]->setCheckState(m_shownForm.days[day]);
        }
    }
    if (state != Qt::Checked) {
        m_weekFrame->setEnabled(true);
        return;
    }
    m_weekFrame->setEnabled(false);
    for (QCheckBox* box : m_dayBoxes) {
        box->setTristate(false);
        box->setChecked(true);
    }
}

void CRecordSettings::onAddWeek()
{
    if (m_weekFrame->isHidden())
        m_weekFrame->show();
}

QString CRecordSettings::roomShortfall(const QString& root, int leaveSpaceMb)
{
    // The recorder's own test: the room this program may write (root's reserved blocks left
    // out), and at least a GiB of it above the reserve, else it never starts recording there. A
    // disk no offered volume holds now (not mounted) has nothing to measure.
    CStorageVolume volume;
    const qint64 needMib = leaveSpaceMb + kRecordMarginMib;
    if (!CStorageVolumes::holding(root, &volume) || (volume.freeBytes >> 20) >= needMib)
        return QString();
    return tr("%1 cannot hold recordings: %2 MB free, a record disk needs the reserve + 1 GiB (%3 MB).")
        .arg(root)
        .arg(volume.freeBytes >> 20)
        .arg(needMib);
}

bool CRecordSettings::checkedDisks(int leaveSpaceMb, std::list<std::string>& disks) const
{
    // Only a disk the operator adds must have the room to start recording. A disk the recorder
    // has already is kept whatever its room: with overwriting it is full of recordings the
    // recorder replaces, without it recording stops there and the operator is told. Refusing it
    // would leave every other setting unchangeable while the disk is in use.
    Pelk_RecordSettings stored;
    if (m_logic)
        m_logic->getRecordSettings(&stored);
    QStringList storedDisks;
    for (const std::string& disk : stored.Disks)
        storedDisks << QString::fromLocal8Bit(disk.c_str());
    for (const auto& [root, box] : m_driveBoxes) {
        if (!box->isChecked())
            continue;
        const QString why = storedDisks.contains(root) ? QString() : roomShortfall(root, leaveSpaceMb);
        if (!why.isEmpty()) {
            FancyMessageBox::showMessage(tr("Not applied: %1").arg(why));
            return false;
        }
        disks.push_back(root.toLocal8Bit().toStdString());
    }
    return true;
}

void CRecordSettings::onApply()
{
    Pelk_RecordSettings settings;
    settings.IsCover = m_rbRecover->isChecked() ? 1 : 0;
    settings.LeaveSpace = m_sbLeaveSpace->value();
    settings.PackageTime = m_sbPackageTime->value();
    // Everything is checked before any entry changes or anything is sent: a refused Apply
    // leaves the library and the window's entries as they were.
    if (!checkedDisks(settings.LeaveSpace, settings.Disks))
        return;
    qCDebug(lcRecordSettings) << "apply" << m_teStart->time() << m_teEnd->time() << m_shownKey;

    // The plans as the library holds them now, each with what the operator changed on the form:
    // a plan switched off from the live view meanwhile stays off unless "Enable Record" was
    // changed here.
    const FormState now = formState();
    struct Target {
        Pelk_RecordPlan stored;
        Pelk_RecordPlan next;
    };
    std::vector<Target> targets;
    bool badSpan = false;
    for (int wnd = 0; wnd < kWindows; ++wnd) {
        if (m_shownKey != kAllKey && wnd != m_shownKey)
            continue;
        Target target{storedPlan(wnd), {}};
        target.next = target.stored;
        if (applyChanges(m_shownForm, now, target.next) && target.next.Begin >= target.next.End)
            badSpan = true;
        targets.push_back(target);
    }
    if (badSpan) {
        CMessageBox::warning(
            this, tr("warning"),
            tr("the start time is larger than or equal to the end time,please select the right time!"));
        return;
    }
    // Without a disk the record module never starts a planned recording: an enabled plan would
    // be accepted and then silently never record.
    const bool enabled =
        std::any_of(targets.begin(), targets.end(), [](const Target& target) { return target.next.Enable != 0; });
    if (settings.Disks.empty() && enabled) {
        FancyMessageBox::showMessage(tr("Recording is enabled but no disk is chosen: tick a disk for the recordings!"));
        return;
    }
    // An enabled plan of no day applies at no moment: it would be stored and never record.
    const auto noDay = [](const Pelk_RecordPlan& plan) {
        return plan.Enable != 0 && plan.bDaysWeek == 0
            && (plan.bMon | plan.bTue | plan.bWedn | plan.bThur | plan.bFri | plan.bSat | plan.bSun) == 0;
    };
    if (std::any_of(targets.begin(), targets.end(), [&](const Target& target) {
            return !samePlan(target.next, target.stored) && noDay(target.next);
        })) {
        FancyMessageBox::showMessage(
            tr("Recording is enabled but no day of the week is ticked: tick Every Day or the days to record!"));
        return;
    }
    const QString folder = systemRecordFolder();
    if (QCheckBox* box = driveBox(folder); box && box->isChecked() && !QDir().mkpath(folder)) {
        FancyMessageBox::showMessage(tr("The record folder %1 cannot be made!").arg(folder));
        return;
    }

    // Only a plan the form changes is written: storage settings alone rewrite no plan.
    int failure = 1;
    for (const Target& target : targets) {
        entry(target.next.Wnd) = target.next;
        if (samePlan(target.next, target.stored))
            continue;
        const int result = m_logic ? m_logic->setRecordPlan(&target.next) : 0;
        if (result != 1 && failure == 1)
            failure = result;
    }
    const int stored = m_logic ? m_logic->setRecordSettings(&settings) : 0;
    if (stored != 1 && failure == 1)
        failure = stored;
    // What the windows hold now is what the form stands for.
    onCurrentWindow(m_comboBoxWindow->currentIndex());
    if (failure == 1)
        FancyMessageBox::showMessage(tr("Success!"));
    else
        FancyMessageBox::showMessage(tr("Save failed: %1").arg(CLogicTexts::getErrorText(failure)));
}

void CRecordSettings::onDefault()
{
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), tr("Do you want to delete the record plan?"),
                              tr("Yes"), tr("No"))
        != 0)
        return;
    // Every window's plan is cleared, not only those shown since the window was made: a plan
    // left enabled would go on recording after the operator asked for none.
    int failure = 1;
    for (int wnd = 0; wnd < kWindows; ++wnd) {
        Pelk_RecordPlan& plan = entry(wnd);
        plan = storedPlan(wnd);
        plan.Enable = 0;
        plan.DaysOfWeek = 0;
        plan.Begin = 0;
        plan.End = 0;
        const int result = m_logic ? m_logic->setRecordPlan(&plan) : 0;
        if (result != 1 && failure == 1)
            failure = result;
    }
    onCurrentWindow(m_comboBoxWindow->currentIndex());
    Pelk_RecordSettings settings;
    settings.LeaveSpace = 5000;
    settings.PackageTime = 30;
    settings.IsCover = 1;
    const int stored = m_logic ? m_logic->setRecordSettings(&settings) : 0;
    if (stored != 1 && failure == 1)
        failure = stored;
    loadStorageSettings();
    m_ckbEnable->setChecked(false);
    m_teStart->setTime(QTime(0, 0, 0));
    m_teEnd->setTime(QTime(23, 59, 59));
    // The whole day the form shows now is what the cleared plans' span of 0 to 0 means.
    m_shownForm = formState();
    if (failure != 1)
        FancyMessageBox::showMessage(tr("Save failed: %1").arg(CLogicTexts::getErrorText(failure)));
}

void CRecordSettings::loadStorageSettings()
{
    Pelk_RecordSettings settings;
    if (m_logic)
        m_logic->getRecordSettings(&settings);
    m_sbLeaveSpace->setValue(settings.LeaveSpace);
    m_sbPackageTime->setValue(settings.PackageTime);
    (settings.IsCover ? m_rbRecover : m_rbStopRec)->setChecked(true);
    QStringList disks;
    for (const std::string& disk : settings.Disks)
        disks << QString::fromLocal8Bit(disk.c_str());
    // A stored disk the list does not offer (set in config.ini, or not mounted now) gets a box
    // of its own, so an Apply keeps it unless the operator unticks it.
    for (const QString& disk : std::as_const(disks)) {
        if (!disk.isEmpty() && !m_driveBoxes.count(disk))
            addDriveBox(disk, disk);
    }
    for (auto& [root, box] : m_driveBoxes)
        box->setChecked(disks.contains(root));
    showDiskRoom();
}

void CRecordSettings::onCopy()
{
    const auto it = m_plans.find(m_shownKey);
    if (it == m_plans.end())
        return;
    m_kept.Wnd = it->second.Wnd;
    m_kept.Enable = it->second.Enable;
    m_kept.DaysOfWeek = it->second.DaysOfWeek;
    m_kept.Begin = it->second.Begin;
    m_kept.End = it->second.End;
    m_copyHeld = true;
}

void CRecordSettings::onPaste()
{
    if (!m_copyHeld) {
        FancyMessageBox::showMessage(tr("Please select a plan to copy first!"));
        return;
    }
    const auto it = m_plans.find(m_shownKey);
    if (it == m_plans.end())
        return;
    it->second.Enable = m_kept.Enable;
    it->second.DaysOfWeek = m_kept.DaysOfWeek;
    it->second.Begin = m_kept.Begin;
    it->second.End = m_kept.End;
    // The pasted values are shown as they are, not replaced by the library's copy: they stay
    // until the operator applies or leaves the choice, and count as the operator's changes.
    const FormState shown = m_shownForm;
    showPlan(it->second);
    m_shownForm = shown;
}

void CRecordSettings::onCopyAll() {}
