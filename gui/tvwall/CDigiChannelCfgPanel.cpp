/*
 * Builds a frameless dialog in its constructor and wires the controls to slots, most of which have
 * empty bodies. The widgets are made first, then arranged in a grid below the title, and connected
 * last, so that filling them does not call the slots. Beyond that, the panel acts in three places:
 * setConfigEnabled switches a group of controls, onBtnCancel closes the dialog, and eventFilter
 * takes drops away from the list.
 */
#include "tvwall/CDigiChannelCfgPanel.h"

#include "widgets/CFloatingPanel.h"
#include "widgets/CDialogTitle.h"
#include "ground/CSkin.h"
#include "tvwall/CTreeGridDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Returns the pointer with its concrete type, so a widget can be created, named and assigned in
// one expression. Style sheets and findChild can then address it by that name.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

CDigiChannelCfgPanel::CDigiChannelCfgPanel(QWidget* parent) : QDialog(parent)
{
    // The window has no native frame, so this widget stands in for the title bar.
    m_titlebar = named(FloatingPanel::makeTitle(this, QString()), "m_titlebar");
    m_titlebar->setColor(getSkinColor(5));
    // Creation order matters beyond layout: Qt's default Tab order follows it.
    m_lbChannel = named(new QLabel(tr("Channel"), this), "m_lbChannel");
    m_cmbChannel = named(new QComboBox(this), "m_cmbChannel");
    m_ckbEnable = named(new QCheckBox(tr("Enable"), this), "m_ckbEnable");
    m_ckbTimeSyn = named(new QCheckBox(tr("TimeSyn"), this), "m_ckbTimeSyn");
    m_lbLinkMode = named(new QLabel(tr("LinkMode"), this), "m_lbLinkMode");
    m_cmbLinkMode = named(new QComboBox(this), "m_cmbLinkMode");
    m_lbStayTime = named(new QLabel(tr("StayTime"), this), "m_lbStayTime");
    m_sbTourTime = named(new QSpinBox(this), "m_sbTourTime");
    // A new spin box holds 0, so setting the range lifts the value to 10 at once. The signal is
    // connected further down, hence no slot sees this change.
    m_sbTourTime->setRange(10, 600);
    // Removes the arrows only; typing, the cursor keys and the wheel still change the value.
    m_sbTourTime->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_lbSecond = named(new QLabel(tr("Second"), this), "m_lbSecond");
    m_lbCfgList = named(new QLabel(tr("ConfigureList"), this), "m_lbCfgList");
    auto* line = named(new QFrame(this), "line_2");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    m_channelList = named(new QTreeWidget(this), "m_channelList");
    m_channelList->setColumnCount(3);
    m_channelList->setHeaderLabels({tr("No"), tr("ConfigureName"), tr("RemoteChannel")});
    // Applies to columns without a width of their own. The last column also stretches over the
    // remaining room, the default of a tree view's header.
    m_channelList->header()->setDefaultSectionSize(40);
    m_channelList->header()->setDefaultAlignment(Qt::AlignCenter);
    m_channelList->setColumnWidth(0, 40);
    m_channelList->setColumnWidth(1, 140);
    m_channelList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows cannot be dragged out of the list, but drags from elsewhere may enter it.
    m_channelList->setDragDropMode(QAbstractItemView::DropOnly);
    // Without indentation the first column starts at the left edge and has no branch area, so the
    // rows look like those of a table.
    m_channelList->setIndentation(0);
    // A view does not take ownership of its delegate; the parent given here is what deletes it.
    m_channelList->setItemDelegate(new CTreeGridDelegate(m_channelList));
    m_channelList->viewport()->setAcceptDrops(true);
    // Drag and drop events of a scroll area arrive at its viewport, so a filter on the tree itself
    // would not see them. The most recently installed filter runs first, which puts eventFilter
    // ahead of the tree's own handling.
    m_channelList->viewport()->installEventFilter(this);

    m_btnDelete = named(new QToolButton(this), "m_btnDelete");
    m_btnInsert = named(new QToolButton(this), "m_btnInsert");
    m_btnUpdate = named(new QToolButton(this), "m_btnUpdate");
    m_btnSave = named(new QToolButton(this), "m_btnSave");
    m_btnClose = named(new QToolButton(this), "m_btnClose");
    m_btnDelete->setText(tr("Delete"));
    m_btnInsert->setText(tr("Insert"));
    m_btnUpdate->setText(tr("Update"));
    m_btnSave->setText(tr("save"));
    m_btnClose->setText(tr("Close"));

    // Created without a parent; addLayout below hands it to the dialog's main layout.
    auto* grid = new QGridLayout;
    grid->addWidget(m_lbChannel, 0, 0);
    grid->addWidget(m_cmbChannel, 0, 1);
    grid->addWidget(m_ckbEnable, 0, 3);
    grid->addWidget(m_ckbTimeSyn, 1, 0);
    grid->addWidget(m_lbLinkMode, 2, 0);
    grid->addWidget(m_cmbLinkMode, 2, 1);
    grid->addWidget(m_lbStayTime, 3, 0);
    grid->addWidget(m_sbTourTime, 3, 1);
    grid->addWidget(m_lbSecond, 3, 2);
    grid->addWidget(m_lbCfgList, 4, 0);
    // Spans one row and three columns, continuing the caption in column 0 to the right edge.
    grid->addWidget(line, 4, 1, 1, 3);
    grid->addWidget(m_channelList, 5, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QToolButton* button : {m_btnDelete, m_btnInsert, m_btnUpdate, m_btnSave, m_btnClose})
        buttons->addWidget(button);
    grid->addLayout(buttons, 6, 0, 1, 4);
    auto* layout = new QVBoxLayout(this);
    // One unit stays free of child widgets on each side, matching the 1px border in the style
    // sheet.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_titlebar);
    layout->addLayout(grid);

    // Adding the first entry makes it current and emits currentIndexChanged, so this must stay
    // above the connect calls if onLinkModeChanged is not to run during construction.
    m_cmbLinkMode->addItems({tr("Single"), tr("Multiple")});
    // Replaces the flags QDialog set, so the panel becomes an ordinary window without a frame.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(tr("CDigiChannelCfgPanel"));
    setStyleSheet(QStringLiteral("CDigiChannelCfgPanel{border:1px solid black;}"));
    // A hidden box keeps its place in the grid and can still be reached through timeSyncBox().
    m_ckbTimeSyn->hide();

    connect(m_cmbChannel, &QComboBox::currentIndexChanged, this, &CDigiChannelCfgPanel::onCurrentChannelChanged);
    connect(m_cmbLinkMode, &QComboBox::currentIndexChanged, this, &CDigiChannelCfgPanel::onLinkModeChanged);
    connect(m_channelList, &QTreeWidget::itemClicked, this, &CDigiChannelCfgPanel::onTreeItemClicked);
    connect(m_channelList, &QTreeWidget::itemDoubleClicked, this, &CDigiChannelCfgPanel::onTreeItemDoubleClicked);
    // clicked reports user actions; a setChecked call from code does not reach the slot.
    connect(m_ckbEnable, &QCheckBox::clicked, this, &CDigiChannelCfgPanel::onEnableChanged);
    connect(m_ckbTimeSyn, &QCheckBox::clicked, this, &CDigiChannelCfgPanel::onTimeCheckChanged);
    // onStayTimeChanged has two overloads, so the one taking the text has to be selected
    // explicitly.
    connect(m_sbTourTime, &QSpinBox::textChanged, this, qOverload<QString>(&CDigiChannelCfgPanel::onStayTimeChanged));
    connect(m_btnUpdate, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnUpdate);
    connect(m_btnSave, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnSave);
    connect(m_btnClose, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnCancel);
    connect(m_btnDelete, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnDelete);
    connect(m_btnInsert, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnInsert);
}

void CDigiChannelCfgPanel::setDecoderId(const long&) {}

// Switches these four together. The channel selector, the Enable box and the buttons keep their
// state, and a disabled list takes no drops.
void CDigiChannelCfgPanel::setConfigEnabled(bool enabled)
{
    m_ckbTimeSyn->setEnabled(enabled);
    m_cmbLinkMode->setEnabled(enabled);
    m_sbTourTime->setEnabled(enabled);
    m_channelList->setEnabled(enabled);
}

void CDigiChannelCfgPanel::onUpdateConfig() {}
void CDigiChannelCfgPanel::onBtnUpdate() {}
void CDigiChannelCfgPanel::onBtnSave() {}
void CDigiChannelCfgPanel::onBtnDelete() {}
void CDigiChannelCfgPanel::onBtnInsert() {}
// Hides the dialog with the result Rejected; the values in the controls remain for the next
// showing.
void CDigiChannelCfgPanel::onBtnCancel()
{
    reject();
}
void CDigiChannelCfgPanel::onEnableChanged(bool) {}
void CDigiChannelCfgPanel::onTimeCheckChanged(bool) {}
void CDigiChannelCfgPanel::onSingleCfgNumChanged(QString) {}
void CDigiChannelCfgPanel::onStayTimeChanged(QString) {}
void CDigiChannelCfgPanel::onStayTimeChanged() {}
void CDigiChannelCfgPanel::onCurrentChannelChanged(int) {}
void CDigiChannelCfgPanel::onDropEvent(QDropEvent* event)
{
    event->accept();
}
void CDigiChannelCfgPanel::onLinkModeChanged(int) {}
void CDigiChannelCfgPanel::onTreeItemClicked(QTreeWidgetItem*, int) {}
void CDigiChannelCfgPanel::onTreeItemDoubleClicked(QTreeWidgetItem*, int) {}

bool CDigiChannelCfgPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends delivery, so the tree does not insert rows from the dropped data. Enter
    // and move events pass through, which leaves the tree's own check of the offered formats to
    // decide whether a drop can happen at all.
    if (watched == m_channelList->viewport() && event->type() == QEvent::Drop) {
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
