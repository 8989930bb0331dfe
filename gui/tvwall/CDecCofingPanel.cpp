/*
 * Edits the schemes of a video wall and keeps them in a per-user file. The store owns the scheme
 * records, the scene works on one of them through a pointer, and the combo box carries their ids,
 * so a record must leave the scene before the store frees it. Choosing an entry runs
 * onComboScheme(), which switches the scene, the current id and the edit mode together. The
 * buttons change the store and the editing flags, and saveStore() writes the file. A right click
 * on a decoder, in the tree or on the wall, leads to the same kind of menu.
 */
#include "tvwall/CDecCofingPanel.h"

#include "ground/CAppPaths.h"
#include "ground/CLogicSignals.h"
#include "ground/ITvWallLogic.h"
#include "tvwall/CDecoderDisplayBox.h"
#include "tvwall/CDecoderItem.h"
#include "tvwall/CDigiChannelCfgPanel.h"
#include "tvwall/CInputDialog.h"
#include "tvwall/CXmlDecoderPreProgramManager.h"
#include "tvwall/QTVWallScene.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CDrawerBox.h"
#include "widgets/CMessageBox.h"
#include "widgets/CMyFilterTreeView.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"
#include "widgets/ToolWindow.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Carried as action data and read back in onMenuTriggered(). An action without data would read as
// 0, which is Preview, so a new entry needs its own number.
constexpr int kMenuPreview = 0;
constexpr int kMenuConfig = 1;
constexpr int kMenuDelete = 2;

CMyFilterTreeView* makeTree(QWidget* parent, QStandardItemModel* model)
{
    auto* tree = new CMyFilterTreeView(parent);
    tree->setHeaderHidden(true);
    tree->setModel(model);
    tree->expandAll();
    tree->setDragEnabled(true);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    return tree;
}

} // namespace

// A null logic is accepted: the scene then gets no connection query and no device signals. The
// layout and the scene are built before the schemes load, as loading selects the scheme in use and
// draws it.
CDecCofingPanel::CDecCofingPanel(ITvWallLogic* logic, CDeviceTrees& devices, QWidget* parent)
    : QFrame(parent), m_store(std::make_unique<CXmlDecoderPreProgramManager>()), m_logic(logic), m_devices(devices)
{
    setWindowTitle(QStringLiteral("Form"));
    m_drawer = new CDrawerBox(this);
    m_drawer->setObjectName(QStringLiteral("m_drawer"));
    m_drawer->setFixedWidth(175);
    m_lbScheme = new QLabel(this);
    m_lbScheme->setObjectName(QStringLiteral("m_lbScheme"));
    m_comboBox = new QComboBox(this);
    m_comboBox->setObjectName(QStringLiteral("m_comboBox"));
    m_comboBox->setMinimumWidth(160);
    m_view = new QGraphicsView(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_btnNew = new QPushButton(this);
    m_btnNew->setObjectName(QStringLiteral("m_btnNew"));
    m_btnModify = new QPushButton(this);
    m_btnModify->setObjectName(QStringLiteral("m_btnModify"));
    m_btnDelete = new QPushButton(this);
    m_btnDelete->setObjectName(QStringLiteral("m_btnDelete"));
    m_btnSave = new QPushButton(this);
    m_btnSave->setObjectName(QStringLiteral("m_btnSave"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_lbScheme);
    top->addWidget(m_comboBox);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QPushButton* button : {m_btnNew, m_btnModify, m_btnDelete, m_btnSave})
        bottom->addWidget(button);
    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(m_view, 1);
    right->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_drawer);
    layout->addLayout(right, 1);

    m_decoderTree = makeTree(this, devices.tree(ModelNo::DecoderTree));
    // Mouse events of an item view arrive at its viewport, so the filter sits there and not on the
    // tree.
    m_decoderTree->viewport()->installEventFilter(this);
    m_cameraTree = makeTree(this, devices.tree(ModelNo::SourceTree));
    m_drawer->addItem(tr("Decoder"), m_decoderTree);
    m_drawer->addItem(tr("Cameras"), m_cameraTree);
    m_drawer->setCurrentItem(0);

    m_scene = new QTVWallScene(this);
    m_scene->setSceneRect(0, 0, CDecoderItem::kWallWidth, CDecoderItem::kWallHeight);
    m_view->setScene(m_scene);
    m_view->setDragMode(QGraphicsView::ScrollHandDrag);
    if (m_logic)
        m_scene->setConnectionQuery([logic = m_logic](int decId) {
            // A decoder no longer in the device list is not connected either.
            Pelk_DeviceInfo device;
            return logic->getDeviceInfo(decId, &device) > 0 && device.loginHandle > 0;
        });

    // Local and cloud accounts keep their schemes in the same per-user folder.
    const QString folder = CAppPaths::loggedInSettingsFolder();
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        m_store->loadFile(folder + QStringLiteral("/DecoderXml.xml"));
    }
    // Runs before the combo box is connected, so filling the box here does not call
    // onComboScheme(); loadSchemes() calls it directly for the scheme in use.
    loadSchemes();

    m_lbScheme->setText(tr("Scheme"));
    m_btnSave->setText(tr("save"));
    m_btnNew->setText(tr("New"));
    m_btnModify->setText(tr("Modify"));
    m_btnDelete->setText(tr("Delete"));

    connect(m_btnNew, &QPushButton::clicked, this, &CDecCofingPanel::onNewScheme);
    // The overload without arguments is picked on purpose: clicked() carries the checked state,
    // which is false for a plain button, and onModify(false) would end editing instead of starting
    // it.
    connect(m_btnModify, &QPushButton::clicked, this, qOverload<>(&CDecCofingPanel::onModify));
    connect(m_btnDelete, &QPushButton::clicked, this, &CDecCofingPanel::onRemoveScheme);
    connect(m_btnSave, &QPushButton::clicked, this, qOverload<>(&CDecCofingPanel::onSavePreProgram));
    connect(m_comboBox, &QComboBox::currentIndexChanged, this, &CDecCofingPanel::onComboScheme);
    connect(m_scene, &QTVWallScene::doubleClicked, this, &CDecCofingPanel::onShowDecoderDisplay);
    // Queued: the menu may take the clicked decoder off the wall, which must not happen while
    // the decoder is still handling the mouse release that asked for the menu.
    connect(m_scene, &QTVWallScene::rightClicked, this, qOverload<long>(&CDecCofingPanel::onShowDecRightMenu),
            Qt::QueuedConnection);
    if (m_logic) {
        connect(m_logic->notifier(), &CLogicSignals::deviceDisconected, m_scene, &QTVWallScene::onDeviceDisconnect);
        connect(m_logic->notifier(), &CLogicSignals::deviceConnected, m_scene, &QTVWallScene::onDeviceConnect);
    }
}

// Members are destroyed before QObject deletes its children, so m_store would be gone while the
// scene still lives.
CDecCofingPanel::~CDecCofingPanel()
{
    // The wall's items point into the store's records: they go first.
    m_scene->detachPreProgram();
}

// Looked up by id each time instead of keeping a pointer, so a removed record is not reached
// through a stale one. Null while no scheme is current.
PreProgram* CDecCofingPanel::currentPreProgram() const
{
    return m_hasCurrent ? m_store->findPreProgramById(m_currentId) : nullptr;
}

bool CDecCofingPanel::isSchemeNameExisting(const QString& name) const
{
    for (const auto& entry : m_store->preProgrammes())
        if (entry.second->name == name)
            return true;
    return false;
}

void CDecCofingPanel::showButtons(bool newModifyDelete, bool save)
{
    m_btnNew->setVisible(newModifyDelete);
    m_btnModify->setVisible(newModifyDelete);
    m_btnDelete->setVisible(newModifyDelete);
    m_btnSave->setVisible(save);
}

void CDecCofingPanel::leaveEditing()
{
    showButtons(true, false);
    m_scene->setEditStatus(false);
    m_editing = false;
}

void CDecCofingPanel::saveStore()
{
    const int result = m_store->saveFile();
    // Called before the result is checked, so the operator learns of a kept backup even when the
    // save failed.
    noteBackup();
    // The schemes stay in memory, but a file that did not take them loses them at the next
    // start: the operator hears of it now.
    if (result != CXmlDecoderPreProgramManager::Ok)
        FancyMessageBox::showMessage(tr("The scheme file cannot be saved!"));
}

void CDecCofingPanel::noteBackup()
{
    const QString backup = m_store->takeBackupMade();
    if (!backup.isEmpty())
        FancyMessageBox::showMessage(tr("The scheme file could not be read completely; its old content was kept in %1")
                                         .arg(QDir::toNativeSeparators(backup)));
}

void CDecCofingPanel::loadSchemes()
{
    if (m_store->isEmpty()) {
        m_btnNew->show();
        m_btnModify->hide();
        m_btnSave->hide();
        m_btnDelete->hide();
        return;
    }
    for (const auto& entry : m_store->preProgrammes()) {
        PreProgram* program = entry.second.get();
        m_comboBox->addItem(program->name, program->id);
        // Should two records be marked as used, the later one wins: onComboScheme() finds the
        // first as the current scheme and clears its mark.
        if (program->used) {
            m_scene->setPreProgram(program);
            const int index = m_comboBox->count() - 1;
            m_comboBox->setCurrentIndex(index);
            onComboScheme(index);
            m_currentId = program->id;
            m_hasCurrent = true;
        }
    }
    leaveEditing();
}

void CDecCofingPanel::onTreeItemPressed(QTreeWidgetItem*) {}

// Like the two slots below, it acts on m_menuDecoder, which onShowDecRightMenu() sets while its
// menu is open and then resets to -1.
void CDecCofingPanel::onTreeDecoderShow()
{
    onShowDecoderDisplay(m_menuDecoder);
}

void CDecCofingPanel::onTreeDecoderConfig()
{
    onShowDigiChlCfg(m_menuDecoder);
}

void CDecCofingPanel::onRemoveWnd()
{
    m_scene->removeWnd(m_menuDecoder);
}

void CDecCofingPanel::onMenuTriggered(QAction* action)
{
    if (!action)
        return;
    switch (action->data().toInt()) {
    case kMenuPreview:
        onShowDecoderDisplay(m_menuDecoder);
        break;
    case kMenuConfig:
        onShowDigiChlCfg(m_menuDecoder);
        break;
    case kMenuDelete:
        m_scene->removeWnd(m_menuDecoder);
        break;
    default:
        break;
    }
}

void CDecCofingPanel::onNewScheme()
{
    QString proposal;
    // Takes the first free number: with New Scheme 1 and New Scheme 3 present it proposes New
    // Scheme 2. If all 256 are taken, the last one stays as the proposal.
    for (int n = 1; n <= 256; ++n) {
        proposal = tr("New Scheme") + QStringLiteral(" %1").arg(n);
        if (!isSchemeNameExisting(proposal))
            break;
    }
    bool ok = false;
    const QString name =
        CInputDialog::getText(this, tr("New Scheme"), tr("Scheme Name:"), QLineEdit::Normal, proposal, &ok);
    if (!ok || name.isEmpty())
        return;
    PreProgram* program = m_store->addPreProgram(name);
    if (!program)
        return;
    // Set before the entry is added, because adding to an empty box selects the entry at once, and
    // onComboScheme() then reads this flag to open the scheme for editing.
    m_openForEditing = true;
    m_comboBox->addItem(program->name, program->id);
    m_comboBox->setCurrentIndex(m_comboBox->count() - 1);
    // Set last: during the selection above it would bring up the question about an unsaved scheme
    // for the one just made.
    m_unsaved = true;
}

void CDecCofingPanel::onModify(bool bModify)
{
    m_btnNew->setVisible(!bModify);
    m_btnDelete->setVisible(!bModify);
    m_btnModify->setVisible(!bModify);
    m_btnSave->setVisible(bModify);
    m_scene->setEditStatus(bModify);
    m_editing = bModify;
}

void CDecCofingPanel::onRemoveScheme()
{
    PreProgram* current = currentPreProgram();
    if (!current)
        return;
    const int id = current->id;
    // The wall lets go of the scheme before the store frees it.
    m_scene->detachPreProgram();
    // Cleared before removeItem(), which may select a neighbour and so call onComboScheme(); that
    // must not look for the removed scheme as the previous one.
    m_hasCurrent = false;
    m_store->removePreProgram(id);
    noteBackup();
    const int entry = m_comboBox->findData(id);
    m_comboBox->removeItem(entry >= 0 ? entry : m_comboBox->currentIndex());
    leaveEditing();
    m_openForEditing = false;
    m_unsaved = false;
    // Saved after the entry is gone, so the file gets the removal and also the used mark of a
    // neighbour selected in its place.
    saveStore();
    // Must follow leaveEditing(), which shows these two buttons again.
    if (m_comboBox->count() == 0) {
        m_btnModify->hide();
        m_btnDelete->hide();
    }
}

void CDecCofingPanel::onSaveLayout() {}

void CDecCofingPanel::onSavePreProgram(bool)
{
    leaveEditing();
    m_openForEditing = false;
    m_unsaved = false;
    saveStore();
}

void CDecCofingPanel::onComboScheme(int nIndex)
{
    if (m_unsaved) {
        const int answer = CMessageBox::warning(this, tr("Prompt"),
                                                tr("Current Scheme has not been saved, do you want to save it or not?"),
                                                tr("OK"), tr("Cancel"));
        if (answer == 0)
            onSavePreProgram(true);
        m_unsaved = false;
        m_openForEditing = false;
    }
    // The index is -1 when the box has become empty; the invalid value then leads to the branch
    // that clears the wall.
    const QVariant data = nIndex >= 0 ? m_comboBox->itemData(nIndex) : QVariant();
    PreProgram* program = data.isValid() ? m_store->findPreProgramById(data.toInt()) : nullptr;
    if (!program) {
        m_scene->clear();
        m_hasCurrent = false;
        m_openForEditing = false;
        leaveEditing();
        return;
    }
    program->used = true;
    m_scene->setPreProgram(program);
    // Fetched before m_currentId changes. Going from scheme 3 to 5 marks 5, clears 3 and then
    // makes 5 current; choosing the same scheme again must keep its mark, hence the comparison.
    PreProgram* previous = currentPreProgram();
    if (previous && previous != program)
        previous->used = false;
    m_currentId = program->id;
    m_hasCurrent = true;
    onModify(m_openForEditing);
}

void CDecCofingPanel::onShowDecoderDisplay(long decId)
{
    if (!m_displayBox)
        m_displayBox = new CDecoderDisplayBox(m_logic, m_devices, this);
    // A box that is already visible keeps its place, so one the operator has moved does not jump
    // back when another decoder is shown.
    if (!m_displayBox->isVisible())
        placeDisplayBox();
    // The box is a tool window of the decoder window: a camera is dragged onto it from this
    // window's camera tree, so it must stay above it and come back to the front when asked for.
    if (m_displayBox->showDecoder(decId))
        ToolWindow::present(m_displayBox);
    else
        m_displayBox->hide();
}

void CDecCofingPanel::placeDisplayBox()
{
    // Over the wall, never over the camera tree beside it: cameras are dragged from the tree onto
    // the box. Where the wall or the screen is smaller than the box, the box is cut to them
    // rather than moved to the left over the tree.
    QRect room(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
    if (QScreen* screen = m_view->screen())
        room = room.intersected(screen->availableGeometry());
    QRect wanted(room.topLeft(), QSize(kDisplayBoxWidth, kDisplayBoxHeight));
    // A wall too small to hold a usable box (the window not laid out yet) does not cut it.
    const QSize least = QSize(kDisplayBoxWidth / 2, kDisplayBoxHeight / 2).expandedTo(m_displayBox->minimumSizeHint());
    // Both sides must be large enough before anything is cut. Width and height are then limited
    // separately, so a room with three quarters of the box's width and ample height shortens the
    // width alone.
    if (room.width() >= least.width() && room.height() >= least.height())
        wanted.setSize(wanted.size().boundedTo(room.size()));
    m_displayBox->setGeometry(wanted);
}

void CDecCofingPanel::onShowDigiChlCfg(long decId)
{
    if (!m_digiPanel)
        m_digiPanel = new CDigiChannelCfgPanel(this);
    m_digiPanel->setDecoderId(decId);
    m_digiPanel->show();
}

void CDecCofingPanel::onShowDecRightMenu(long decId, int nAuto)
{
    m_menuDecoder = static_cast<int>(decId);
    QMenu menu(this);
    menu.addAction(tr("Preview"))->setData(kMenuPreview);
    // With nAuto 0, as the tree passes it, Delete is not offered; otherwise it also needs edit
    // mode.
    if (nAuto != 0 && m_editing)
        menu.addAction(tr("Delete"))->setData(kMenuDelete);
    connect(&menu, &QMenu::triggered, this, &CDecCofingPanel::onMenuTriggered);
    menu.exec(QCursor::pos());
    // exec() returns after the chosen action has been handled, so the slots have read the id by
    // now.
    m_menuDecoder = -1;
}

bool CDecCofingPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The base class result is returned unchanged, so the tree still gets the release once the
    // menu has closed.
    const bool result = QFrame::eventFilter(watched, event);
    if (watched == m_decoderTree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_decoderTree->indexAt(mouse->position().toPoint());
        // A click beside the rows gives an invalid index, and rows of another type are passed
        // over; neither opens the menu.
        if (mouse->button() == Qt::RightButton && index.isValid()
            && index.data(ItemRole::TreeDeviceType).toInt() == kDecoderDeviceType)
            onShowDecRightMenu(index.data(ItemRole::Id).toInt(), 0);
    }
    return result;
}

void CDecCofingPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
}

void CDecCofingPanel::setVisible(bool visible)
{
    // show() and hide() both come through here. The preview box is hidden and has to be asked for
    // again, while the channel panel's state is remembered so that it returns with this window.
    if (!visible) {
        if (m_displayBox)
            m_displayBox->hide();
        if (m_digiPanel) {
            m_panelWasVisible = m_digiPanel->isVisible();
            m_digiPanel->hide();
        }
    } else if (m_digiPanel && m_panelWasVisible) {
        m_digiPanel->show();
    }
    QFrame::setVisible(visible);
}
