/*
 * Shows a device's UPnP switch and three mapped ports, of which only the switch can be edited. A
 * load fills the switch through m_guard and derives the port texts from both the enable and the
 * status flags. A save stages the switch alone in a CNetFormWriter, commits it to the block and
 * then calls the base class, so the port texts never reach the block.
 */
#include "CNetUPNPConfig.h"

#include "CNetFormWriter.h"
#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QTextBrowser>

CNetUPNPConfig::CNetUPNPConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetUPNPConfig"));
    setWindowTitle(QStringLiteral("CNetUPNPConfig"));
    auto* page = new QGridLayout(this);
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("widget"));
    page->addWidget(form, 0, 0);
    auto* grid = new QGridLayout(form);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    m_enable = netform::checkBox(form, "checkBoxEnableUPNP", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    // The order of these rows fixes the meaning of m_ports: index 0 is HTTP, 1 is TCP and 2 is
    // mobile. The offsets in onUpdateConfig follow the same order.
    const struct {
        const char* label;
        const char* text;
        const char* edit;
    } rows[3] = {
        {"labelHttpPort", QT_TR_NOOP("Http Port"), "lineEditHttpPort"},
        {"labelTcpPort", QT_TR_NOOP("Tcp Port"), "lineEditTcpPort"},
        {"labelMobilePort", QT_TR_NOOP("Mobile Port"), "lineEditMobilePort"},
    };
    // Row 0 holds the switch, so the ports go to rows 1 to 3 and the tip to row 4.
    for (int i = 0; i < 3; ++i) {
        m_ports[i] = netform::lineEdit(form, rows[i].edit);
        netform::addRow(grid, i + 1, netform::label(form, rows[i].label, tr(rows[i].text)), m_ports[i]);
    }
    auto* tip = new QTextBrowser(form);
    tip->setObjectName(QStringLiteral("textBrowser"));
    netform::addRow(grid, 4, netform::label(form, "labelUPNPTip", tr("UPNP Tip")), tip);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 5, 2);

    setConfigBuffer(cfg::IdUpnp, &m_config, static_cast<int>(sizeof(cfg::Upnp)));
    tip->setText(tr("Make sure UPNP is running on router,before using this."));
    // The router maps these ports; the device reports them and a save never sends them.
    for (QLineEdit* port : m_ports) {
        // Each validator is a child of its own edit and is deleted with it.
        port->setValidator(new QIntValidator(1, 65535, port));
        port->setReadOnly(true);
    }
}

void CNetUPNPConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    m_guard.clear();
    netform::showChecked(m_guard, m_enable, fields.flag(CFG_OFFSET(Upnp, enable)));
    // The ports count only when UPnP is both switched on and reported active. With enable set and
    // status clear, all three edits show 0 even if the block holds other numbers.
    const bool running = fields.flag(CFG_OFFSET(Upnp, enable)) && fields.flag(CFG_OFFSET(Upnp, status));
    // Must stay in step with the rows table in the constructor, or a port would appear beside the
    // wrong label.
    const int at[3] = {CFG_OFFSET(Upnp, httpPort), CFG_OFFSET(Upnp, tcpPort), CFG_OFFSET(Upnp, mobilePort)};
    for (int i = 0; i < 3; ++i)
        m_ports[i]->setText(QStringLiteral("%1").arg(running ? fields.int32(at[i]) : 0));
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetUPNPConfig::onSaveConfig()
{
    // Without a loaded block the writer would have nothing to work on, so the base class takes the
    // request directly.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CNetFormWriter writer(m_guard, block(), blockSize());
    // The ports shown may be the substitute 0, which is one more reason to keep them out of the
    // writer.
    writer.flag(CFG_OFFSET(Upnp, enable), m_enable);
    writer.commit(block());
    CConfigPageBase::onSaveConfig();
}
