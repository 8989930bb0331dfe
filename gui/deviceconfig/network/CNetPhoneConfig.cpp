/*
 * Edits up to three phone numbers and a send count, together with the switch that governs them.
 * The block offsets in kPhones, the labels and the edits share one index, so number i is loaded,
 * shown and saved through the same slot of each array. Both directions use m_guard, and a save
 * reaches the base class only after the writer has committed.
 */
#include "CNetPhoneConfig.h"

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

// The three numbers' fields.
constexpr int kPhones[3] = {CFG_OFFSET(Phone, phone1), CFG_OFFSET(Phone, phone2), CFG_OFFSET(Phone, phone3)};
// Taken from the first number and used for the other two as well, so the three fields must keep
// the same width.
constexpr int kPhoneWidth = static_cast<int>(sizeof(cfg::Phone::phone1));

} // namespace

CNetPhoneConfig::CNetPhoneConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetPhoneConfig"));
    resize(600, 342);
    QGridLayout* grid = netform::grid(this, 40, 40);
    m_enable = netform::checkBox(this, "checkBoxEnable", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    for (int i = 0; i < 3; ++i) {
        // The names count from 1, so index 0 gives labelPhoneNum1. The byte arrays are named
        // locals because constData() points into them and must stay valid during the calls below.
        const QByteArray label = "labelPhoneNum" + QByteArray::number(i + 1);
        const QByteArray edit = "lineEditPhoneNum" + QByteArray::number(i + 1);
        m_numberLabels[i] = netform::label(this, label.constData(), tr("PhoneNum%1").arg(i + 1));
        m_numbers[i] = netform::lineEdit(this, edit.constData());
        // The full width, with no place kept for a terminator; this matches the MayFill option
        // used on save.
        m_numbers[i]->setMaxLength(kPhoneWidth);
        // Row 0 holds the switch, so number i goes into row i + 1 and the send count into row 4.
        netform::addRow(grid, i + 1, m_numberLabels[i], m_numbers[i]);
    }
    m_sendTimes = netform::lineEdit(this, "lineEditSendTimes", 150);
    netform::addRow(grid, 4, netform::label(this, "labelSendTimes", tr("SendTimes")), m_sendTimes);
    netform::closeGrid(grid, 4);

    setConfigBuffer(cfg::IdPhone, &m_config, static_cast<int>(sizeof(cfg::Phone)));
    // Hands the three number edits and the send count to the switch, in place of a slot in this
    // class.
    netform::switchWith(m_enable, QList<QWidget*>(std::begin(m_numbers), std::end(m_numbers)) << m_sendTimes);
}

void CNetPhoneConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    // Cleared before the show helpers receive it, so nothing from an earlier reply remains in it.
    m_guard.clear();
    netform::showChecked(m_guard, m_enable, fields.flag(CFG_OFFSET(Phone, enable)));
    for (int i = 0; i < 3; ++i)
        netform::showText(m_guard, m_numbers[i], fields.text(kPhones[i], kPhoneWidth));
    netform::showNumber(m_guard, m_sendTimes, fields.int32(CFG_OFFSET(Phone, sendTimes)));
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetPhoneConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CNetFormWriter writer(m_guard, block(), blockSize());
    writer.flag(CFG_OFFSET(Phone, enable), m_enable);
    // A number may fill its 16 bytes; its terminator never lands on the next field.
    for (int i = 0; i < 3; ++i)
        writer.text(kPhones[i], kPhoneWidth, m_numbers[i], netform::fieldName(m_numberLabels[i]),
                    CNetFormWriter::MayFill);
    writer.number(CFG_OFFSET(Phone, sendTimes), m_sendTimes);
    // If the commit is refused, the save stops and the base class is not called.
    if (!writer.commit(block()))
        return;
    CConfigPageBase::onSaveConfig();
}
