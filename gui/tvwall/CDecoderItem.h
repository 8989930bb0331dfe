// One decoder on the TV wall: a box with the decoder's name, coloured by its connection state,
// bound to its window record of the scheme shown. In edit status it is moved and resized with
// the mouse through a dotted preview that never leaves the wall; the release writes the new
// area into the record.
#pragma once

#include <QGraphicsWidget>
#include <QList>
#include <QStringList>

class EResizeFocus;
class QGraphicsRectItem;
struct PreProgramWnd;

class CDecoderItem : public QGraphicsWidget
{
    Q_OBJECT
public:
    enum { Type = UserType + 100 };
    enum Mode { Moving = 0, Resizing = 1 };
    static constexpr double kHandleSize = 6;
    static constexpr double kWallWidth = 2000;
    static constexpr double kWallHeight = 1000;
    // The smallest drawn box a resize may leave.
    static constexpr double kMinBox = 20;
    static constexpr QRgb kConnectedColor = 0xff3187c2;
    static constexpr QRgb kDisconnectedColor = 0xff7f7f7f;

    explicit CDecoderItem(QGraphicsItem* parent = nullptr);
    CDecoderItem(const QString& name, QGraphicsItem* parent = nullptr);

    virtual QStringList mimeTypes() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override { return Type; }

    void setWnd(PreProgramWnd* wnd);
    PreProgramWnd* wnd() const { return m_wnd; }
    void setEditStatus(bool edit);
    bool editStatus() const { return m_editStatus; }
    void setColor(QRgb color);
    QRgb color() const { return m_color; }
    QString name() const { return m_name; }
    double itemWidth() const { return m_width; }
    double itemHeight() const { return m_height; }
    // True when the preview's area reaches beyond the wall.
    bool isOutsideWall() const;
    const QList<EResizeFocus*>& handles() const { return m_handles; }
    QGraphicsRectItem* preview() const { return m_preview; }

signals:
    void doubleClicked(long decId);
    void rightClicked(long decId);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QRectF boxRect() const;
    // Places the handles around the box and shows them exactly while selected in edit status.
    void syncHandles();

    double m_width = 100;
    double m_height = 80;
    int m_mode = Moving;
    QList<EResizeFocus*> m_handles;
    EResizeFocus* m_pressedHandle = nullptr;
    double m_lastX = 0;
    double m_lastY = 0;
    QGraphicsRectItem* m_preview = nullptr;
    QString m_name;
    bool m_editStatus = false;
    PreProgramWnd* m_wnd = nullptr;
    QRgb m_color = kConnectedColor;
};
