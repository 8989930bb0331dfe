// The TV wall: a 2000 by 1000 scene that shows the decoders of one scheme as CDecoderItem,
// takes decoders dropped from the decoder tree while in edit status (each drop adds an item and
// a window record to the scheme), colours items by their decoder's connection state and hands
// the items' double and right clicks on.
#pragma once

#include <QGraphicsScene>
#include <QMap>
#include <QStringList>

#include <functional>

class CDecoderItem;
struct PreProgram;

// The device type (ItemRole::TreeDeviceType) of a decoder's row in the device trees.
constexpr int kDecoderDeviceType = 3;

class QTVWallScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit QTVWallScene(QObject* parent = nullptr);
    ~QTVWallScene() override;

    void setEditStatus(bool edit);
    bool editStatus() const { return m_bEditStatus; }
    // Tells whether a decoder is connected now. A scheme shown later than the decoders'
    // connection reports (at the window's first opening, on a change of scheme) takes its
    // colours from it; without one every decoder shows as connected.
    void setConnectionQuery(std::function<bool(int decId)> query) { m_isConnected = std::move(query); }
    // Shows the scheme's decoders; null changes nothing.
    void setPreProgram(PreProgram* preProgram);
    PreProgram* preProgram() const { return m_pPreProgram; }
    // Empties the wall and forgets the scheme, before the store deletes it: no drop and no
    // item may reach its records afterwards.
    void detachPreProgram();
    bool removeWnd(long decId);
    CDecoderItem* item(int decId) const { return m_mapItems.value(decId); }
    int itemCount() const { return m_mapItems.size(); }

    virtual QStringList mimeTypes() const;

signals:
    void doubleClicked(long decId);
    void rightClicked(long decId);

public slots:
    // Removes the decoders from the wall; the scheme and its records stay.
    void clear();
    void onDeviceDisconnect(long lDevID);
    void onDeviceConnect(long lDevID);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    void addDecoderItem(CDecoderItem* item, int decId);

    PreProgram* m_pPreProgram = nullptr;
    bool m_bDragAccept = false;
    bool m_bEditStatus = false;
    QMap<int, CDecoderItem*> m_mapItems;
    std::function<bool(int)> m_isConnected;
};
