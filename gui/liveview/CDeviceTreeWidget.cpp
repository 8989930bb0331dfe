/*
 * Stacks two title buttons, a device tree and a list of saved views, and passes the tree's
 * requests on as signals of its own. Checked channels take another path: the check tree is
 * flattened into (device, channel) pairs, sent one signal per pair and closed by a single notice.
 * On the view page, clicks store their row in m_viewRow, and the remove command later acts on that
 * stored row, so a row must have been clicked first.
 */
#include "liveview/CDeviceTreeWidget.h"

#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeView.h"

#include "ground/CLogicTexts.h"
#include "ground/CLogicSignals.h"
#include "ground/IDeviceTreeLogic.h"
#include "widgets/CMessageBox.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CMyListView.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* titleButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("DeviceTreeTitleButton"));
    button->setText(text);
    button->setFixedHeight(25);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

CDeviceTreeWidget::CDeviceTreeWidget(QWidget* parent, int usage, const CDeviceTrees& trees, QAbstractItemModel* views,
                                     IDeviceTreeLogic* logic)
    : QFrame(parent), m_trees(trees), m_logic(logic), m_usage(usage)
{
    setObjectName(QStringLiteral("DeviceTreeWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_devicesButton = titleButton(tr("Devices"), this);
    m_tree = new CDeviceTree(this, usage, trees);
    m_viewButton = titleButton(tr("View"), this);
    m_viewPage = new CMyListView(this);
    m_viewPage->setObjectName(QStringLiteral("ViewProjectTable"));
    m_viewPage->setModel(views);
    // Double-click is left out of the edit triggers because it opens the view; renaming starts
    // from a click on the selected row or from the keyboard.
    m_viewPage->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    // The panel starts on the tree; the two title buttons swap the pages by hiding one and showing
    // the other.
    m_viewPage->hide();
    layout->addWidget(m_devicesButton);
    layout->addWidget(m_tree);
    layout->addWidget(m_viewButton);
    layout->addWidget(m_viewPage);
    m_removeAction = new QAction(tr("Remove"), this);

    connect(m_tree, &CDeviceTree::realPlay, this, &CDeviceTreeWidget::realPlay);
    connect(m_tree, &CDeviceTree::stopRealPlay, this, &CDeviceTreeWidget::stopRealPlay);
    connect(m_tree, &CDeviceTree::playDevice, this, &CDeviceTreeWidget::playDevice);
    connect(m_tree, &CDeviceTree::stopDevice, this, &CDeviceTreeWidget::stopDevice);
    connect(m_tree, &CDeviceTree::rebootDevice, this, &CDeviceTreeWidget::rebootDevice);
    connect(m_tree, &CDeviceTree::synDeviceTime, this, &CDeviceTreeWidget::synDeviceTime);
    connect(m_tree, &CDeviceTree::syncDeviceTimeByGroup, this, &CDeviceTreeWidget::syncDeviceTimeByGroup);
    connect(m_tree, &CDeviceTree::talk, this, &CDeviceTreeWidget::talk);
    connect(m_tree, &CDeviceTree::removeGroup, this, &CDeviceTreeWidget::removeGroup);
    connect(m_tree, &CDeviceTree::doubleClickedChannel, this, &CDeviceTreeWidget::doubleClickedChannel);
    connect(m_tree, &CDeviceTree::channelClicked, this, &CDeviceTreeWidget::channelClicked);
    connect(m_tree, &CDeviceTree::clearSourcetable, this, &CDeviceTreeWidget::clearSourcetable);
    connect(m_tree, &CDeviceTree::addDeviceToRecordPlan, this, &CDeviceTreeWidget::addDeviceToRecordPlan);
    // Not relayed like the signals above: the slot reads the whole check tree again and reports
    // all pairs.
    connect(m_tree, &CDeviceTree::changedCheck, this, &CDeviceTreeWidget::onChangedCheck);
    if (m_logic)
        connect(m_tree, &CDeviceTree::config, m_logic->notifier(), &CLogicSignals::config);
    connect(m_viewPage, &QAbstractItemView::doubleClicked, this, &CDeviceTreeWidget::onViewRowDoubleClicked);
    connect(m_viewPage, &QAbstractItemView::clicked, this, &CDeviceTreeWidget::onViewRowClicked);
    connect(m_viewPage, &CMyListView::rightClicked, this, &CDeviceTreeWidget::onViewRightClicked);
    connect(m_devicesButton, &QToolButton::clicked, this, [this] {
        m_tree->show();
        m_viewPage->hide();
    });
    connect(m_viewButton, &QToolButton::clicked, this, [this] {
        m_tree->hide();
        m_viewPage->show();
    });
    connect(m_removeAction, &QAction::triggered, this, [this] { onViewCommand(0); });

    // These usages keep the tree alone; with both buttons hidden the user has no button for
    // switching to the view page.
    if (usage == 1 || usage == 2 || usage == 7 || usage == 8) {
        m_devicesButton->hide();
        m_viewButton->hide();
        m_viewPage->hide();
    }
}

void CDeviceTreeWidget::selectDevice(long deviceId)
{
    m_tree->selectDevice(deviceId);
}

// Walks groups, their devices and their channels in tree order and skips top-level rows that are
// not groups. Pairs are not deduplicated, so a device listed under two groups can appear twice.
QList<QPair<long, int>> CDeviceTreeWidget::collectChecked(bool groupsCount) const
{
    QList<QPair<long, int>> pairs;
    const QStandardItemModel* model = m_trees.tree(ModelNo::CheckTree);
    for (int g = 0; g < model->rowCount(); ++g) {
        const QStandardItem* group = model->item(g);
        if (group->data(ItemRole::Kind).toInt() != NodeKind::Group)
            continue;
        // A checked group overrides the state of its devices: even an unchecked device below it is
        // taken whole. A partially checked group does not count.
        const bool groupChecked = groupsCount && group->checkState() == Qt::Checked;
        for (int d = 0; d < group->rowCount(); ++d) {
            const QStandardItem* device = group->child(d);
            const long id = device->data(ItemRole::Id).toInt();
            if (groupChecked || device->checkState() == Qt::Checked) {
                // A single-channel device is reported as channel 0 without looking at child rows.
                if (device->data(ItemRole::SingleChannel).toInt() == 1) {
                    pairs.append({id, 0});
                } else {
                    // The channel number is the row's position, so a device with four channel rows
                    // yields channels 0 to 3.
                    for (int c = 0; c < device->rowCount(); ++c)
                        pairs.append({id, c});
                }
                // The device is already complete; going on to the loop below would add its checked
                // channels a second time.
                continue;
            }
            // The device itself is not fully checked, so its channels decide: with rows 1 and 3
            // checked, device 5 gives (5, 1) and (5, 3).
            for (int c = 0; c < device->rowCount(); ++c) {
                if (device->child(c)->checkState() == Qt::Checked)
                    pairs.append({id, c});
            }
        }
    }
    return pairs;
}

QList<QPair<long, int>> CDeviceTreeWidget::checkedChannels() const
{
    return collectChecked(false);
}

void CDeviceTreeWidget::onGetSelectedChannels()
{
    const QList<QPair<long, int>> pairs = collectChecked(false);
    if (pairs.isEmpty()) {
        FancyMessageBox::showMessage(tr("Select Some Channels Please!"));
        return;
    }
    for (const auto& [device, channel] : pairs)
        emit channelSelected(device, channel);
    // Sent once, after the last pair, and not at all when nothing was checked.
    emit noticeHasSelectedChannels(true);
}

// The changed index is ignored. Unlike onGetSelectedChannels, checked groups count here, and
// clearing the last check ends in the message without any signal.
void CDeviceTreeWidget::onChangedCheck(const QModelIndex&)
{
    const QList<QPair<long, int>> pairs = collectChecked(true);
    if (pairs.isEmpty()) {
        FancyMessageBox::showMessage(tr("Select Some Channels Please!"));
        return;
    }
    for (const auto& [device, channel] : pairs)
        emit changedChannelCheck(device, channel);
    emit noticeHasSelectedChannels(true);
}

void CDeviceTreeWidget::onChangeDeviceTreeStatue(int) {}

void CDeviceTreeWidget::onViewRowDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    m_viewRow = index;
    emit doubleClickedView(index.data(ItemRole::ViewProjectId).toInt());
}

void CDeviceTreeWidget::onViewRowClicked(const QModelIndex& index)
{
    if (index.isValid())
        m_viewRow = index;
}

void CDeviceTreeWidget::onViewRightClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Stored before the menu opens, because the remove action runs onViewCommand, which knows its
    // target only from m_viewRow.
    m_viewRow = index;
    // Without the tree slice nothing could remove the view: no menu offers it.
    if (!m_logic)
        return;
    QMenu menu(this);
    menu.addAction(m_removeAction);
    menu.exec(QCursor::pos());
}

void CDeviceTreeWidget::onViewCommand(int command)
{
    if (!m_viewRow.isValid() || command != 0 || !m_logic)
        return;
    // Removing a saved view cannot be undone: ask first; Escape or closing the box is No.
    const QString name = m_viewRow.data(Qt::DisplayRole).toString();
    // The answer 0 is Yes. The row is tested again afterwards because the persistent index turns
    // invalid if the model drops the row while the question is open.
    if (CMessageBox::question(window(), tr("Prompt"), tr("Are you sure to remove the view: %1 ?").arg(name), tr("Yes"),
                              tr("No"))
            != 0
        || !m_viewRow.isValid())
        return;
    const int result = m_logic->removeViewProject(m_viewRow.data(ItemRole::ViewProjectId).toInt());
    if (result > 0) {
        // The removal may already have taken the row out of the model; the index is then invalid
        // and no other row is removed in its place.
        if (m_viewRow.isValid())
            m_viewPage->model()->removeRow(m_viewRow.row(), m_viewRow.parent());
    } else {
        // Zero and negative results count as failure: the row stays and the result's text is
        // shown.
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
    }
}

void CDeviceTreeWidget::onSelectDeviceChannel(long lDeviceID, int nChannel)
{
    // Looks in the device tree, not the check tree; a channel that is not found leaves the current
    // row as it was.
    QStandardItem* item =
        m_trees.findChannelItem(ModelNo::DeviceTree, static_cast<int>(lDeviceID), nChannel, NodeKind::Channel);
    if (item)
        m_tree->setCurrentItem(item);
}
