/*
 * Shows a device model in a tree view and turns clicks, menu choices and check marks on its rows
 * into signals. m_usage picks the model in the constructor and later decides which clicks count
 * and what they emit. The click and check handlers first store their row in m_row; double-clicks
 * and menu commands then reduce the row to a device id and channel and meet in onDeviceOperation,
 * which emits the signal for the operation code. Menu commands read m_row again, since the choice
 * arrives after the click.
 */
#include "liveview/CDeviceTree.h"

#include "liveview/CDeviceTreeDelegate.h"
#include "liveview/CDeviceTreeView.h"

#include "ground/CGlobalData.h"
#include "PelkVendors.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/ItemRoles.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
// A role the row does not hold, or an invalid index, reads as 0.
int roleInt(const QModelIndex& index, int role)
{
    return index.data(role).toInt();
}
} // namespace

int TreeUsage::modelFor(int usage)
{
    switch (usage) {
    case LiveView:
    case TourEditor:
    case DeviceConfig:
    case RecordPlan:
        return ModelNo::DeviceTree;
    default:
        return ModelNo::CheckTree;
    }
}

CDeviceTree::CDeviceTree(QWidget* parent, int usage, const CDeviceTrees& trees)
    : QFrame(parent), m_trees(trees), m_usage(usage)
{
    setObjectName(QStringLiteral("DeviceTreeFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 5, 3, 3);
    layout->setSpacing(5);
    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(0, 0, 0, 0);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("DeviceTreeFilter"));
    m_filter->setFixedHeight(20);
    m_filter->hide();
    filterRow->addWidget(m_filter);
    layout->addLayout(filterRow);

    m_view = new CDeviceTreeView(this);
    m_view->setHeaderHidden(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setItemDelegate(new CDeviceTreeDelegate(m_view));
    QStandardItemModel* model = trees.tree(TreeUsage::modelFor(usage));
    m_view->setModel(model);
    m_view->expandAll();
    layout->addWidget(m_view);

    connect(m_view, &QAbstractItemView::doubleClicked, this, &CDeviceTree::onDoubleClicked);
    connect(m_view, &CDeviceTreeView::leftClicked, this, &CDeviceTree::onLeftClicked);
    connect(m_view, &CDeviceTreeView::rightClicked, this, &CDeviceTree::onRightClicked);
    connect(m_view, &CDeviceTreeView::checkChanged, this, &CDeviceTree::onCheckChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &CDeviceTree::onRowsInsert);
}

// The cast holds because the constructor sets a QStandardItemModel on the view; a proxy model
// there would break it.
QStandardItemModel* CDeviceTree::treeModel() const
{
    return static_cast<QStandardItemModel*>(m_view->model());
}

// The search runs over the device tree alone. In a panel that shows the check tree the item
// belongs to another model, and its index must not reach this view, so nothing is selected.
void CDeviceTree::selectDevice(long deviceId)
{
    QStandardItem* item = m_trees.findDeviceItem(ModelNo::DeviceTree, static_cast<int>(deviceId));
    if (!item || item->model() != m_view->model())
        return;
    m_view->selectIndex(item->index());
}

void CDeviceTree::setCurrentItem(QStandardItem* item)
{
    if (!item || item->model() != m_view->model())
        return;
    // Marked where it is, without unfolding its device or scrolling to it: the tree stays
    // where the operator left it, so the next double-click hits the row the pointer is on.
    const bool autoScroll = m_view->hasAutoScroll();
    m_view->setAutoScroll(false);
    m_view->setCurrentIndex(item->index());
    m_view->setAutoScroll(autoScroll);
}

// The search and plan usages, with 4 and 5, emit their own signal for whatever row was hit and
// stop there. The live, tour and device-config trees go on to channelClicked, where the row's kind
// shapes the pair.
void CDeviceTree::onLeftClicked(const QModelIndex& index)
{
    m_row = index;
    const int device = roleInt(index, ItemRole::OwnerDevice);
    const int id = roleInt(index, ItemRole::Id);
    switch (m_usage) {
    case TreeUsage::RecordSearchDevice:
        emit GetRecordDevice(device, id);
        return;
    case TreeUsage::RecordSearchLocal:
    case TreeUsage::AlarmPlan:
    case 4:
    case 5:
    case TreeUsage::RecordPlan:
        emit GetRecordLocal(device, id);
        return;
    default:
        break;
    }
    switch (roleInt(index, ItemRole::Kind)) {
    case NodeKind::Channel:
        emit channelClicked(device, id);
        break;
    case NodeKind::Device:
        // Channel -1 stands for the device as a whole: with an owner of 1 or more, device 7 with
        // several channels gives (7, -1) and a single-channel one (7, 0), as its row also stands
        // for channel 0.
        emit channelClicked(device >= 1 ? id : 0, roleInt(index, ItemRole::SingleChannel) == 1 ? 0 : -1);
        break;
    default:
        emit channelClicked(0, -1);
        break;
    }
}

void CDeviceTree::onDoubleClicked(const QModelIndex& index)
{
    m_row = index;
    if (m_usage != TreeUsage::LiveView && m_usage != TreeUsage::TourEditor && m_usage != TreeUsage::RecordPlan)
        return;
    if (!index.isValid())
        return;
    const int kind = roleInt(index, ItemRole::Kind);
    const bool single = roleInt(index, ItemRole::SingleChannel) == 1;
    if (m_usage == TreeUsage::LiveView && kind != NodeKind::Device && kind != NodeKind::Channel)
        return;
    int device = 0;
    int channel = 0;
    int playing = 0;
    if (kind == NodeKind::Channel) {
        device = roleInt(index, ItemRole::OwnerDevice);
        channel = roleInt(index, ItemRole::Id);
        playing = roleInt(index, ItemRole::Playing);
    } else if (kind == NodeKind::Device) {
        device = roleInt(index, ItemRole::Id);
        // The row of a device with several channels names none to play, so the double-click ends
        // here; a single-channel device goes on with channel 0.
        if (!single)
            return;
        playing = roleInt(index, ItemRole::Playing);
        // The tour editor takes a single-channel device that is not connected; the live and
        // record-plan trees refuse it.
        if (roleInt(index, ItemRole::Connected) <= 0 && m_usage != TreeUsage::TourEditor)
            return;
    }
    // Double-click toggles in the live view: channel 2 of device 7 ends in stopRealPlay(7, 2)
    // while it plays and in realPlay(7, 2, 0, 0) otherwise. The tour editor ignores Playing and
    // asks for the main stream.
    int operation = TreeOp::PlayMain;
    if (m_usage == TreeUsage::RecordPlan)
        operation = TreeOp::AddToRecordPlan;
    else if (m_usage == TreeUsage::LiveView && playing)
        operation = TreeOp::Stop;
    onDeviceOperation(operation, device, channel, Triggered_DoubleClick);
}

void CDeviceTree::addAction(QMenu* menu, const QString& text, int operation, bool checkable, bool checked)
{
    QAction* action = menu->addAction(text);
    // The code travels in the action's data, where onCommand reads it, so the translated text
    // plays no part in the dispatch.
    action->setData(operation);
    action->setCheckable(checkable);
    action->setChecked(checked);
}

void CDeviceTree::onRightClicked(const QModelIndex& index)
{
    m_row = index;
    if (m_usage != TreeUsage::LiveView && m_usage != TreeUsage::TourEditor)
        return;
    const bool live = m_usage == TreeUsage::LiveView;
    const int kind = roleInt(index, ItemRole::Kind);
    const bool single = roleInt(index, ItemRole::SingleChannel) == 1;
    const bool connected = roleInt(index, ItemRole::Connected) > 0;
    QMenu menu(this);
    connect(&menu, &QMenu::triggered, this, &CDeviceTree::onCommand);
    if (kind == NodeKind::Group) {
        if (roleInt(index, ItemRole::Id) != 0)
            addAction(&menu, tr("Remove"), TreeOp::RemoveGroup);
        addAction(&menu, tr("Sync all device System Time"), TreeOp::SyncGroupTime);
    } else if (kind == NodeKind::Device && !single) {
        if (connected && live) {
            addAction(&menu, tr("OpenAll By Main Stream"), TreeOp::PlayDeviceMain);
            addAction(&menu, tr("OpenAll By Sub Stream"), TreeOp::PlayDeviceSub);
            addAction(&menu, tr("CloseAll Channels"), TreeOp::StopDevice);
            addAction(&menu, tr("Reboot Device"), TreeOp::Reboot);
            // A clock the device cannot take would go out and come back failed without the
            // operator hearing why.
            if (Pelk_VendorCan(roleInt(index, ItemRole::Vendor), PELK_CAN_SYNC_TIME))
                addAction(&menu, tr("Sync The System Time"), TreeOp::SyncTime);
            // Talk needs a known device state, both for the vendor check and for the tick; without
            // one the entry is left out.
            const sDeviceState* state = CGlobalData::instance()->findDeviceState(roleInt(index, ItemRole::Id));
            if (state && Pelk_VendorCan(state->kind, PELK_CAN_TALK))
                addAction(&menu, tr("Talk"), TreeOp::Talk, true, state->talking != 0);
            addAction(&menu, tr("Config"), TreeOp::Config);
        }
    } else if (kind == NodeKind::Channel || (kind == NodeKind::Device && connected)) {
        // -1 matches no stream, so outside the live view nothing is ticked. In it, 1 ticks Extra
        // Stream and offers Close, while 2 ticks neither and leaves Close out.
        const int stream = live ? roleInt(index, ItemRole::Stream) : -1;
        addAction(&menu, tr("Main Stream"), TreeOp::PlayMain, true, live && stream == 0);
        addAction(&menu, tr("Extra Stream"), TreeOp::PlaySub, true, live && stream == 1);
        if (live && stream != 2)
            addAction(&menu, tr("Close"), TreeOp::Stop);
        if (live && kind == NodeKind::Device) {
            const sDeviceState* state = CGlobalData::instance()->findDeviceState(roleInt(index, ItemRole::Id));
            if (state && Pelk_VendorCan(state->kind, PELK_CAN_CAMERA_MENU)) {
                addAction(&menu, tr("Reboot Device"), TreeOp::Reboot);
                addAction(&menu, tr("Sync The System Time"), TreeOp::SyncTime);
                addAction(&menu, tr("Talk"), TreeOp::Talk, true, state->talking != 0);
                addAction(&menu, tr("Config"), TreeOp::Config);
            }
        }
    }
    // Sent once the entries are in place and before exec() blocks, so a receiver sees the full
    // menu.
    emit menuAboutToShow(&menu);
    menu.exec(QCursor::pos());
}

void CDeviceTree::onCommand(QAction* action)
{
    if (!action || !m_row.isValid())
        return;
    const QModelIndex row = m_row;
    const int kind = roleInt(row, ItemRole::Kind);
    if (m_usage == TreeUsage::LiveView && kind != NodeKind::Group && kind != NodeKind::Device
        && kind != NodeKind::Channel)
        return;
    // A channel row's Id is its channel number, so the device comes from the owner: owner 7 with
    // Id 2 gives (7, 2). For a group this stays the group's Id.
    long id = roleInt(row, ItemRole::Id);
    int channel = 0;
    if (kind == NodeKind::Channel) {
        id = roleInt(row, ItemRole::OwnerDevice);
        channel = roleInt(row, ItemRole::Id);
    }
    onDeviceOperation(action->data().toInt(), id, channel, Triggered_ContextMenu);
}

void CDeviceTree::onDeviceOperation(int nType, long id, int channel, Triggered_Source emSource)
{
    switch (nType) {
    case TreeOp::PlayMain:
    case TreeOp::PlaySub:
        // nType doubles as the stream number, so PlayMain must stay 0 and PlaySub 1.
        emit realPlay(id, channel, nType, emSource);
        break;
    case TreeOp::Stop:
        emit stopRealPlay(id, channel);
        break;
    case TreeOp::PlayDeviceMain:
        emit playDevice(id, 0);
        break;
    case TreeOp::PlayDeviceSub:
        emit playDevice(id, 1);
        break;
    case TreeOp::StopDevice:
        emit stopDevice(id);
        break;
    case TreeOp::Reboot:
        emit rebootDevice(id);
        break;
    case TreeOp::SyncTime:
        emit synDeviceTime(id);
        break;
    case TreeOp::RemoveGroup:
        emit removeGroup(id);
        break;
    case TreeOp::Talk:
        emit talk(id);
        break;
    case TreeOp::Config:
        emit config(id);
        break;
    case TreeOp::SyncGroupTime:
        emit syncDeviceTimeByGroup(id);
        break;
    case TreeOp::AddToRecordPlan: {
        QString name;
        if (m_usage == TreeUsage::RecordPlan) {
            // The device must still be in the device tree, or nothing is added. The channel number
            // serves as the child's row; a missing child leaves the name empty and the signal
            // still goes out.
            const QStandardItem* device = m_trees.findDeviceItem(ModelNo::DeviceTree, static_cast<int>(id));
            if (!device)
                return;
            if (const QStandardItem* child = device->child(channel))
                name = child->text();
        }
        emit addDeviceToRecordPlan(id, channel, name);
        break;
    }
    default:
        break;
    }
}

void CDeviceTree::onCheckChanged(const QModelIndex& index)
{
    m_row = index;
    if (m_usage < TreeUsage::AlarmPlan || m_usage > 5)
        return;
    // The clearing signal goes first, so a directly connected receiver has emptied its table
    // before it handles the change.
    emit clearSourcetable();
    emit changedCheck(index);
}

// expandAll in the constructor reached the rows present then; this opens the parent of rows that
// arrive later. An insert at the top level has an invalid parent, which expand() ignores.
void CDeviceTree::onRowsInsert(const QModelIndex& parent, int, int)
{
    m_view->expand(parent);
}
