/*
 * Edits five service slots through a single form, one slot at a time. An accepted reply gathers
 * the slots' type names and hands them to fillSlots together with the combo box, the marker of a
 * free slot and the handler for a new choice. That handler passes the choice to switchSlot, while
 * showSlot and storeSlot move one slot's fields from block to form and back. A save stores the
 * current slot first and reaches the base page only if that succeeded.
 */
#include "CNetARSPConfig.h"

#include "CNetFormWriter.h"
#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kArspSlots = 5;
// The distance between two slots in the block: slot 3 begins 3 * kArspEntry bytes in, and a
// field's offset within the entry is added to that.
constexpr int kArspEntry = static_cast<int>(sizeof(cfg::ArspEntry));
constexpr int kTypeWidth = static_cast<int>(sizeof(cfg::ArspEntry::typeName));
constexpr int kHostWidth = static_cast<int>(sizeof(cfg::ArspEntry::hostIp));
constexpr int kUserWidth = static_cast<int>(sizeof(cfg::ArspEntry::userName));
constexpr int kPasswordWidth = static_cast<int>(sizeof(cfg::ArspEntry::password));

// The service the device calls "NanRui" is known to operators as "IPServer".
QString shownName(const QString& name)
{
    // Other names are shown as they are. The change is for display alone: storeSlot writes no type
    // name, so the block keeps the device's own.
    return name == QLatin1String("NanRui") ? QStringLiteral("IPServer") : name;
}

} // namespace

CNetARSPConfig::CNetARSPConfig(QWidget* parent) : CNetSlotListPage(parent)
{
    setObjectName(QStringLiteral("CNetARSPConfig"));
    setWindowTitle(QStringLiteral("CNetARSPConfig"));
    QGridLayout* grid = netform::grid(this, 40, 40);
    m_type = netform::comboBox(this, "comboBoxDDNSType");
    netform::addRow(grid, 0, netform::label(this, "labelDDNSType", tr("DDNS Type")), m_type);
    m_enable = netform::checkBox(this, "checkBoxEnableDDNS", tr("Enable"));
    grid->addWidget(m_enable, 0, 2);
    m_hostLabel = netform::label(this, "labelHostIP", tr("Server Address"));
    m_host = netform::lineEdit(this, "lineEditHostIP", 150);
    netform::addRow(grid, 1, m_hostLabel, m_host);
    m_port = netform::lineEdit(this, "lineEditHostPort", 150);
    netform::addRow(grid, 2, netform::label(this, "labelHostPort", tr("Server Port")), m_port);
    m_interval = netform::lineEdit(this, "lineEditUpdateInterval", 150);
    netform::addRow(grid, 3, netform::label(this, "labelUpdateInterval", tr("Update Interval")), m_interval);
    m_userLabel = netform::label(this, "labelFtpUser", tr("UserName"));
    m_user = netform::lineEdit(this, "lineEditFtpUser", 150);
    netform::addRow(grid, 4, m_userLabel, m_user);
    m_passwordLabel = netform::label(this, "labelPassWord", tr("Password"));
    m_password = netform::lineEdit(this, "lineEditPassWord", 150);
    m_password->setEchoMode(QLineEdit::Password);
    netform::addRow(grid, 5, m_passwordLabel, m_password);
    QLabel* domainLabel = netform::label(this, "labelDomainName", tr("Domain"));
    QLineEdit* domain = netform::lineEdit(this, "lineEditDomainName", 150);
    netform::addRow(grid, 6, domainLabel, domain);
    QLabel* tip = netform::label(this, "labelArspTip", tr("Tip"));
    grid->addWidget(tip, 7, 0, 1, 2);
    netform::closeGrid(grid, 7, 3);

    setConfigBuffer(cfg::IdArsp, &m_config, static_cast<int>(sizeof(cfg::Arsp)));
    // The domain row and the tip stay out of sight, and neither showSlot nor storeSlot touches
    // them.
    domainLabel->hide();
    domain->hide();
    tip->hide();
    netrules::prepareAddressEdit(m_host);
    // The port edit is the validator's parent, so the validator is deleted with it.
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetARSPConfig::onstateChanged);
}

// Fills the form from one entry of the block. The prefix made from the slot number accompanies
// each field here and the writer in storeSlot, so both must build it from the same slot.
void CNetARSPConfig::showSlot(int slot)
{
    const int at = kArspEntry * slot;
    const QString prefix = slotPrefix(slot);
    CBlockFields fields(block(), blockSize());
    netform::showChecked(m_guard, m_enable, fields.flag(at + CFG_OFFSET(ArspEntry, enable)), prefix);
    netform::showText(m_guard, m_host, fields.text(at + CFG_OFFSET(ArspEntry, hostIp), kHostWidth), prefix);
    netform::showNumber(m_guard, m_port, fields.int32(at + CFG_OFFSET(ArspEntry, hostPort)), prefix);
    netform::showNumber(m_guard, m_interval, fields.int32(at + CFG_OFFSET(ArspEntry, updateInterval)), prefix);
    netform::showText(m_guard, m_user, fields.text(at + CFG_OFFSET(ArspEntry, userName), kUserWidth), prefix);
    netform::showText(m_guard, m_password, fields.text(at + CFG_OFFSET(ArspEntry, password), kPasswordWidth), prefix);
    // Run by hand because going from one enabled slot to another leaves the box unchanged, and
    // then no stateChanged signal arrives.
    onstateChanged(m_enable->isChecked() ? Qt::Checked : Qt::Unchecked);
}

// Gathers the form into the writer and commits it to the entry of this slot. The result of the
// commit is passed on, and a false one keeps onSaveConfig from going further.
bool CNetARSPConfig::storeSlot(int slot)
{
    const int at = kArspEntry * slot;
    CNetFormWriter writer(m_guard, block(), blockSize(), slotPrefix(slot));
    writer.flag(at + CFG_OFFSET(ArspEntry, enable), m_enable);
    writer.ipv4Text(at + CFG_OFFSET(ArspEntry, hostIp), kHostWidth, m_host, netform::fieldName(m_hostLabel));
    writer.number(at + CFG_OFFSET(ArspEntry, hostPort), m_port);
    writer.number(at + CFG_OFFSET(ArspEntry, updateInterval), m_interval);
    writer.text(at + CFG_OFFSET(ArspEntry, userName), kUserWidth, m_user, netform::fieldName(m_userLabel));
    writer.text(at + CFG_OFFSET(ArspEntry, password), kPasswordWidth, m_password, netform::fieldName(m_passwordLabel));
    return writer.commit(block());
}

void CNetARSPConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    // Must come before a slot is shown, since showSlot hands its fields to this guard and nothing
    // from the previous block should remain in it.
    m_guard.clear();
    CBlockFields fields(block(), blockSize());
    QStringList names;
    // All five names are gathered, free slots included, so a name's position in the list is its
    // slot number.
    for (int slot = 0; slot < kArspSlots; ++slot)
        names << fields.text(kArspEntry * slot + CFG_OFFSET(ArspEntry, typeName), kTypeWidth);
    // The free marker is spelled "None" here but "NONE" on the alarm centre page.
    fillSlots(m_type, names, QStringLiteral("None"), &shownName, &CNetARSPConfig::onchangedDDNSType);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetARSPConfig::onchangedDDNSType(int index)
{
    // The index is a position in the combo box, which lists the slots in use. With slots 0 and 3
    // in use, index 1 stands for slot 3, so it must not be taken for a slot number.
    switchSlot(index);
}

void CNetARSPConfig::onSaveConfig()
{
    // Without a loaded block there is no slot to store the form in, so the base page handles the
    // request alone.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    if (!storeCurrentSlot())
        return;
    CConfigPageBase::onSaveConfig();
}

void CNetARSPConfig::onstateChanged(int state)
{
    if (state == Qt::PartiallyChecked)
        return;
    for (QWidget* w : {static_cast<QWidget*>(m_host), static_cast<QWidget*>(m_port), static_cast<QWidget*>(m_interval),
                       static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_password)})
        w->setEnabled(state == Qt::Checked);
}
