/*
 * Shows the devices found on the network beside the devices already added, and moves devices from
 * the first table to the second through the logic facade. Ticks in column 0 choose the rows;
 * adding reads a found row's item roles, calls the library and drops the row on success, while new
 * rows in the added model get their edit button through rowsInserted. Removal is asynchronous: an
 * id stays in m_removing from the accepted start until deviceRemovalEnded, and Remove is off in
 * between. Over each table lies a narrow second view that holds column 0 in place during
 * horizontal scrolling, and it has to be synced again after rows change.
 */
#include "devicemanager/CDeviceManagerWidget.h"

#include "devicemanager/DeviceLimit.h"
#include "devicemanager/CAddGroupDlg.h"
#include "devicemanager/CColumnFit.h"
#include "devicemanager/CDeviceEditDlg.h"
#include "devicemanager/CItemCBGroupDelegate.h"
#include "devicemanager/CItemDeviceNameDelegate.h"
#include "devicemanager/CItemModifyIPDelegate.h"
#include "devicemanager/CSearchDeviceThread.h"
#include "devicemanager/DeviceInputRules.h"
#include "ground/CAppSettings.h"
#include "ground/CAppControl.h"
#include "ground/IAppControl.h"
#include "ground/CLogicTexts.h"
#include "ground/IDeviceManagerLogic.h"
#include "ground/CSkin.h"
#include "ground/FieldText.h"
#include "widgets/CItemOperationWidget.h"
#include "widgets/CDeviceListModel.h"
#include "widgets/CLoadingTableView.h"
#include "widgets/CMessageBox.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CLanSearchModel.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Used for the tables and for the frozen views laid over them; with different heights the tick
// boxes would drift away from their rows.
constexpr int kRowHeight = 22;
constexpr int kCheckColumnWidth = 23;
// Column numbers of the added model. They also index kAddedWidths, so a column inserted in the
// model has to move all three together.
constexpr int kAddedOperationColumn = 6;
constexpr int kAddedStatusColumn = 5;
// The added table's columns before they are fitted to their texts: check box, name, serial
// number, address, group, state and the edit button.
constexpr int kAddedWidths[] = {kCheckColumnWidth, 95, 122, 124, 65, 75, 45};

// Settings common to both tables, applied before a model is set. The callers afterwards turn
// double-click editing back on and fix the width of column 0, so this has to run first.
void setUpTable(QTableView* table)
{
    table->setContextMenuPolicy(Qt::NoContextMenu);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setDefaultSectionSize(10);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // A scroll bar that is present at all times keeps the viewport's height independent of the
    // column widths, and the frozen view's height is computed from that viewport.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt's own sorting would sort at once and keep re-sorting; here rows keep the model's order
    // until a header is clicked. This call also hides the sort indicator, so the next line has to
    // come after it.
    table->setSortingEnabled(false);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // The header has already flipped its indicator when sectionClicked arrives, so the order read
    // here is the new one. The table is the context object, which ends the connection with it.
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, table, [table](int column) {
        table->sortByColumn(column, table->horizontalHeader()->sortIndicatorOrder());
    });
}

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Lays a tick box over the table's top left corner, above the header of column 0. The holder is a
// direct child of the table, which is how placeFrozenView finds it again to raise it above the
// frozen view.
QCheckBox* makeSelectAll(QTableView* table, const QMargins& margins, const QPoint& at)
{
    auto* holder = new CItemOperationWidget(table);
    holder->setFixedSize(23, 30);
    holder->setContentsMargins(margins);
    auto* box = new QCheckBox(holder);
    box->setFixedSize(20, 20);
    box->setToolTip(QObject::tr("Select All"));
    holder->addOperationWidget(box, 0);
    holder->move(at);
    holder->raise();
    return box;
}

// The state comes straight from QCheckBox::stateChanged, where 0 is unchecked and 2 is checked,
// the same values as Qt::CheckState. Rows without an item in column 0 are passed over.
void setAllChecked(QStandardItemModel* model, int state)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (QStandardItem* item = model->item(row, 0))
            item->setCheckState(static_cast<Qt::CheckState>(state));
}

} // namespace

// The order matters: the models are fetched before the tables are set up, the account kind is
// known before any row gets its buttons, and the signals are connected after the existing rows
// have been handled. Without a logic object the window still opens, and the actions that need the
// facade return early.
CDeviceManagerWidget::CDeviceManagerWidget(IDeviceManagerLogic* logic, CDeviceTrees& devices, CLanSearchModel& found,
                                           QWidget* parent)
    : CDropWidget(parent), m_logic(logic), m_found(found)
{
    m_lan = found.model();
    m_addedModel = devices.deviceList(ModelNo::AddedDeviceList);
    buildForm();
    setAcceptDrops(true);

    // The group maps a device id to its edit button: idClicked hands the id to onDeviceInfo, and
    // button(id) finds the button again when a removal starts or ends.
    m_editButtons = new QButtonGroup(this);
    m_editButtons->setExclusive(false);
    // One dialog serves both adding and editing, so setDeviceId has to be called before each exec;
    // otherwise the mode of the last run would stay.
    m_editDlg = new CDeviceEditDlg(m_logic, this);
    if (const QScreen* screen = this->screen()) {
        // Centred in the screen area left free by task bars. With a free width of 1920 starting at
        // 0 and a dialog 400 wide, the left edge lands at (1920 - 400) / 2 = 760.
        const QRect desktop = screen->availableGeometry();
        m_editDlg->move(desktop.left() + (desktop.width() - m_editDlg->width()) / 2,
                        desktop.top() + (desktop.height() - m_editDlg->height()) / 2);
    }

    if (m_logic) {
        connect(m_logic->notifier(), &CLogicSignals::searchDeviceEnded, this,
                &CDeviceManagerWidget::onSearchDeviceEnded);
        connect(m_logic->notifier(), &CLogicSignals::deviceRemovalEnded, this,
                &CDeviceManagerWidget::onDeviceRemovalEnded);
    }

    setUpSearchedTable();
    setUpAddedTable();

    Pelk_UserInfo user;
    // The call fills the record only on success, so accountKind must stay behind the result test
    // in this chain. The answer is needed by addRowButtons, a few lines below.
    m_cloudAccount = m_logic && m_logic->getLoginedUser(&user) > 0 && user.accountKind == 1;
    if (m_cloudAccount)
        m_addGroupButton->hide();
    // Rows that were in the model before this window existed send no rowsInserted to it, so their
    // buttons are made here; onDeviceRowAdded looks after later ones.
    for (int row = 0; row < m_addedModel->rowCount(); ++row)
        addRowButtons(row, 20);

    m_showAdded->hide();
    syncFrozenView(m_searched, m_searchedFrozen);
    syncFrozenView(m_added, m_addedFrozen);
    // Replaces the object names given in buildForm. The search goes through all descendants, so
    // push buttons inside the edit dialog are renamed too; the edit buttons in the rows are tool
    // buttons and keep their name.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setObjectName(QStringLiteral("CommonToolButton"));
    m_searched->setObjectName(QStringLiteral("SearchedDeviceTable"));
    m_added->setObjectName(QStringLiteral("AddedDeviceTable"));

    connect(m_searchButton, &QPushButton::clicked, this, &CDeviceManagerWidget::onSearchDevice);
    connect(m_addButton, &QPushButton::clicked, this, &CDeviceManagerWidget::onAddSearchedDevice);
    connect(m_manualAddButton, &QPushButton::clicked, this, &CDeviceManagerWidget::onAddManual);
    connect(m_removeButton, &QPushButton::clicked, this, &CDeviceManagerWidget::onRemoveDevice);
    connect(m_editButtons, &QButtonGroup::idClicked, this, &CDeviceManagerWidget::onDeviceInfo);
    connect(m_addedModel, &QAbstractItemModel::rowsInserted, this, &CDeviceManagerWidget::onDeviceRowAdded);
    connect(m_selectAllSearched, &QCheckBox::stateChanged, this, &CDeviceManagerWidget::onSelectAllSearchDevices);
    connect(m_selectAllAdded, &QCheckBox::stateChanged, this, &CDeviceManagerWidget::onSelectAllExistDevices);
    connect(m_showAdded, &QCheckBox::stateChanged, this, &CDeviceManagerWidget::onEnableSearchShowAddedDevices);
    connect(m_addGroupButton, &QPushButton::clicked, this, &CDeviceManagerWidget::onAddGroup);
    connect(m_added, &QTableView::clicked, this, &CDeviceManagerWidget::onClickedExistingDevicesTable);
    connect(m_searched, &QTableView::clicked, this, &CDeviceManagerWidget::onClickedsearchedDevicesTable);
    connect(m_ipv6SearchButton, &QPushButton::clicked, this, &CDeviceManagerWidget::onIPV6Search);
    connect(m_searched->horizontalHeader(), &QHeaderView::sectionResized, this,
            &CDeviceManagerWidget::updateSearchDevSectionWidth);
    connect(m_added->horizontalHeader(), &QHeaderView::sectionResized, this, &CDeviceManagerWidget::updateSectionWidth);
    // A device can also go by way of the device trees, without this window's Remove; its button
    // then has to leave the group as well.
    connect(&devices, &CDeviceTrees::removeDevice, this, &CDeviceManagerWidget::onRemoveDeviceGroupBtn);

    // One name editor per table: a delegate shared by two views has each view reject the
    // other's editors.
    m_nameDelegate = new CItemDeviceNameDelegate(this);
    m_addedNameDelegate = new CItemDeviceNameDelegate(this);
    m_groupDelegate = new CItemCBGroupDelegate(m_logic, this);
    m_ipDelegate = new CItemModifyIPDelegate(m_logic, this);
    m_searched->setItemDelegateForColumn(1, m_nameDelegate);
    m_searched->setItemDelegateForColumn(3, m_ipDelegate);
    // The group's column is not fixed: it is asked from the search model, here and wherever the
    // group is read, so the delegate always sits on the same column as the data.
    m_searched->setItemDelegateForColumn(found.groupColumn(), m_groupDelegate);
    m_added->setItemDelegateForColumn(1, m_addedNameDelegate);
    for (CItemDeviceNameDelegate* delegate : {m_nameDelegate, m_addedNameDelegate})
        connect(delegate, &CItemDeviceNameDelegate::nameCommitted, this, &CDeviceManagerWidget::onDeviceNameCommitted);
    connect(m_ipDelegate, &CItemModifyIPDelegate::ipSaved, this, &CDeviceManagerWidget::onIPSaved);

    // Restoring the saved choice must not call the library again.
    m_autoModifyIp->setChecked(CAppSettings::getAutoModifyIp());
    connect(m_autoModifyIp, &QCheckBox::stateChanged, this, &CDeviceManagerWidget::onEnableAutoModDeviceIP);

    // The cast gives null if the thread is of another type; the code that uses m_searchThread
    // tests for that.
    m_searchThread = qobject_cast<CSearchDeviceThread*>(CAppControl::get()->searchDeviceThread());
    if (CSearchDeviceThread* thread = m_searchThread) {
        connect(thread, &CSearchDeviceThread::searchStateChanged, m_searchButton, &QWidget::setDisabled);
        connect(thread, &CSearchDeviceThread::searchStateChanged, m_searched, &QWidget::setDisabled);
        // A search may have been started before this window opened. Its start signal has passed,
        // so the disabled state is set by hand; the end signal enables both again.
        if (thread->isRunning()) {
            m_searchButton->setDisabled(true);
            m_searched->setDisabled(true);
        }
    }
    // syncFrozenView above has shown this view. It is hidden until onSearchDeviceEnded syncs it
    // again and so brings it back.
    m_searchedFrozen->hide();
    m_ipv6SearchButton->hide();
}

// Closing can hold the GUI thread for up to kSearchTimeoutMs while a search runs; with no search
// running the wait returns at once.
CDeviceManagerWidget::~CDeviceManagerWidget()
{
    // The rows a running search still reports must not reach a window half gone.
    if (m_searchThread)
        m_searchThread->wait(QDeadlineTimer(kSearchTimeoutMs));
}

// Creates the widgets and their layout only. Models, delegates and connections follow in the
// constructor, which relies on every member set here.
void CDeviceManagerWidget::buildForm()
{
    setObjectName(QStringLiteral("DeviceManagerWidget"));
    setWindowTitle(tr("Device Manage"));
    resize(1115, 578);
    // The header sections' colours come from the skin's style sheet, which sets text and
    // background together (a fixed light grey here left the dark skin's light text unreadable).
    setStyleSheet(
        QStringLiteral("QGroupBox { border: none; }"
                       "QHeaderView::section { padding-left: 4px; padding-top: 4px;"
                       " padding-bottom: 4px; border: 1px solid gray; border-left: none; border-top: none; }"));
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_3"));

    auto* left = new QGroupBox(tr("The following devices have been found:"), this);
    left->setObjectName(QStringLiteral("groupBox"));
    auto* leftGrid = new QGridLayout(left);
    leftGrid->setObjectName(QStringLiteral("gridLayout"));
    // The top margin of 20 leaves room for the group box's title; the bottom margin stays as the
    // style set it.
    leftGrid->setContentsMargins(0, 20, 0, leftGrid->contentsMargins().bottom());
    m_searched = new CLoadingTableView(left);
    m_searched->setObjectName(QStringLiteral("searchedDevices"));
    m_showAdded = new QCheckBox(tr("Show the devices had been added"), left);
    m_showAdded->setObjectName(QStringLiteral("checkBoxShowAddedDevices"));
    m_searchButton = makeButton(tr("IPV4 Search"), "ReSearchBtn", left);
    m_searchButton->setMinimumSize(80, 30);
    m_ipv6SearchButton = makeButton(tr("IPV6 Search"), "pushButtonipv6Search", left);
    m_ipv6SearchButton->setMinimumSize(80, 30);
    leftGrid->addWidget(m_searched, 0, 0, 1, 4);
    leftGrid->addWidget(m_showAdded, 1, 0, 1, 4);
    // This spacer and the one in column 3 expand equally, which keeps the buttons between them
    // centred.
    leftGrid->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding), 2, 0);
    leftGrid->addWidget(m_searchButton, 2, 1);
    leftGrid->addWidget(m_ipv6SearchButton, 2, 2);
    leftGrid->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding), 2, 3);

    auto* middle = new QVBoxLayout;
    m_addButton = makeButton(tr("Add"), "AddBtn", this);
    m_addButton->setMinimumSize(70, 50);
    m_addButton->setMaximumSize(100, 40);
    m_removeButton = makeButton(tr("Remove"), "RemoveBtn", this);
    m_removeButton->setMinimumSize(70, 50);
    middle->addStretch();
    middle->addWidget(m_addButton);
    middle->addWidget(m_removeButton);
    middle->addStretch();

    auto* right = new QGroupBox(tr("The following devices have been added:"), this);
    right->setObjectName(QStringLiteral("groupBox_2"));
    auto* rightGrid = new QGridLayout(right);
    rightGrid->setObjectName(QStringLiteral("gridLayout_2"));
    rightGrid->setContentsMargins(0, 20, 0, rightGrid->contentsMargins().bottom());
    m_added = new QTableView(right);
    m_added->setObjectName(QStringLiteral("ExistingDevices"));
    m_autoModifyIp = new QCheckBox(tr("In order to login device,modify ip automatically"), right);
    m_autoModifyIp->setObjectName(QStringLiteral("checkBoxAutoModIP"));
    m_manualAddButton = makeButton(tr("Manual Add"), "AddManualBtn", right);
    m_manualAddButton->setMinimumSize(80, 30);
    m_addGroupButton = makeButton(tr("Add Group"), "AddGroupBtn", right);
    m_addGroupButton->setMinimumSize(80, 30);
    rightGrid->addWidget(m_added, 0, 0, 1, 4);
    rightGrid->addWidget(m_autoModifyIp, 1, 0, 1, 4);
    rightGrid->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding), 2, 0);
    rightGrid->addWidget(m_manualAddButton, 2, 1);
    rightGrid->addWidget(m_addGroupButton, 2, 2);
    rightGrid->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding), 2, 3);

    outer->addWidget(left, 0, 0);
    outer->addLayout(middle, 0, 1);
    outer->addWidget(right, 0, 2);
}

void CDeviceManagerWidget::setUpSearchedTable()
{
    setUpTable(m_searched);
    m_searched->setModel(m_lan);
    // The operator opens the name, group and (for the maker's own devices) address editors.
    m_searched->setEditTriggers(QAbstractItemView::DoubleClicked);
    // A resize mode or width for a single section needs that section to exist, so the model has to
    // be set before this point.
    m_searched->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    const int groupColumn = m_found.groupColumn();
    m_searched->setColumnWidth(0, kCheckColumnWidth);
    m_searched->setColumnWidth(1, 95);
    m_searched->setColumnWidth(2, 124);
    m_searched->setColumnWidth(3, 124);
    // When the group is in column 5 there is one more column before it, number 4, which needs its
    // own width.
    if (groupColumn == 5)
        m_searched->setColumnWidth(4, 80);
    // Made after setModel, because the frozen view takes over the table's model and selection
    // model. The select-all box comes next so that it ends up on top.
    m_searchedFrozen = makeFrozenView(m_searched);
    m_selectAllSearched = makeSelectAll(m_searched, QMargins(3, 5, 5, 5), QPoint(2, 2));
    // Every column but the tick box shares the room by its texts; the last (the group) ends at
    // the table's edge.
    std::vector<int> columns{1, 2, 3};
    if (groupColumn == 5)
        columns.push_back(4);
    // With the group in column 5 the list is 1, 2, 3, 4, 5; with the group in column 4 it is 1, 2,
    // 3, 4, without a duplicate.
    columns.push_back(groupColumn);
    // The function gives the room taken by what is not in the list. It reads the tick column's
    // width when called, so a later change of that width counts.
    m_searchedFit = new CColumnFit(m_searched, columns, 1, [this] { return m_searched->columnWidth(0); });
}

void CDeviceManagerWidget::setUpAddedTable()
{
    setUpTable(m_added);
    m_added->setModel(m_addedModel);
    // As in the other table, the order is model, frozen view, select-all box.
    m_addedFrozen = makeFrozenView(m_added);
    m_selectAllAdded = makeSelectAll(m_added, QMargins(4, 5, 5, 5), QPoint(0, 0));
    m_added->setEditTriggers(QAbstractItemView::DoubleClicked);
    m_added->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    for (int column = 0; column < 7; ++column)
        m_added->setColumnWidth(column, kAddedWidths[column]);
    // The text columns and the state share the room by their texts; the edit button's column
    // keeps the width of its title. At the window's smallest width the widest texts give up
    // room, so the state and the edit button need no scroll bar; maximised the names take it.
    std::vector<int> columns;
    for (int column = 1; column <= kAddedStatusColumn; ++column)
        columns.push_back(column);
    // Room kept out of the sharing: the tick column plus the edit column. The latter is 45 pixels,
    // or the title's text width plus padding where that is larger, so a long translated title is
    // not cut off. The title is read at each call.
    m_addedFit = new CColumnFit(m_added, columns, 1, [this] {
        const QString operation = m_addedModel->headerData(kAddedOperationColumn, Qt::Horizontal).toString();
        const int operationWidth = std::max(kAddedWidths[kAddedOperationColumn],
                                            m_added->horizontalHeader()->fontMetrics().horizontalAdvance(operation)
                                                + CColumnFit::kCellPadding);
        return m_added->columnWidth(0) + operationWidth;
    });
}

// Builds a second view on the same model, as a child of the table, that will show only column 0.
// It takes no focus and opens no editors, so keyboard input and editing stay with the table.
// syncFrozenView hides the other columns and placeFrozenView sets the position.
QTableView* CDeviceManagerWidget::makeFrozenView(QTableView* table)
{
    auto* frozen = new QTableView(table);
    frozen->setObjectName(QStringLiteral("TableFrozen"));
    frozen->setModel(table->model());
    // With a shared selection model, a row selected in one view is highlighted in both.
    frozen->setSelectionModel(table->selectionModel());
    frozen->setFocusPolicy(Qt::NoFocus);
    frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
    frozen->verticalHeader()->hide();
    frozen->verticalHeader()->setDefaultSectionSize(kRowHeight);
    frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen->setStyleSheet(QStringLiteral("QTableView { border: none;}"));
    frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // stackUnder works between siblings; both are children of the table. Without it the viewport
    // could cover the frozen column.
    table->viewport()->stackUnder(frozen);
    // Scrolling is linked in both directions. This does not loop, because setValue sends
    // valueChanged only when the value really changes. Horizontal scrolling is left unlinked,
    // which is what keeps the tick boxes in place.
    connect(frozen->verticalScrollBar(), &QScrollBar::valueChanged, table->verticalScrollBar(), &QScrollBar::setValue);
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, frozen->verticalScrollBar(), &QScrollBar::setValue);
    return frozen;
}

// Brings the frozen view in line with its table: model, hidden columns, widths, row heights and
// header height. Call it after rows were added or removed; it also shows the view, even if it was
// hidden before.
void CDeviceManagerWidget::syncFrozenView(QTableView* table, QTableView* frozen)
{
    if (frozen->model() != table->model())
        frozen->setModel(table->model());
    const int columns = table->model()->columnCount();
    // Starts at 1, as column 0 is the one that remains visible.
    for (int column = 1; column < columns; ++column)
        frozen->setColumnHidden(column, true);
    frozen->setColumnWidth(0, table->columnWidth(0));
    // Heights are copied row by row, because a single differing height would shift all rows below
    // it.
    for (int row = 0; row < table->model()->rowCount(); ++row)
        frozen->setRowHeight(row, table->rowHeight(row));
    frozen->horizontalHeader()->setFixedHeight(table->horizontalHeader()->height());
    frozen->show();
    placeFrozenView(table, frozen);
}

void CDeviceManagerWidget::placeFrozenView(QTableView* table, QTableView* frozen)
{
    const int frame = table->frameWidth();
    // Covers the header and the viewport but ends above the horizontal scroll bar. With a frame of
    // 1, a header 26 high and a viewport 400 high, it starts at y = 1 and is 426 high.
    frozen->setGeometry(frame + table->verticalHeader()->width(), frame, table->columnWidth(0),
                        table->horizontalHeader()->height() + table->viewport()->height());
    // The select-all box lies over the corner of both.
    for (auto* holder : table->findChildren<CItemOperationWidget*>(QString(), Qt::FindDirectChildrenOnly))
        holder->raise();
}

// The frozen views are in no layout, so nothing moves them when the tables change size unless it
// is done here.
void CDeviceManagerWidget::resizeEvent(QResizeEvent* event)
{
    CDropWidget::resizeEvent(event);
    placeFrozenView(m_searched, m_searchedFrozen);
    placeFrozenView(m_added, m_addedFrozen);
}

// The constructor placed the frozen views before the window had been laid out; on show they are
// placed again with the real sizes.
void CDeviceManagerWidget::showEvent(QShowEvent* event)
{
    CDropWidget::showEvent(event);
    placeFrozenView(m_searched, m_searchedFrozen);
    placeFrozenView(m_added, m_addedFrozen);
}

void CDeviceManagerWidget::updateSearchDevSectionWidth(int logicalIndex, int, int newSize)
{
    update();
    // The frozen view shows column 0 only, so changes of other columns do not concern it.
    if (logicalIndex != 0)
        return;
    m_searchedFrozen->setColumnWidth(0, newSize);
    placeFrozenView(m_searched, m_searchedFrozen);
}

void CDeviceManagerWidget::updateSectionWidth(int logicalIndex, int, int newSize)
{
    update();
    if (logicalIndex != 0)
        return;
    m_addedFrozen->setColumnWidth(0, newSize);
    placeFrozenView(m_added, m_addedFrozen);
}

bool CDeviceManagerWidget::isCloudAccount() const
{
    return m_cloudAccount;
}

// ---------------------------------------------------------------------------------------------
// Search and add
// ---------------------------------------------------------------------------------------------

void CDeviceManagerWidget::startSearch(int type)
{
    // The type is 0 from onSearchDevice and 1 from onIPV6Search. The time limit is the same one
    // the destructor waits for.
    CAppControl::get()->startSearchDevice(kSearchTimeoutMs, type);
}

void CDeviceManagerWidget::onSearchDevice()
{
    startSearch(0);
}

void CDeviceManagerWidget::onIPV6Search()
{
    startSearch(1);
}

void CDeviceManagerWidget::onSearchDeviceEnded()
{
    // The search may have changed the rows, so the frozen column has to follow; after the first
    // search this is also what makes it visible.
    syncFrozenView(m_searched, m_searchedFrozen);
}

void CDeviceManagerWidget::onEnableSearchShowAddedDevices(int state)
{
    if (m_searchThread)
        m_searchThread->setShowAdded(state != 0);
}

// Adds the ticked rows one after another. A row that succeeds leaves the found table; one that
// fails stays ticked, shows its reason and does not stop the rest.
void CDeviceManagerWidget::onAddSearchedDevice()
{
    if (!m_logic)
        return;
    const int addedBefore = m_addedModel->rowCount();
    const int groupColumn = m_found.groupColumn();
    bool anyChecked = false;
    int row = 0;
    // The index moves on only when the row stays. With A, B and C ticked, adding A removes row 0
    // and B takes its place, so row stays 0; if B then fails, row becomes 1, which is C.
    while (row < m_lan->rowCount()) {
        const QStandardItem* first = m_lan->item(row, 0);
        if (!first || first->checkState() != Qt::Checked) {
            ++row;
            continue;
        }
        anyChecked = true;
        // The name is read from the visible cell, where onDeviceNameCommitted puts the operator's
        // text; the connection details come from the roles of column 0.
        const QString name = m_lan->index(row, 1).data(Qt::DisplayRole).toString();
        const QString address = first->data(ItemRole::Address).toString();
        const int port = first->data(ItemRole::Port).toInt();
        const QString key = first->data(ItemRole::DeviceKey).toString();
        const int vendor = first->data(ItemRole::Vendor).toInt();
        const QString user = first->data(ItemRole::UserName).toString();
        const QString password = first->data(ItemRole::Password).toString();
        const int groupId = m_lan->index(row, groupColumn).data(ItemRole::GroupId).toInt();
        // An IPv6 address, and every device without a cloud ID, is added by address; the maker's
        // own IPv4 device by the key the library recorded during the search.
        const int kind = address.indexOf(QLatin1Char(':')) > 0 ? 5 : -1;
        // Kind 5 is the dialog's ByIpv6. Such a device goes by address whatever its vendor; with
        // kind -1 the vendor decides, and only one that can use a cloud ID gives false here.
        const bool byAddress = kind == 5 || !Pelk_VendorCan(vendor, PELK_CAN_USE_CLOUD_ID);
        const int result =
            m_logic->addDevice(groupId, kind, address, port, key, user, password, name, vendor, byAddress);
        if (result > 0) {
            m_lan->removeRow(row);
            continue;
        }
        // The limit gets a text of its own, so that the number can be named; other codes go
        // through the common error texts.
        FancyMessageBox::showMessage(result == PELK_ERR_TOO_MANY_DEVICES
                                         ? tr("The limit of %1 devices is reached!").arg(kDeviceLimit)
                                         : CLogicTexts::getErrorText(result));
        ++row;
    }
    if (!anyChecked)
        FancyMessageBox::showMessage(tr("Please select one item in the left!"));
    // Compared by count, so the frozen view is synced once after the loop, and not at all if
    // nothing was added.
    if (m_addedModel->rowCount() != addedBefore)
        syncFrozenView(m_added, m_addedFrozen);
}

void CDeviceManagerWidget::onAddManual()
{
    // exec returns only when the dialog closes, so the comparison covers a cancelled run as well
    // as several devices added in one run.
    const int addedBefore = m_addedModel->rowCount();
    m_editDlg->setDeviceId(-1);
    m_editDlg->exec();
    if (m_addedModel->rowCount() != addedBefore)
        syncFrozenView(m_added, m_addedFrozen);
}

void CDeviceManagerWidget::onDeviceInfo(int deviceId)
{
    // A device on its way out is not edited; its removal may have started elsewhere (a group
    // removed in the device tree), where this window's buttons know nothing of it.
    if (m_removing.contains(deviceId))
        return;
    // m_removing knows only the removals started here and returns silently, since the button is
    // disabled anyway; this asks the facade about the others and tells the operator.
    if (refuseWhileRemoving(deviceId))
        return;
    if (m_addedModel->rowOf(deviceId) >= 0)
        m_added->clearFocus();
    m_editDlg->setDeviceId(deviceId);
    m_editDlg->exec();
}

// ---------------------------------------------------------------------------------------------
// Remove, rows, rename
// ---------------------------------------------------------------------------------------------

void CDeviceManagerWidget::onRemoveDevice()
{
    const QList<int> checked = m_addedModel->checkedIds();
    if (checked.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select one item in the right!"));
        return;
    }
    // The question names what goes: a device removed by a stray tick is not easily added again.
    constexpr int kNamesShown = 5;
    QStringList names;
    for (int deviceId : checked) {
        // Tested before a name is added, so with seven ticks the list holds five names and the
        // ellipsis, while the question still gives the count as 7.
        if (names.size() == kNamesShown) {
            names.append(QStringLiteral("…"));
            break;
        }
        // If the device is no longer in the model, its id stands in for the name.
        const Pelk_DeviceInfo* device = m_addedModel->deviceAt(m_addedModel->rowOf(deviceId));
        names.append(device ? FieldText::read(device->Name) : QString::number(deviceId));
    }
    // The names are put in last: a device name containing something like %1 is then not taken for
    // a placeholder of a later argument.
    const QString question = checked.size() == 1
        ? tr("Remove the device %1?").arg(names.first())
        : tr("Remove the %1 checked devices: %2?").arg(checked.size()).arg(names.join(QStringLiteral(", ")));
    // The answer 0 is the first button, Yes; any other result, such as No, leaves everything as it
    // is.
    if (CMessageBox::question(window(), tr("Prompt"), question, tr("Yes"), tr("No")) != 0)
        return;
    if (!m_logic)
        return;
    // Each removal runs on the facade's removal thread: removing a logged-in device waits for its
    // logout, which may take seconds. Its row goes when the library has removed it, and Remove
    // stays off until this window's removals have ended, so none is asked twice.
    bool refused = false;
    // A refused start does not stop the loop; the refusals are reported together, in one message,
    // after it.
    for (int deviceId : checked) {
        const int started = m_logic->startRemoveDevice(deviceId);
        if (started < 0) {
            refused = true;
            continue;
        }
        // onDeviceRemovalEnded ignores ids that are not in this set, so the end of a removal has
        // to be delivered after the id is entered here.
        m_removing.insert(deviceId);
        if (QAbstractButton* edit = m_editButtons->button(deviceId))
            edit->setEnabled(false);
    }
    if (refused)
        FancyMessageBox::showMessage(tr("remove device failed, please try again"));
    // If every start was refused the set is empty, no end signal will come, and the button has to
    // stay usable.
    m_removeButton->setEnabled(m_removing.isEmpty());
}

void CDeviceManagerWidget::onDeviceRemovalEnded(int deviceId, int result)
{
    // The signal also comes for removals started elsewhere. remove() returns false for those, and
    // they must not touch this window's button or messages.
    if (!m_removing.remove(deviceId))
        return;
    // After a failure the device remains, so its edit button is given back; after a success the
    // button only has to leave the group.
    if (result < 0) {
        FancyMessageBox::showMessage(tr("remove device failed, please try again"));
        if (QAbstractButton* edit = m_editButtons->button(deviceId))
            edit->setEnabled(true);
    } else {
        onRemoveDeviceGroupBtn(deviceId);
    }
    // With two removals running, the first to end leaves one id in the set and changes nothing
    // here; the second empties it, turns Remove on and syncs the frozen view once.
    if (m_removing.isEmpty()) {
        m_removeButton->setEnabled(true);
        syncFrozenView(m_added, m_addedFrozen);
    }
}

// Takes the button out of the id map only; the widget belongs to the table's cell and goes with
// the row. A second call for the same id finds no button and does nothing, so both the tree signal
// and the end of a removal may come here.
void CDeviceManagerWidget::onRemoveDeviceGroupBtn(long deviceId)
{
    if (QAbstractButton* button = m_editButtons->button(static_cast<int>(deviceId)))
        m_editButtons->removeButton(button);
}

void CDeviceManagerWidget::onDeviceRowAdded(const QModelIndex& parent, int first, int last)
{
    // The list is flat, so only top-level rows carry devices. The range from first to last
    // includes both ends.
    if (parent.isValid())
        return;
    for (int row = first; row <= last; ++row)
        addRowButtons(row, 22);
}

// Fills the last cell of one added row with an edit button and, for a cloud account, a cloud
// button. A row without a device id gets none.
void CDeviceManagerWidget::addRowButtons(int row, int size)
{
    const int deviceId = m_addedModel->idAt(row);
    if (deviceId < 0)
        return;
    auto* holder = new CItemOperationWidget(this);
    auto* edit = new QToolButton(holder);
    edit->setObjectName(QStringLiteral("EditDeviceButton"));
    edit->setFixedSize(size, size);
    edit->setIcon(QIcon(getSkinPath() + QStringLiteral("/icons/edit.png")));
    edit->setIconSize(QSize(size, size));
    edit->setToolTip(tr("Edit"));
    holder->addOperationWidget(edit, deviceId);
    // The cloud button is kept out of m_editButtons, so a click on it does not open the edit
    // dialog.
    if (m_cloudAccount) {
        auto* cloud = new QToolButton(holder);
        cloud->setObjectName(QStringLiteral("CloudButton"));
        cloud->setFixedSize(22, 22);
        cloud->setCheckable(true);
        cloud->setChecked(true);
        cloud->setToolTip(tr("Device Has been Added to My Cloud"));
        cloud->setIcon(QIcon(getSkinPath() + QStringLiteral("/icons/cloud.png")));
        cloud->setIconSize(QSize(22, 22));
        holder->addOperationWidget(cloud, deviceId);
    }
    // The button's id in the group is the device id, not the row, so it stays right when rows are
    // sorted or removed.
    m_editButtons->addButton(edit, deviceId);
    // The table takes ownership of the holder and ties it to the item rather than to the row
    // number, so it moves with its device on sorting.
    m_added->setIndexWidget(m_addedModel->index(row, kAddedOperationColumn), holder);
}

// Both name delegates report here, and the model of the index tells which table was edited: an
// added device is renamed in the library, a found one only in its row.
void CDeviceManagerWidget::onDeviceNameCommitted(const QString& name, int deviceId, const QModelIndex& index)
{
    if (index.model() == m_addedModel) {
        renameAddedDevice(name, deviceId);
        return;
    }
    if (index.model() != m_lan || !index.isValid())
        return;
    // A found device is not renamed: the name waits in its row for "Add".
    const QString error = DeviceInputRules::deviceNameError(name);
    if (!error.isEmpty()) {
        FancyMessageBox::showMessage(error);
        return;
    }
    // The name is kept in two places: the cell, which onAddSearchedDevice reads, and the
    // DeviceName role of column 0. Both have to change together.
    m_lan->setData(index, name, Qt::EditRole);
    m_lan->setData(index.sibling(index.row(), 0), name, ItemRole::DeviceName);
}

// Renames through the library and keeps the cell in step: every refusal after the record was read
// puts the old name back, so the table does not show a name the library did not accept.
void CDeviceManagerWidget::renameAddedDevice(const QString& name, int deviceId)
{
    Pelk_DeviceInfo record;
    if (!m_logic || deviceId <= 0 || m_logic->getDeviceInfo(deviceId, &record) < 1)
        return;
    // Read before the checks, because each refusal below needs it to restore the cell.
    const QString oldName = FieldText::read(record.Name);
    if (refuseWhileRemoving(deviceId)) {
        showAddedName(deviceId, oldName);
        return;
    }
    const QString error = DeviceInputRules::deviceNameError(name);
    if (!error.isEmpty()) {
        FancyMessageBox::showMessage(error);
        showAddedName(deviceId, oldName);
        return;
    }
    // An unchanged name, as after opening and closing the editor, costs no library call.
    if (name == oldName)
        return;
    // Only the name is replaced; the other fields go back to editDevice as getDeviceInfo delivered
    // them.
    FieldText::copy(name, record.Name);
    const int result = m_logic->editDevice(deviceId, &record);
    if (result < 1) {
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
        showAddedName(deviceId, oldName);
        return;
    }
    showAddedName(deviceId, name);
}

// Returns true when the caller must stop, and has then already shown the reason. The id replaces
// the name in that message if the record cannot be read.
bool CDeviceManagerWidget::refuseWhileRemoving(int deviceId)
{
    if (!m_logic || !m_logic->isRemovingDevice(deviceId))
        return false;
    Pelk_DeviceInfo record;
    const QString name =
        m_logic->getDeviceInfo(deviceId, &record) >= 1 ? FieldText::read(record.Name) : QString::number(deviceId);
    FancyMessageBox::showMessage(CDeviceEditDlg::beingRemovedText(name));
    return true;
}

void CDeviceManagerWidget::showAddedName(int deviceId, const QString& name)
{
    // The row is looked up by id at this moment, since sorting or removals may have moved it; a
    // device no longer listed is skipped.
    const int row = m_addedModel->rowOf(deviceId);
    if (row >= 0)
        m_addedModel->setData(m_addedModel->index(row, 1), name);
}

// ---------------------------------------------------------------------------------------------
// Address change, settings, groups, selection
// ---------------------------------------------------------------------------------------------

void CDeviceManagerWidget::onIPSaved(int row, QString ip, int port, QString mask, QString gateway)
{
    // The row number comes from the editor, and the table may have become shorter since it was
    // opened.
    if (row < 0 || row >= m_lan->rowCount())
        return;
    QStandardItem* first = m_lan->item(row, 0);
    if (!first)
        return;
    // Has to be read before the new address is written into the same item at the end.
    const QString oldAddress = first->data(ItemRole::Address).toString();
    QStandardItem* nameCell = m_lan->item(row, 1);
    // A found device without a name of its own shows its address as name. Such a name follows the
    // new address; a name that differs from the old address is left alone.
    if (nameCell && oldAddress != ip && nameCell->text() == oldAddress) {
        nameCell->setText(ip);
        first->setData(ip, ItemRole::DeviceName);
    }
    // The address cell holds its own copy of the endpoint and shows it as address:port; with port
    // 8000 the text ends in ":8000".
    if (QStandardItem* endpoint = m_lan->item(row, 3)) {
        endpoint->setData(ip, ItemRole::Address);
        endpoint->setData(port, ItemRole::Port);
        endpoint->setData(mask, ItemRole::SubnetMask);
        endpoint->setData(gateway, ItemRole::Gateway);
        endpoint->setText(QStringLiteral("%1:%2").arg(ip).arg(port));
    }
    // Column 0 is where onAddSearchedDevice takes address and port from; without this update Add
    // would use the old ones.
    first->setData(ip, ItemRole::Address);
    first->setData(port, ItemRole::Port);
}

void CDeviceManagerWidget::onEnableAutoModDeviceIP(int state)
{
    if (m_logic)
        m_logic->enableAutoModDeviceIP(state != 0);
    // The choice is saved even without a logic object, and the constructor restores it at the next
    // start.
    CAppSettings::setAutoModifyIp(state != 0);
}

void CDeviceManagerWidget::onAddGroup()
{
    CAddGroupDlg dialog(m_logic);
    dialog.exec();
}

void CDeviceManagerWidget::onSelectAllSearchDevices(int state)
{
    setAllChecked(m_lan, state);
}

void CDeviceManagerWidget::onSelectAllExistDevices(int state)
{
    // Goes through the added model's own method, as its ticks are kept there, while the found
    // table's ticks are set item by item.
    m_addedModel->setAllChecked(static_cast<Qt::CheckState>(state));
}

void CDeviceManagerWidget::onClickedExistingDevicesTable(const QModelIndex& index)
{
    if (index.isValid() && index.model())
        m_added->setCurrentIndex(index);
}

void CDeviceManagerWidget::onClickedsearchedDevicesTable(const QModelIndex& index)
{
    if (index.isValid() && index.model())
        m_searched->setCurrentIndex(index);
}
