/*
 * Shows one scheme as a wall of decoder items and turns drops from the decoder tree into new
 * windows of that scheme. m_mapItems holds one item per device id, and the items work on
 * PreProgramWnd records owned by the scheme, so the scheme must outlive them. setPreProgram has to
 * come before a drop can place something, and detachPreProgram belongs before the scheme is
 * destroyed. Connection reports find their item by device id and recolour it.
 */
#include "tvwall/QTVWallScene.h"

#include "tvwall/CDecoderItem.h"
#include "tvwall/CXmlDecoderPreProgramManager.h"
#include "tvwall/DecoderDragStream.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>

#include <algorithm>

QTVWallScene::QTVWallScene(QObject* parent) : QGraphicsScene(parent)
{
    setBackgroundBrush(Qt::black);
}

QTVWallScene::~QTVWallScene() = default;

QStringList QTVWallScene::mimeTypes() const
{
    return {QString::fromLatin1(DecoderDrag::kMimeType)};
}

void QTVWallScene::setEditStatus(bool edit)
{
    // Kept for the items that setPreProgram builds later.
    m_bEditStatus = edit;
    for (CDecoderItem* item : std::as_const(m_mapItems))
        item->setEditStatus(edit);
}

void QTVWallScene::addDecoderItem(CDecoderItem* item, int decId)
{
    // The id must not be in the map yet: insert would replace the entry and leave the old item on
    // the scene with nothing tracking it. addItem gives the scene ownership.
    addItem(item);
    m_mapItems.insert(decId, item);
    connect(item, &CDecoderItem::doubleClicked, this, &QTVWallScene::doubleClicked);
    connect(item, &CDecoderItem::rightClicked, this, &QTVWallScene::rightClicked);
}

void QTVWallScene::setPreProgram(PreProgram* preProgram)
{
    if (!preProgram)
        return;
    clear();
    m_pPreProgram = preProgram;
    for (const auto& wnd : preProgram->windows) {
        // One item per decoder: a second record of the same decoder (a hand-edited file)
        // would leave an item the map no longer knows, stuck on every later wall.
        if (!wnd || m_mapItems.contains(wnd->devID))
            continue;
        auto* item = new CDecoderItem;
        item->setWnd(wnd.get());
        item->setEditStatus(m_bEditStatus);
        // The connection reports of this decoder may all lie before this wall was built.
        if (m_isConnected && !m_isConnected(wnd->devID))
            item->setColor(CDecoderItem::kDisconnectedColor);
        addDecoderItem(item, wnd->devID);
    }
}

void QTVWallScene::detachPreProgram()
{
    // clear alone keeps m_pPreProgram, and a later drop would then still add to the old scheme.
    clear();
    m_pPreProgram = nullptr;
}

bool QTVWallScene::removeWnd(long decId)
{
    const int id = static_cast<int>(decId);
    CDecoderItem* item = m_mapItems.take(id);
    if (!item)
        return false;
    // removeItem hands ownership back, hence the delete. The item goes before its record is
    // erased, as it was given a pointer to it.
    removeItem(item);
    delete item;
    if (m_pPreProgram) {
        auto& windows = m_pPreProgram->windows;
        // Also removes second records of the same device, which setPreProgram had skipped.
        windows.erase(
            std::remove_if(windows.begin(), windows.end(), [id](const auto& wnd) { return wnd && wnd->devID == id; }),
            windows.end());
    }
    return true;
}

void QTVWallScene::clear()
{
    for (CDecoderItem* item : std::as_const(m_mapItems)) {
        removeItem(item);
        delete item;
    }
    m_mapItems.clear();
}

void QTVWallScene::onDeviceDisconnect(long lDevID)
{
    // A device that is not on this wall gives null, and its report is dropped.
    if (CDecoderItem* item = m_mapItems.value(static_cast<int>(lDevID)))
        item->setColor(CDecoderItem::kDisconnectedColor);
}

void QTVWallScene::onDeviceConnect(long lDevID)
{
    if (CDecoderItem* item = m_mapItems.value(static_cast<int>(lDevID)))
        item->setColor(CDecoderItem::kConnectedColor);
}

void QTVWallScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    QGraphicsScene::dragEnterEvent(event);
    const QMimeData* mime = event->mimeData();
    if (!mime || !mime->hasFormat(mimeTypes().constFirst()))
        return;
    bool complete = false;
    const QList<DecoderDrag::Record> records = DecoderDrag::read(mime->data(mimeTypes().constFirst()), &complete);
    // An early answer from the last record alone; dropEvent checks the records one by one.
    m_bDragAccept =
        complete && !records.isEmpty() && records.last().intRole(ItemRole::TreeDeviceType) == kDecoderDeviceType;
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void QTVWallScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    if (m_bDragAccept) {
        // The base class refuses a move over empty wall, where no item takes the drop.
        event->accept();
        return;
    }
    QGraphicsScene::dragMoveEvent(event);
}

void QTVWallScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    if (!m_bEditStatus) {
        FancyMessageBox::showMessage(tr("Not Edit Status!"));
        return;
    }
    const QMimeData* mime = event->mimeData();
    if (!m_pPreProgram || !mime || mimeTypes().isEmpty() || !mime->hasFormat(mimeTypes().constFirst()))
        return;
    bool complete = false;
    const QList<DecoderDrag::Record> records = DecoderDrag::read(mime->data(mimeTypes().constFirst()), &complete);
    if (!complete) {
        // A damaged stream is no drag of ours: nothing of it is placed.
        event->ignore();
        return;
    }
    const auto finish = [&] {
        // Reporting a move would make an item view remove the dragged rows from its model, so the
        // action is set to ignore while the event itself is accepted.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        QGraphicsScene::dropEvent(event);
    };
    if (records.isEmpty()) {
        finish();
        return;
    }
    // Records are placed one by one, so a refused one ends the drop while those placed before it
    // stay.
    for (const DecoderDrag::Record& record : records) {
        if (record.intRole(ItemRole::TreeDeviceType) != kDecoderDeviceType) {
            event->ignore();
            QGraphicsScene::dropEvent(event);
            return;
        }
        const int decId = record.idRole(ItemRole::Id);
        if (m_mapItems.contains(decId) || record.intRole(ItemRole::ModelNumber) != ModelNo::DecoderTree) {
            event->ignore();
            return;
        }
        auto* item = new CDecoderItem(record.textRole(ItemRole::Name));
        auto wnd = std::make_unique<PreProgramWnd>();
        wnd->devID = decId;
        wnd->name = record.textRole(ItemRole::Name);
        // Placed inside the wall: an item across the border could never be moved again, as
        // every move step that still crosses it is refused.
        const int width = static_cast<int>(item->itemWidth());
        const int height = static_cast<int>(item->itemHeight());
        // If the wall were 1000 wide, a 100-wide item dropped at x 950 would get left 900 and
        // right 999, right being inclusive. std::clamp needs the item to be no larger than the
        // wall.
        wnd->left =
            std::clamp(static_cast<int>(event->scenePos().x()), 0, static_cast<int>(CDecoderItem::kWallWidth) - width);
        wnd->top = std::clamp(static_cast<int>(event->scenePos().y()), 0,
                              static_cast<int>(CDecoderItem::kWallHeight) - height);
        wnd->right = wnd->left + width - 1;
        wnd->bottom = wnd->top + height - 1;
        // The pointer is taken before the move, which empties wnd; the record itself keeps its
        // address inside windows.
        item->setWnd(wnd.get());
        m_pPreProgram->windows.push_back(std::move(wnd));
        item->setEditStatus(true);
        addDecoderItem(item, decId);
    }
    finish();
}
