/*
 * Shows the device's time settings block and writes the operator's changes back into it. An
 * accepted reply fills the controls from the block, and a save goes the other way through a
 * CNetFormWriter; both share m_guard, and the base class method runs last in each. The server edit
 * has two modes, dotted address and host name. The reply picks the mode from the stored text, and
 * the save reads it back from the edit's input mask, so the mask must change only in
 * setHostNameMode.
 */
#include "CNetNTPConfig.h"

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

constexpr int kServer = CFG_OFFSET(Ntp, server);
// The width counts the terminator, which is why host name mode limits the edit to one character
// less.
constexpr int kNtpServerWidth = static_cast<int>(sizeof(cfg::Ntp::server));

// The block stores a zone as its position in this list, so the order is part of the data format:
// GMT+00:00 is 0, GMT+03:30 is 4, GMT+08:00 is 13 and GMT-12:00 is 32. Inserting or sorting
// entries would change the meaning of values already stored. The texts are only marked for
// translation here; the constructor calls tr() on them.
const char* const kZones[] = {
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+00:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+01:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+02:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+03:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+03:30"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+04:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+04:30"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+05:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+05:30"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+05:45"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+06:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+06:30"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+07:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+08:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+09:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+09:30"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+10:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+11:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+12:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+13:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-01:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-02:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-03:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-03:30"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-04:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-05:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-06:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-07:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-08:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-09:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-10:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-11:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-12:00"),
};

} // namespace

CNetNTPConfig::CNetNTPConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetNTPConfig"));
    resize(607, 426);
    QGridLayout* grid = netform::grid(this, 40, 40);
    m_enable = netform::checkBox(this, "checkBoxEnableNtp", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    m_hostLabel = netform::label(this, "labelHostIP", tr("Address"));
    m_host = netform::lineEdit(this, "lineEditHostIP", 150);
    netform::addRow(grid, 1, m_hostLabel, m_host);
    m_port = netform::lineEdit(this, "lineEditHostPort", 150);
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    netform::addRow(grid, 2, netform::label(this, "labelHostPort", tr("Port")), m_port);
    m_zone = netform::comboBox(this, "comboBoxTimeZone");
    for (const char* zone : kZones)
        m_zone->addItem(tr(zone));
    netform::addRow(grid, 3, netform::label(this, "labelTimeZone", tr("Time Zone")), m_zone);
    m_interval = netform::lineEdit(this, "lineEditUpdateInterval", 150);
    netform::addRow(grid, 4, netform::label(this, "labelUpdateInterval", tr("Update Interval")), m_interval);
    grid->addWidget(netform::label(this, "labelMinter", tr("Min")), 4, 2);
    netform::closeGrid(grid, 4, 3);
    // The page starts in address mode, so the edit has its rules before the first reply arrives.
    setHostNameMode(false);

    setConfigBuffer(cfg::IdNtp, &m_config, static_cast<int>(sizeof(cfg::Ntp)));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetNTPConfig::onstateChanged);
}

void CNetNTPConfig::setHostNameMode(bool hostName)
{
    // A host name does not fit the dotted mask, which would turn it into "...": it is edited
    // as plain text, within the field's width.
    if (hostName) {
        m_host->setInputMask(QString());
        m_host->setValidator(nullptr);
        m_host->setMaxLength(kNtpServerWidth - 1);
    } else {
        // 32767 is QLineEdit's default limit. It is put back before the address rules, so that the
        // shorter host name limit does not outlast its mode.
        m_host->setMaxLength(32767);
        netrules::prepareAddressEdit(m_host);
    }
}

void CNetNTPConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    // The block is read only after this check; a reply that is not accepted leaves the controls as
    // they were.
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    m_guard.clear();
    const bool on = fields.flag(CFG_OFFSET(Ntp, enable));
    // Done here as well as in onstateChanged, because a check box that already shows the new value
    // emits no signal. The casts give the braced list one common element type.
    for (QWidget* w : {static_cast<QWidget*>(m_host), static_cast<QWidget*>(m_port), static_cast<QWidget*>(m_zone),
                       static_cast<QWidget*>(m_interval)})
        w->setEnabled(on);
    netform::showChecked(m_guard, m_enable, on);
    const QString server = fields.text(kServer, kNtpServerWidth);
    uint32_t address = 0;
    // An empty server counts as dotted, so a new entry starts under the address rules. The dot
    // count is needed besides the parser: "10.1" has one dot and is shown as a host name whatever
    // parseIpv4 makes of it.
    const bool dotted =
        server.isEmpty() || (netform::parseIpv4(server, address) && server.count(QLatin1Char('.')) == 3);
    // The mode comes before the text, since QLineEdit fits a new text to the mask in force at that
    // moment.
    setHostNameMode(!dotted);
    netform::showText(m_guard, m_host, server);
    netform::showNumber(m_guard, m_port, fields.int32(CFG_OFFSET(Ntp, port)));
    netform::showIndex(m_guard, m_zone, fields.int32(CFG_OFFSET(Ntp, timeZone)));
    netform::showNumber(m_guard, m_interval, fields.int32(CFG_OFFSET(Ntp, updateMinutes)));
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetNTPConfig::onSaveConfig()
{
    // With no block loaded there is nothing to write the controls into, so the base class handles
    // the call alone.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CNetFormWriter writer(m_guard, block(), blockSize());
    const QString name = netform::fieldName(m_hostLabel);
    // A host name is plain text; a dotted address goes through the address rules.
    if (m_host->inputMask().isEmpty())
        writer.text(kServer, kNtpServerWidth, m_host, name);
    else
        writer.ipv4Text(kServer, kNtpServerWidth, m_host, name);
    writer.flag(CFG_OFFSET(Ntp, enable), m_enable);
    writer.index(CFG_OFFSET(Ntp, timeZone), m_zone);
    writer.number(CFG_OFFSET(Ntp, port), m_port);
    writer.number(CFG_OFFSET(Ntp, updateMinutes), m_interval);
    // A refused commit ends the save here, before the base class is called.
    if (!writer.commit(block()))
        return;
    CConfigPageBase::onSaveConfig();
}

void CNetNTPConfig::onstateChanged(int state)
{
    // The half-checked state is neither on nor off, so the fields keep the state they had.
    if (state == Qt::PartiallyChecked)
        return;
    for (QWidget* w : {static_cast<QWidget*>(m_host), static_cast<QWidget*>(m_port), static_cast<QWidget*>(m_zone),
                       static_cast<QWidget*>(m_interval)})
        w->setEnabled(state == Qt::Checked);
}
