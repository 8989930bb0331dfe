/*
 * Edits the links of one alarm entry at a time, using the table as the working copy. loadLinks
 * turns an entry of the arm record into rows, the operator changes them by double-clicking the
 * tree, editing cells or pressing a row's delete button, and saveLinks turns the rows back into
 * the entry. Switching the alarm type or the source saves before it loads; other edits reach the
 * record when saveLinks is next called. m_entryShown remembers which entry the rows came from, so
 * the combo box may already have moved on when they are saved.
 */
#include "alarms/CAlarmLinkPanel.h"

#include "alarms/CAlarmLinkDelegate.h"
#include "ground/AlarmKinds.h"
#include "ground/IAlarmLogic.h"
#include "ground/CSkin.h"
#include "ground/FieldText.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/ItemRoles.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QLabel>
#include <QSpacerItem>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

const char* const kUnderlined = "QLabel{border:0px;border-bottom:1px solid rgb(208,208,208);}";

QTableWidgetItem* centred(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

// Serves as the delegate's test for an editable column and as the source of its spin box limits.
// The outputs are left untouched when it returns false. addLink clamps stored values to the same
// limits with numbers of its own, so a change here has to be made there too.
bool CAlarmLinkPanel::columnRange(int column, int* low, int* high)
{
    switch (column) {
    case ColWindow:
        *low = 1;
        *high = 9;
        return true;
    case ColPreset:
        *low = 0;
        *high = 255;
        return true;
    case ColStayTime:
        *low = 10;
        *high = 999;
        return true;
    default:
        return false;
    }
}

CAlarmLinkPanel::CAlarmLinkPanel(IAlarmLogic* logic, CDeviceTrees& devices, QWidget* parent)
    : QFrame(parent), m_logic(logic)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CAlarmLinkPanel"));
    setWindowTitle(tr("CAlarmLinkPanel"));
    resize(772, 613);
    setMinimumHeight(285);
    setStyleSheet(QStringLiteral("color:rgb(135,135,135);"));

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* linkConfig = new QLabel(tr("Link Config"), this);
    linkConfig->setObjectName(QStringLiteral("label_3"));
    linkConfig->setMinimumHeight(25);
    linkConfig->setAlignment(Qt::AlignCenter);
    grid->addWidget(linkConfig, 0, 0);
    auto* gap = new QWidget(this);
    gap->setObjectName(QStringLiteral("widget"));
    grid->addWidget(gap, 0, 1);
    auto* linkListTitle = new QLabel(tr("Link List"), this);
    linkListTitle->setObjectName(QStringLiteral("label_4"));
    linkListTitle->setStyleSheet(QLatin1String(kUnderlined));
    linkListTitle->setAlignment(Qt::AlignCenter);
    linkListTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(linkListTitle, 0, 2);
    auto* linkDevice = new QLabel(tr("Link Device"), this);
    linkDevice->setObjectName(QStringLiteral("label"));
    linkDevice->setStyleSheet(QLatin1String(kUnderlined));
    linkDevice->setAlignment(Qt::AlignCenter);
    grid->addWidget(linkDevice, 0, 4);

    auto* alarmType = new QWidget(this);
    alarmType->setObjectName(QStringLiteral("m_widgetAlarmType"));
    alarmType->setMinimumHeight(28);
    alarmType->setStyleSheet(QStringLiteral("#m_widgetAlarmType{border-top:1px solid rgb(146,146,146);}"));
    auto* typeGrid = new QGridLayout(alarmType);
    typeGrid->setSpacing(6);
    typeGrid->setContentsMargins(6, 6, 6, 6);
    auto* typeLabel = new QLabel(tr("Alarm Type"), alarmType);
    typeLabel->setObjectName(QStringLiteral("m_lbAlarmType"));
    typeGrid->addWidget(typeLabel, 0, 0);
    m_cmbAlarmType = new QComboBox(alarmType);
    m_cmbAlarmType->setObjectName(QStringLiteral("m_cmbAlarmType"));
    m_cmbAlarmType->setMinimumWidth(90);
    m_cmbAlarmType->setContextMenuPolicy(Qt::NoContextMenu);
    typeGrid->addWidget(m_cmbAlarmType, 0, 1, 1, 2);
    typeGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    grid->addWidget(alarmType, 1, 0, 2, 1);

    m_linkList = new QTableWidget(this);
    m_linkList->setObjectName(QStringLiteral("m_linkList"));
    grid->addWidget(m_linkList, 1, 2, 2, 2);
    auto* listFoot = new QWidget(this);
    listFoot->setObjectName(QStringLiteral("m_recordConfPanel_2"));
    auto* footLayout = new QVBoxLayout(listFoot);
    footLayout->setSpacing(0);
    footLayout->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(listFoot, 2, 3);
    // It shares its cell with the list and holds nothing: hidden, it covers none of the list.
    listFoot->hide();

    m_deviceTree = new QTreeView(this);
    m_deviceTree->setObjectName(QStringLiteral("m_deviceTree"));
    m_deviceTree->setFixedWidth(150);
    m_deviceTree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_deviceTree->setStyleSheet(
        QStringLiteral("QTreeView{border:0px;border-top:1px solid rgb(146,146,146);background:transparent;}"));
    // A double click in the tree adds a link, so it must not open an editor on the node's name.
    m_deviceTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_deviceTree->header()->hide();
    grid->addWidget(m_deviceTree, 1, 4, 2, 1);
    // The titles keep their height; the list and the tree take the rest.
    grid->setRowStretch(1, 1);
    grid->setRowStretch(2, 1);

    // The view does not take ownership of a delegate; the table is passed as parent so that it is
    // deleted with the table.
    m_linkList->setItemDelegate(new CAlarmLinkDelegate(m_linkList));
    m_deviceTree->setModel(devices.tree(ModelNo::DeviceTree));

    m_linkList->setColumnCount(ColumnCount);
    // The captions follow the order of the Column enum. The delete column comes last with an empty
    // caption and takes the leftover width.
    m_linkList->setHorizontalHeaderLabels(
        {tr("Device"), tr("Channel"), tr("Window"), tr("Preset Point"), tr("Stay Time"), QString()});
    QHeaderView* header = m_linkList->horizontalHeader();
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    header->setDefaultSectionSize(100);
    m_linkList->setColumnWidth(ColDevice, 140);
    m_linkList->setColumnWidth(ColChannel, 180);
    m_linkList->verticalHeader()->hide();
    m_linkList->verticalHeader()->setDefaultSectionSize(25);
    m_linkList->setShowGrid(false);
    m_linkList->setAlternatingRowColors(true);
    m_linkList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_linkList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_linkList->setStyleSheet(QStringLiteral(
        "QHeaderView::section{color:white;background:rgb(136,136,136);height:22px;padding-left:4px;border:0px;}"
        "QTableWidget{color:rgb(39,107,212);background:transparent;border:1px solid rgb(146,146,146);"
        "border-bottom:0px;selection-color:rgb(39,107,212);selection-background-color:rgb(255,204,0);}"));

    connect(m_cmbAlarmType, &QComboBox::currentIndexChanged, this, &CAlarmLinkPanel::onPolicyAlarmType);
    connect(m_deviceTree, &QTreeView::doubleClicked, this, &CAlarmLinkPanel::onTreeDoubleClicked);
}

void CAlarmLinkPanel::setAlarmSource(int device, int kind, int channel, Pelk_AlarmArmConfig* config)
{
    // This must come before m_config changes, since it writes the rows shown into the old record.
    // That record therefore has to be still valid when a new source is set, even if the new one is
    // null.
    saveLinks();
    m_device = device;
    m_channel = channel;
    m_config = config;
    // Without this flag, a combo change during the refill would run onPolicyAlarmType and store
    // the old source's rows in the new record, for example the rows of the old entry 1 in the new
    // entry 1. The load follows explicitly, because a combo box that already stands at index 0
    // sends no signal.
    m_refilling = true;
    changeAlarmTypeCmb(kind);
    m_refilling = false;
    loadLinks();
}

void CAlarmLinkPanel::changeAlarmTypeCmb(int nType)
{
    // A source of kind 1 is an alarm input; the others are video channels. The combo holds the
    // kinds the source's arm record arms, each with its entry of the record.
    const std::vector<Pelk_AlarmKind> kinds = AlarmKinds::armKinds(nType == 1);
    // The combo box is rebuilt just when the number of kinds, an entry number or a translated
    // caption differs. The item data carries the index into the record's entries, so loadLinks
    // does not depend on an item's position.
    bool refill = m_cmbAlarmType->count() != static_cast<int>(kinds.size());
    for (int i = 0; !refill && i < m_cmbAlarmType->count(); ++i) {
        const AlarmKinds::Row& row = AlarmKinds::row(kinds[std::size_t(i)]);
        refill = m_cmbAlarmType->itemData(i).toInt() != row.armEntry || m_cmbAlarmType->itemText(i) != tr(row.armText);
    }
    if (refill) {
        m_cmbAlarmType->clear();
        for (Pelk_AlarmKind kind : kinds)
            m_cmbAlarmType->addItem(tr(AlarmKinds::row(kind).armText), AlarmKinds::row(kind).armEntry);
    }
    m_cmbAlarmType->setCurrentIndex(0);
}

void CAlarmLinkPanel::onPolicyAlarmType(int)
{
    // While the combo is refilled for a new source the rows shown belong to the old one and
    // have been stored already.
    if (m_refilling)
        return;
    // The combo box already shows the new type here, but m_entryShown still names the old entry,
    // so the rows are saved where they came from. loadLinks then moves m_entryShown on; in the
    // reverse order the old rows would be lost.
    saveLinks();
    loadLinks();
}

void CAlarmLinkPanel::loadLinks()
{
    // The table is emptied even for a null record, so no rows of the former source stay visible.
    m_linkList->setRowCount(0);
    if (!m_config)
        return;
    // An empty combo box has index -1 and falls back to entry 0.
    const int entry = m_cmbAlarmType->currentIndex() >= 0 ? m_cmbAlarmType->currentData().toInt() : 0;
    // Only entries 0 to 2 ever stand in the combo; anything else would point past the record.
    m_entryShown = std::clamp(entry, 0, 4);
    const Pelk_AlarmArmEntry& shown = m_config->entries[m_entryShown];
    // The count comes from a stored record: never more rows than the entry holds.
    const int count = std::clamp(shown.linkCount, 0, kMaxLinks);
    for (int row = 0; row < count; ++row)
        addLink(shown.links[row]);
}

void CAlarmLinkPanel::saveLinks()
{
    // m_entryShown is -1 until the first load, so nothing is written before rows have been read
    // from some entry.
    if (!m_config || m_entryShown < 0)
        return;
    Pelk_AlarmArmEntry& entry = m_config->entries[m_entryShown];
    // addLink does not check the limit itself, so the count is capped again here before it indexes
    // the fixed array. Links past the new count keep their old contents; linkCount is what ends
    // the list.
    const int rows = std::min(m_linkList->rowCount(), kMaxLinks);
    entry.linkCount = rows;
    for (int row = 0; row < rows; ++row) {
        Pelk_AlarmLinkRow& link = entry.links[row];
        // The ids are read from the item's roles because the visible text cannot give them back:
        // the first cell shows a device name and the second a channel number raised by one.
        if (const QTableWidgetItem* first = m_linkList->item(row, ColDevice)) {
            link.deviceId = first->data(ItemRole::LinkDevice).toInt();
            link.channel = first->data(ItemRole::LinkChannel).toInt();
        }
        link.reserved = 0;
        // Windows are numbered from 1 on screen and from 0 in the record, so a cell showing 3 is
        // stored as 2.
        if (const QTableWidgetItem* cell = m_linkList->item(row, ColWindow))
            link.window = cell->text().toInt() - 1;
        if (const QTableWidgetItem* cell = m_linkList->item(row, ColPreset))
            link.preset = cell->text().toInt(); // "None" reads as 0
        if (const QTableWidgetItem* cell = m_linkList->item(row, ColStayTime))
            link.stayTime = cell->text().toInt();
    }
}

void CAlarmLinkPanel::addLink(const Pelk_AlarmLinkRow& link)
{
    Pelk_DeviceInfo device;
    // The device is looked up before a row is inserted, so a link whose device cannot be found
    // leaves no half-filled row. It is not shown, and saveLinks counts just the rows shown.
    if (!m_logic || m_logic->getDeviceInfo(link.deviceId, &device) <= 0)
        return;
    const int row = m_linkList->rowCount();
    m_linkList->insertRow(row);
    // A stored number outside what the editors offer is shown at the nearest one they do.
    const int window = std::clamp(link.window, 0, 8) + 1;
    // Zero and negative presets both show as "None", and 300 shows as 255.
    const QString preset =
        link.preset > 0 ? QString::number(std::min(link.preset, 255)) : CAlarmLinkDelegate::noneText();
    // The limited value is also what gets saved, because saveLinks reads the cell's text: a stored
    // 5 shows as 10 and is stored as 10 the next time.
    const int stayTime = std::clamp(link.stayTime, 10, 999);
    QTableWidgetItem* first = centred(FieldText::read(device.Name));
    // onTreeDoubleClicked builds its key in this same format to find duplicates, so the two must
    // change together. The dash keeps device 1 with channel 23 ("1-23") apart from device 12 with
    // channel 3 ("12-3").
    first->setData(ItemRole::DeviceKey, QStringLiteral("%1-%2").arg(link.deviceId).arg(link.channel));
    first->setData(ItemRole::LinkDevice, link.deviceId);
    first->setData(ItemRole::LinkChannel, link.channel);
    m_linkList->setItem(row, ColDevice, first);
    // The channel is widened before 1 is added, so the largest int does not overflow.
    m_linkList->setItem(row, ColChannel, centred(QString::number(qint64(link.channel) + 1)));
    m_linkList->setItem(row, ColWindow, centred(QString::number(window)));
    m_linkList->setItem(row, ColPreset, centred(preset));
    m_linkList->setItem(row, ColStayTime, centred(QString::number(stayTime)));

    auto* remove = new QToolButton;
    remove->setStyleSheet(QStringLiteral(
        "QToolButton{border:0px solid white;color:#666666;background:rgba(0,0,0,0);}QToolButton:hover{color:blue;}"));
    remove->setIcon(QIcon(getSkinPath() + QStringLiteral("/buttons/tab_close.png")));
    // The table takes ownership of the button and places it in its viewport, which is what
    // onDeletePolicy needs to find its row.
    m_linkList->setCellWidget(row, ColDelete, remove);
    connect(remove, &QToolButton::clicked, this, &CAlarmLinkPanel::onDeletePolicy);
}

// Accepts a channel node, or a device node with a single channel, which stands for that device's
// channel 0. A double click on another node does nothing.
void CAlarmLinkPanel::onTreeDoubleClicked(const QModelIndex& index)
{
    const int kind = index.data(ItemRole::Kind).toInt();
    int device = 0;
    int channel = 0;
    if (kind == NodeKind::Channel) {
        device = index.data(ItemRole::OwnerDevice).toInt();
        channel = index.data(ItemRole::Id).toInt();
    } else if (kind == NodeKind::Device && index.data(ItemRole::SingleChannel).toInt() == 1) {
        device = index.data(ItemRole::Id).toInt();
    } else {
        return;
    }
    const QString key = QStringLiteral("%1-%2").arg(device).arg(channel);
    if (m_linkList->rowCount() >= kMaxLinks)
        return;
    // The cells number windows from 1 and the record from 0, so the highest number shown is
    // already the record's value for the next window. With windows 1 to 3 in use the new link gets
    // 3 and shows as 4; an empty list gives 0, shown as 1. Once window 9 is used, the limit of 8
    // makes the new link share it.
    int highestWindow = 0;
    for (int row = 0; row < m_linkList->rowCount(); ++row) {
        const QTableWidgetItem* first = m_linkList->item(row, ColDevice);
        if (first && first->data(ItemRole::DeviceKey).toString() == key)
            return; // a channel is linked once
        if (const QTableWidgetItem* cell = m_linkList->item(row, ColWindow))
            highestWindow = std::max(highestWindow, cell->text().toInt());
    }
    Pelk_AlarmLinkRow link;
    link.deviceId = device;
    link.channel = channel;
    link.window = std::min(highestWindow, 8);
    // Shown as "None"; saveLinks later stores it as 0, which loads as "None" too.
    link.preset = -1;
    link.stayTime = 20;
    addLink(link);
}

void CAlarmLinkPanel::onDeletePolicy()
{
    auto* button = qobject_cast<QWidget*>(sender());
    if (!button)
        return;
    // The row is worked out at the click from the button's place, since a row number kept with the
    // button would be out of date after an earlier row was removed. Both the button's geometry and
    // indexAt use viewport coordinates, so no mapping is needed.
    const int row = m_linkList->indexAt(button->geometry().topLeft()).row();
    if (row < 0)
        return;
    m_linkList->removeRow(row);
    // Removing a row can make a neighbour current; clearing the current cell keeps another link
    // from looking chosen.
    m_linkList->setCurrentCell(-1, -1);
}
