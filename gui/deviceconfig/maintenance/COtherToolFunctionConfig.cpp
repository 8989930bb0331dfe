/*
 * Runs a device's maintenance page: firmware upgrade from a local file or an online offer, the
 * automatic reboot, file deletion and upgrade settings, and the export and import of the whole
 * configuration. A loaded block fills the widgets and the guard remembers what they show; a save
 * writes back just the fields whose widgets changed since. Upgrades leave through the startUpgrade
 * signal, while a configuration transfer is a request whose answer arrives later in a slot of its
 * own. Export and import share one buffer and one in-flight flag, so a second transfer cannot
 * start before the first has ended.
 */
#include "COtherToolFunctionConfig.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "widgets/DesktopSeams.h"
#include "ground/DeviceName.h"
#include "ground/IDeviceConfigLogic.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QToolButton>

#include <cstring>

namespace {

// The most configuration bytes one transfer carries, in either direction: a longer file is not
// sent, and a reply that claims more is not written.
constexpr int kDataSize = 65536;
// Counted in QString units, not bytes, and applied to a path picked with Browse.
constexpr int kMaxPath = 256;
// The library takes a firmware path of at most this many bytes of UTF-8 and refuses a longer
// one whole; the operator learns it here rather than from an upgrade that never starts.
constexpr int kMaxPathBytes = 511;
// The one firmware whose upgrade group the page hides: a board that must not be upgraded from
// here (its loader takes images only over its own service port).
const char kHiddenBoard[] = "HI3518EV100_BOARD";
// Checked together with the board name, so another build of the same board keeps its upgrade
// group.
const QDate kHiddenBuild(2016, 5, 20);

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setMinimumSize(80, 28);
    return b;
}

} // namespace

// The two byte arrays are members because pointers into them are handed out with signals and
// requests; a local array would be gone once the slot returned.
COtherToolFunctionConfig::COtherToolFunctionConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , m_pOnlineVersion(static_cast<int>(sizeof(cfg::OnlineVersion)), '\0')
    , m_pImportExportInfo(cfg::blockSize(cfg::IdImportExport), '\0')
{
    setObjectName(QStringLiteral("COtherToolFunctionConfig"));
    setConfigBuffer<char>(cfg::IdMaintenance, nullptr, cfg::blockSize(cfg::IdMaintenance));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(10);
    grid->setContentsMargins(30, 20, 20, 20);

    m_upgradeGroup = new QGroupBox(tr("Upgrade"), this);
    m_upgradeGroup->setObjectName(QStringLiteral("groupBoxUpgrade"));
    m_upgradeGroup->setFixedSize(700, 120);
    auto* upgrade = new QGridLayout(m_upgradeGroup);
    m_localLabel = label(m_upgradeGroup, "labelLocalUpgrade", tr("Local Upgrade:"));
    m_fileNameLabel = label(m_upgradeGroup, "labelFileName", tr("FileName"));
    m_filePath = new QLineEdit(m_upgradeGroup);
    m_filePath->setObjectName(QStringLiteral("lineEditFilePath"));
    m_filePath->setFixedSize(250, 25);
    m_browse = toolButton(m_upgradeGroup, "toolButtonBrowse", tr("Browse"));
    m_localUpgrade = toolButton(m_upgradeGroup, "toolButtonLocalUpgrade", tr("Upgrade"));
    upgrade->addWidget(m_localLabel, 0, 0);
    upgrade->addWidget(m_fileNameLabel, 0, 1);
    upgrade->addWidget(m_filePath, 0, 2);
    upgrade->addWidget(m_browse, 0, 3);
    upgrade->addWidget(m_localUpgrade, 0, 4);
    m_onlineLabel = label(m_upgradeGroup, "labelUpgradeOnlineUpgrade", tr("Online Upgrade:"));
    m_onlineVersion = label(m_upgradeGroup, "labelOnlineUpgradeVersion", QString());
    m_onlineUpgrade = toolButton(m_upgradeGroup, "toolButtonOnlineUpgrade", tr("Upgrade"));
    upgrade->addWidget(m_onlineLabel, 1, 0);
    upgrade->addWidget(m_onlineVersion, 1, 1, 1, 2);
    upgrade->addWidget(m_onlineUpgrade, 1, 4);
    grid->addWidget(m_upgradeGroup, 0, 0);

    auto* maintenance = new QGroupBox(tr("Auto Maintenance"), this);
    maintenance->setObjectName(QStringLiteral("groupBoxAutoMaintenance"));
    maintenance->setFixedSize(700, 150);
    auto* auto_ = new QGridLayout(maintenance);
    m_rebootDay = new QComboBox(maintenance);
    m_rebootDay->setObjectName(QStringLiteral("comboBoxAutoReboot"));
    // The position in this list is the value stored in the block: 0 is Never, 1 Everyday, 2
    // Sunday, up to 8 for Saturday. Reordering or inserting an entry changes what gets saved.
    const char* const days[] = {QT_TR_NOOP("Never"),    QT_TR_NOOP("Everyday"), QT_TR_NOOP("Sunday"),
                                QT_TR_NOOP("Monday"),   QT_TR_NOOP("Tuesday"),  QT_TR_NOOP("Wednesday"),
                                QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"),   QT_TR_NOOP("Saturday")};
    for (const char* day : days)
        m_rebootDay->addItem(tr(day));
    m_at = label(maintenance, "labelAt", tr("At"));
    m_rebootHour = new QComboBox(maintenance);
    m_rebootHour->setObjectName(QStringLiteral("comboBoxAtTime"));
    // Here too the index is the stored value: entry 7 reads "07:00" and is saved as 7.
    for (int h = 0; h < 24; ++h)
        m_rebootHour->addItem(QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
    auto_->addWidget(label(maintenance, "labelAutoReboot", tr("AutoReboot")), 0, 0);
    auto_->addWidget(m_rebootDay, 0, 1);
    auto_->addWidget(m_at, 0, 2);
    auto_->addWidget(m_rebootHour, 0, 3);
    // Index 0 means no deletion and index 1 a number of days; loading, saving and
    // onAutoDeleteChanged rely on this order.
    m_autoDelete = new QComboBox(maintenance);
    m_autoDelete->setObjectName(QStringLiteral("comboBoxAutoDelete"));
    m_autoDelete->addItem(tr("DeleteNever"));
    m_autoDelete->addItem(tr("DeleteCustom"));
    m_daysAgo = new QLineEdit(maintenance);
    m_daysAgo->setObjectName(QStringLiteral("lineEditDaysAgo"));
    m_daysAgo->setFixedSize(50, 25);
    // The validator accepts 0 and does not hold back setText; onDaysAgoChanged brings the number
    // into 1 to 255 in both cases.
    m_daysAgo->setValidator(new QIntValidator(0, 255, m_daysAgo));
    m_daysLabel = label(maintenance, "labelDaysAgo", tr("DaysAgo"));
    auto_->addWidget(label(maintenance, "labelAutoDelete", tr("AutoDelete")), 1, 0);
    auto_->addWidget(m_autoDelete, 1, 1);
    auto_->addWidget(m_daysAgo, 1, 2);
    auto_->addWidget(m_daysLabel, 1, 3);
    m_autoUpgradeLabel = label(maintenance, "labelOnlineUpgrade", tr("OnLineUpgrade"));
    m_autoUpgrade = new QCheckBox(tr("AutoUpgrade"), maintenance);
    m_autoUpgrade->setObjectName(QStringLiteral("checkBoxAutoUpgrade"));
    auto_->addWidget(m_autoUpgradeLabel, 2, 0);
    auto_->addWidget(m_autoUpgrade, 2, 1);
    auto_->setColumnStretch(4, 1);
    grid->addWidget(maintenance, 1, 0);

    auto* transfer = new QGroupBox(tr("Import and Export"), this);
    transfer->setObjectName(QStringLiteral("groupBoxImportAndExport"));
    transfer->setFixedSize(700, 120);
    auto* files = new QGridLayout(transfer);
    m_import = toolButton(transfer, "toolButtonImportConfig", tr("ImportConfig"));
    m_export = toolButton(transfer, "toolButtonExportConfig", tr("ExportConfig"));
    QToolButton* importLog = toolButton(transfer, "toolButtonImportLog", tr("ImportLog"));
    QToolButton* exportLog = toolButton(transfer, "toolButtonExportLog", tr("ExportLog"));
    importLog->hide();
    exportLog->hide();
    files->addWidget(m_import, 0, 0);
    files->addWidget(m_export, 0, 1);
    files->addWidget(importLog, 1, 0);
    files->addWidget(exportLog, 1, 1);
    files->setColumnStretch(2, 1);
    grid->addWidget(transfer, 2, 0);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    connect(m_browse, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnLocalUpgradeBrowse);
    connect(m_localUpgrade, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnLocalUpgradeUpgrade);
    // Goes to the slot that asks first; onBtnOnlineUpgradeUpgrade itself starts the upgrade
    // without a question.
    connect(m_onlineUpgrade, &QToolButton::clicked, this, &COtherToolFunctionConfig::onOnlineUpgradeClicked);
    connect(m_import, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnImportConfig);
    connect(m_export, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnExportConfig);
    // The combo boxes are connected after they are filled, since the first addItem selects index 0
    // and emits the signal. During the filling the slots would reach for widgets not yet created,
    // such as m_at and m_daysAgo.
    connect(m_rebootDay, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &COtherToolFunctionConfig::onAutoRebootDayChanged);
    connect(m_autoDelete, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &COtherToolFunctionConfig::onAutoDeleteChanged);
    connect(m_daysAgo, &QLineEdit::textChanged, this, &COtherToolFunctionConfig::onDaysAgoChanged);
}

// Cuts everything before the first "_V" and keeps the V: "ABC_V1.2" becomes "V1.2". A name without
// that mark is returned whole.
QString COtherToolFunctionConfig::onlineVersionText(const QString& name)
{
    const int at = name.indexOf(QLatin1String("_V"));
    return at < 0 ? name : name.mid(at + 1);
}

// A name field of "../a/b" first loses its separators and becomes "..ab", then its leading dots,
// which gives "Cfg_ab_202405201407_.cfg" for 14:07 on 20 May 2024. A field with nothing left falls
// back to "device".
QString COtherToolFunctionConfig::exportFileName(const QByteArray& nameField, const QDateTime& when)
{
    // Read within the field even without a terminator, and made one harmless component: no
    // separators, no control characters, no leading dots.
    const QByteArray bytes = nameField.left(qMin<qsizetype>(nameField.size(), 64));
    const qsizetype end = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
    QString name;
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            continue;
        name.append(c);
    }
    // Has to follow the filter above: in "/.x" the dot leads only once the separator is gone.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("device");
    // The export slot cuts the last four characters to insert a number, so the ending must stay
    // ".cfg". The time stops at the minute, so two exports of one device can get the same name.
    return QStringLiteral("Cfg_%1_%2_.cfg").arg(name, when.toString(QStringLiteral("yyyyMMddHHmm")));
}

// Fills the widgets first and lets the guard remember them afterwards. A reply that acceptReply
// turns down changes nothing on the page.
void COtherToolFunctionConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields f(block(), blockSize());
    m_filePath->clear();

    // Judged anew at each load: the page serves every device of the window.
    const QString firmware = f.text(CFG_OFFSET(Maintenance, upgrade.firmwareName), 64);
    // Numbers that form no calendar date give an invalid QDate, which differs from kHiddenBuild,
    // so the group stays visible.
    const QDate build(f.int32(CFG_OFFSET(Maintenance, upgrade.buildYear)),
                      f.int32(CFG_OFFSET(Maintenance, upgrade.buildMonth)),
                      f.int32(CFG_OFFSET(Maintenance, upgrade.buildDay)));
    const bool hidden = firmware.contains(QLatin1String(kHiddenBoard)) && build == kHiddenBuild;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_localLabel, m_fileNameLabel, m_filePath, m_browse, m_localUpgrade})
        w->setVisible(!hidden);

    const bool offered = f.flag(CFG_OFFSET(Maintenance, upgrade.onlineOffered));
    m_onlineLabel->setVisible(offered);
    m_onlineVersion->setVisible(offered);
    // Hidden until the comparison below finds a newer release; the other outcomes show a text
    // without a button.
    m_onlineUpgrade->setVisible(false);
    if (offered) {
        const int online = CFG_OFFSET(Maintenance, upgrade.onlineVersion);
        if (f.int32(CFG_OFFSET(Maintenance, upgrade.onlineCheckResult)) <= 0) {
            m_onlineVersion->setText(tr("Online Failed"));
        } else if (f.int32(CFG_OFFSET(Maintenance, upgrade.onlineVersionCount)) <= 0) {
            m_onlineVersion->setText(tr("Online Version New"));
        } else {
            // Year first and padded with zeros, the dates sort as plain text: "2016-05-20" comes
            // before "2016-12-01", while an unpadded "2016-5-20" would come after it. The release
            // date must have the same form for strcmp to order the two.
            const QByteArray buildText =
                QString::asprintf("%04d-%02d-%02d", f.int32(CFG_OFFSET(Maintenance, upgrade.buildYear)),
                                  f.int32(CFG_OFFSET(Maintenance, upgrade.buildMonth)),
                                  f.int32(CFG_OFFSET(Maintenance, upgrade.buildDay)))
                    .toLatin1();
            const QByteArray release =
                f.text(online + CFG_OFFSET(OnlineVersion, date), sizeof(cfg::OnlineVersion::date)).toUtf8();
            // Strictly later: a release of the same day as the installed build is not offered.
            if (std::strcmp(release.constData(), buildText.constData()) > 0) {
                m_onlineVersion->setText(onlineVersionText(
                    f.text(online + CFG_OFFSET(OnlineVersion, name), sizeof(cfg::OnlineVersion::name))));
                m_onlineUpgrade->setVisible(true);
            } else {
                m_onlineVersion->setText(tr("Online Version New"));
            }
        }
    }

    // Clearing the selection makes the assignments below emit currentIndexChanged even when the
    // new device has the same value as the last one, so the slots set the visibility of the
    // dependent widgets again. The slots themselves ignore the -1.
    m_rebootDay->setCurrentIndex(-1);
    m_rebootHour->setCurrentIndex(-1);
    m_autoDelete->setCurrentIndex(-1);
    const int day = f.int32(CFG_OFFSET(Maintenance, maintain.rebootDay));
    const int hour = f.int32(CFG_OFFSET(Maintenance, maintain.rebootHour));
    const int days = f.int32(CFG_OFFSET(Maintenance, maintain.deleteFilesDays));
    // An out-of-range value leaves the box with no selection, and the save then skips that field.
    m_rebootDay->setCurrentIndex(day >= 0 && day < m_rebootDay->count() ? day : -1);
    m_rebootHour->setCurrentIndex(hour >= 0 && hour < m_rebootHour->count() ? hour : -1);
    m_autoDelete->setCurrentIndex(days > 0 ? 1 : 0);
    // With deletion off the hidden field is given 1, so switching to DeleteCustom starts from a
    // valid number. A stored 300 is cut to 255 by onDaysAgoChanged during this call.
    m_daysAgo->setText(days > 0 ? QString::number(days) : QStringLiteral("1"));

    // Both conditions must be set before the automatic upgrade is shown.
    const bool autoOffered = f.flag(CFG_OFFSET(Maintenance, maintain.autoUpgradeCondition1))
        && f.flag(CFG_OFFSET(Maintenance, maintain.autoUpgradeCondition2));
    m_autoUpgradeLabel->setVisible(autoOffered);
    m_autoUpgrade->setVisible(autoOffered);
    if (autoOffered)
        m_autoUpgrade->setChecked(f.flag(CFG_OFFSET(Maintenance, maintain.autoOnlineUpgrade)));
    m_upgradeGroup->setVisible(!hidden);

    // Must come after the widgets are set, because the text may have been clamped on the way in. A
    // stored 300 is remembered as the 255 shown, so saving without an edit leaves the 300 in the
    // block.
    m_guard.clear();
    m_guard.remember(m_rebootDay->objectName(), m_rebootDay->currentIndex());
    m_guard.remember(m_rebootHour->objectName(), m_rebootHour->currentIndex());
    m_guard.remember(m_autoDelete->objectName(), m_autoDelete->currentIndex());
    m_guard.remember(m_daysAgo->objectName(), m_daysAgo->text());
    m_guard.remember(m_autoUpgrade->objectName(), m_autoUpgrade->isChecked());
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

// Checks first and writes second: the refusal returns before any field is set, so the block stays
// as it was loaded.
void COtherToolFunctionConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // An edited day count is refused by name when it is not one a device keeps (an emptied field).
    const int daysAgo = m_daysAgo->text().toInt();
    // An emptied field parses as 0 and is refused while DeleteCustom is selected. With DeleteNever
    // the text does not matter, and a value loaded from the device and left alone is not
    // questioned.
    const bool deleteEdited = m_guard.differs(m_autoDelete->objectName(), m_autoDelete->currentIndex())
        || m_guard.differs(m_daysAgo->objectName(), m_daysAgo->text());
    if (m_autoDelete->currentIndex() == 1 && deleteEdited && (daysAgo < 1 || daysAgo > 255)) {
        FancyMessageBox::showMessage(tr("%1 must be a number from %2 to %3").arg(tr("DaysAgo")).arg(1).arg(255));
        return;
    }
    CBlockFields f(block(), blockSize());
    // A day or hour no list item shows goes back as the device sent it.
    if (m_rebootDay->currentIndex() >= 0 && m_guard.changed(m_rebootDay->objectName(), m_rebootDay->currentIndex()))
        f.setInt32(CFG_OFFSET(Maintenance, maintain.rebootDay), m_rebootDay->currentIndex());
    if (m_rebootHour->currentIndex() >= 0 && m_guard.changed(m_rebootHour->objectName(), m_rebootHour->currentIndex()))
        f.setInt32(CFG_OFFSET(Maintenance, maintain.rebootHour), m_rebootHour->currentIndex());
    // Both are asked: the one field holds both widgets, and the guard must learn each.
    const bool modeChanged = m_guard.changed(m_autoDelete->objectName(), m_autoDelete->currentIndex());
    const bool daysChanged = m_guard.changed(m_daysAgo->objectName(), m_daysAgo->text());
    // The block has one number for the two widgets, with 0 for no deletion. Going from 7 days to
    // DeleteNever writes 0; going from DeleteNever to DeleteCustom writes the day count shown, 1
    // if it was not edited.
    if (modeChanged || daysChanged)
        f.setInt32(CFG_OFFSET(Maintenance, maintain.deleteFilesDays), m_autoDelete->currentIndex() == 1 ? daysAgo : 0);
    // When the option is not offered, the hidden box still has the state of an earlier load, which
    // must not be written to this device.
    if (m_autoUpgrade->isVisible() && m_guard.changed(m_autoUpgrade->objectName(), m_autoUpgrade->isChecked()))
        f.setFlag(CFG_OFFSET(Maintenance, maintain.autoOnlineUpgrade), m_autoUpgrade->isChecked());
    CConfigPageBase::onSaveConfig();
}

// The hour has a meaning only with a reboot day, so index 0, Never, hides it. Its selection is
// kept and reappears with the next day chosen.
void COtherToolFunctionConfig::onAutoRebootDayChanged(int index)
{
    if (index < 0)
        return;
    m_at->setVisible(index != 0);
    m_rebootHour->setVisible(index != 0);
}

// Shows the day count for index 1, DeleteCustom; a negative index comes from the reset during a
// load and changes nothing.
void COtherToolFunctionConfig::onAutoDeleteChanged(int index)
{
    if (index < 0)
        return;
    m_daysAgo->setVisible(index == 1);
    m_daysLabel->setVisible(index == 1);
}

void COtherToolFunctionConfig::onDaysAgoChanged(const QString& text)
{
    // An emptied field waits for the digits typed next: a "1" put in now would lead them.
    if (text.trimmed().isEmpty())
        return;
    // Text that does not parse gives 0 and so ends as "1". Each setText below runs this slot once
    // more, with a number in range, and that second pass changes nothing.
    const int value = text.toInt();
    if (value > 255)
        m_daysAgo->setText(QStringLiteral("255"));
    else if (value <= 0)
        m_daysAgo->setText(QStringLiteral("1"));
}

void COtherToolFunctionConfig::onBtnLocalUpgradeBrowse()
{
    const QString path =
        DesktopSeams::getOpenFileName(this, tr("Upgrade File"), QStringLiteral("/"), tr("Bin (*.bin)"));
    if (path.isEmpty())
        return;
    if (path.size() > kMaxPath) {
        FancyMessageBox::showMessage(tr("The upgrade filepath is too long!"));
        return;
    }
    // Few characters may still be many bytes: a name in another script takes two to four each.
    if (refusedAsTooLong(path))
        return;
    m_filePath->setText(path);
}

// Tells the operator itself, so a caller only has to return on true. A path of 200 characters at
// three bytes each is under the character limit but comes to 600 bytes and is refused; exactly 511
// bytes pass.
bool COtherToolFunctionConfig::refusedAsTooLong(const QString& path)
{
    const qsizetype bytes = path.toUtf8().size();
    if (bytes <= kMaxPathBytes)
        return false;
    FancyMessageBox::showMessage(
        tr("The upgrade file path is too long (%1 bytes, at most %2): move the file to a folder with a shorter path.")
            .arg(bytes)
            .arg(kMaxPathBytes));
    return true;
}

// Repeats the length check made by Browse, since the path can also be typed or pasted into the
// field.
void COtherToolFunctionConfig::onBtnLocalUpgradeUpgrade()
{
    const QString path = m_filePath->text();
    if (path.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select a upgrade file!"));
        return;
    }
    if (refusedAsTooLong(path))
        return;
    // A typed path is checked here: the device would only be told the transfer failed.
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        FancyMessageBox::showMessage(tr("The upgrade file does not exist or cannot be read: %1").arg(path));
        return;
    }
    if (!confirmUpgrade(file.fileName()))
        return;
    // Kept in a member so that the pointer in the signal stays valid after this method returns;
    // the next local upgrade overwrites it.
    m_upgradePath = path.toLocal8Bit();
    // The length the window hands on is the path's bytes, not its characters.
    const int length = static_cast<int>(m_upgradePath.size());
    // Appended after the length is taken, so the receiver gets a terminated string and a length
    // that does not count the terminator.
    m_upgradePath.append('\0');
    // The last argument tells the kinds of upgrade apart: 0 comes with a file path, 1 with an
    // OnlineVersion record.
    emit startUpgrade(m_upgradePath.data(), length, 0);
    emit returnToMainPanel();
}

bool COtherToolFunctionConfig::confirmUpgrade(const QString& firmware)
{
    // The question names the device: the selection may have changed since the page was opened.
    Pelk_DeviceInfo device;
    IDeviceConfigLogic* library = logic();
    // A missing library or a failed lookup resets the record, so the question is still asked,
    // without details from a lookup that did not succeed.
    if (!library || library->getDeviceInfo(static_cast<int>(selection().device), &device) <= 0)
        device = Pelk_DeviceInfo();
    const QString shown = DeviceName::shown(device);
    const QString text = tr("Upgrade %1 with %2? The device restarts when the upgrade is done; keep it powered until "
                            "then.")
                             .arg(shown, firmware);
    // An answer of 0 stands for the first button, Yes; any other result leaves the device alone.
    return CMessageBox::question(this, tr("Prompt"), text, tr("Yes"), tr("No")) == 0;
}

void COtherToolFunctionConfig::onOnlineUpgradeClicked()
{
    if (confirmUpgrade(m_onlineVersion->text()))
        onBtnOnlineUpgradeUpgrade();
}

// Needs a loaded block, which the page ensures by showing the button only after a load that found
// a newer release.
void COtherToolFunctionConfig::onBtnOnlineUpgradeUpgrade()
{
    m_pOnlineVersion.fill('\0');
    // The upgrade gets its own copy of the record, because the page's block takes on other
    // contents with a later load.
    std::memcpy(m_pOnlineVersion.data(), block() + CFG_OFFSET(Maintenance, upgrade.onlineVersion),
                sizeof(cfg::OnlineVersion));
    emit startUpgrade(m_pOnlineVersion.data(), static_cast<int>(m_pOnlineVersion.size()), 1);
    emit returnToMainPanel();
}

// Both buttons follow the one flag, as both directions use m_pImportExportInfo: a second transfer
// would overwrite the data of the first.
void COtherToolFunctionConfig::setTransferInFlight(bool inFlight)
{
    m_transferInFlight = inFlight;
    m_import->setEnabled(!inFlight);
    m_export->setEnabled(!inFlight);
}

// Only starts the export; the file is written in onUpdateExportDeviceConfig when the data arrives.
void COtherToolFunctionConfig::onBtnExportConfig()
{
    if (m_transferInFlight)
        return;
    const QString folder = DesktopSeams::getExistingDirectory(this, tr("Export Config File"), QStringLiteral("/"));
    if (folder.isEmpty())
        return;
    // Remembered until the reply, which carries no folder.
    m_exportDir = folder;
    m_pImportExportInfo.fill('\0');
    // Raised before the request, because the result handlers drop an answer that finds the flag
    // down, even one delivered from within the call.
    setTransferInFlight(true);
    requestRead(cfg::IdImportExport, m_pImportExportInfo.data(), static_cast<int>(m_pImportExportInfo.size()));
}

// The failing ends of an export meet here. A path that returned without lowering the flag would
// leave both buttons disabled.
void COtherToolFunctionConfig::exportFailed()
{
    setTransferInFlight(false);
    FancyMessageBox::showMessage(tr("Export Config Failed!"));
}

// A notification for the import and export id does not reach the base class. With a transfer out
// it ends as a failed export, whatever nResult says; otherwise it is dropped.
void COtherToolFunctionConfig::onNotifyUpdateResult(int nType, int nResult)
{
    if (nType == cfg::IdImportExport) {
        if (m_transferInFlight)
            exportFailed();
        return;
    }
    CConfigPageBase::onNotifyUpdateResult(nType, nResult);
}

void COtherToolFunctionConfig::onUpdateExportDeviceConfig(long lDeviceID, int nChannel, int nType, char* pConfig,
                                                          int nResult)
{
    // An answer for another device, channel or id is passed over without ending the transfer, so
    // the flag stays up for the right one.
    if (nType != cfg::IdImportExport || lDeviceID != selection().device || nChannel != selection().channel
        || !m_transferInFlight)
        return;
    if (nResult <= 0 || !pConfig)
        return exportFailed();
    // Takes pConfig to be as large as the buffer given to requestRead; a shorter one would be read
    // past its end.
    const CBlockFields reply(pConfig, static_cast<int>(m_pImportExportInfo.size()));
    const int length = reply.int32(CFG_OFFSET(ImportExport, length));
    // The length comes from the device and sets how many bytes are written below, so it must lie
    // between 1 and 65536 before it is used.
    if (length < 1 || length > kDataSize)
        return exportFailed();
    const QDir dir(m_exportDir);
    const QString base = exportFileName(reply.bytes(CFG_OFFSET(ImportExport, name), 64), QDateTime::currentDateTime());
    // If "Cfg_ab_202405201407_.cfg" is taken, the loop cuts ".cfg" and tries
    // "Cfg_ab_202405201407__1.cfg", then 2, up to 999.
    QString path = dir.absoluteFilePath(base);
    // An earlier export of the same minute is kept: the new one takes the next free suffix.
    for (int n = 1; QFileInfo::exists(path) && n < 1000; ++n)
        path = dir.absoluteFilePath(base.left(base.size() - 4) + QStringLiteral("_%1.cfg").arg(n));
    // The file must land directly in the chosen folder. The second test catches the case where all
    // the suffixes were taken, so an existing file is not replaced.
    if (QFileInfo(path).absolutePath() != QFileInfo(dir.absolutePath()).absoluteFilePath() || QFileInfo::exists(path))
        return exportFailed();
    // QSaveFile puts the data under the final name only at commit(), so a short write or a full
    // disk leaves no partial export behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pConfig + CFG_OFFSET(ImportExport, data), length) != length
        || !file.commit())
        return exportFailed();
    setTransferInFlight(false);
    FancyMessageBox::showMessage(tr("Export Config Success!"));
}

void COtherToolFunctionConfig::onBtnImportConfig()
{
    if (m_transferInFlight)
        return;
    const QString path =
        DesktopSeams::getOpenFileName(this, tr("Import Config File"), QStringLiteral("/"), tr("Cfg (*.cfg)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        FancyMessageBox::showMessage(tr("The configuration file cannot be read"));
        return;
    }
    // One byte more than the block holds tells a file that would be cut.
    const QByteArray data = file.read(kDataSize + 1);
    // A file of exactly 65536 bytes still goes; one of 65537 or more is refused whole, since a cut
    // configuration would be incomplete.
    if (data.isEmpty() || data.size() > kDataSize) {
        FancyMessageBox::showMessage(data.isEmpty() ? tr("The configuration file is empty")
                                                    : tr("The configuration file is larger than a device takes"));
        return;
    }
    // Clears what an earlier transfer left, or a shorter file would be followed by the old tail.
    m_pImportExportInfo.fill('\0');
    CBlockFields f(m_pImportExportInfo);
    // The block has a fixed size, so this number marks where the data ends; the export reads the
    // same two fields back.
    f.setInt32(CFG_OFFSET(ImportExport, length), static_cast<int32_t>(data.size()));
    f.setBytes(CFG_OFFSET(ImportExport, data), data);
    setTransferInFlight(true);
    requestWrite(cfg::IdImportExport, m_pImportExportInfo.data(), static_cast<int>(m_pImportExportInfo.size()));
}

// The flag alone decides whether an answer counts: with no transfer out it is dropped, otherwise
// it ends the transfer whatever the result.
void COtherToolFunctionConfig::onUpdateDeviceImportConfigResult(long lDeviceID, int, int, int nResult)
{
    if (!m_transferInFlight)
        return;
    setTransferInFlight(false);
    if (nResult > 0) {
        FancyMessageBox::showMessage(tr("Import Config Success!"));
    } else if (nResult == cfg::ResultSavedNeedsReboot) {
        FancyMessageBox::showMessage(tr("Import Config Success!"));
        // The reboot goes to the device named in the answer, not to the current selection, which
        // may have moved on during the import.
        if (IDeviceConfigLogic* library = logic())
            library->rebootDeviceAfter(static_cast<int>(lDeviceID), tr("Import Config Success!"));
        emit returnToMainPanel();
    } else {
        FancyMessageBox::showMessage(tr("Import Config Failed!"));
    }
}
