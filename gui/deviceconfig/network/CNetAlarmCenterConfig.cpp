/*
 * Edits five alarm-centre slots through one form, which holds the fields of a single slot. On an
 * accepted reply the protocol names of the slots go to fillSlots, which ties them to the combo
 * box; a later choice runs updateChangedType and from there switchSlot. showSlot and storeSlot do
 * the transfer for one slot, both working from the same entry offset and the shared m_guard. A
 * save must store the slot on the form before the base page's save runs.
 */
#include "CNetAlarmCenterConfig.h"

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

constexpr int kCentreSlots = 5;
// The step from one slot to the next: the server port of slot 2 lies at 2 * kCentreEntry plus the
// port's offset within an entry.
constexpr int kCentreEntry = static_cast<int>(sizeof(cfg::AlarmCenterEntry));
constexpr int kProtocolWidth = static_cast<int>(sizeof(cfg::AlarmCenterEntry::protocol));
constexpr int kServerWidth = static_cast<int>(sizeof(cfg::AlarmCenterEntry::serverName));

} // namespace

CNetAlarmCenterConfig::CNetAlarmCenterConfig(QWidget* parent) : CNetSlotListPage(parent)
{
    setObjectName(QStringLiteral("CNetAlarmCenterConfig"));
    setWindowTitle(QStringLiteral("CNetAlarmCenterConfig"));
    QGridLayout* grid = netform::grid(this, 40, 40);
    m_type = netform::comboBox(this, "comboBoxProtoType");
    netform::addRow(grid, 0, netform::label(this, "labelProtoType", tr("Type")), m_type);
    m_enable = netform::checkBox(this, "checkBoxEnableAlarmCenter", tr("Enable"));
    grid->addWidget(m_enable, 0, 2);
    m_serverLabel = netform::label(this, "labelServerName", tr("Server Address"));
    m_server = netform::lineEdit(this, "lineEditServerName", 150);
    netrules::prepareAddressEdit(m_server);
    netform::addRow(grid, 1, m_serverLabel, m_server);
    m_port = netform::lineEdit(this, "lineEditFtpHostPort", 150);
    // Limits typing to whole numbers up to 65535; the edit is the validator's parent and deletes
    // it.
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    netform::addRow(grid, 2, netform::label(this, "labelFtpHostPort", tr("Server Port")), m_port);
    m_alarmReport = netform::checkBox(this, "checkBoxEnableAlarmReport", tr("Alarm Report"));
    grid->addWidget(m_alarmReport, 3, 0, 1, 2);
    m_logReport = netform::checkBox(this, "checkBoxEnableLogReport", tr("Log Report"));
    grid->addWidget(m_logReport, 4, 0, 1, 2);
    netform::closeGrid(grid, 4, 3);

    setConfigBuffer(cfg::IdAlarmCenter, &m_config, static_cast<int>(sizeof(cfg::AlarmCenter)));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetAlarmCenterConfig::onstateChanged);
}

// Reads the entry at the slot's offset into the form. Each field goes through m_guard under the
// slot's prefix, the same prefix storeSlot gives its writer.
void CNetAlarmCenterConfig::showSlot(int slot)
{
    const int at = kCentreEntry * slot;
    const QString prefix = slotPrefix(slot);
    CBlockFields fields(block(), blockSize());
    netform::showChecked(m_guard, m_enable, fields.flag(at + CFG_OFFSET(AlarmCenterEntry, enable)), prefix);
    netform::showText(m_guard, m_server, fields.text(at + CFG_OFFSET(AlarmCenterEntry, serverName), kServerWidth),
                      prefix);
    netform::showNumber(m_guard, m_port, fields.int32(at + CFG_OFFSET(AlarmCenterEntry, serverPort)), prefix);
    netform::showChecked(m_guard, m_alarmReport, fields.flag(at + CFG_OFFSET(AlarmCenterEntry, alarmReport)), prefix);
    netform::showChecked(m_guard, m_logReport, fields.flag(at + CFG_OFFSET(AlarmCenterEntry, logReport)), prefix);
    // The box may already be in the right state after a change of slot, and then it emits nothing;
    // this call sets the four dependent fields in either case.
    onstateChanged(m_enable->isChecked() ? Qt::Checked : Qt::Unchecked);
}

// Writes the form to the entry of the given slot. The protocol name is not among the fields, so a
// slot cannot change its type or become free through this form. False from the commit stops the
// save in onSaveConfig.
bool CNetAlarmCenterConfig::storeSlot(int slot)
{
    const int at = kCentreEntry * slot;
    CNetFormWriter writer(m_guard, block(), blockSize(), slotPrefix(slot));
    writer.flag(at + CFG_OFFSET(AlarmCenterEntry, enable), m_enable);
    writer.ipv4Text(at + CFG_OFFSET(AlarmCenterEntry, serverName), kServerWidth, m_server,
                    netform::fieldName(m_serverLabel));
    writer.number(at + CFG_OFFSET(AlarmCenterEntry, serverPort), m_port);
    writer.flag(at + CFG_OFFSET(AlarmCenterEntry, alarmReport), m_alarmReport);
    writer.flag(at + CFG_OFFSET(AlarmCenterEntry, logReport), m_logReport);
    return writer.commit(block());
}

void CNetAlarmCenterConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    // Emptied for the new block before a slot is shown, because showSlot adds the fields of that
    // block to it.
    m_guard.clear();
    CBlockFields fields(block(), blockSize());
    QStringList names;
    // Free slots are gathered too, which keeps each name at the position of its slot.
    for (int slot = 0; slot < kCentreSlots; ++slot)
        names << fields.text(kCentreEntry * slot + CFG_OFFSET(AlarmCenterEntry, protocol), kProtocolWidth);
    // No function for shown names is passed, unlike on the ARSP page, which passes shownName here.
    fillSlots(m_type, names, QStringLiteral("NONE"), nullptr, &CNetAlarmCenterConfig::updateChangedType);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetAlarmCenterConfig::updateChangedType(int index)
{
    // This is the combo box's index, not a slot number: free slots are not listed, so the two can
    // differ.
    switchSlot(index);
}

void CNetAlarmCenterConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // If the slot on the form cannot be stored, the base page's save is not reached.
    if (!storeCurrentSlot())
        return;
    CConfigPageBase::onSaveConfig();
}

void CNetAlarmCenterConfig::onstateChanged(int state)
{
    // A partially checked box counts as on here, whereas the ARSP and 3G pages leave their fields
    // alone in that state.
    for (QWidget* w : {static_cast<QWidget*>(m_server), static_cast<QWidget*>(m_port),
                       static_cast<QWidget*>(m_alarmReport), static_cast<QWidget*>(m_logReport)})
        w->setEnabled(state != Qt::Unchecked);
}
