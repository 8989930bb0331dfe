/*
 * Shows the wireless dial-up block in a form and writes the form back into it. A reply accepted by
 * the base page fills the widgets through CBlockFields and the netform helpers; a save gathers the
 * widgets in a CNetFormWriter and commits them to the block before the base page's save runs. Both
 * directions share m_guard, which is emptied for each accepted reply, handed to each show helper
 * and later to the writer.
 */
#include "CNet3GConfig.h"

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

namespace {

constexpr int k3GTextWidth = 64;
// The order is that of the first four edits and labels, so one index serves all three arrays. The
// IP, at index 4, is handled apart because its field goes through the IPv4 helpers instead of the
// text ones.
const int kTexts[4] = {CFG_OFFSET(Wireless3G, apn), CFG_OFFSET(Wireless3G, dialNumber),
                       CFG_OFFSET(Wireless3G, userName), CFG_OFFSET(Wireless3G, password)};
constexpr int k3gIp = CFG_OFFSET(Wireless3G, ipAddress);

} // namespace

CNet3GConfig::CNet3GConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNet3GConfig"));
    resize(668, 429);
    QGridLayout* grid = netform::grid(this, 9, 9);
    m_enable = netform::checkBox(this, "checkBoxEnableWireless", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    QLabel* typeLabel = netform::label(this, "labelWirelessType", tr("Type"));
    typeLabel->setMaximumWidth(120);
    m_type = netform::comboBox(this, "comboBoxWirelessType", 180);
    netform::addRow(grid, 1, typeLabel, m_type);
    // Grid row 6 is skipped here for the dashed line added below. The array order fixes the
    // indexes used elsewhere: 3 is the password, 4 the IP.
    const struct {
        const char* label;
        const char* text;
        const char* edit;
        int row;
    } rows[5] = {
        {"labelWirelessAP", QT_TR_NOOP("AP"), "lineEditWirelessAP", 2},
        {"labelWirelessDialNum", QT_TR_NOOP("Dial Num"), "lineEditWirelessDialNum", 3},
        {"labelUserName", QT_TR_NOOP("User Name"), "lineEditUserName", 4},
        {"labelPassWord", QT_TR_NOOP("Password"), "lineEditPassWord", 5},
        {"labelIPAddress", QT_TR_NOOP("IP"), "lineEditIPAddress", 7},
    };
    for (int i = 0; i < 5; ++i) {
        m_labels[i] = netform::label(this, rows[i].label, tr(rows[i].text));
        m_labels[i]->setMaximumWidth(120);
        m_edits[i] = netform::lineEdit(this, rows[i].edit, 180);
        netform::addRow(grid, rows[i].row, m_labels[i], m_edits[i]);
    }
    m_edits[3]->setEchoMode(QLineEdit::Password);
    grid->addWidget(netform::label(this, "label_8", QString(51, QLatin1Char('-'))), 6, 0, 1, 2);
    netform::closeGrid(grid, 7);

    setConfigBuffer(cfg::Id3G, &m_config, static_cast<int>(sizeof(cfg::Wireless3G)));
    m_type->clear();
    // The order matters, because networkType is shown and saved through the combo box's index:
    // WCDMA, the third item, has index 2.
    for (const char* type : {QT_TR_NOOP("AUTO"), QT_TR_NOOP("TD-SCDMA"), QT_TR_NOOP("WCDMA"), QT_TR_NOOP("CDMA1X"),
                             QT_TR_NOOP("GPRS"), QT_TR_NOOP("EVDO")})
        m_type->addItem(tr(type));
    netrules::prepareAddressEdit(m_edits[4]);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNet3GConfig::onstateChanged);
}

void CNet3GConfig::enableSettings(bool on)
{
    m_type->setEnabled(on);
    for (QLineEdit* edit : m_edits)
        edit->setEnabled(on);
}

void CNet3GConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    m_guard.clear();
    netform::showChecked(m_guard, m_enable, fields.flag(CFG_OFFSET(Wireless3G, enable)));
    // Called directly because stateChanged fires only when the state changes; a box already in the
    // state the block asks for would leave the fields as they were.
    enableSettings(m_enable->isChecked());
    netform::showIndex(m_guard, m_type, fields.int32(CFG_OFFSET(Wireless3G, networkType)));
    for (int i = 0; i < 4; ++i)
        netform::showText(m_guard, m_edits[i], fields.text(kTexts[i], k3GTextWidth));
    netform::showIpv4(m_guard, m_edits[4], block() + k3gIp);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNet3GConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CNetFormWriter writer(m_guard, block(), blockSize());
    writer.flag(CFG_OFFSET(Wireless3G, enable), m_enable);
    writer.index(CFG_OFFSET(Wireless3G, networkType), m_type);
    for (int i = 0; i < 4; ++i)
        writer.text(kTexts[i], k3GTextWidth, m_edits[i], netform::fieldName(m_labels[i]));
    writer.ipv4(k3gIp, m_edits[4], netform::fieldName(m_labels[4]));
    // A failed commit ends the save before the base page's part of it.
    if (!writer.commit(block()))
        return;
    CConfigPageBase::onSaveConfig();
}

void CNet3GConfig::onstateChanged(int state)
{
    // The partial state leaves the fields as they are.
    if (state != Qt::PartiallyChecked)
        enableSettings(state == Qt::Checked);
}
