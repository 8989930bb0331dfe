/*
 * Edits one remote-channel entry, kept as raw bytes in m_entry. setRemoteConfig copies the entry
 * in, resets the form and asks the recorder for its abilities; the form is filled when
 * onUpdateDeviceCofnig gets the answer. A search fills the table with devices, and a clicked row
 * supplies address, port and protocol to the form. Search results come in two layouts, told apart
 * by m_protocolSearch, and the table's row number is the index into either. onbtnOK checks the
 * form and writes it into m_entry, from where getRemoteConfig hands it out.
 */
#include "CRemoteChannelDlg.h"

#include "CRemoteNetSetDlg.h"
#include "RemoteChannelEntry.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "ground/CLogicTexts.h"
#include "widgets/CLoadingTableView.h"
#include "widgets/FancyMessageBox.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// The entry.
using RemoteChannelEntry::kUserName, RemoteChannelEntry::kPassword, RemoteChannelEntry::kAddress,
    RemoteChannelEntry::kAddressBytes, RemoteChannelEntry::kProtocol, RemoteChannelEntry::kPort,
    RemoteChannelEntry::kRemoteChannel, RemoteChannelEntry::kConfigName, RemoteChannelEntry::kDeviceType,
    RemoteChannelEntry::kStreamType, RemoteChannelEntry::kConfigNameBytes, RemoteChannelEntry::kUserNameBytes,
    RemoteChannelEntry::kPasswordBytes;
// The recorder's answer to id 62.
constexpr int kTextBytes = 64;
// Byte offsets into the answer: a 64-byte text, then flags in neighbouring bytes, then three
// addresses of four raw bytes each.
constexpr int kVersionText = 0, kProtocolEnabled = 64, kMacSupported = 65, kNatSupported = 66, kProtocolSearch = 67,
              kIpChangeSupported = 68, kStreamHidden = 69, kHostIp = 136, kHostMask = 140, kHostGateway = 144;
// A device found by protocol.
constexpr int kListEntryBytes = 400;
// Offsets within one 400-byte entry. The entries follow a four-byte count, so entry 2 starts at 4
// + 800 = 804 and its address at 868.
constexpr int kListHostName = 0, kListAddress = 64, kListPort = 240, kListKind = 256, kListMac = 269,
              kListMacBytes = 32;
// A record of the recorder's own list.
constexpr int kNetHostName = 0, kNetAddress = 64, kNetTcpPort = 80, kNetKind = 96, kNetMac = 109, kNetMacBytes = 35;

// A protocol code as stored in the entry and in the combo box's item data; it is not a position in
// the list.
constexpr int kNat = 3;

// Copies the four bytes in the order the block holds them. A range that doesn't fit the block
// gives four zeros instead of a read past its end.
CRemoteNetSetDlg::Octets octetsAt(const QByteArray& block, int at)
{
    CRemoteNetSetDlg::Octets octets{};
    if (at >= 0 && at + 4 <= block.size())
        std::memcpy(octets.data(), block.constData() + at, 4);
    return octets;
}

QString addressAt(const QByteArray& block, int at)
{
    return CRemoteNetSetDlg::format(octetsAt(block, at).data());
}

} // namespace

// All buffers get their full size, zeroed, at once, so getRemoteConfig can copy kEntryBytes even
// before an entry was set.
CRemoteChannelDlg::CRemoteChannelDlg(CConfigPageBase* page, int)
    : CFramelessDialog(page)
    , m_page(page)
    , m_entry(kEntryBytes, '\0')
    , m_remoteInfo(kRemoteInfoBytes, '\0')
    , m_devList(kDevListBytes, '\0')
    , m_lastChanged(CRemoteNetSetDlg::kNetCommonBytes, '\0')
    , m_ipSet(CRemoteNetSetDlg::kIpSetBytes, '\0')
{
    setObjectName(QStringLiteral("CRemoteChannelDlg"));
    resize(549, 665);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(30, 50, 30, 20);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    // The callers mark the literal with QT_TR_NOOP so that it is picked up for translation; the
    // tr() here looks it up at run time.
    const auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(tr(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    const auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    const auto tool = [this](const char* name, const char* text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(tr(text));
        return b;
    };
    m_cfgName = edit("lineEditCfgName");
    m_devType = combo("comboBoxDevType");
    m_protocol = combo("comboBoxProtocol");
    m_remoteChannel = edit("lineEditRemoteChannel");
    m_streamLabel = label("labelStream", QT_TR_NOOP("Stream"));
    m_stream = combo("comboBoxStream");
    m_addressLabel = label("labelIPAddress", QT_TR_NOOP("IPAddress"));
    m_address = edit("lineEditIPAddress");
    m_netConfig = tool("toolButtonNetCommonConfig", QT_TR_NOOP("NetConfig"));
    m_portLabel = label("labelPortNum", QT_TR_NOOP("PortNum"));
    m_port = edit("lineEditPortNum");
    m_userName = edit("lineEditUserName");
    m_password = edit("lineEditPassword");
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(label("labelCfgName", QT_TR_NOOP("CfgName")), 0, 0);
    grid->addWidget(m_cfgName, 0, 1);
    grid->addWidget(label("labelDevType", QT_TR_NOOP("DevType")), 1, 0);
    grid->addWidget(m_devType, 1, 1);
    grid->addWidget(label("labelProtocol", QT_TR_NOOP("Protocol")), 1, 2);
    grid->addWidget(m_protocol, 1, 3);
    grid->addWidget(label("labelRemoteChannel", QT_TR_NOOP("RemoteChannel")), 2, 0);
    grid->addWidget(m_remoteChannel, 2, 1);
    grid->addWidget(m_streamLabel, 2, 2);
    grid->addWidget(m_stream, 2, 3);
    grid->addWidget(m_addressLabel, 3, 0);
    grid->addWidget(m_address, 3, 1);
    grid->addWidget(m_netConfig, 3, 2);
    grid->addWidget(m_portLabel, 4, 0);
    grid->addWidget(m_port, 4, 1);
    grid->addWidget(label("labelUserName", QT_TR_NOOP("UserName")), 5, 0);
    grid->addWidget(m_userName, 5, 1);
    grid->addWidget(label("labelPassword", QT_TR_NOOP("Password")), 5, 2);
    grid->addWidget(m_password, 5, 3);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    outer->addWidget(line);
    auto* searchRow = new QHBoxLayout;
    m_searchLabel = label("labelProtocol1", QT_TR_NOOP("Protocol"));
    m_searchProtocol = combo("comboBoxProtocol1");
    m_search = tool("toolButtonSearch", QT_TR_NOOP("Search"));
    searchRow->addWidget(m_searchLabel);
    searchRow->addWidget(m_searchProtocol);
    searchRow->addWidget(m_search);
    searchRow->addStretch();
    outer->addLayout(searchRow);
    m_table = new CLoadingTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewDevice"));
    outer->addWidget(m_table);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = tool("toolButtonOk", QT_TR_NOOP("OK"));
    auto* cancel = tool("toolButtonCancel", QT_TR_NOOP("Cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    outer->addLayout(buttons);
    setWindowTitle(tr("Remote Channel Config"));

    // Row n must stay the nth record of m_localIndex or m_devList. Reordering the model alone
    // would make a click pick another device.
    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("Device Name"), tr("MAC"), tr("IP Address"), tr("PortNum")});
    m_table->setModel(m_model);
    const int widths[] = {50, 100, 100, 100, 100};
    for (int i = 0; i < 5; ++i)
        m_table->setColumnWidth(i, widths[i]);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);

    // One instance serves every address change; onbtnSetNetConfig refills it before each exec, and
    // onUpdateModifyDeviceIP still reads its m_netCommon after it has closed.
    m_netSetDlg = new CRemoteNetSetDlg(this);
    centreOnScreen();

    connect(ok, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnOK);
    connect(cancel, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnCancel);
    connect(m_netConfig, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnSetNetConfig);
    connect(m_search, &QToolButton::clicked, this, &CRemoteChannelDlg::onbtnSearch);
    // Clearing and refilling m_protocol emits this signal too, so onProtocolChanged also runs
    // while an answer is being loaded, with index -1 after the clear.
    connect(m_protocol, qOverload<int>(&QComboBox::currentIndexChanged), this, &CRemoteChannelDlg::onProtocolChanged);
    connect(m_table, &QTableView::clicked, this, &CRemoteChannelDlg::onClickedRow);
    // The table is disabled while a search runs and enabled again by finishSearch.
    connect(this, &CRemoteChannelDlg::searchStateChanged, m_table, &QTableView::setDisabled);
}

// Within this class the name hides QWidget::window(): a call here yields the configuration window,
// or null without a page, and callers then send nothing.
CDeviceConfigWidget* CRemoteChannelDlg::window() const
{
    return m_page ? m_page->configWindow() : nullptr;
}

void CRemoteChannelDlg::resetWidgets()
{
    // Every use starts with the whole form usable: an earlier entry's locks do not carry over.
    for (QWidget* w : std::initializer_list<QWidget*>{m_cfgName, m_devType, m_protocol, m_remoteChannel, m_streamLabel,
                                                      m_stream, m_address, m_netConfig, m_portLabel, m_port, m_userName,
                                                      m_password, m_searchLabel, m_searchProtocol, m_search, m_table}) {
        // Both calls are needed: a NAT entry hides widgets, while a device type of 3 disables
        // them.
        w->setEnabled(true);
        w->show();
    }
    m_addressLabel->setText(tr("IPAddress"));
}

// With an entry the dialog edits a copy of it; with null it starts a zeroed one, and index then
// serves to build the suggested name. The fields themselves are filled later, when the answer to
// the read arrives.
void CRemoteChannelDlg::setRemoteConfig(char* entry, int index, int, long deviceId, int channel)
{
    m_deviceId = deviceId;
    m_channel = channel;
    if (entry) {
        // This view lies on the caller's own bytes, so the port set for a NAT entry lands in the
        // caller's entry as well as in the copy taken below.
        CBlockFields caller(entry, kEntryBytes);
        if (caller.int32(kProtocol) == kNat)
            caller.setInt32(kPort, 34567);
        m_entry = QByteArray(entry, kEntryBytes);
        m_newIndex = -1;
    } else {
        m_entry.fill('\0', kEntryBytes);
        m_address->clear();
        m_newIndex = index;
        m_keptDeviceType = 0;
    }
    // Results of an earlier use go together with the row numbers that point into them.
    m_localIndex.clear();
    m_hasCurrentLocal = false;
    m_protocolSearch = false;
    m_row = -1;
    m_prevRow = -1;
    // Also makes onUpdateSearchDevice ignore a late answer to a search from an earlier use.
    m_searching = false;
    m_model->removeRows(0, m_model->rowCount());
    resetWidgets();
    if (CDeviceConfigWidget* w = window())
        w->readConfig(62, channel, kRemoteInfoBytes, -1);
}

// The caller's buffer must hold kEntryBytes; null is returned untouched. Until onbtnOK succeeds
// the bytes are those setRemoteConfig took, so a cancelled dialog yields the entry without edits.
char* CRemoteChannelDlg::getRemoteConfig(char* out) const
{
    if (out)
        std::memcpy(out, m_entry.constData(), kEntryBytes);
    return out;
}

// Rebuilds the form from the recorder's abilities in two passes: first the lists and the defaults
// of a new entry, then the stored entry over them. The lists must come first, as selecting a
// stored value needs its item to exist.
void CRemoteChannelDlg::onUpdateDeviceCofnig(long, int, int, char* pData, int nResult)
{
    if (nResult <= 0 || !pData) {
        // Failed answers are counted as well, so m_answers tells that an answer came, not that it
        // was good.
        ++m_answers;
        FancyMessageBox::showMessage(tr("Remote Channel Config") + QLatin1Char(' ')
                                     + CLogicTexts::getErrorText(nResult));
        return;
    }
    // Takes a copy, because the search, row and address-change handlers read these abilities long
    // after this call; pData must hold kRemoteInfoBytes.
    m_remoteInfo = QByteArray(pData, kRemoteInfoBytes);
    ++m_answers;
    const CBlockFields info(m_remoteInfo);
    m_devType->clear();
    m_devType->addItems({tr("IPC"), tr("DVR"), tr("HVR")});
    m_protocol->clear();
    const QString version = info.text(kVersionText, kTextBytes);
    bool fixedTcp = false;
    // A version text containing one of these releases anywhere leaves a single protocol, code 0,
    // and locks the box.
    for (const char* release : {"R07", "R08", "R09", "R10"})
        fixedTcp = fixedTcp || version.contains(QLatin1String(release));
    if (fixedTcp) {
        m_protocol->addItem(tr("TCP"), 0);
        m_protocol->setEnabled(false);
    } else {
        // The second argument is the code that gets stored. Index and code can differ: without MAC
        // support NAT sits at index 2 but keeps code 3.
        m_protocol->addItem(tr("VORRAK"), 0);
        m_protocol->addItem(tr("ONVIF"), 1);
        if (info.flag(kMacSupported))
            m_protocol->addItem(tr("MAC"), 2);
        if (info.flag(kNatSupported))
            m_protocol->addItem(tr("NAT"), kNat);
        m_protocol->setEnabled(info.flag(kProtocolEnabled) || info.flag(kMacSupported) || info.flag(kNatSupported));
    }
    m_protocol->setCurrentIndex(0);
    m_stream->clear();
    m_stream->addItems({tr("MainStream"), tr("ExtStream")});
    m_remoteChannel->setText(QStringLiteral("1"));
    // The name counts from one: index 4 suggests chConfig5. An entry being edited has -1 here and
    // gets its stored name below.
    if (m_newIndex > 0)
        m_cfgName->setText(QStringLiteral("chConfig") + QString::number(m_newIndex + 1));
    m_userName->setText(QStringLiteral("admin"));
    m_port->setText(QStringLiteral("34567"));
    // Decides which request onbtnSearch sends and which buffer a clicked row is looked up in.
    m_protocolSearch = info.flag(kProtocolSearch);
    m_searchProtocol->clear();
    m_searchProtocol->addItem(tr("VORRAK"), 0);
    m_searchProtocol->addItem(tr("ONVIF"), 65534);
    if (info.flag(kMacSupported))
        m_searchProtocol->addItem(tr("MAC"), 65535);
    m_searchProtocol->addItem(tr("All"), 65536);
    m_searchProtocol->setEnabled(info.flag(kProtocolEnabled) || info.flag(kMacSupported));
    m_searchProtocol->setCurrentIndex(0);
    // Off until a row is clicked whose kind allows an address change.
    m_netConfig->setEnabled(false);
    m_netConfig->setVisible(info.flag(kIpChangeSupported));
    m_address->clear();
    m_password->clear();

    const CBlockFields entry(m_entry);
    const QString address = entry.text(kAddress, kAddressBytes);
    // No stored address means a new entry, so the defaults set above stand.
    if (address.isEmpty())
        return;
    m_cfgName->setText(entry.text(kConfigName, kConfigNameBytes));
    m_userName->setText(entry.text(kUserName, kUserNameBytes));
    m_password->setText(entry.text(kPassword, kPasswordBytes));
    m_port->setText(QString::number(entry.int32(kPort)));
    // Stored from zero, shown from one: 0 appears as 1, and onbtnOK subtracts it again. The sum is
    // done in 64 bits so that the largest stored int can't overflow.
    m_remoteChannel->setText(QString::number(static_cast<int64_t>(entry.int32(kRemoteChannel)) + 1));
    m_address->setText(address);
    m_keptDeviceType = entry.int32(kDeviceType);
    // A type beyond the list, such as 3 with its three items, selects nothing; m_keptDeviceType
    // holds it so that onbtnOK can write it back.
    m_devType->setCurrentIndex(m_keptDeviceType >= 0 && m_keptDeviceType < m_devType->count() ? m_keptDeviceType : -1);
    m_stream->setCurrentIndex(std::clamp(entry.int32(kStreamType), 0, 1));
    const int protocol = entry.int32(kProtocol);
    selectProtocol(protocol);
    // Tests the stored code, not the box: if the recorder doesn't offer NAT, selectProtocol
    // changes nothing and onProtocolChanged would not hide these.
    if (protocol == kNat) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_portLabel, m_port, m_searchLabel, m_searchProtocol, m_search, m_table})
            w->hide();
    }
    m_netConfig->setEnabled(false);
    // Such an entry keeps its name, login, port and stream editable; what identifies the device is
    // locked until resetWidgets opens the form for the next use.
    if (m_keptDeviceType == 3) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_search, m_devType, m_remoteChannel, m_address, m_netConfig, m_protocol})
            w->setEnabled(false);
    }
    m_streamLabel->setVisible(!info.flag(kStreamHidden));
    m_stream->setVisible(!info.flag(kStreamHidden));
}

// Looks the code up in the item data. A code that isn't offered leaves the present choice, so
// callers can't assume the box now shows it.
void CRemoteChannelDlg::selectProtocol(int code)
{
    const int index = m_protocol->findData(code);
    if (index >= 0)
        m_protocol->setCurrentIndex(index);
}

// Sends one of two requests: a search by protocol, or a read of the recorder's own list for this
// channel. Old rows are dropped before sending, so a request that can't be sent leaves the table
// empty.
void CRemoteChannelDlg::onbtnSearch()
{
    if (m_searching)
        return;
    CDeviceConfigWidget* w = window();
    if (!w)
        return;
    int code = -1;
    if (m_protocolSearch) {
        code = m_searchProtocol->currentData().toInt();
        // The box carries 0 for its first item, but the request needs 129 in its place.
        if (code == 0)
            code = 129;
        if (code != 129 && code != 65534 && code != 65535 && code != 65536)
            return;
    }
    // Rows, row numbers and local records are cleared together; a row number that outlived its
    // list would point at another device.
    m_model->removeRows(0, m_model->rowCount());
    m_row = -1;
    m_prevRow = -1;
    m_localIndex.clear();
    m_hasCurrentLocal = false;
    const int sent =
        m_protocolSearch ? w->readConfig(63, -1, kDevListBytes, code) : w->readConfig(63, m_channel, kLocalBytes, -1);
    if (sent <= 0) {
        FancyMessageBox::showMessage(tr("Search") + QLatin1Char(' ') + CLogicTexts::getErrorText(sent));
        return;
    }
    // Set once the request went out, so the answer has to arrive after readConfig returns; one
    // delivered during that call would be dropped as not asked for.
    m_searching = true;
    m_search->setEnabled(false);
    emit searchStateChanged(true);
}

// Undoes the three steps that end onbtnSearch; the flag, the button and the table must change
// together.
void CRemoteChannelDlg::finishSearch()
{
    m_searching = false;
    m_search->setEnabled(true);
    emit searchStateChanged(false);
}

// address points at four raw bytes, not text. The number column is taken from the row count before
// appending, so the first row reads 1. The model takes ownership of the items.
void CRemoteChannelDlg::appendRow(const QString& name, const QString& mac, const unsigned char* address, int port)
{
    const QString cells[] = {QString::number(m_model->rowCount() + 1), name, mac, CRemoteNetSetDlg::format(address),
                             QString::number(port)};
    QList<QStandardItem*> row;
    for (const QString& text : cells) {
        auto* item = new QStandardItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        row.append(item);
    }
    m_model->appendRow(row);
}

void CRemoteChannelDlg::onUpdateSearchDevice(long, int, int, char* pData, int nResult, int nSize)
{
    if (!m_searching)
        return; // an answer of a search this use did not ask for
    // Done before the result is looked at, so a failed search also frees the button and the table.
    finishSearch();
    if (nResult <= 0 || !pData) {
        FancyMessageBox::showMessage(tr("Search") + QLatin1Char(' ') + CLogicTexts::getErrorText(nResult));
        return;
    }
    // A size of -1 marks the recorder's own list: kLocalRecords records of kNetCommonBytes each,
    // without a leading count.
    if (nSize == -1) {
        m_localIndex.clear();
        for (int i = 0; i < kLocalRecords; ++i) {
            const QByteArray record(pData + CRemoteNetSetDlg::kNetCommonBytes * i, CRemoteNetSetDlg::kNetCommonBytes);
            qint32 key = 0;
            // The key is the four address bytes read as one integer; memcpy avoids an unaligned
            // read.
            std::memcpy(&key, record.constData() + kNetAddress, 4);
            m_localIndex.insert(key, record);
        }
        // Rows are added in the container's own order, not in that of the answer, because
        // onClickedRow finds the record by stepping m_row places from the beginning.
        for (const QByteArray& record : std::as_const(m_localIndex)) {
            QByteArray copy = record;
            const CBlockFields fields(copy);
            appendRow(fields.text(kNetHostName, 64), fields.text(kNetMac, kNetMacBytes),
                      reinterpret_cast<const unsigned char*>(record.constData() + kNetAddress),
                      fields.int32(kNetTcpPort));
        }
        return;
    }
    m_devList = QByteArray(pData, kDevListBytes);
    const CBlockFields list(m_devList);
    // The list holds 256 records whatever count it reports.
    m_devCount = std::clamp(list.int32(0), 0, 256);
    for (int i = 0; i < m_devCount; ++i) {
        // Skips the four-byte count: record 0 starts at 4, record 1 at 404.
        const int at = 4 + kListEntryBytes * i;
        appendRow(list.text(at + kListHostName, 64), list.text(at + kListMac, kListMacBytes),
                  reinterpret_cast<const unsigned char*>(m_devList.constData() + at + kListAddress),
                  list.int32(at + kListPort));
    }
}

// Adapts the form to the protocol: under NAT the address field takes a series id, and port and
// search disappear. For a clicked record of the recorder's own list it also swaps the address
// field between IP and MAC.
void CRemoteChannelDlg::onProtocolChanged(int index)
{
    // An index of -1, as sent when the box is cleared, is treated as code 0.
    const int value = index >= 0 && index < m_protocol->count() ? m_protocol->itemData(index).toInt() : 0;
    QWidget* searchWidgets[] = {m_portLabel, m_port, m_searchLabel, m_searchProtocol, m_search, m_table};
    if (value == kNat) {
        m_addressLabel->setText(tr("SeriesID"));
        for (QWidget* w : searchWidgets)
            w->hide();
        return;
    }
    m_addressLabel->setText(tr("IPAddress"));
    for (QWidget* w : searchWidgets)
        w->show();
    // A search by protocol leaves m_localIndex empty, so its rows stop here; onClickedRow sets
    // their address text itself.
    if (m_row < 0 || m_row >= m_localIndex.size())
        return;
    QByteArray record = std::next(m_localIndex.cbegin(), m_row).value();
    const CBlockFields fields(record);
    if (fields.int32(kNetKind) != 2)
        return;
    // Code 1 matches neither branch and leaves the address text as it is.
    if (value == 0) {
        m_address->setText(addressAt(record, kNetAddress));
    } else if (value == 2) {
        m_address->setText(fields.text(kNetMac, kNetMacBytes));
        m_addressLabel->setText(tr("MACAddress"));
    }
}

// An empty array means nothing is selected. For a search by protocol the result is the first
// kNetCommonBytes of the list entry, the form in which the address dialog takes a record.
QByteArray CRemoteChannelDlg::selectedRecord() const
{
    if (!m_protocolSearch)
        return m_hasCurrentLocal ? m_currentLocal : QByteArray();
    if (m_row < 0 || m_row >= m_devCount)
        return QByteArray();
    return m_devList.mid(4 + kListEntryBytes * m_row, CRemoteNetSetDlg::kNetCommonBytes);
}

void CRemoteChannelDlg::onClickedRow(const QModelIndex& index)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0)
        return;
    // Clicking the same row twice makes both numbers equal, a state onbtnSetNetConfig tests for.
    m_prevRow = m_row;
    m_row = index.row();
    if (!m_protocolSearch) {
        if (m_row >= m_localIndex.size())
            return;
        // Kept as a copy that outlives the container and that onUpdateModifyDeviceIP can patch
        // with a new address.
        m_currentLocal = std::next(m_localIndex.cbegin(), m_row).value();
        m_hasCurrentLocal = true;
        const CBlockFields fields(m_currentLocal);
        m_address->setText(addressAt(m_currentLocal, kNetAddress));
        m_port->setText(QString::number(fields.int32(kNetTcpPort)));
        const int kind = fields.int32(kNetKind);
        // Kinds other than 0, 1 and 2 leave the button as the previous row set it.
        if (kind == 1)
            m_netConfig->setEnabled(false);
        else if (kind == 0 || kind == 2)
            m_netConfig->setEnabled(true);
        return;
    }
    if (m_row >= m_devCount)
        return;
    const int at = 4 + kListEntryBytes * m_row;
    const CBlockFields list(m_devList);
    m_address->setText(addressAt(m_devList, at + kListAddress));
    m_port->setText(QString::number(list.int32(at + kListPort)));
    const bool nat = CBlockFields(m_remoteInfo).flag(kNatSupported);
    // A recorder with NAT support gets NAT for each of these kinds; otherwise kind 0 selects code
    // 0, kinds 1 and 128 code 1, and kind 2 code 2. An unknown kind changes neither the protocol
    // nor the button.
    switch (list.int32(at + kListKind)) {
    case 0:
        selectProtocol(nat ? kNat : 0);
        m_netConfig->setEnabled(true);
        break;
    case 1:
    case 128:
        selectProtocol(nat ? kNat : 1);
        m_netConfig->setEnabled(false);
        break;
    case 2:
        selectProtocol(nat ? kNat : 2);
        m_netConfig->setEnabled(true);
        break;
    default:
        break;
    }
    // Has to follow selectProtocol, whose signal resets the label to the IP wording. It asks the
    // box rather than the kind, since the wanted code may not have been offered.
    if (m_protocol->currentData().toInt() == 2) {
        m_address->setText(list.text(at + kListMac, kListMacBytes));
        m_addressLabel->setText(tr("MACAddress"));
    }
}

// Prepares the address dialog from one of two sources, a found record or the entry's own address,
// and sends the result as id 64. The reply is handled in onUpdateModifyDeviceIP.
void CRemoteChannelDlg::onbtnSetNetConfig()
{
    const CBlockFields entry(m_entry);
    const QString entryAddress = entry.text(kAddress, kAddressBytes);
    const QByteArray selected = selectedRecord();
    // A change names a device: a found one that is selected, or the entry's own.
    if (entryAddress.isEmpty() && selected.isEmpty())
        return;
    m_netSetDlg->m_userName = m_userName->text();
    m_netSetDlg->m_password = m_password->text();
    if (entryAddress.isEmpty()) {
        m_netSetDlg->m_netCommon = selected;
        m_netSetDlg->m_fromRecord = true;
        m_netSetDlg->m_deviceKind = m_devType->currentIndex();
    } else {
        // The entry stores no mask or gateway that this code reads, so the dialog starts with the
        // recorder's.
        m_netSetDlg->m_address = entryAddress;
        m_netSetDlg->m_mask = octetsAt(m_remoteInfo, kHostMask);
        m_netSetDlg->m_gateway = octetsAt(m_remoteInfo, kHostGateway);
        m_netSetDlg->m_fromRecord = false;
        m_netSetDlg->m_deviceKind = 3;
        // Once the address field differs from the stored one, the dialog works from a record
        // instead: the one used in the last change if the current and previous row are equal, else
        // the selected one.
        if (m_address->text() != entryAddress && (!selected.isEmpty() || m_prevRow == m_row)) {
            m_netSetDlg->m_netCommon = m_prevRow == m_row ? m_lastChanged : selected;
            m_netSetDlg->m_deviceKind = m_devType->currentIndex();
            m_netSetDlg->m_fromRecord = true;
        }
    }
    m_netSetDlg->m_hostIp = octetsAt(m_remoteInfo, kHostIp);
    m_netSetDlg->m_hostMask = octetsAt(m_remoteInfo, kHostMask);
    m_netSetDlg->m_hostGateway = octetsAt(m_remoteInfo, kHostGateway);
    m_netSetDlg->m_channel = m_channel;
    if (m_netSetDlg->exec() != QDialog::Accepted)
        return;
    // Kept in a member because the reply carries no address; onUpdateModifyDeviceIP reads the new
    // one from here.
    m_ipSet = m_netSetDlg->ipSet();
    if (CDeviceConfigWidget* w = window())
        w->writeConfig(64, m_channel, m_ipSet.constData(), CRemoteNetSetDlg::kIpSetBytes);
}

// On success the new address goes to the table cell, the record behind it and the address field.
// The request has 8 bytes before its record and the address lies 64 bytes into that, hence offset
// 72.
void CRemoteChannelDlg::onUpdateModifyDeviceIP(long, int, int, int nResult)
{
    if (nResult < 1) {
        FancyMessageBox::showMessage(tr("Modify Device IP failed!"));
    } else {
        FancyMessageBox::showMessage(tr("Modify Device IP Success!"));
        const QString address = addressAt(m_ipSet, 8 + 64);
        if (m_row >= 0 && m_row < m_model->rowCount()) {
            if (QStandardItem* item = m_model->item(m_row, 3)) {
                item->setText(address);
                item->setTextAlignment(Qt::AlignCenter);
            }
            // The stored record is patched along with the cell, so another address change on this
            // row starts from the new address.
            if (m_protocolSearch && m_row < m_devCount)
                m_devList.replace(4 + kListEntryBytes * m_row + kListAddress, 4, m_ipSet.mid(8 + 64, 4));
            else if (m_hasCurrentLocal)
                m_currentLocal.replace(kNetAddress, 4, m_ipSet.mid(8 + 64, 4));
        }
        m_address->setText(address);
    }
    // Runs after failure as well as success, and must come after the address was read above, since
    // it overwrites that part of m_ipSet.
    m_ipSet.replace(8, CRemoteNetSetDlg::kNetCommonBytes, m_netSetDlg->m_netCommon);
    m_lastChanged = m_netSetDlg->m_netCommon;
}

// Makes all checks before the first write, so a refused form leaves m_entry untouched and the
// dialog open.
void CRemoteChannelDlg::onbtnOK()
{
    const struct {
        QLineEdit* edit;
        const char* name;
        int limit;
    } texts[] = {{m_cfgName, QT_TR_NOOP("CfgName"), 63},
                 {m_userName, QT_TR_NOOP("UserName"), 63},
                 {m_password, QT_TR_NOOP("Password"), 63},
                 {m_address, QT_TR_NOOP("IPAddress"), kAddressBytes - 1}};
    for (const auto& t : texts) {
        // Limits count UTF-8 bytes, not characters: 22 characters of three bytes each make 66 and
        // are refused at a limit of 63.
        if (t.edit->text().toUtf8().size() > t.limit) {
            FancyMessageBox::showMessage(tr(t.name) + QLatin1Char(' ') + tr("is too long"));
            return;
        }
    }
    bool channelOk = false;
    const int remoteChannel = m_remoteChannel->text().trimmed().toInt(&channelOk);
    if (!channelOk || remoteChannel < 1 || remoteChannel > 256) {
        FancyMessageBox::showMessage(tr("RemoteChannel") + QLatin1Char(' ') + tr("must be a number from 1 to 256"));
        return;
    }
    bool portOk = false;
    const int port = m_port->text().trimmed().toInt(&portOk);
    // isHidden() is true for a field that was hidden explicitly, as under NAT, where the operator
    // couldn't correct the port.
    if (!m_port->isHidden() && (!portOk || port < 0 || port > 65535)) {
        FancyMessageBox::showMessage(tr("PortNum") + QLatin1Char(' ') + tr("must be a number from 0 to 65535"));
        return;
    }
    // The view writes straight into m_entry; bytes no setter below touches keep their old
    // contents.
    CBlockFields entry(m_entry);
    entry.setText(kConfigName, kConfigNameBytes, m_cfgName->text());
    entry.setInt32(kRemoteChannel, remoteChannel - 1);
    // With nothing selected the index is -1, which is stored as 0.
    entry.setInt32(kStreamType, std::max(0, m_stream->currentIndex()));
    entry.setInt32(kProtocol, m_protocol->currentData().toInt());
    entry.setText(kAddress, kAddressBytes, m_address->text());
    // A hidden port field without a readable number leaves the stored port in place.
    if (portOk)
        entry.setInt32(kPort, port);
    entry.setText(kUserName, kUserNameBytes, m_userName->text());
    entry.setText(kPassword, kPasswordBytes, m_password->text());
    // A kind the list does not offer (a newer device's) stays as it was.
    entry.setInt32(kDeviceType, m_devType->currentIndex() >= 0 ? m_devType->currentIndex() : m_keptDeviceType);
    m_localIndex.clear();
    m_model->removeRows(0, m_model->rowCount());
    accept();
}

// m_entry is not written, so getRemoteConfig still returns the entry as it was set. A search still
// running is disowned by the next setRemoteConfig.
void CRemoteChannelDlg::onbtnCancel()
{
    m_localIndex.clear();
    m_model->removeRows(0, m_model->rowCount());
    reject();
}
