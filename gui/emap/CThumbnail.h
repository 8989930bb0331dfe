// The overview in the map view's bottom-right corner: a small copy of the shown map with a green
// frame around the part the view shows and a red dot for every item. A click or a drag in it
// asks the view to centre there; the button in its corner collapses and expands it.
#pragma once

#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QPolygon>
#include <QVector>
#include <QWidget>

class QGraphicsWidget;
class QToolButton;

class CThumbnail : public QWidget
{
    Q_OBJECT
public:
    explicit CThumbnail(QWidget* parent);

    void setPicture(const QPixmap& picture);
    void setItems(const QMap<QString, QGraphicsWidget*>& items);
    void setAspectRatio(double ratio);

    int pictureWidth() const { return m_width; }
    int pictureHeight() const { return m_height; }
    const QPixmap& picture() const { return m_picture; }
    double zoom() const { return m_zoom; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    QPoint framePos() const { return m_framePos; }
    QSize frameSize() const { return m_frame.boundingRect().size() - QSize(1, 1); }
    QVector<QPoint> itemPoints() const { return m_itemPoints; }
    QToolButton* toggleButton() const { return m_toggleButton; }

signals:
    void translateto(QPoint point);

public slots:
    void scaled(double zoom);
    void translate(int x, int y);
    void translate(QPoint point);
    void showHide(bool show);
    void updateItems(QMap<QString, QGraphicsWidget*>& items);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reset();
    void setFrame(int w, int h);
    void emitPoint(QPointF position);

    int m_width = 200;
    int m_height = 150;
    QPixmap m_picture;
    double m_zoom = 1;
    double m_scaleX = 1;
    double m_scaleY = 1;
    QPoint m_framePos;
    QPolygon m_frame;
    QVector<QPoint> m_itemPoints;
    QToolButton* m_toggleButton = nullptr;
};
