/*
 * Edits the phone numbers, gateway and MMSC settings used for multimedia messages. One table,
 * kFields, drives the whole page: the constructor builds a row from each entry, onUpdateConfig
 * reads the block by it and onSaveConfig writes by it. The table, m_labels and m_edits share one
 * index, so their sizes and the loop bounds of 7 must change together.
 */
#include "CNetPhoneMultiMediaMsgConfig.h"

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

// Where each line edit's value lies; a width of 0 marks a number.
const struct {
    // Object name of the label widget, not the text it shows.
    const char* label;
    // Source text of the label. The macro only marks it for translation, so the constructor still
    // has to pass it to tr(); the context named in the macro must match this class for the lookup
    // to work.
    const char* text;
    const char* edit;
    // Byte offset of the value in the block, taken from the layout so that it follows any change
    // there.
    int at;
    int width;
} kFields[7] = {
    {"labelPhoneNum1", QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "PhoneNum1"), "lineEditPhoneNum1",
     CFG_OFFSET(PhoneMms, phone1), static_cast<int>(sizeof(cfg::PhoneMms::phone1))},
    {"labelPhoneNum2", QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "PhoneNum2"), "lineEditPhoneNum2",
     CFG_OFFSET(PhoneMms, phone2), static_cast<int>(sizeof(cfg::PhoneMms::phone2))},
    {"labelPhoneNum3", QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "PhoneNum3"), "lineEditPhoneNum3",
     CFG_OFFSET(PhoneMms, phone3), static_cast<int>(sizeof(cfg::PhoneMms::phone3))},
    {"labelGateWayDomain", QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "GateWayDomain"), "lineEditGateWayDomain",
     CFG_OFFSET(PhoneMms, gatewayDomain), static_cast<int>(sizeof(cfg::PhoneMms::gatewayDomain))},
    {"labelGateWayPort", QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "GateWayPort"), "lineEditGateWayPort",
     CFG_OFFSET(PhoneMms, gatewayPort), 0},
    {"labelMmscDomain", QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "MmscDomain"), "lineEditMmscDomain",
     CFG_OFFSET(PhoneMms, mmscDomain), static_cast<int>(sizeof(cfg::PhoneMms::mmscDomain))},
    {"labelMmscPort", QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "MmscPort"), "lineEditMmscPort",
     CFG_OFFSET(PhoneMms, mmscPort), 0},
};

} // namespace

CNetPhoneMultiMediaMsgConfig::CNetPhoneMultiMediaMsgConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetPhoneMultiMediaMsgConfig"));
    resize(527, 416);
    QGridLayout* grid = netform::grid(this, 40, 40);
    m_enable = netform::checkBox(this, "checkBoxEnable", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    for (int i = 0; i < 7; ++i) {
        m_labels[i] = netform::label(this, kFields[i].label, tr(kFields[i].text));
        m_edits[i] = netform::lineEdit(this, kFields[i].edit);
        // Table order is screen order: entry 0 lands in row 1, below the switch, and entry 6 in
        // row 7.
        netform::addRow(grid, i + 1, m_labels[i], m_edits[i]);
    }
    netform::closeGrid(grid, 7);

    setConfigBuffer(cfg::IdPhoneMms, &m_config, static_cast<int>(sizeof(cfg::PhoneMms)));
    // Must follow the loop, because the list copies the edit pointers as they are at this moment.
    netform::switchWith(m_enable, QList<QWidget*>(std::begin(m_edits), std::end(m_edits)));
}

void CNetPhoneMultiMediaMsgConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    m_guard.clear();
    netform::showChecked(m_guard, m_enable, fields.flag(CFG_OFFSET(PhoneMms, enable)));
    for (int i = 0; i < 7; ++i) {
        // The width picks the reader: phone1 has its field's size and is read as text of at most
        // that many bytes, while gatewayPort has 0 and is read as a 32-bit integer.
        if (kFields[i].width)
            netform::showText(m_guard, m_edits[i], fields.text(kFields[i].at, kFields[i].width));
        else
            netform::showNumber(m_guard, m_edits[i], fields.int32(kFields[i].at));
    }
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetPhoneMultiMediaMsgConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CNetFormWriter writer(m_guard, block(), blockSize());
    writer.flag(CFG_OFFSET(PhoneMms, enable), m_enable);
    // The device reads these texts by their width: each may fill its field, none reaches past it.
    for (int i = 0; i < 7; ++i) {
        // The same test as in onUpdateConfig. The two must agree, or a port would be written as
        // characters into a field that is read as an integer.
        if (kFields[i].width)
            writer.text(kFields[i].at, kFields[i].width, m_edits[i], netform::fieldName(m_labels[i]),
                        CNetFormWriter::MayFill);
        else
            writer.number(kFields[i].at, m_edits[i]);
    }
    // One commit covers the switch and the seven fields; if it is refused, the base class is not
    // called.
    if (!writer.commit(block()))
        return;
    CConfigPageBase::onSaveConfig();
}
