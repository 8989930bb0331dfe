/*
 * Joins a tree of maps, a tree of all channels and the map view, with a CMapDocument behind them
 * from which map tree and scenes are built. A click in the map tree selects a scene or centres on
 * an item; changes made on the map come back as signals, update the tree and save the file.
 * loadMapFile() replaces the document and then builds scenes and tree anew. Scenes hold pointers
 * into the document, so they must be cleared before it is replaced or destroyed. m_batch gathers
 * the saves of a longer removal into one write.
 */
#include "emap/CEMapWidget.h"

#include "emap/CEMapView.h"
#include "emap/CEditMapSources.h"
#include "emap/CMapDocument.h"
#include "emap/CMapScene.h"
#include "emap/MyMimeData.h"
#include "liveview/CDeviceTreeView.h"
#include "ground/AlarmState.h"
#include "ground/CAppPaths.h"
#include "ground/CLogicSignals.h"
#include "ground/IEmapLogic.h"
#include "ground/CSkin.h"
#include "widgets/CMessageBox.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QPointer>
#include <QStandardItemModel>
#include <QTabWidget>

#include <cstring>

namespace {

// Element names in the map file, also stored as text under ItemRole::Kind in the map tree; the
// channel tree keeps NodeKind numbers in that role.
const QString kMapKind = QStringLiteral("Map");
const QString kCameraKind = QStringLiteral("Camera");

QIcon SkinIcon(const char* file)
{
    return QIcon(getSkinPath() + QLatin1String(file));
}

} // namespace

CEMapWidget::CEMapWidget(IEmapLogic* logic, CDeviceTrees& devices, QStandardItemModel& maps, QWidget* parent)
    : QWidget(parent), m_logic(logic), m_devices(devices)
{
    m_model = &maps;

    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    m_tabs = new QTabWidget(this);
    m_tabs->setFixedWidth(240);
    m_mapTree = new CDeviceTreeView(m_tabs);
    m_mapTree->header()->hide();
    m_mapTree->setModel(m_model);
    m_mapTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_channelTree = new CDeviceTreeView(m_tabs);
    m_channelTree->header()->hide();
    m_channelTree->setModel(devices.tree(ModelNo::DeviceTree));
    m_channelTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_channelTree->expandAll();
    m_tabs->addTab(m_mapTree, tr("Maps"));
    m_tabs->addTab(m_channelTree, tr("All Channels"));
    m_showPreview = new QCheckBox(tr("Show Preview When Alarm"), this);
    m_showPreview->setObjectName(QStringLiteral("checkBoxShowPriviewWhenAlarm"));
    m_showPreview->setChecked(true);
    m_showPreview->hide();

    m_removeAction = new QAction(tr("Remove"), this);
    m_addMapAction = new QAction(tr("Add Map"), this);
    connect(m_removeAction, &QAction::triggered, this, &CEMapWidget::onRemove);
    connect(m_addMapAction, &QAction::triggered, this, &CEMapWidget::onAddMap);

    m_view = new CEMapView(false, &devices, this);
    // Set before loadMapFile() below builds the scenes, whose camera marks use this logic.
    m_view->setLogic(m_logic);
    grid->addWidget(m_tabs, 0, 0, 2, 1);
    grid->addWidget(m_view, 0, 1, 2, 1);

    connect(m_mapTree, &CDeviceTreeView::leftClicked, this, &CEMapWidget::onViewItemLClicked);
    connect(m_mapTree, &CDeviceTreeView::rightClicked, this, &CEMapWidget::onViewItemRClicked);
    connect(m_mapTree, &CDeviceTreeView::triggerBackContext, this, &CEMapWidget::onTriggerTreeBackContex);
    connect(m_channelTree, &CDeviceTreeView::dragStart, this, &CEMapWidget::onChannelDraged);
    // The view has this signal for a QString and for a void pointer, so the form has to be picked.
    connect(m_view, qOverload<QString>(&CEMapView::itemDoubleClicked), this, &CEMapWidget::onViewItemDoubleClicked);
    connect(m_view, &CEMapView::itemRemove, this, &CEMapWidget::onItemRemove);
    connect(m_view, &CEMapView::addMap, this, qOverload<QString, QString, QString, QPoint>(&CEMapWidget::onMapAdded));
    connect(m_view, &CEMapView::addItem, this, &CEMapWidget::onItemAdded);
    connect(m_view, &CEMapView::mapChanged, this, &CEMapWidget::onMapChanged);

    // The map file lives with the user's settings (data/users/<name>, also for a cloud
    // account); before a login there is no user and so no file.
    const QString userFolder = CAppPaths::loggedInSettingsFolder();
    // Without a user both paths stay empty: loadMapFile() then reads no file, and no picture
    // folder is made at the end.
    if (!userFolder.isEmpty()) {
        m_mapFile = userFolder + QStringLiteral("/map.xml");
        m_pictureFolder = userFolder + QStringLiteral("/maps");
    }
    m_document = std::make_unique<CMapDocument>(m_mapFile, m_pictureFolder);
    loadMapFile(m_mapFile);
    m_mapTree->expandAll();

    // A null logic is allowed: the maps still work, only notices of alarms, device updates and
    // device removals do not arrive.
    if (m_logic) {
        connect(m_logic->notifier(), &CLogicSignals::alarmInfo, this, &CEMapWidget::onEmapAlarm);
        connect(m_logic->notifier(), &CLogicSignals::updateDeviceInfo, this, &CEMapWidget::onUpdateDeviceInfo);
        connect(m_logic->notifier(), &CLogicSignals::deviceRemoved, this, &CEMapWidget::onDeviceRemoved);
    }
    // Giving this widget as the context ends the connection with it, so the lambda cannot run on a
    // deleted widget if the trees live longer.
    connect(&devices, &CDeviceTrees::channelNamesChanged, this,
            [this](long device) { relabelDevice(static_cast<int>(device)); });
    if (!m_pictureFolder.isEmpty())
        QDir().mkpath(m_pictureFolder);
}

// The id "12_3" is split into device 12 and channel 3. The title comes from the device trees and
// not from the map file, so it follows a rename.
QString CEMapWidget::cameraText(const QString& cameraId) const
{
    int device = 0;
    int channel = 0;
    CMapDocument::parseCameraId(cameraId, &device, &channel);
    return m_devices.cameraTitle(device, channel);
}

CEMapWidget::~CEMapWidget()
{
    // The scenes point into the document: they go first.
    m_view->setMapsElement(nullptr);
}

// Only rows that stand for one camera give a payload: a channel, or a device marked as
// single-channel, which counts as its channel 0, so such a device 7 gives 7 and 0. All else gives
// null. The payload is the caller's to hand on or delete.
MyMimeData* CEMapWidget::channelPayload(const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    const int kind = index.data(ItemRole::Kind).toInt();
    // A channel row keeps its device under OwnerDevice and its own number under Id; a device row
    // has the device number under Id.
    if (kind == NodeKind::Channel)
        return MyMimeData::forCamera(index.data(ItemRole::OwnerDevice).toInt(), index.data(ItemRole::Id).toInt());
    if (kind == NodeKind::Device && index.data(ItemRole::SingleChannel).toInt() == 1)
        return MyMimeData::forCamera(index.data(ItemRole::Id).toInt(), 0);
    return nullptr;
}

// Works on the file alone and uses neither the open document nor the view; without a logged-in
// user nothing happens.
void CEMapWidget::removeDeviceFromMapFile(int device)
{
    const QString userFolder = CAppPaths::loggedInSettingsFolder();
    if (!userFolder.isEmpty())
        CMapDocument::removeCamerasFromFile(userFolder + QStringLiteral("/map.xml"),
                                            userFolder + QStringLiteral("/maps"), device);
}

// Change signals end here. During a batch only a note is kept, and the method that set m_batch
// calls writeDocument() afterwards.
void CEMapWidget::save()
{
    if (m_batch)
        m_batchChanged = true;
    else
        writeDocument();
}

void CEMapWidget::writeDocument()
{
    // A change the file did not take is gone at the next start: the operator hears of it now.
    // A damaged file takes no changes and is never written.
    if (m_document->isUsable() && !m_document->save())
        FancyMessageBox::showMessage(tr("The map file cannot be saved!"));
}

// Order matters: the scenes go before the document they point into, and the tree is built last. An
// empty path leaves a document with nothing loaded. A failed load is not reported here;
// addMapFrom() asks isUsable() when a map is to be added.
void CEMapWidget::loadMapFile(const QString& path)
{
    m_model->removeRows(0, m_model->rowCount());
    // The scenes and items point into the document that goes now.
    m_view->setMapsElement(nullptr);
    m_document = std::make_unique<CMapDocument>(path, m_pictureFolder);
    if (!path.isEmpty())
        m_document->load();
    buildMapTree();
}

void CEMapWidget::buildMapTree()
{
    // Id and centre are read before setMapsElement(), which deletes the shown scene.
    const QString shownId = m_view->shownScene() ? m_view->shownScene()->sceneId() : QString();
    const QPoint centre = m_view->center();
    m_view->setMapsElement(m_document.get());
    if (!shownId.isEmpty())
        m_view->switchMapScene(shownId, centre);
    rebuildTree();
}

// Makes a loose entry that the caller must append, as the model owns it only from then on.
// ItemRole::Name holds the element's id, not its name; the visible text is the map's name, the
// camera's title or, for other elements, the id.
QStandardItem* CEMapWidget::makeEntry(const tinyxml2::XMLElement* element, bool topLevel) const
{
    auto* entry = new QStandardItem;
    entry->setEditable(false);
    const QString id = CMapDocument::text(element, "id");
    const QString name = QString::fromUtf8(element->Name());
    entry->setData(id, ItemRole::Name);
    if (name == kMapKind) {
        const QString mapName = CMapDocument::text(element, "name");
        entry->setText(mapName);
        entry->setIcon(SkinIcon("/icons/map.png"));
        entry->setData(kMapKind, ItemRole::Kind);
        // A top-level map lies on no other map, so it gets neither a position nor a MapName.
        if (topLevel)
            return entry;
        entry->setData(mapName, ItemRole::MapName);
    } else if (name == kCameraKind) {
        entry->setText(cameraText(id));
        entry->setIcon(SkinIcon("/icons/IPC_Connected.png"));
        entry->setData(kCameraKind, ItemRole::Kind);
    } else {
        entry->setText(id);
        if (name == QLatin1String("Device"))
            entry->setIcon(SkinIcon("/icons/DVR_Connected.png"));
        entry->setData(name, ItemRole::Kind);
    }
    // Where the mark sits on the parent map; onViewItemLClicked() centres the view on it.
    const QPoint pos = CMapDocument::parsePos(element->Attribute("pos"));
    entry->setData(pos.x(), ItemRole::MapPosX);
    entry->setData(pos.y(), ItemRole::MapPosY);
    return entry;
}

// Follows the order of the document and goes down into each nested map. An element without an id
// is left out with everything below it, since the entries are found, selected and removed by id.
void CEMapWidget::appendMapChildren(tinyxml2::XMLElement* map, QStandardItem* entry)
{
    for (tinyxml2::XMLElement* child = map->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (!child->Attribute("id"))
            continue;
        QStandardItem* childEntry = makeEntry(child, false);
        entry->appendRow(childEntry);
        if (std::strcmp(child->Name(), "Map") == 0)
            appendMapChildren(child, childEntry);
    }
}

// Searches all top-level entries first, then their children, and with `deep` the level below those
// too, so a top-level map wins over a lower entry with the same id. Null when nothing matches.
QStandardItem* CEMapWidget::findEntry(const QString& id, bool deep) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* top = m_model->item(row);
        if (top->data(ItemRole::Name).toString() == id)
            return top;
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* top = m_model->item(row);
        for (int child = 0; child < top->rowCount(); ++child) {
            QStandardItem* entry = top->child(child);
            if (entry->data(ItemRole::Name).toString() == id)
                return entry;
            if (!deep)
                continue;
            for (int below = 0; below < entry->rowCount(); ++below)
                if (entry->child(below)->data(ItemRole::Name).toString() == id)
                    return entry->child(below);
        }
    }
    return nullptr;
}

void CEMapWidget::onViewItemLClicked(const QModelIndex& index)
{
    // Stored even when invalid: that clears the selection, and onRemove() then does nothing.
    m_selected = index;
    if (!index.isValid())
        return;
    // A map entry, nested or not, opens its own scene; the other entries open the map they lie on.
    if (index.data(ItemRole::Kind).toString() == kMapKind) {
        m_view->selectMap(index.data(ItemRole::Name).toString());
        return;
    }
    const QModelIndex parent = index.parent();
    if (!parent.isValid())
        return;
    // Gives false when that map is already shown, which is no reason to stop: the centring below
    // is wanted either way.
    m_view->selectMap(parent.data(ItemRole::Name).toString());
    m_view->centerAt(index.data(ItemRole::MapPosX).toInt(), index.data(ItemRole::MapPosY).toInt());
}

void CEMapWidget::onViewItemRClicked(const QModelIndex& index)
{
    // Selects first, so that Remove acts on the row under the cursor and not on an earlier
    // selection.
    onViewItemLClicked(index);
    QMenu menu(this);
    menu.addAction(m_removeAction);
    menu.exec(QCursor::pos());
}

void CEMapWidget::onTriggerTreeBackContex()
{
    QMenu menu(this);
    menu.addAction(m_addMapAction);
    menu.exec(QCursor::pos());
}

// For an id without a scene, such as a camera's, selectMap() does nothing, but the tree entry is
// still selected.
void CEMapWidget::onViewItemDoubleClicked(QString id)
{
    m_view->selectMap(id);
    if (QStandardItem* entry = findEntry(id, false))
        m_mapTree->selectIndex(entry->index());
}

void CEMapWidget::onUpdateMap(QString path)
{
    loadMapFile(path);
}

// Collects the matches first and removes them afterwards. Persistent indexes are needed because a
// removal shifts the rows behind it: with matches in rows 2 and 4 of one parent, the second stands
// in row 3 once the first is gone.
void CEMapWidget::removeTreeEntries(const QString& id)
{
    QList<QStandardItem*> pending;
    for (int row = 0; row < m_model->rowCount(); ++row)
        pending.append(m_model->item(row));
    QList<QPersistentModelIndex> doomed;
    while (!pending.isEmpty()) {
        QStandardItem* entry = pending.takeLast();
        if (entry->data(ItemRole::Name).toString() == id) {
            doomed.append(entry->index());
            // Its children go with its row, so they need not be searched.
            continue;
        }
        for (int child = 0; child < entry->rowCount(); ++child)
            pending.append(entry->child(child));
    }
    for (const QPersistentModelIndex& index : doomed)
        if (index.isValid())
            m_model->removeRow(index.row(), index.parent());
}

// Reached from the view for cameras and maps alike. During onRemove() and onDeviceRemoved() the
// save() here only takes a note.
void CEMapWidget::onItemRemove(QString id)
{
    removeTreeEntries(id);
    save();
}

void CEMapWidget::onRemove()
{
    if (!m_selected.isValid())
        return;
    const QModelIndex selected = m_selected;
    const QString id = selected.data(ItemRole::Name).toString();
    if (selected.data(ItemRole::Kind).toString() == kMapKind) {
        // A map takes its pictures, its cameras and its sub-maps with it: the operator confirms.
        const int answer = CMessageBox::question(
            this, tr("Remove"),
            tr("Remove the map \"%1\" with its cameras and sub-maps?").arg(selected.data().toString()), tr("Yes"),
            tr("No"));
        // 0 is the first button, Yes; any other answer keeps the map.
        if (answer != 0)
            return;
    }
    // Each removed item comes back through onItemRemove() into save(); the batch turns these into
    // the one write below.
    m_batch = true;
    if (selected.parent().isValid()) {
        // Taken before the removal: onItemRemove() deletes the row on the way, and its parent
        // could no longer be asked for afterwards.
        m_selected = selected.parent();
        // Works by id on every scene, so the item goes from all maps that hold it, not only from
        // the one it was selected under.
        m_view->removeItemFromMaps(id);
    } else {
        m_view->removeMap(id);
    }
    m_batch = false;
    writeDocument();
    // Builds scenes and tree from what the file now holds, so after a failed write the operator
    // sees the saved state and not a removal that was lost.
    loadMapFile(m_mapFile);
}

void CEMapWidget::onAddMap()
{
    const QString path = CEditMapSources::choosePicture(this);
    if (path.isEmpty())
        return;
    CEditMapSources dialog;
    connect(&dialog, &CEditMapSources::addMap, this, qOverload<QString, QString>(&CEMapWidget::onMapAdded));
    dialog.setPicturePath(path);
    dialog.exec();
}

// From the tree's background menu: an empty parent id makes a top-level map, for which the
// position does not matter.
void CEMapWidget::onMapAdded(QString path, QString name)
{
    addMapFrom(QString(), path, name, QPoint(0, 0));
}

// From the view's menu: the new map becomes a sub-map of parentId, placed at pos in the parent's
// scene coordinates.
void CEMapWidget::onMapAdded(QString parentId, QString path, QString name, QPoint pos)
{
    addMapFrom(parentId, path, name, pos);
}

QString CEMapWidget::refusalText() const
{
    const QString file = QDir::toNativeSeparators(m_mapFile);
    switch (m_document->state()) {
    case CMapDocument::State::Usable:
        break;
    case CMapDocument::State::Link:
        return tr("The map file %1 is a link; maps are neither read from it nor saved through it").arg(file);
    case CMapDocument::State::NotRegular:
        return tr("The map file %1 is not a regular file; maps are neither read from it nor saved to it").arg(file);
    case CMapDocument::State::Unreadable:
        return tr("The map file %1 cannot be read").arg(file);
    case CMapDocument::State::Damaged:
        break;
    }
    return tr("The map file %1 is damaged").arg(file);
}

// Both ways of adding a map end here. The picture is checked and the document takes the map before
// the new scene and entry are made, so a refused picture leaves view and tree without a half-added
// map.
void CEMapWidget::addMapFrom(const QString& parentId, const QString& path, const QString& name, QPoint pos)
{
    // The operator may have put the file right since it was read: it is read again before it
    // is refused.
    if (!m_document->isUsable())
        loadMapFile(m_mapFile);
    if (!m_document->isUsable()) {
        FancyMessageBox::showMessage(refusalText());
        return;
    }
    // Only a regular file that Qt reads as a picture is copied (a FIFO would block the reader),
    // and only once it has decoded whole: a picture whose header is fine but whose body is not
    // would otherwise become a blank map. Its size is checked before it is decoded.
    QImageReader reader(path);
    // isFile() is tested first, so canRead() is not called for anything else.
    if (!QFileInfo(path).isFile() || !reader.canRead()) {
        FancyMessageBox::showMessage(tr("The picture cannot be read!"));
        return;
    }
    // Asked while the reader still stands at the start of the picture; read() moves it on.
    const QString format = QString::fromLatin1(reader.format());
    // Widened before multiplying: 50000 x 50000 is 2,500,000,000 and would overflow a 32-bit int.
    const auto tooLarge = [](const QSize& size) {
        return static_cast<qint64>(size.width()) * size.height() > kMaxMapPixels;
    };
    const QSize announced = reader.size();
    // Some formats do not tell their size in advance. size() is then invalid, and the check after
    // decoding has to catch a picture that is too large.
    if (announced.isValid() && tooLarge(announced)) {
        FancyMessageBox::showMessage(
            tr("The picture is too large (%1 x %2 pixels); a map may have at most %3 million pixels!")
                .arg(announced.width())
                .arg(announced.height())
                .arg(kMaxMapPixels / 1000000));
        return;
    }
    // Four bytes a pixel, turned into mebibytes and rounded down: 50 million pixels would give
    // 190. The limit is static in QImageReader, so it stays in force for every reader of the
    // process.
    reader.setAllocationLimit(static_cast<int>(kMaxMapPixels * 4 / (1024 * 1024)));
    QImage decoded;
    // The decoded image only serves as a test and is dropped at the end; addMap() receives the
    // path.
    if (!reader.read(&decoded) || decoded.isNull() || tooLarge(decoded.size())) {
        FancyMessageBox::showMessage(tr("The picture cannot be read!"));
        return;
    }
    // The element belongs to the document; it is used only after the result Added.
    tinyxml2::XMLElement* created = nullptr;
    const CMapDocument::AddResult result = m_document->addMap(parentId, path, name, pos, format, &created);
    switch (result) {
    case CMapDocument::AddResult::Added:
        break;
    case CMapDocument::AddResult::Damaged:
        FancyMessageBox::showMessage(refusalText());
        return;
    case CMapDocument::AddResult::SaveFailed:
        FancyMessageBox::showMessage(tr("The map file cannot be saved!"));
        return;
    case CMapDocument::AddResult::BadName:
    case CMapDocument::AddResult::CopyFailed:
    case CMapDocument::AddResult::NoParent:
        FancyMessageBox::showMessage(tr("FileName Error or File is Exist!"));
        return;
    }

    QStandardItem* parentEntry = nullptr;
    if (!parentId.isEmpty()) {
        // The parent's scene is loaded again so that it takes in the new sub-map, but it is not
        // shown; the new map's own scene comes next and is.
        m_view->setMapScene(m_document->findTopMap(parentId), false, false);
        parentEntry = findEntry(parentId, false);
    }
    // bNew is false because addMap() has already put the element into the document.
    m_view->setMapScene(created, false, true);

    // Adding this one entry spares a rebuild and keeps the rest of the tree as it stands.
    auto* entry = new QStandardItem(name);
    entry->setEditable(false);
    entry->setIcon(SkinIcon("/icons/map.png"));
    entry->setData(CMapDocument::text(created, "id"), ItemRole::Name);
    entry->setData(kMapKind, ItemRole::Kind);
    if (parentEntry)
        parentEntry->appendRow(entry);
    else
        m_model->appendRow(entry);
    m_mapTree->selectIndex(entry->index());
}

// Only top-level rows are compared, so with a sub-map shown the selection stays as it is.
void CEMapWidget::selectShownMapEntry()
{
    CMapScene* shown = m_view->shownScene();
    if (!shown)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* top = m_model->item(row);
        if (top->data(ItemRole::Name).toString() == shown->sceneId()) {
            m_mapTree->selectIndex(top->index());
            return;
        }
    }
}

// dropEvent() sends mapChanged before addItem, so the save has already been asked for and only the
// tree is filled here.
void CEMapWidget::onItemAdded(QString mapId, QString cameraId, QPoint pos)
{
    selectShownMapEntry();
    QStandardItem* mapEntry = findEntry(mapId, false);
    if (!mapEntry)
        return;
    auto* entry = new QStandardItem(cameraText(cameraId));
    entry->setEditable(false);
    entry->setIcon(SkinIcon("/icons/IPC_Connected.png"));
    entry->setData(cameraId, ItemRole::Name);
    entry->setData(kCameraKind, ItemRole::Kind);
    // A later click on the entry centres the view on this position.
    entry->setData(pos.x(), ItemRole::MapPosX);
    entry->setData(pos.y(), ItemRole::MapPosY);
    mapEntry->appendRow(entry);
}

void CEMapWidget::onChannelDraged(const QModelIndex& index)
{
    // exec() below runs an event loop, so alarms can arrive during the drag. onEmapAlarm() reads
    // this flag and drops starts, which could otherwise switch or move the map under the cursor.
    m_dragging = true;
    if (MyMimeData* payload = channelPayload(index)) {
        // Qt may delete the drag itself while exec() runs; the QPointer then reads null and
        // deleteLater() is skipped. setMimeData() takes over the payload.
        QPointer<QDrag> drag = new QDrag(this);
        drag->setMimeData(payload);
        drag->exec(Qt::MoveAction);
        if (drag)
            drag->deleteLater();
    }
    m_dragging = false;
}

void CEMapWidget::onMapChanged()
{
    save();
}

void CEMapWidget::onEmapAlarm(Pelk_LogInfo info)
{
    const int status = AlarmState::starts(info.Status) ? 1 : 0;
    // A start that arrives during a channel drag is dropped; an end still stops its mark.
    if (m_dragging && status == 1)
        return;
    // Builds the id that the camera marks carry: device 12 and channel 3 give "12_3". The view
    // ignores a start whose SubLogType is -1.
    m_view->on_emapAlarm(QStringLiteral("%1_%2").arg(info.DeviceID).arg(info.ChannelID), info.SubLogType, status);
}

void CEMapWidget::onUpdateDeviceInfo(Pelk_DeviceInfo info)
{
    relabelDevice(info.ID);
}

// Renews the title in the tree entry and on the marks of every scene that has the camera. Nothing
// is saved, as titles are worked out afresh whenever entries are made.
void CEMapWidget::relabelDevice(int deviceId)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* top = m_model->item(row);
        for (int child = 0; child < top->rowCount(); ++child) {
            QStandardItem* entry = top->child(child);
            const QString id = entry->data(ItemRole::Name).toString();
            int device = 0;
            int channel = 0;
            // The parse is tested first: for an id that is no camera's, `device` means nothing.
            if (!CMapDocument::parseCameraId(id, &device, &channel) || device != deviceId)
                continue;
            const QString text = cameraText(id);
            entry->setText(text);
            m_view->renameItemOnMaps(id, text);
        }
    }
}

void CEMapWidget::onDeviceRemoved(Pelk_DeviceInfo info)
{
    // All rows are replaced below, so the selection is dropped.
    m_selected = QModelIndex();
    // Channels count from 0: 4 analog and 16 digital ones make 20, so the ids run from _0 to _19.
    // Without a login the number is raised to at least 64: 20 becomes 64, while 80 stays 80.
    int channels = info.AnalogChan + info.DigitalChan;
    // A device that is not logged in may not know its channels yet.
    if (info.loginHandle <= 0)
        channels = std::max(channels, 64);
    m_batch = true;
    // Cleared first, because onRemove() can leave it set: it writes without looking at this note.
    m_batchChanged = false;
    for (int channel = 0; channel < channels; ++channel)
        m_view->removeItemFromMaps(QStringLiteral("%1_%2").arg(info.ID).arg(channel));
    m_batch = false;
    // A device with no camera on the maps leaves the file as it is.
    if (m_batchChanged)
        writeDocument();
    // The scenes already match the saved document: only the tree is built again, which spares
    // decoding every map picture a second time.
    rebuildTree();
}

// Renews only the tree; document and scenes stay. Maps without an id are left out, as
// setMapScene() gives them no scene either, and without a maps element the tree stays empty.
void CEMapWidget::rebuildTree()
{
    m_model->removeRows(0, m_model->rowCount());
    tinyxml2::XMLElement* maps = m_document->maps();
    if (!maps)
        return;
    for (tinyxml2::XMLElement* map = maps->FirstChildElement("Map"); map; map = map->NextSiblingElement("Map")) {
        if (!map->Attribute("id"))
            continue;
        QStandardItem* entry = makeEntry(map, true);
        m_model->appendRow(entry);
        appendMapChildren(map, entry);
    }
}
