/*
 * Shows the network keyboard settings and writes the edited ones back to the block. Both protocol
 * lists come from the device: each reply carries the offered names with their count, plus the
 * chosen name, and fillList turns these into a combo box. What was shown is remembered in m_guard,
 * which the writer consults on saving, so loading has to come before a useful save.
 */
#include "CNetKeyBoardConfig.h"

#include "CNetFormWriter.h"
#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// Size of one entry in a name list, and so the distance from one name to the next.
constexpr int kNameWidth = 32;
constexpr int kTransfer = CFG_OFFSET(Keyboard, transferProtocol);
constexpr int kTransferWidth = static_cast<int>(sizeof(cfg::Keyboard::transferProtocol));
constexpr int kProtocol = CFG_OFFSET(Keyboard, keyboardProtocol);
constexpr int kKeyboardProtocolWidth = static_cast<int>(sizeof(cfg::Keyboard::keyboardProtocol));

} // namespace

CNetKeyBoardConfig::CNetKeyBoardConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetKeyBoardConfig"));
    resize(533, 308);
    QGridLayout* grid = netform::grid(this, 9, 9);
    m_enable = netform::checkBox(this, "checkBox", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    m_transferLabel = netform::label(this, "labelTransferPro", tr("TransferPro"));
    m_transfer = netform::comboBox(this, "comboBoxTransferPro");
    netform::addRow(grid, 1, m_transferLabel, m_transfer);
    m_port = netform::lineEdit(this, "lineEditHostPort", 150);
    netform::addRow(grid, 2, netform::label(this, "labelHostPort", tr("Port")), m_port);
    m_protocolLabel = netform::label(this, "labelProtocol", tr("Protocol"));
    m_protocol = netform::comboBox(this, "comboBoxProtocol");
    netform::addRow(grid, 3, m_protocolLabel, m_protocol);
    m_address = netform::lineEdit(this, "lineEditAddress", 150);
    netform::addRow(grid, 4, netform::label(this, "labelAddress", tr("Address")), m_address);
    netform::closeGrid(grid, 4);

    setConfigBuffer(cfg::IdKeyboard, &m_config, static_cast<int>(sizeof(cfg::Keyboard)));
    // The check box itself stays out of the list, so it can still be ticked to bring the other
    // fields back.
    netform::switchWith(m_enable, {m_transfer, m_port, m_protocol, m_address});
}

// Fills one combo from the block. The caller passes the offsets of the count, the names and the
// chosen name, which lets both protocol lists share this code.
void CNetKeyBoardConfig::fillList(QComboBox* combo, int countAt, int namesAt, int chosenAt, int chosenWidth)
{
    CBlockFields fields(block(), blockSize());
    combo->clear();
    // The block has room for 32 names whatever count a device reports.
    const int count = std::clamp(fields.int32(countAt), 0, kMaxNames);
    // Name i starts 32 * i bytes into the list, so the third is at namesAt + 64. A reported count
    // of 40 gives 32 rows, and -1 gives none.
    for (int i = 0; i < count; ++i)
        combo->addItem(fields.text(namesAt + kNameWidth * i, kNameWidth));
    // The match is exact and case-sensitive. If the name is not among the rows, findText returns
    // -1, which leaves nothing selected and an empty current text to remember.
    combo->setCurrentIndex(
        combo->findText(fields.text(chosenAt, chosenWidth), Qt::MatchExactly | Qt::MatchCaseSensitive));
    // A name the device does not offer is kept: the combo has no item to show it by.
    m_guard.remember(combo->objectName(), combo->currentText());
}

void CNetKeyBoardConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    m_guard.clear();
    netform::showChecked(m_guard, m_enable, fields.flag(CFG_OFFSET(Keyboard, enable)));
    netform::showNumber(m_guard, m_port, fields.int32(CFG_OFFSET(Keyboard, port)));
    netform::showNumber(m_guard, m_address, fields.int32(CFG_OFFSET(Keyboard, address)));
    // The count, names and chosen value must belong to the same protocol; fillList cannot notice a
    // mixed set of offsets.
    fillList(m_transfer, CFG_OFFSET(Keyboard, transferProtocolCount), CFG_OFFSET(Keyboard, transferProtocols),
             kTransfer, kTransferWidth);
    fillList(m_protocol, CFG_OFFSET(Keyboard, keyboardProtocolCount), CFG_OFFSET(Keyboard, keyboardProtocols),
             kProtocol, kKeyboardProtocolWidth);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetKeyBoardConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CNetFormWriter writer(m_guard, block(), blockSize());
    writer.flag(CFG_OFFSET(Keyboard, enable), m_enable);
    writer.number(CFG_OFFSET(Keyboard, port), m_port);
    writer.number(CFG_OFFSET(Keyboard, address), m_address);
    // The object name is the key under which fillList remembered the shown text. A different key
    // here would compare the choice with the wrong entry.
    writer.textValue(kTransfer, kTransferWidth, m_transfer->currentText(), m_transfer->objectName(),
                     netform::fieldName(m_transferLabel));
    writer.textValue(kProtocol, kKeyboardProtocolWidth, m_protocol->currentText(), m_protocol->objectName(),
                     netform::fieldName(m_protocolLabel));
    // Without a successful commit the base class save is not reached.
    if (!writer.commit(block()))
        return;
    CConfigPageBase::onSaveConfig();
}
