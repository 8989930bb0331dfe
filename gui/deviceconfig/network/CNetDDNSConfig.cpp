/*
 * Lists the services named in the block and edits the entry of the one chosen. An accepted reply
 * rebuilds the list, and the resulting change of index runs onSelectDDNS, which points m_texts at
 * the entry and loads it. A save writes the entry at the current index and relies on m_texts still
 * having the base set by that selection.
 */
#include "CNetDDNSConfig.h"

#include "NetForm.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QComboBox>
#include <QCoreApplication>

namespace {

// The form's texts belong to the form's own context.
QString formText(const char* text)
{
    // tr() would look under the class name, CNetDDNSConfig, which differs in case from this
    // context, so the two do not find the same translations.
    return QCoreApplication::translate("CNETDDNSConfig", text);
}

} // namespace

CNetDDNSConfig::CNetDDNSConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNETDDNSConfig"));
    setWindowTitle(formText("CDDNSConfig"));
    QGridLayout* grid = netform::pageGrid(this);
    grid->setColumnStretch(3, 1);
    m_services = new QComboBox(this);
    m_services->setObjectName(QStringLiteral("comboBoxDDNSType"));
    m_services->setMinimumWidth(150);
    m_enable = netform::checkBox(this, "checkBoxEnable", formText(QT_TRANSLATE_NOOP("CNETDDNSConfig", "Enable")));
    m_domain = netform::lineEdit(this, "lineEditDomain");
    m_userName = netform::lineEdit(this, "lineEditUserName");
    m_password = netform::lineEdit(this, "lineEditPassword");
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(netform::label(this, "label_2", formText(QT_TRANSLATE_NOOP("CNETDDNSConfig", "DDNS Type"))), 0, 0);
    grid->addWidget(m_services, 0, 1);
    grid->addWidget(m_enable, 0, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    grid->addWidget(netform::label(this, "label_3", formText(QT_TRANSLATE_NOOP("CNETDDNSConfig", "Domain"))), 1, 0);
    grid->addWidget(m_domain, 1, 1);
    grid->addWidget(netform::label(this, "label_4", formText(QT_TRANSLATE_NOOP("CNETDDNSConfig", "UserName"))), 2, 0);
    grid->addWidget(m_userName, 2, 1);
    grid->addWidget(netform::label(this, "label_5", formText(QT_TRANSLATE_NOOP("CNETDDNSConfig", "Password"))), 3, 0);
    grid->addWidget(m_password, 3, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    setConfigBuffer<char>(cfg::IdDdns, nullptr, cfg::blockSize(cfg::IdDdns));
    m_texts.add(m_domain, CFG_OFFSET(DdnsEntry, domain), sizeof(cfg::DdnsEntry::domain), formText("Domain"));
    m_texts.add(m_userName, CFG_OFFSET(DdnsEntry, userName), sizeof(cfg::DdnsEntry::userName), formText("UserName"));
    m_texts.add(m_password, CFG_OFFSET(DdnsEntry, password), sizeof(cfg::DdnsEntry::password), formText("Password"));
    // This signal is what loads an entry: the first item added to an empty combo box moves its
    // index from -1 to 0, and onSelectDDNS runs.
    connect(m_services, &QComboBox::currentIndexChanged, this, &CNetDDNSConfig::onSelectDDNS);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetDDNSConfig::onCheckEnabledChanged);
}

int CNetDDNSConfig::entryAt(int index)
{
    // The entries follow one another without gaps, so the third service, index 2, starts two entry
    // sizes after the first.
    return CFG_OFFSET(Ddns, services.entries) + index * static_cast<int>(sizeof(cfg::DdnsEntry));
}

void CNetDDNSConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields fields(block(), blockSize());
    // Clearing moves the index to -1, which onSelectDDNS ignores. It also makes the next first
    // item a change of index, so its entry is loaded from the new block even if the same service
    // was shown before.
    m_services->clear();
    // The block has room for five services whatever count it states.
    const int count = qBound(0, fields.int32(CFG_OFFSET(Ddns, list.count)), cfg::kMaxDdnsServices);
    for (int i = 0; i < count; ++i) {
        // Each name has a field of 64 bytes: the third begins 128 bytes after the first.
        const QString name = fields.text(CFG_OFFSET(Ddns, list.names) + 64 * i, 64);
        // Service names are looked up in the class's context, not the form's; a name without a
        // translation appears as the device sent it.
        m_services->addItem(QCoreApplication::translate("CNetDDNSConfig", name.toUtf8().constData()), i);
    }
    if (count > 0)
        m_services->setCurrentIndex(0);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetDDNSConfig::onSelectDDNS(int index)
{
    // An emptied list gives -1; the upper bound keeps entryAt within the block's five entries.
    if (index < 0 || index >= cfg::kMaxDdnsServices)
        return;
    const CBlockFields fields(block(), blockSize());
    const int at = entryAt(index);
    const bool on = fields.flag(at + CFG_OFFSET(DdnsEntry, enable));
    m_enable->setChecked(on);
    // The base must be set before loading. It stays in force afterwards, so fit and store in
    // onSaveConfig work on this same entry.
    m_texts.setBase(at);
    m_texts.load(fields);
    // Two services may both be on, and then the box emits nothing when one replaces the other.
    onCheckEnabledChanged(on ? Qt::Checked : Qt::Unchecked);
}

void CNetDDNSConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // With no service listed there is no entry to write; the block goes back as it came.
    const int index = m_services->currentIndex();
    if (index >= 0 && index < cfg::kMaxDdnsServices) {
        // Checked before the flag is written, so a text that does not fit leaves the entry
        // untouched.
        if (!m_texts.fit())
            return;
        CBlockFields fields(block(), blockSize());
        fields.setFlag(entryAt(index) + CFG_OFFSET(DdnsEntry, enable), m_enable->isChecked());
        m_texts.store(fields);
    }
    CConfigPageBase::onSaveConfig();
}

void CNetDDNSConfig::onCheckEnabledChanged(int state)
{
    for (QLineEdit* edit : {m_domain, m_password, m_userName})
        edit->setEnabled(state != 0);
}
