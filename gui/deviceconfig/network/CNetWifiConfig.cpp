/*
 * Shows the device's Wi-Fi block as a form, writes edits back into it, and lists the access points
 * a search finds. A load fills the widgets and records the shown values in m_guard; a save
 * compares the form with them, stages the changes in a writer and commits them before the base
 * class's save runs. A search travels as a signal with the page's own list buffer, and the result
 * slot rebuilds the table from that buffer. A clicked row is copied into m_chosenAp, which the
 * next save lays over the staged block; a load or new results drop the choice.
 */
#include "CNetWifiConfig.h"

#include "CNetFormWriter.h"
#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "widgets/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kWifiEnable = CFG_OFFSET(Wifi, enable);
constexpr int kSsid = CFG_OFFSET(Wifi, ssid);
constexpr int kSsidWidth = static_cast<int>(sizeof(cfg::Wifi::ssid));
// The constant names do not follow the layout's names: kApText is the block's authMode and kAuth
// its networkType. On a save they are filled from the record's authText and authMode respectively.
constexpr int kApText = CFG_OFFSET(Wifi, authMode);
constexpr int kEncryp = CFG_OFFSET(Wifi, encrypType);
constexpr int kAuth = CFG_OFFSET(Wifi, networkType);
// Used for the text fields of both the settings block and the access point record, so it has to
// fit both layouts.
constexpr int kWifiTextWidth = 32;
constexpr int kKeyType = CFG_OFFSET(Wifi, keyType);
constexpr int kKey = CFG_OFFSET(Wifi, key);
constexpr int kKeyWidth = static_cast<int>(sizeof(cfg::Wifi::key));
constexpr int kWifiIp = CFG_OFFSET(Wifi, ipAddress);
constexpr int kMask = CFG_OFFSET(Wifi, subnetMask);
constexpr int kWifiGateway = CFG_OFFSET(Wifi, gateway);
constexpr int kApListSize = static_cast<int>(sizeof(cfg::WifiApList));
constexpr int kApSize = static_cast<int>(sizeof(cfg::WifiAp));
constexpr int kAps = CFG_OFFSET(WifiApList, devices);

// Indexed directly by a record's signalLevel, 0 to 5, so the order matters. The entries are only
// marked for translation here; tr() looks them up when a row is built.
const char* const kSignals[] = {
    QT_TRANSLATE_NOOP("CNetWifiConfig", "NoSignal"), QT_TRANSLATE_NOOP("CNetWifiConfig", "VeryLow"),
    QT_TRANSLATE_NOOP("CNetWifiConfig", "Low"),      QT_TRANSLATE_NOOP("CNetWifiConfig", "Good"),
    QT_TRANSLATE_NOOP("CNetWifiConfig", "VeryGood"), QT_TRANSLATE_NOOP("CNetWifiConfig", "Excellent"),
};

// The item has no parent; the model takes ownership when the row is inserted.
QStandardItem* centred(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// A field copied whole from the record: the device reads it by its width.
void copyField(CBlockFields& to, int at, const QByteArray& record, int from, int width)
{
    // mid() would return fewer bytes if the record ended early, so the caller first checks that
    // the record is exactly kApSize long.
    to.setBytes(at, record.mid(from, width));
}

} // namespace

// The list buffer gets its full size, zero-filled, at once: apCount() then reads 0 before the
// first search, and the buffer never has to grow.
CNetWifiConfig::CNetWifiConfig(QWidget* parent) : CConfigPageBase(parent), m_apList(kApListSize, '\0')
{
    m_model = new QStandardItemModel(0, 3, this);
    setObjectName(QStringLiteral("CNetWifiConfig"));
    QGridLayout* grid = netform::grid(this, 40, 40);
    grid->setSpacing(6);
    grid->setVerticalSpacing(15);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewAPList"));
    // Wide enough for the three 150-pixel columns.
    m_table->setMinimumWidth(480);
    m_table->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(m_table, 0, 0, 1, 3);
    auto* searchRow = new QHBoxLayout;
    searchRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_search = new QToolButton(this);
    m_search->setObjectName(QStringLiteral("toolButtonSearch"));
    m_search->setText(tr("Search"));
    m_search->setFixedSize(80, 30);
    searchRow->addWidget(m_search);
    searchRow->addStretch();
    grid->addLayout(searchRow, 1, 0, 1, 3);
    m_enable = netform::checkBox(this, "checkBoxEnableWifi", tr("Enable"));
    grid->addWidget(m_enable, 3, 0);
    m_dhcp = netform::checkBox(this, "checkBoxEnableNetDHCP", tr("DHCP"));
    grid->addWidget(m_dhcp, 3, 1);
    m_ssidLabel = netform::label(this, "labelSSID", tr("SSID"));
    m_ssid = netform::lineEdit(this, "lineEditSSID", 150);
    netform::addRow(grid, 4, m_ssidLabel, m_ssid);
    m_encryp = netform::comboBox(this, "comboBoxEncrypType");
    netform::addRow(grid, 5, netform::label(this, "labelEncrypType", tr("Encryption Type")), m_encryp);
    m_keyTypeLabel = netform::label(this, "labelKeyType", tr("Key Type"));
    m_keyType = netform::comboBox(this, "comboBoxKeyType");
    m_keyType->addItems({tr("Hex"), tr("ASCII")});
    netform::addRow(grid, 6, m_keyTypeLabel, m_keyType);
    m_keyLabel = netform::label(this, "labelPPPoEPassword", tr("PPPoE Password"));
    m_key = netform::lineEdit(this, "lineEditPPPoEPassWord", 150);
    m_key->setEchoMode(QLineEdit::Password);
    netform::addRow(grid, 7, m_keyLabel, m_key);
    m_ipLabel = netform::label(this, "labelIPAddress", tr("IP"));
    m_ip = netform::lineEdit(this, "lineEditIPAddress", 150);
    netform::addRow(grid, 8, m_ipLabel, m_ip);
    m_maskLabel = netform::label(this, "labelNetWask", tr("SubMask"));
    m_mask = netform::lineEdit(this, "lineEditNetMask", 150);
    netform::addRow(grid, 9, m_maskLabel, m_mask);
    m_gatewayLabel = netform::label(this, "labelDefaultGateWay", tr("Default GateWay"));
    m_gateway = netform::lineEdit(this, "lineEditDefaultGateWay", 150);
    netform::addRow(grid, 10, m_gatewayLabel, m_gateway);
    netform::closeGrid(grid, 10, 3);

    setConfigBuffer(cfg::IdWifi, &m_config, static_cast<int>(sizeof(cfg::Wifi)));
    m_model->setHorizontalHeaderLabels({tr("SSID"), tr("AuthMode"), tr("Signal")});
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int column = 0; column < 3; ++column)
        m_table->setColumnWidth(column, 150);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Only the indicator is shown. Sorting is not switched on, so table row n stays record n of
    // the list, which onClickedRow depends on.
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (QLineEdit* edit : {m_ip, m_mask, m_gateway})
        netrules::prepareAddressEdit(edit);
    // Signals are joined after the widgets are filled, so adding the key type entries above does
    // not run onIndexChangedKeyType.
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetWifiConfig::onstateChangedWifi);
    connect(m_dhcp, &QCheckBox::stateChanged, this, &CNetWifiConfig::onstateChangedDHCP);
    connect(m_keyType, &QComboBox::currentIndexChanged, this, &CNetWifiConfig::onIndexChangedKeyType);
    connect(m_search, &QToolButton::clicked, this, &CNetWifiConfig::onbtnSearch);
    connect(m_table, &QTableView::clicked, this, &CNetWifiConfig::onClickedRow);
}

// A reported count of -1 gives 0 and one of 40 gives 32, so a loop over the result stays inside
// the buffer. The const_cast only suits the field view's constructor; nothing is written here.
int CNetWifiConfig::apCount() const
{
    // The list holds 32 records whatever count a device reports.
    return std::clamp(CBlockFields(const_cast<char*>(m_apList.constData()), kApListSize).int32(0), 0, kMaxAps);
}

// The callers show the key type for WEP only. Hiding the combo box keeps its index, which a save
// still compares with the remembered one.
void CNetWifiConfig::showKeyType(bool shown)
{
    m_keyType->setVisible(shown);
    m_keyTypeLabel->setVisible(shown);
}

// Replaces the whole form with the block's values once acceptReply has taken the reply. The guard
// is emptied first and then refilled with what is shown, so a later save can tell the operator's
// edits from the device's own values.
void CNetWifiConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    m_guard.clear();
    // What a load shows is the device's; a choice made before it belongs to the old form.
    m_chosenAp.clear();
    netform::showChecked(m_guard, m_enable, fields.flag(kWifiEnable));
    netform::showText(m_guard, m_ssid, fields.text(kSsid, kSsidWidth));
    netform::showIpv4(m_guard, m_ip, block() + kWifiIp);
    netform::showIpv4(m_guard, m_mask, block() + kMask);
    netform::showIpv4(m_guard, m_gateway, block() + kWifiGateway);
    m_model->removeRows(0, m_model->rowCount());
    m_encryp->clear();
    const QString encryp = fields.text(kEncryp, kWifiTextWidth);
    if (!encryp.isEmpty())
        m_encryp->addItem(encryp);
    const int keyType = fields.int32(kKeyType);
    if (encryp == QLatin1String("WEP")) {
        // A key type other than 0 or 1 is shown as no selection, while m_nLastKeyType keeps the
        // raw value. With 7 in the block, picking the first entry later compares 0 with 7 and
        // clears the key.
        m_keyType->setCurrentIndex(keyType == 0 || keyType == 1 ? keyType : -1);
        m_nLastKeyType = keyType;
        showKeyType(true);
    } else {
        m_keyType->setCurrentIndex(1);
        m_nLastKeyType = 1;
        showKeyType(false);
    }
    // The index is recorded directly, even when it is -1, so an unknown key type left untouched
    // does not count as an edit.
    m_guard.remember(m_keyType->objectName(), m_keyType->currentIndex());
    m_encryp->setCurrentIndex(0);
    // The key is filled in after the key type: changing the index above can run
    // onIndexChangedKeyType at once, and that clears this edit.
    netform::showText(m_guard, m_key, fields.text(kKey, kKeyWidth));
    m_dhcp->setVisible(fields.flag(CFG_OFFSET(Wifi, dhcpOffered)));
    netform::showChecked(m_guard, m_dhcp, fields.flag(CFG_OFFSET(Wifi, dhcpOn)));
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

// Stages the form, checks it, lays the chosen access point over it and commits. The order matters:
// the subnet check needs the staged addresses, and the record's fields must come after the form's
// to replace them.
void CNetWifiConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // The values set through staged and those the writer adds have to meet in the same bytes,
    // since the commit is what carries them into the block.
    CNetFormWriter writer(m_guard, block(), blockSize());
    CBlockFields staged = writer.staged();
    writer.flag(kWifiEnable, m_enable);
    writer.text(kSsid, kSsidWidth, m_ssid, netform::fieldName(m_ssidLabel));
    // The key type follows the form only when the operator touched what decides it.
    const bool wep = staged.text(kEncryp, kWifiTextWidth) == QLatin1String("WEP");
    const bool keyTypeWritten = m_guard.differs(m_keyType->objectName(), m_keyType->currentIndex())
        || m_guard.differs(m_enable->objectName(), m_enable->isChecked());
    // 0 is written only for WEP with Wi-Fi on and the first entry selected; the same form with
    // Wi-Fi off gives 1, as does any other encryption.
    if (keyTypeWritten)
        staged.setInt32(kKeyType, wep && m_enable->isChecked() && m_keyType->currentIndex() == 0 ? 0 : 1);
    writer.text(kKey, kKeyWidth, m_key, netform::fieldName(m_keyLabel));
    // The DHCP switch has a byte only on a device that offers DHCP.
    if (staged.flag(CFG_OFFSET(Wifi, dhcpOffered)))
        writer.flag(CFG_OFFSET(Wifi, dhcpOn), m_dhcp);
    writer.ipv4(kWifiIp, m_ip, netform::fieldName(m_ipLabel));
    writer.ipv4(kMask, m_mask, netform::fieldName(m_maskLabel));
    writer.ipv4(kWifiGateway, m_gateway, netform::fieldName(m_gatewayLabel));
    // A refused field ends the save here, before the subnet check, the chosen access point and the
    // base class's save.
    if (writer.refused()) {
        writer.commit(block());
        return;
    }
    // The gateway must lie in the subnet; the device's own addresses are kept as they are.
    const bool addressEdited = m_guard.differs(m_ip->objectName(), m_ip->text())
        || m_guard.differs(m_mask->objectName(), m_mask->text())
        || m_guard.differs(m_gateway->objectName(), m_gateway->text());
    const uint32_t ip = staged.uint32(kWifiIp);
    const uint32_t mask = staged.uint32(kMask);
    const uint32_t gateway = staged.uint32(kWifiGateway);
    // Compares the network parts bit by bit, so byte order plays no role. For a mask byte of 240,
    // an address byte of 20 gives 16 and a gateway byte of 33 gives 32: they differ, and the save
    // ends before the commit.
    if (addressEdited && (ip & mask) != (gateway & mask)) {
        FancyMessageBox::showMessage(tr("SetGatewayFailed!"));
        return;
    }
    // m_chosenAp is either empty or one whole record. Its SSID replaces the one staged from the
    // edit, and its encryption decides the key type anew, because the test above still used the
    // block's old encryption.
    if (m_chosenAp.size() == kApSize) {
        CBlockFields record(m_chosenAp);
        const bool apWep = record.text(CFG_OFFSET(WifiAp, encrypType), kWifiTextWidth) == QLatin1String("WEP");
        // For WEP a combo box without a selection, index -1, is stored as 0; any other encryption
        // stores 1.
        staged.setInt32(kKeyType, apWep ? std::max(m_keyType->currentIndex(), 0) : 1);
        staged.setInt32(CFG_OFFSET(Wifi, channel), 0);
        copyField(staged, kAuth, m_chosenAp, CFG_OFFSET(WifiAp, authMode), kWifiTextWidth);
        copyField(staged, kEncryp, m_chosenAp, CFG_OFFSET(WifiAp, encrypType), kWifiTextWidth);
        copyField(staged, kSsid, m_chosenAp, CFG_OFFSET(WifiAp, ssid), kSsidWidth);
        copyField(staged, kApText, m_chosenAp, CFG_OFFSET(WifiAp, authText), kWifiTextWidth);
    }
    writer.commit(block());
    // The key type was staged without the writer's form helpers, so its new reference value is
    // recorded here; otherwise the next save would take it for a fresh edit.
    if (keyTypeWritten)
        m_guard.remember(m_keyType->objectName(), m_keyType->currentIndex());
    CConfigPageBase::onSaveConfig();
}

void CNetWifiConfig::onstateChangedWifi(int state)
{
    if (state == Qt::PartiallyChecked)
        return;
    // The casts give the braced list one element type; the widgets are of different classes, and
    // none could be deduced.
    for (QWidget* w : {static_cast<QWidget*>(m_ip), static_cast<QWidget*>(m_mask), static_cast<QWidget*>(m_gateway),
                       static_cast<QWidget*>(m_key), static_cast<QWidget*>(m_encryp), static_cast<QWidget*>(m_keyType)})
        w->setEnabled(state == Qt::Checked);
}

void CNetWifiConfig::onstateChangedDHCP(int state)
{
    for (QLineEdit* edit : {m_ip, m_mask, m_gateway})
        edit->setEnabled(state != Qt::Checked);
}

// Runs for the operator's choice as well as for index changes made by a load or a row click. An
// index of -1 leaves both the key and the last type alone, so going from 0 to no selection and
// back to 0 keeps the key.
void CNetWifiConfig::onIndexChangedKeyType(int index)
{
    if (index == -1)
        return;
    // A key typed for one key type is never kept under the other.
    if (m_keyType->currentIndex() != m_nLastKeyType) {
        m_key->clear();
        m_nLastKeyType = m_keyType->currentIndex();
    }
}

// Hands out a writable pointer to the page's own buffer, kApListSize bytes long. A receiver must
// stay within that size and not free it.
void CNetWifiConfig::onbtnSearch()
{
    emit emitSearchWifiDevices(m_apList.data());
}

// pData must point to at least kApListSize bytes. On null the buffer keeps its content and the
// table is rebuilt from that.
void CNetWifiConfig::ongetSeviceWifiDevices(char* pData)
{
    // The window hands over a copy of the whole list; the rows a choice was made on are gone.
    if (pData)
        std::memcpy(m_apList.data(), pData, static_cast<size_t>(kApListSize));
    m_chosenAp.clear();
    m_model->removeRows(0, m_model->rowCount());
    CBlockFields list(m_apList);
    const int count = apCount();
    for (int i = 0; i < count; ++i) {
        // Records lie back to back after the list's header, so record 2 starts two record sizes
        // past kAps. The SSID is read at the record's very start, which requires it to stay the
        // first field of cfg::WifiAp.
        const int at = kAps + kApSize * i;
        const int level = list.int32(at + CFG_OFFSET(WifiAp, signalLevel));
        // A level outside 0 to 5, such as -1 or 6, shows as the first entry.
        const char* signal = level >= 0 && level <= 5 ? kSignals[level] : kSignals[0];
        m_model->insertRow(i,
                           {centred(list.text(at, kSsidWidth)),
                            centred(list.text(at + CFG_OFFSET(WifiAp, authMode), kWifiTextWidth)),
                            centred(tr(signal))});
        m_table->setRowHeight(i, 20);
    }
}

// Copies the clicked record and previews its SSID and encryption in the form. The block itself
// changes only with a save.
void CNetWifiConfig::onClickedRow(const QModelIndex& index)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
        return;
    // The count is read from the buffer again, as the buffer is handed out writable and may no
    // longer match the rows shown.
    if (index.row() >= apCount()) {
        m_chosenAp.clear();
        return;
    }
    m_chosenAp = m_apList.mid(kAps + kApSize * index.row(), kApSize);
    CBlockFields record(m_chosenAp);
    const QString encryp = record.text(CFG_OFFSET(WifiAp, encrypType), kWifiTextWidth);
    m_encryp->clear();
    m_encryp->addItem(encryp);
    m_encryp->setCurrentIndex(0);
    const bool wep = encryp == QLatin1String("WEP");
    showKeyType(wep);
    // If the index changes here, onIndexChangedKeyType runs and clears a key typed for the other
    // type; if it is 0 already, no signal comes and the key stays.
    if (wep)
        m_keyType->setCurrentIndex(0);
    m_ssid->setText(record.text(0, kSsidWidth));
}
