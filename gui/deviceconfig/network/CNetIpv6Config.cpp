/*
 * Builds the IPv6 address form and moves its values between the widgets and the page's
 * configuration block. A reply that acceptReply takes is read from the block into the fields, and
 * m_guard keeps what was shown, so a save can tell an edited field from an untouched one. Saving
 * first checks address, gateway and prefix together, then hands the fields to a CNetFormWriter,
 * and goes on to the base class only after the commit succeeds.
 */
#include "CNetIpv6Config.h"

#include "CNetFormWriter.h"
#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "ground/CLogicTexts.h"
#include "widgets/FancyMessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

namespace {

constexpr int kIpv6Address = CFG_OFFSET(Ipv6, address);
constexpr int kIpv6Gateway = CFG_OFFSET(Ipv6, gateway);
// Taken from the address field but used for the gateway too, so both fields must keep the same
// size in the layout.
constexpr int kIpv6TextWidth = static_cast<int>(sizeof(cfg::Ipv6::address));
constexpr int kPrefix = CFG_OFFSET(Ipv6, prefixLength);

} // namespace

CNetIpv6Config::CNetIpv6Config(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetIpv6Config"));
    resize(742, 530);
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(10);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(10);
    outer->addLayout(grid, 0, 0);
    // The two expanding spacers take up spare width and height, which keeps the rows packed in the
    // top left corner.
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    grid->addWidget(netform::label(this, "labelLinkAddress", tr("LinkAddress")), 0, 0);
    grid->addWidget(netform::label(this, "labelLinkAddress_2", QStringLiteral("fe80::1e2d:3cff:fe4b:5a69/64")), 0, 1, 1,
                    3);
    m_addressLabel = netform::label(this, "labelIpv6Address", tr("IPv6 Address"));
    m_address = netform::lineEdit(this, "lineEditIpv6Address", 310);
    m_address->setMinimumWidth(310);
    // A sample text that stands until the first reply replaces it; a save before that returns
    // without reading it.
    m_address->setText(QStringLiteral("2001:db8:1:2::10"));
    netform::addRow(grid, 1, m_addressLabel, m_address);
    grid->addWidget(netform::label(this, "labelDelimiter", QStringLiteral("/")), 1, 2);
    m_prefix = netform::lineEdit(this, "lineEditEffctive", 30);
    m_prefix->setMinimumWidth(30);
    m_prefix->setText(QStringLiteral("64"));
    grid->addWidget(m_prefix, 1, 3);
    m_gatewayLabel = netform::label(this, "labelDefaultGateWay", tr("DefaultGateWay"));
    m_gateway = netform::lineEdit(this, "lineEditDefaultGateWay", 310);
    m_gateway->setText(QStringLiteral("2001:db8:1:2::1"));
    netform::addRow(grid, 2, m_gatewayLabel, m_gateway);
    QLabel* tip = netform::label(this, "label_4", tr("DNS Tip"));
    grid->addWidget(tip, 3, 0, 1, 4);
    QLabel* primaryLabel = netform::label(this, "labelPrimaryDNS", tr("PrimaryDNS"));
    QLineEdit* primary = netform::lineEdit(this, "lineEditPrimaryDNS", 310);
    netform::addRow(grid, 4, primaryLabel, primary);
    QLabel* secondaryLabel = netform::label(this, "labelSecondaryDNS", tr("SecondaryDNS"));
    QLineEdit* secondary = netform::lineEdit(this, "lineEditSecondaryDNS", 310);
    netform::addRow(grid, 5, secondaryLabel, secondary);
    // The DNS rows are built but hidden, and no member keeps them, so neither loading nor saving
    // touches them.
    for (QWidget* hidden :
         {static_cast<QWidget*>(tip), static_cast<QWidget*>(primaryLabel), static_cast<QWidget*>(secondaryLabel),
          static_cast<QWidget*>(primary), static_cast<QWidget*>(secondary)})
        hidden->hide();

    setConfigBuffer(cfg::IdIpv6, &m_config, static_cast<int>(sizeof(cfg::Ipv6)));
}

void CNetIpv6Config::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    // Forgets the values of the previous reply before the new ones are shown; edits are judged
    // against this reply alone.
    m_guard.clear();
    netform::showText(m_guard, m_address, fields.text(kIpv6Address, kIpv6TextWidth));
    netform::showNumber(m_guard, m_prefix, fields.int32(kPrefix));
    netform::showText(m_guard, m_gateway, fields.text(kIpv6Gateway, kIpv6TextWidth));
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetIpv6Config::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // The checks run on the texts the save would store; a valid address always fits its field.
    CBlockFields stored(block(), blockSize());
    // Picks the edited text if the user changed the field, otherwise the text in the block. If
    // just the gateway was edited, it is still checked against the stored address.
    const auto textOf = [&](const QLineEdit* edit, int at) {
        return m_guard.differs(edit->objectName(), edit->text()) ? edit->text() : stored.text(at, kIpv6TextWidth);
    };
    QString address;
    if (!CLogicTexts::ipv6ToHex(address, textOf(m_address, kIpv6Address))) {
        FancyMessageBox::showMessage(tr("IPv6 invalid"));
        return;
    }
    QString gateway;
    if (!CLogicTexts::ipv6ToHex(gateway, textOf(m_gateway, kIpv6Gateway))) {
        FancyMessageBox::showMessage(tr("Gateway invalid"));
        return;
    }
    const int prefix = m_guard.differs(m_prefix->objectName(), m_prefix->text()) ? m_prefix->text().trimmed().toInt()
                                                                                 : stored.int32(kPrefix);
    // Both addresses must have converted before this comparison. The gateway lies inside the
    // prefix only while the two agree in that many leading bits: 2001:db8:1:2::10 and
    // 2001:db8:1:2::1 share 123, so 64 passes and 124 is refused.
    if (prefix < 0 || prefix > 128 || prefix > CLogicTexts::getIpv6PrefixLength(address, gateway)) {
        FancyMessageBox::showMessage(tr("Set prefix error"));
        return;
    }
    CNetFormWriter writer(m_guard, block(), blockSize());
    writer.number(kPrefix, m_prefix);
    writer.text(kIpv6Address, kIpv6TextWidth, m_address, netform::fieldName(m_addressLabel));
    writer.text(kIpv6Gateway, kIpv6TextWidth, m_gateway, netform::fieldName(m_gatewayLabel));
    // A failed commit ends the save here, before the base class acts on the block.
    if (!writer.commit(block()))
        return;
    CConfigPageBase::onSaveConfig();
}
