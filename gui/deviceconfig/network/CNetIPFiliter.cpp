/*
 * Edits two lists of IPv4 addresses, of which the table shows one at a time. Loading copies the
 * block into m_work, and adding, deleting and switching lists work on that copy, so the block
 * itself changes only on save. The table is the editing view of the current list: showList fills
 * it from m_work and storeList writes it back after each change. An address of 0 marks a free slot
 * throughout.
 */
#include "CNetIPFiliter.h"

#include "CIpv4Validator.h"
#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "widgets/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

namespace {

// Byte offsets of the two lists in the block; slot and storeList add 4 bytes per entry to them.
constexpr int kBlack = CFG_OFFSET(IpFilter, blackList);
constexpr int kWhite = CFG_OFFSET(IpFilter, whiteList);

// The address validator with a last octet that stops at 254: a broadcast address is no host
// to filter.
class CHostAddressValidator : public CIpv4Validator
{
public:
    using CIpv4Validator::CIpv4Validator;
    State validate(QString& input, int& pos) const override
    {
        const State state = CIpv4Validator::validate(input, pos);
        if (state != Invalid && input.section(QLatin1Char('.'), 3).trimmed() == QLatin1String("255"))
            return Invalid;
        return state;
    }
};

QString dotted(uint32_t addressOrder)
{
    return netform::ipv4Text(reinterpret_cast<const char*>(&addressOrder));
}

} // namespace

// The working copy has its full size and is all zeros from the start, so slot() reads valid memory
// and finds empty lists even before the first load.
CNetIPFiliter::CNetIPFiliter(QWidget* parent) : CConfigPageBase(parent), m_work(sizeof(cfg::IpFilter), '\0')
{
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("IP")});
    setObjectName(QStringLiteral("CNetIPFiliter"));
    resize(702, 439);
    QGridLayout* grid = netform::grid(this, 40, 40);
    m_enable = netform::checkBox(this, "checkBoxEnableIPFiliter", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    QLabel* typeLabel = netform::label(this, "label_2", tr("Restrict Type"));
    typeLabel->setMaximumWidth(120);
    m_type = netform::comboBox(this, "comboBoxRestrictType");
    m_type->addItems({tr("Black list"), tr("White list")});
    netform::addRow(grid, 1, typeLabel, m_type);
    m_address = netform::lineEdit(this, "lineEditIPAddress", 150);
    m_address->setValidator(new CHostAddressValidator(m_address));
    // In a Qt mask, "0" allows a digit but does not demand one, so short octets and an empty field
    // are possible. The dots always remain in the text, which is why an empty field is tested with
    // emptyAddress and not isEmpty.
    m_address->setInputMask(QStringLiteral("000.000.000.000"));
    grid->addWidget(m_address, 2, 0);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("toolButtonAddIPAddress"));
    m_add->setText(tr("Add"));
    grid->addWidget(m_add, 2, 1);
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("toolButtonDeleteIPaddress"));
    m_delete->setText(tr("Delete"));
    grid->addWidget(m_delete, 2, 2);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewIPAddressList"));
    m_table->setMaximumWidth(300);
    m_table->setModel(m_model);
    m_table->setColumnWidth(0, 40);
    m_table->setColumnWidth(1, 200);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->addWidget(m_table, 4, 0, 1, 3);
    netform::closeGrid(grid, 4, 3);

    setConfigBuffer(cfg::IdIpFilter, &m_config, static_cast<int>(sizeof(cfg::IpFilter)));
    connect(m_add, &QToolButton::clicked, this, &CNetIPFiliter::onAddIPAddress);
    connect(m_delete, &QToolButton::clicked, this, &CNetIPFiliter::onDeleteIPAddress);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetIPFiliter::onstateChanged);
}

// Any index other than 0 gives the white list, even -1, so showList checks the index before it
// asks.
int CNetIPFiliter::listOffset(int index) const
{
    return index == 0 ? kBlack : kWhite;
}

// The list argument is a byte offset from listOffset, not an index: entry 3 starts 12 bytes after
// it. memcpy reads the value without needing it to be aligned.
uint32_t CNetIPFiliter::slot(int list, int i) const
{
    uint32_t value = 0;
    std::memcpy(&value, m_work.constData() + list + 4 * i, 4);
    return value;
}

void CNetIPFiliter::appendRow(uint32_t address)
{
    // The check mark in the first column selects the row for deletion; it is not part of the
    // stored data.
    auto* mark = new QStandardItem;
    mark->setCheckable(true);
    mark->setTextAlignment(Qt::AlignCenter);
    auto* text = new QStandardItem(dotted(address));
    text->setTextAlignment(Qt::AlignCenter);
    m_model->appendRow({mark, text});
    m_table->setRowHeight(m_model->rowCount() - 1, 20);
}

void CNetIPFiliter::showList(int index)
{
    m_model->removeRows(0, m_model->rowCount());
    if (index != 0 && index != 1)
        return;
    // Free slots are skipped, so the rows close up: slots A, 0, B give two rows. The next
    // storeList then writes them as A, B, 0.
    for (int i = 0; i < kSlots; ++i)
        if (const uint32_t address = slot(listOffset(index), i))
            appendRow(address);
}

// Rewrites the whole list that the combo box names, so it must run while the table still shows
// that list. Slots beyond the last row get 0, which clears entries that were deleted. The
// addresses are read back from the table's text, which appendRow wrote and the user cannot edit.
void CNetIPFiliter::storeList()
{
    const int list = listOffset(m_type->currentIndex());
    CBlockFields work(m_work);
    for (int i = 0; i < kSlots; ++i) {
        uint32_t address = 0;
        if (i < m_model->rowCount())
            netform::parseIpv4(m_model->item(i, 1)->text(), address);
        work.setBytes(list + 4 * i, QByteArray(reinterpret_cast<const char*>(&address), 4));
    }
}

void CNetIPFiliter::enableLists(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(m_type), static_cast<QWidget*>(m_address), static_cast<QWidget*>(m_add),
                       static_cast<QWidget*>(m_delete), static_cast<QWidget*>(m_table)})
        w->setEnabled(on);
}

void CNetIPFiliter::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    m_work = QByteArray(block(), blockSize());
    m_guard.clear();
    // Keeps setCurrentIndex from filling the table a second time. It also leaves just one
    // connection after the connect below; without it each reply would add another. At the first
    // load there is nothing to disconnect yet.
    disconnect(m_type, &QComboBox::currentIndexChanged, this, &CNetIPFiliter::onCurrentChangedIndexRestrictType);
    netform::showChecked(m_guard, m_enable, CBlockFields(m_work).flag(CFG_OFFSET(IpFilter, enable)));
    enableLists(m_enable->isChecked());
    m_type->setCurrentIndex(0);
    // Called directly, since the index may have been 0 already and no signal would have come in
    // any case.
    showList(0);
    connect(m_type, &QComboBox::currentIndexChanged, this, &CNetIPFiliter::onCurrentChangedIndexRestrictType);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetIPFiliter::onCurrentChangedIndexRestrictType(int index)
{
    showList(index);
}

// Checks the entry step by step and changes nothing until all checks have passed. The row is then
// added and stored at once.
void CNetIPFiliter::onAddIPAddress()
{
    if (netform::emptyAddress(m_address->text())) {
        FancyMessageBox::showMessage(QStringLiteral("Please input IpAdress"));
        return;
    }
    // A half-typed address or 0.0.0.0 is no host: 0 marks a free slot in the block.
    uint32_t address = 0;
    if (!netform::parseIpv4(m_address->text(), address) || address == 0) {
        FancyMessageBox::showMessage(tr("Invalid IP address!"));
        return;
    }
    // This computer's own addresses from its interfaces; no name look-up holds the GUI.
    const QHostAddress entered(CConfigPageBase::swapByteOrder(address));
    for (const QHostAddress& own : QNetworkInterface::allAddresses()) {
        if (own.protocol() == QAbstractSocket::IPv4Protocol && own.toIPv4Address() == entered.toIPv4Address()) {
            FancyMessageBox::showMessage(tr("IP is HostIP!"));
            return;
        }
    }
    // Both lists are searched, so an address cannot be added to one while it is in the other. The
    // search reads m_work and so also finds additions not yet saved. It comes before the check for
    // a full list, so a duplicate is reported as such even then.
    for (int i = 0; i < kSlots; ++i) {
        if (slot(kBlack, i) == address) {
            FancyMessageBox::showMessage(tr("IP is existed in BannedList !"));
            return;
        }
        if (slot(kWhite, i) == address) {
            FancyMessageBox::showMessage(tr("IP is existed in TrustList !"));
            return;
        }
    }
    if (m_model->rowCount() >= kSlots) {
        FancyMessageBox::showMessage(tr("The list is full!"));
        return;
    }
    appendRow(address);
    // Stored immediately, because switching to the other list refills the table from m_work and
    // would drop a row that exists only there.
    storeList();
}

void CNetIPFiliter::onDeleteIPAddress()
{
    // Deletion goes by the check marks, not by the highlighted row, so several addresses can be
    // removed at once.
    QList<int> marked;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->item(row, 0)->checkState() == Qt::Checked)
            marked.append(row);
    if (marked.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select one item!"));
        return;
    }
    // Removed from the bottom up, because each removal shifts the rows below it. With rows 1 and 3
    // marked, removing 1 first would turn row 3 into row 2.
    for (auto it = marked.crbegin(); it != marked.crend(); ++it)
        m_model->removeRow(*it);
    storeList();
}

void CNetIPFiliter::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // Only the switch is still to be taken over here; both lists are already up to date in m_work.
    if (m_guard.changed(m_enable->objectName(), m_enable->isChecked()))
        CBlockFields(m_work).setFlag(CFG_OFFSET(IpFilter, enable), m_enable->isChecked());
    // m_work was filled with blockSize() bytes at the load, so the copy covers the block exactly.
    // Bytes this page does not edit go back as they came.
    std::memcpy(block(), m_work.constData(), static_cast<size_t>(blockSize()));
    CConfigPageBase::onSaveConfig();
}

void CNetIPFiliter::onstateChanged(int state)
{
    if (state != Qt::PartiallyChecked)
        enableLists(state == Qt::Checked);
}
