/*
 * Shows one map scene at a time out of those kept in m_scenes by map id, and keeps zoom, centre,
 * slider and thumbnail in step. setMapsElement() fills the scenes from the document through
 * setMapScene(), and showScene() puts one on screen. Zoom requests move the slider, whose
 * valueChanged signal leads to on_zoomChanged(). Camera drops, removals and new sub-maps go out as
 * signals, on which CEMapWidget saves and updates its tree. m_shown and m_picture point to a scene
 * and into it, so clearShown() must run before the shown scene is deleted.
 */
#include "emap/CEMapView.h"

#include "emap/CEditMapSources.h"
#include "emap/CMapDocument.h"
#include "emap/CMapLabelItem.h"
#include "emap/CMapScene.h"
#include "emap/CThumbnail.h"
#include "emap/ContralPanel.h"
#include "emap/EmapLog.h"
#include "widgets/FancyMessageBox.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QResizeEvent>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <cstring>

Q_LOGGING_CATEGORY(lcEmap, "orvane.emap")

namespace {
// One slider step multiplies the scale by this; step 50 is natural size, see scaleFactor().
constexpr double kZoomStep = 1.125;
// In scene units, not screen pixels: at step 56, a scale of about 2, one press moves the picture
// about 100 pixels on screen.
constexpr int kPanStep = 50;
} // namespace

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stays outside the unnamed
// one above.
static void InitEmapResources()
{
    // The pictures live in OrvaneGui, a static library: nothing else would pull them in.
    Q_INIT_RESOURCE(emap);
}

CEMapView::CEMapView(bool editMode, const CDeviceTrees* cameras, QWidget* parent)
    : QGraphicsView(parent), m_editMode(editMode), m_cameras(cameras)
{
    InitEmapResources();

    m_editButton = new QToolButton(this);
    m_editButton->setObjectName(QStringLiteral("CommonToolButton"));
    // At least 150 wide, wider where a translation needs it ("Bearbeitungsmodus öffnen").
    m_editButton->setMinimumWidth(150);
    m_editButton->setFixedHeight(25);
    m_editButton->setCheckable(true);
    // setChecked() does not emit clicked(), so onEdit() can call setEditButton() without being
    // started again by it.
    setEditButton(false);
    connect(m_editButton, &QToolButton::clicked, this, &CEMapView::onEdit);
    auto* bottom = new QHBoxLayout(this);
    bottom->setContentsMargins(10, 0, 0, 30);
    bottom->addWidget(m_editButton, 0, Qt::AlignLeft | Qt::AlignBottom);

    setMouseTracking(true);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setStyleSheet(QStringLiteral("QGraphicsView{border-top:1px solid rgb(176, 176, 176);}"));

    m_panelHost = new QWidget(this);
    m_panel = new ContralPanel(m_panelHost);
    m_panelHost->setFixedSize(m_panel->size());
    m_panelHost->move(10, 10);
    m_thumbnail = new CThumbnail(this);

    // 50 equals the initial m_zoom, so slider and view agree from the start. Both are set before
    // valueChanged is connected, so neither runs on_zoomChanged().
    m_panel->slider->setRange(1, 100);
    m_panel->slider->setValue(50);

    m_addMapAction = new QAction(tr("Add Map"), this);
    connect(m_addMapAction, &QAction::triggered, this, &CEMapView::onAddMap);

    connect(m_panel->up, &QToolButton::clicked, this, &CEMapView::on_moveCenterUp);
    connect(m_panel->right, &QToolButton::clicked, this, &CEMapView::on_moveCenterRight);
    connect(m_panel->down, &QToolButton::clicked, this, &CEMapView::on_moveCenterDown);
    connect(m_panel->left, &QToolButton::clicked, this, &CEMapView::on_moveCenterLeft);
    connect(m_panel->larger, &QToolButton::clicked, this, &CEMapView::on_zoomLarger);
    connect(m_panel->smaller, &QToolButton::clicked, this, &CEMapView::on_zoomSmaller);
    connect(m_panel->slider, &QSlider::valueChanged, this, &CEMapView::on_zoomChanged);
    connect(m_thumbnail, &CThumbnail::translateto, this, &CEMapView::translateto);
}

CEMapView::~CEMapView()
{
    // The scenes are children of the view; the view must not show one while they go.
    setScene(nullptr);
}

void CEMapView::setEditButton(bool checked)
{
    m_editButton->setChecked(checked);
    m_editButton->setText(checked ? tr("Cancel the editor") : tr("Enter the edit mode"));
}

// A power of the distance from step 50: 50 gives 1, 51 gives 1.125, 49 about 0.89, and the ends 1
// and 100 give about 0.003 and 361.
double CEMapView::scaleFactor() const
{
    return std::pow(kZoomStep, m_zoom - 50);
}

// The thumbnail gets the scaled picture width as a multiple of the view width: a picture 2000 wide
// at step 50 in a view 1000 wide gives 2.
void CEMapView::updateThumbnailZoom()
{
    // A view of no width gives no ratio; the thumbnail keeps the last one.
    if (m_picture && width() > 0)
        m_thumbnail->scaled(m_picture->width() * scaleFactor() / width());
}

void CEMapView::moveCenter(int dx, int dy)
{
    m_center += QPoint(dx, dy);
    centerOn(m_center);
    m_thumbnail->translate(m_center);
    m_thumbnail->update();
}

// The arrows name the way the picture travels: moving the centre 50 units down the scene makes the
// picture slide up.
void CEMapView::on_moveCenterUp()
{
    moveCenter(0, kPanStep);
}

void CEMapView::on_moveCenterDown()
{
    moveCenter(0, -kPanStep);
}

void CEMapView::on_moveCenterLeft()
{
    moveCenter(kPanStep, 0);
}

void CEMapView::on_moveCenterRight()
{
    moveCenter(-kPanStep, 0);
}

// Takes an absolute centre from the thumbnail, where moveCenter() takes a shift, and stores it so
// that later pans and resizes go on from there.
void CEMapView::translateto(QPoint point)
{
    m_center = point;
    centerOn(m_center);
    m_thumbnail->translate(m_center);
    m_thumbnail->update();
}

void CEMapView::centerAt(const QPoint& point)
{
    centerOn(point);
    m_thumbnail->translate(point);
    m_thumbnail->update();
}

// Goes through the slider, which clamps to 1 to 100 and signals only a real change: at 100,
// setValue(101) stays 100 and nothing runs.
void CEMapView::on_zoomLarger()
{
    m_panel->slider->setValue(static_cast<int>(m_zoom) + 1);
}

void CEMapView::on_zoomSmaller()
{
    m_panel->slider->setValue(static_cast<int>(m_zoom) - 1);
}

void CEMapView::on_zoomChanged(int value)
{
    if (value == m_zoom || value < 1 || value > 100 || !m_picture)
        return;
    // Set first, because scaleFactor() reads m_zoom, here and in updateThumbnailZoom().
    m_zoom = value;
    // Set from the zoom itself rather than multiplied step by step, so no rounding accumulates.
    setTransform(QTransform::fromScale(scaleFactor(), scaleFactor()));
    updateThumbnailZoom();
    m_thumbnail->translate(m_center);
    m_thumbnail->update();
    emit zoomChanged(value);
}

// With m_zoom at 50, an angleDelta of 120 is 15 degrees and gives 49; -120 gives 51. The base
// class is not called, so the wheel zooms without scrolling as well.
void CEMapView::wheelEvent(QWheelEvent* event)
{
    // Eighths of a degree; one notch (15 degrees) is one slider step, away from the operator
    // zooming out.
    const double value = m_zoom - event->angleDelta().y() * 0.125 / 15;
    m_panel->slider->setValue(static_cast<int>(value));
    event->accept();
}

void CEMapView::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->position().toPoint();
    QGraphicsView::mousePressEvent(event);
}

void CEMapView::mouseReleaseEvent(QMouseEvent* event)
{
    QGraphicsView::mouseReleaseEvent(event);
    const QPoint release = event->position().toPoint();
    m_center += m_pressPos - release;
    m_thumbnail->translate(m_center);
    m_thumbnail->update();
    // Only a top-level map offers the menu, so a sub-map gets no sub-maps of its own this way.
    // m_contextPos keeps the click in view coordinates until onMapAdded() turns it into a place on
    // the map.
    if (event->button() == Qt::RightButton && m_shown && !m_shown->isSubMap()) {
        m_contextPos = release;
        QMenu menu(this);
        menu.addAction(m_addMapAction);
        menu.exec(QCursor::pos());
    }
}

void CEMapView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    const int w = event->size().width();
    const int h = event->size().height();
    // A view of no width or height gives no ratio and no zoom: the thumbnail keeps its last ones.
    if (w <= 0 || h <= 0)
        return;
    m_thumbnail->setAspectRatio(static_cast<double>(h) / w);
    // Bottom right corner: in a view of 800 x 600 a thumbnail of 200 x 150 goes to 600, 450.
    m_thumbnail->move(w - m_thumbnail->width(), h - m_thumbnail->height());
    // A resize alone would leave another scene point in the middle, so the stored centre is
    // applied again.
    centerOn(m_center);
    m_thumbnail->translate(m_center);
    if (m_picture)
        m_thumbnail->scaled(m_picture->width() * scaleFactor() / w);
    m_thumbnail->translate(m_center);
}

void CEMapView::onEdit(bool edit)
{
    if (!m_shown) {
        // The click has already toggled the button, so with no map shown it is set back, and
        // m_editMode stays as it was.
        setEditButton(false);
        return;
    }
    m_editMode = edit;
    setEditButton(edit);
    if (!edit && m_document)
        m_document->save();
    m_shown->setEditable(edit);
}

void CEMapView::onAddMap()
{
    const QString path = CEditMapSources::choosePicture(this);
    if (path.isEmpty())
        return;
    CEditMapSources dialog;
    dialog.setPicturePath(path);
    connect(&dialog, &CEditMapSources::addMap, this, &CEMapView::onMapAdded);
    dialog.exec();
}

// Creates nothing itself: it sends the parent map's id and the clicked spot in scene coordinates,
// and CEMapWidget::addMapFrom() adds the map and calls back into setMapScene().
void CEMapView::onMapAdded(QString path, QString name)
{
    if (m_shown)
        emit addMap(m_shown->sceneId(), path, name, mapToScene(m_contextPos).toPoint());
}

// The scene must not be null. A null centre, and 0, 0 counts as one, means the middle of the
// picture: 800 x 600 gives 400, 300.
void CEMapView::showScene(CMapScene* scene, QPointF center)
{
    setScene(scene);
    m_shown = scene;
    // The pixmap belongs to the scene. An empty one becomes a null pointer here, which the zoom
    // and thumbnail code tests for.
    m_picture = scene->pixmap()->isNull() ? nullptr : scene->pixmap();
    if (center.isNull() && m_picture)
        m_center = QPoint(m_picture->width() / 2, m_picture->height() / 2);
    else
        m_center = center.toPoint();
    centerOn(m_center);
    m_thumbnail->setPicture(m_picture ? *m_picture : QPixmap());
    m_thumbnail->setItems(scene->itemMap());
    updateThumbnailZoom();
    m_thumbnail->translate(m_center);
    m_thumbnail->update();
}

// Lets go of the shown scene and its picture; m_center and m_zoom keep their values.
void CEMapView::clearShown()
{
    setScene(nullptr);
    m_shown = nullptr;
    m_picture = nullptr;
    m_thumbnail->setPicture(QPixmap());
}

// False for an unknown id or the map already shown. A map whose picture cannot be read is still
// shown, with a message, and gives true.
bool CEMapView::selectMap(const QString& id)
{
    CMapScene* target = m_scenes.value(id);
    if (!target || target == m_shown)
        return false;
    if (m_shown) {
        // Leaving a map leaves edit mode, as the button's "cancel" does.
        const bool wasEditing = m_editMode;
        // The old value was taken first, since it decides below whether the document is saved.
        m_editMode = false;
        setEditButton(false);
        m_shown->setEditable(false);
        if (wasEditing && m_document)
            m_document->save();
    }
    showScene(target, QPointF());
    // A picture gone from the maps folder or damaged would leave the operator before an empty
    // area with the cameras floating on it, wondering why.
    if (!m_picture) {
        const tinyxml2::XMLElement* node = target->mapNode();
        FancyMessageBox::showMessage(
            tr("The picture of the map \"%1\" cannot be read: %2")
                .arg(CMapDocument::text(node, "name"), QDir::toNativeSeparators(CMapDocument::text(node, "image"))));
    }
    return true;
}

// Unlike selectMap(), it leaves edit mode alone, saves nothing, gives no message about a missing
// picture and also accepts the scene already shown. Alarms and buildMapTree() use it.
bool CEMapView::switchMapScene(CMapScene* target, QPointF center)
{
    if (!target)
        return false;
    showScene(target, center);
    return true;
}

bool CEMapView::switchMapScene(QString id, QPointF center)
{
    return switchMapScene(m_scenes.value(id), center);
}

// Builds or reloads the scene of one map element. Gives 0 when done and also for a null element,
// -1 for an element without an id or a second one with an id already taken. bNew puts an element
// that has no parent into the document; bset shows the scene at once.
int CEMapView::setMapScene(tinyxml2::XMLElement* nodeInfo, bool bNew, bool bset)
{
    if (!nodeInfo)
        return 0;
    const char* idText = nodeInfo->Attribute("id");
    if (!idText)
        return -1;
    const QString id = QString::fromUtf8(idText);
    const tinyxml2::XMLElement* parent = nodeInfo->Parent() ? nodeInfo->Parent()->ToElement() : nullptr;
    const bool isSubMap = parent && std::strcmp(parent->Name(), "Map") == 0;

    CMapScene* mapScene = m_scenes.value(id);
    // A second map of an id already shown is left out: one id, one scene, one element.
    if (mapScene && mapScene->mapNode() && mapScene->mapNode() != nodeInfo)
        return -1;
    const bool created = !mapScene;
    // A known scene is kept and only loads its picture and items again, so m_shown stays valid if
    // it points here.
    if (created)
        mapScene = new CMapScene(this, m_cameras, m_editMode, isSubMap, m_document);
    mapScene->setSceneId(id);
    // Registered before its items load, so a map nested under the same id finds it taken.
    m_scenes.insert(id, mapScene);
    mapScene->loadPicture(CMapDocument::text(nodeInfo, "image"));
    mapScene->loadMap(nodeInfo);
    // An element with a parent is already in the document; inserting it again would only move it
    // to the end.
    if (bNew && m_document && m_document->maps() && !nodeInfo->Parent())
        m_document->maps()->InsertEndChild(nodeInfo);

    // Connecting a reloaded scene again would deliver each signal twice.
    if (created) {
        connect(mapScene, qOverload<QString>(&CMapScene::itemClicked), this,
                qOverload<QString>(&CEMapView::itemClicked));
        connect(mapScene, qOverload<QString>(&CMapScene::itemDoubleClicked), this,
                qOverload<QString>(&CEMapView::itemDoubleClicked));
        connect(mapScene, qOverload<QString>(&CMapScene::itemRClicked), this,
                qOverload<QString>(&CEMapView::itemRClicked));
        connect(mapScene, qOverload<void*>(&CMapScene::itemClicked), this, qOverload<void*>(&CEMapView::itemClicked));
        connect(mapScene, qOverload<void*>(&CMapScene::itemDoubleClicked), this,
                qOverload<void*>(&CEMapView::itemDoubleClicked));
        connect(mapScene, &CMapScene::itemChanged, this, &CEMapView::mapChanged);
        connect(mapScene, &CMapScene::itemRemove, this, &CEMapView::onSceneItemRemove);
        connect(mapScene, &CMapScene::updateItems, this, &CEMapView::onSceneItemsChanged);
    }
    // A reload also renews the items, so a map already on screen passes its item map to the
    // thumbnail even when it is not shown anew.
    if (bset)
        showScene(mapScene, QPointF());
    else if (mapScene == m_shown)
        m_thumbnail->setItems(mapScene->itemMap());
    return 0;
}

void CEMapView::onSceneItemRemove(QString key)
{
    // A sub-map whose link went has lost its element with it: its scene goes too.
    CMapScene* sub = m_scenes.value(key);
    // For a camera's key there is no scene, and the key is only passed on. The sender is left
    // alone, because deleting a scene inside its own signal would destroy an object that is still
    // running.
    if (sub && sub != sender() && sub->isSubMap()) {
        // Comes before the delete, so that the scene no longer holds the element that is gone.
        sub->forgetMapNode();
        m_scenes.remove(key);
        discardScene(sub);
    }
    emit itemRemove(key);
}

// Every scene is connected here but the thumbnail shows just one, so changes on the others are
// passed over.
void CEMapView::onSceneItemsChanged(QMap<QString, QGraphicsWidget*>& items)
{
    if (sender() == m_shown) {
        m_thumbnail->setItems(items);
        m_thumbnail->update();
    }
}

// Does not touch m_scenes: the caller takes the entry out first.
void CEMapView::discardScene(CMapScene* mapScene)
{
    if (mapScene == m_shown)
        clearShown();
    delete mapScene;
}

// Builds the scenes without showing one; that is left to the caller. The old scenes go first
// because they hold elements of the previous document.
void CEMapView::setMapsElement(CMapDocument* document)
{
    clearScenes(false);
    m_document = document;
    tinyxml2::XMLElement* maps = document ? document->maps() : nullptr;
    if (!maps)
        return;
    for (tinyxml2::XMLElement* map = maps->FirstChildElement("Map"); map; map = map->NextSiblingElement("Map"))
        setMapScene(map, false, false);
}

void CEMapView::clearScenes(bool removeData)
{
    clearShown();
    const QList<CMapScene*> scenes = m_scenes.values();
    // Emptied before the deletes, which work on the copy: a signal raised meanwhile finds no scene
    // under its id and cannot delete one a second time.
    m_scenes.clear();
    for (CMapScene* mapScene : scenes) {
        if (removeData)
            mapScene->deleteMap();
        delete mapScene;
    }
}

// Sub-maps go first: their elements lie inside the parent's, so removing the parent first would
// leave their scenes with freed elements.
void CEMapView::removeMap(const QString& id)
{
    CMapScene* map = m_scenes.value(id);
    if (!map)
        return;
    for (const QString& subId : map->subMapIds()) {
        CMapScene* sub = m_scenes.value(subId);
        if (!sub || sub == map)
            continue;
        sub->deleteMap();
        m_scenes.remove(subId);
        if (sub == m_shown)
            clearShown();
        // Sent once the scene is out of m_scenes, so a receiver asking for this id gets null and
        // not a scene about to be deleted.
        emit itemRemove(subId);
        delete sub;
    }
    if (map == m_shown)
        clearShown();
    map->deleteMap();
    m_scenes.remove(id);
    emit itemRemove(id);
    delete map;
}

void CEMapView::removeItemFromMaps(const QString& id)
{
    // A copy, since removeItem() can change m_scenes through onSceneItemRemove(). The check below
    // compares pointers only and does not reach into a deleted scene.
    const QList<CMapScene*> scenes = m_scenes.values();
    for (CMapScene* mapScene : scenes) {
        // A removal may discard a sub-map's scene on the way.
        if (m_scenes.values().contains(mapScene))
            mapScene->removeItem(id);
    }
}

void CEMapView::renameItemOnMaps(const QString& id, const QString& text)
{
    for (CMapScene* mapScene : std::as_const(m_scenes))
        mapScene->updateItem(id, text);
}

// On false the element remains the caller's, and dropEvent() deletes it.
bool CEMapView::addItemElement(tinyxml2::XMLElement* element, QPoint point)
{
    return m_shown && m_shown->placeItem(element, point.x(), point.y());
}

void CEMapView::dragEnterEvent(QDragEnterEvent* event)
{
    QGraphicsView::dragEnterEvent(event);
}

void CEMapView::dropEvent(QDropEvent* event)
{
    // Tells the drag source that nothing was moved, while accept() still ends the event here.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (!m_editMode) {
        FancyMessageBox::showMessage(tr("Not edit mode are not allowed to drag and drop the device"));
        return;
    }
    if (!event->mimeData()->hasFormat(QStringLiteral("id")) || !m_shown || !m_document)
        return;
    const QString cameraId = QString::fromUtf8(event->mimeData()->data(QStringLiteral("id")));
    // Only a real camera id becomes an element: anything else in the payload writes nothing.
    if (!CMapDocument::parseCameraId(cameraId, nullptr, nullptr))
        return;
    const QPoint point = mapToScene(event->position().toPoint()).toPoint();
    // A camera may be dropped on one map only, so all scenes are searched and not just the shown
    // one.
    for (const CMapScene* mapScene : std::as_const(m_scenes)) {
        if (mapScene->item(cameraId)) {
            FancyMessageBox::showMessage(tr("Channel has been placed!"));
            return;
        }
    }
    // The element belongs to the document's memory but hangs nowhere until it is placed; if that
    // fails, DeleteNode() below frees it.
    tinyxml2::XMLElement* camera = m_document->xml()->NewElement("Camera");
    camera->SetAttribute("id", cameraId.toUtf8().constData());
    camera->SetAttribute("type", "1");
    camera->SetAttribute("direction", "0");
    if (!addItemElement(camera, point)) {
        m_document->xml()->DeleteNode(camera);
        return;
    }
    // mapChanged makes CEMapWidget save; addItem then makes it add the tree entry under the shown
    // map.
    emit mapChanged();
    emit addItem(m_shown->sceneId(), cameraId, point);
}

// Status 0 ends an alarm, any other value starts one. A start is ignored, with 0 as the result, in
// edit mode or when nType is -1; an end is handled in both cases.
int CEMapView::on_emapAlarm(QString sId, int nType, int Status)
{
    if (Status == 0) {
        // An end stops the mark wherever it blinks, whatever the operator did meanwhile.
        for (CMapScene* mapScene : std::as_const(m_scenes)) {
            CMapLabelItem* mark = mapScene->item(sId);
            if (!mark || !mark->isBlinking())
                continue;
            mark->stop(1);
            qCDebug(lcEmap) << "alarm mark" << sId << "stopped";
        }
        return 0;
    }
    if (m_editMode || nType == -1)
        return 0;
    CMapLabelItem* mark = m_shown ? m_shown->item(sId) : nullptr;
    // The view changes maps only while the shown one has no alarm of its own. If it has one and
    // lacks this camera, no mark is started and the result is -1.
    if (!mark && (!m_shown || m_shown->alarmCount() < 1)) {
        // QMap goes through the scenes in order of their ids; the first one with the camera wins.
        for (CMapScene* mapScene : std::as_const(m_scenes)) {
            if (CMapLabelItem* found = mapScene->item(sId)) {
                switchMapScene(mapScene, found->pos());
                mark = found;
                break;
            }
        }
    }
    if (!mark)
        return -1;
    mark->start(0);
    qCDebug(lcEmap) << "alarm mark" << sId << "started";
    // Needed for a mark on the map already shown, which may lie outside the visible part.
    centerAt(mark->pos().toPoint());
    return 0;
}
