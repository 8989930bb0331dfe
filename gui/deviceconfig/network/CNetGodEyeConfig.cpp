/*
 * Shows two servers with their ports and a switch, and saves only the values that were edited.
 * Loading records each shown value in m_guard; saving compares the widgets with those records
 * through a CNetFormWriter, which works on a copy of the block. The two methods therefore have to
 * cover the same fields, and a load must come before a save.
 */
#include "CNetGodEyeConfig.h"

#include "CNetFormWriter.h"
#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Offsets and widths are taken from the layout struct and used by both load and save, so the two
// cannot drift apart.
constexpr int kMain = CFG_OFFSET(GodEye, mainServer);
constexpr int kMainWidth = static_cast<int>(sizeof(cfg::GodEye::mainServer));
constexpr int kExtra = CFG_OFFSET(GodEye, extraServer);
constexpr int kExtraWidth = static_cast<int>(sizeof(cfg::GodEye::extraServer));

} // namespace

// Builds one row per value with a hint in the third column, then ties the inputs to the switch.
// The two address labels are kept as members because a refused save names the field by its label.
CNetGodEyeConfig::CNetGodEyeConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetGodEyeConfig"));
    resize(610, 340);
    QGridLayout* grid = netform::grid(this, 9, 9);
    m_enable = netform::checkBox(this, "checkBoxEnable", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    m_mainLabel = netform::label(this, "labelMainAddress", tr("MainAddress"));
    m_main = netform::lineEdit(this, "lineEditMainAddress", 150);
    netform::addRow(grid, 1, m_mainLabel, m_main);
    grid->addWidget(netform::label(this, "labelMainAddressTips", tr("AddressTips")), 1, 2);
    m_mainPort = netform::lineEdit(this, "lineEditMainPort", 150);
    netform::addRow(grid, 2, netform::label(this, "labelMainPort", tr("MainPort")), m_mainPort);
    grid->addWidget(netform::label(this, "labelMainPortTips", tr("PortTips")), 2, 2);
    m_extraLabel = netform::label(this, "labelExtraAddress", tr("ExtraAddress"));
    m_extra = netform::lineEdit(this, "lineEditExtraAddress", 150);
    netform::addRow(grid, 3, m_extraLabel, m_extra);
    grid->addWidget(netform::label(this, "labelExtraAddressTips", tr("AddressTips")), 3, 2);
    m_extraPort = netform::lineEdit(this, "lineEditExtraPort", 150);
    netform::addRow(grid, 4, netform::label(this, "labelExtraPort", tr("ExtraPort")), m_extraPort);
    grid->addWidget(netform::label(this, "labelExtraPortTips", tr("PortTips")), 4, 2);
    netform::closeGrid(grid, 4, 3);

    setConfigBuffer(cfg::IdGodEye, &m_config, static_cast<int>(sizeof(cfg::GodEye)));
    // This counts characters, while the block counts UTF-8 bytes: 64 letters "é" pass here but
    // need 128 bytes. The writer's own check on save is therefore still needed.
    m_main->setMaxLength(64);
    m_extra->setMaxLength(64);
    // The switch itself is not in the list, so it stays usable while the four inputs follow it.
    netform::switchWith(m_enable, {m_main, m_mainPort, m_extra, m_extraPort});
}

void CNetGodEyeConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    // Records of the previous load have to go before the new values are shown, since they are what
    // the next save compares with.
    m_guard.clear();
    netform::showChecked(m_guard, m_enable, fields.flag(CFG_OFFSET(GodEye, enable)));
    // Each show call sets the widget and records the value under the guard. A field filled without
    // it would have no record for the save to compare with.
    netform::showText(m_guard, m_main, fields.text(kMain, kMainWidth));
    netform::showNumber(m_guard, m_mainPort, fields.int32(CFG_OFFSET(GodEye, mainPort)));
    netform::showText(m_guard, m_extra, fields.text(kExtra, kExtraWidth));
    netform::showNumber(m_guard, m_extraPort, fields.int32(CFG_OFFSET(GodEye, extraPort)));
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetGodEyeConfig::onSaveConfig()
{
    // Without a loaded block there is nothing to stage on, so the base class takes the request as
    // it is.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // Made anew for each save, so a refusal from an earlier attempt is not carried over.
    CNetFormWriter writer(m_guard, block(), blockSize());
    writer.flag(CFG_OFFSET(GodEye, enable), m_enable);
    // The main address needs room for its terminator as well, so the longest text is one byte
    // shorter than the field, unlike the extra address below.
    writer.text(kMain, kMainWidth, m_main, netform::fieldName(m_mainLabel));
    writer.number(CFG_OFFSET(GodEye, mainPort), m_mainPort);
    // The device reads the extra address by its width: it may fill the field.
    writer.text(kExtra, kExtraWidth, m_extra, netform::fieldName(m_extraLabel), CNetFormWriter::MayFill);
    writer.number(CFG_OFFSET(GodEye, extraPort), m_extraPort);
    // On a refusal the block and the records stay as they were, so the user can correct the field
    // and save again with all edits still detected.
    if (!writer.commit(block()))
        return;
    CConfigPageBase::onSaveConfig();
}
