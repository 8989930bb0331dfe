/*
 * Puts a device tree beside the arm settings of one device, with an Apply button below both. A
 * press in the tree goes through onTreePressed, which turns the node into a device id for
 * CAlarmDefinedPanel::setDevice; setDevice here does the same for a caller that already knows the
 * id. The edited records live in m_definedTable, so onApply just asks that panel to save and shows
 * the answer. The tree model comes from the CDeviceTrees given to the constructor.
 */
#include "alarms/CAlarmConfigPanel.h"

#include "alarms/CAlarmDefinedPanel.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QLabel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

CAlarmConfigPanel::CAlarmConfigPanel(IAlarmLogic* logic, CDeviceTrees& devices, QWidget* parent)
    : QFrame(parent), m_logic(logic)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CAlarmConfigPanel"));
    resize(630, 455);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 9, 0, 11);

    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("LeftWidget"));
    left->setMaximumWidth(181);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setSpacing(1);
    leftLayout->setContentsMargins(0, 0, 1, 0);
    grid->addWidget(left, 0, 0);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    grid->addLayout(right, 0, 1);
    auto* recordConf = new QWidget(this);
    recordConf->setObjectName(QStringLiteral("recordConf"));
    recordConf->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* recordLayout = new QGridLayout(recordConf);
    recordLayout->setSpacing(6);
    recordLayout->setContentsMargins(2, 2, 2, 2);
    recordLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    m_lbDefinCfg = new QLabel(recordConf);
    m_lbDefinCfg->setObjectName(QStringLiteral("m_lbDefinCfg"));
    m_lbDefinCfg->setFixedHeight(20);
    // A copy of the font is changed and set back, since font() gives read access only.
    QFont bold = m_lbDefinCfg->font();
    bold.setBold(true);
    m_lbDefinCfg->setFont(bold);
    recordLayout->addWidget(m_lbDefinCfg, 0, 0);
    auto* confPanel = new QWidget(recordConf);
    confPanel->setObjectName(QStringLiteral("m_recordConfPanel"));
    confPanel->setMinimumHeight(50);
    confPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* confLayout = new QVBoxLayout(confPanel);
    confLayout->setSpacing(6);
    confLayout->setContentsMargins(0, 0, 0, 0);
    // Takes `devices` as well, because the linkage panel it builds needs them.
    m_definedTable = new CAlarmDefinedPanel(m_logic, devices, confPanel);
    m_definedTable->setObjectName(QStringLiteral("m_definedTable"));
    m_definedTable->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_definedTable->setFrameShape(QFrame::StyledPanel);
    m_definedTable->setFrameShadow(QFrame::Raised);
    confLayout->addWidget(m_definedTable);
    // Spans two columns, while the title above sits in the first one only.
    recordLayout->addWidget(confPanel, 1, 0, 1, 2);
    right->addWidget(recordConf);
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Bottom"));
    bottom->setMinimumHeight(36);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setSpacing(6);
    bottomLayout->setContentsMargins(9, 0, 9, 0);
    right->addWidget(bottom);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch();
    m_btnApply = new QToolButton(this);
    m_btnApply->setMinimumSize(80, 35);
    m_btnApply->setMaximumWidth(100);
    buttons->addWidget(m_btnApply);
    buttons->addStretch();
    // The second row spans the tree and the settings, so the two stretches centre the button under
    // the whole panel.
    grid->addLayout(buttons, 1, 0, 1, 2);

    m_lbDefinCfg->setText(tr("Arm or Disarm"));
    m_btnApply->setText(tr("Apply"));
    setWindowTitle(tr("cAlarmConfigPanel"));
    right->setAlignment(Qt::AlignTop);

    // Made without a parent; adding it to leftLayout below makes it a child of the left widget,
    // which then deletes it.
    m_tree = new QTreeView;
    m_tree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_tree->setStyleSheet(QStringLiteral("QTreeView{background:transparent;}"));
    m_tree->header()->hide();
    // The view does not take ownership of the model, so `devices` must outlive this panel or the
    // tree loses its rows.
    m_tree->setModel(devices.tree(ModelNo::DeviceOnlyTree));
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_btnApply->setObjectName(QStringLiteral("CommonToolButton"));
    m_tree->setFixedWidth(180);
    leftLayout->addWidget(m_tree);

    // Bound to the mouse press, so moving through the tree with the arrow keys leaves the settings
    // on the right unchanged.
    connect(m_tree, &QTreeView::pressed, this, &CAlarmConfigPanel::onTreePressed);
    connect(m_btnApply, &QToolButton::clicked, this, &CAlarmConfigPanel::onApply);
    m_lbDefinCfg->hide();
}

void CAlarmConfigPanel::setDevice(int device)
{
    m_definedTable->setDevice(device);
}

// Pressing a group keeps the device shown, so the operator can open groups without losing the
// settings. A device node passes its id on, for example 7 becomes setDevice(7). Other kinds of
// node pass 0, which stands for no device.
void CAlarmConfigPanel::onTreePressed(const QModelIndex& index)
{
    const int kind = index.data(ItemRole::Kind).toInt();
    if (kind == NodeKind::Group)
        return;
    m_definedTable->setDevice(kind == NodeKind::Device ? index.data(ItemRole::Id).toInt() : 0);
}

// The save runs first, as part of the message's argument, so the records have gone to the store
// before the box appears.
void CAlarmConfigPanel::onApply()
{
    // The store's answer is told as it is: a record it did not keep is no success.
    FancyMessageBox::showMessage(m_definedTable->save() ? tr("Success!") : tr("The arm settings were not kept!"));
}
