// The mark of a camera (or of another device element) on a map: a small dark box with an icon
// and a one-line label that keeps its size on screen at any zoom. It stands for one element of
// the map document, reads its look from it and writes its position back when it is moved in
// edit mode. While an alarm of its camera is active the label blinks.
#pragma once

#include <QFontMetricsF>
#include <QGraphicsWidget>
#include <QPointF>

#include <memory>

class CDeviceTrees;

namespace tinyxml2 {
class XMLElement;
}

class CMapLabelItem : public QGraphicsWidget
{
    Q_OBJECT
public:
    // A camera's mark shows the camera's name as the other windows do, from `cameras` (none: no
    // name).
    CMapLabelItem(tinyxml2::XMLElement* element, bool editable, const CDeviceTrees* cameras,
                  QGraphicsItem* parent = nullptr);
    ~CMapLabelItem() override;

    virtual tinyxml2::XMLElement* element() const { return m_element; }
    // Reads the look (icon kind, label) from the element again.
    virtual void refresh();
    virtual QPointF iconPos() const;
    virtual QRectF textRect() const;
    virtual QRectF closeRect() const;
    virtual void drawIcon(QPainter* painter, const QPointF& pos);

    // Takes the element out of the document (the scene does this when the item is removed).
    void removeElement();
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }
    // Forwards the item's signals to its scene when that is a map scene.
    void connectToScene();

    QString key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    QString text() const { return m_text; }
    int kind() const { return m_kind; }
    // The label colour as a Qt::GlobalColor number.
    int textColor() const { return m_textColor; }
    bool isBlinking() const { return m_timerId != 0; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void start(int loopCount);
    void start() { start(0); }
    void stop(int loopCount);
    void stop() { stop(1); }

signals:
    void Clicked();
    void RClicked();
    void DoubleClicked();
    void Clicked(QString key);
    void RClicked(QString key);
    void DoubleClicked(QString key);
    void Clicked(void* item);
    void RClicked(void* item);
    void DoubleClicked(void* item);
    void itemRmoved(QString key);
    void itemMoved();

protected:
    void timerEvent(QTimerEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

    void setText(const QString& text);
    qreal textWidth() const;

private:
    QString m_key;
    int m_kind = 1;
    tinyxml2::XMLElement* m_element = nullptr;
    const CDeviceTrees* m_cameras = nullptr;
    std::unique_ptr<QFontMetricsF> m_fontMetrics;
    QString m_text;
    bool m_pressed = false;
    bool m_editable = false;
    QPointF m_pressPos;
    QPointF m_pressScenePos;
    int m_textColor = Qt::white;
    int m_timerId = 0;
};
