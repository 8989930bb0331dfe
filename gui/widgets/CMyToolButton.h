// A tool button that can bind one widget whose visibility follows the button's checked state,
// and can paint itself from four state images (normal, hover, pressed, disabled) instead of the
// style.
#pragma once

#include <QBrush>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QVariant>

class CMyToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CMyToolButton(const QString& text = QString(), QWidget* parent = nullptr);

    // The widget shown while the button is checked; null unbinds.
    void setBoundWidget(QWidget* widget);
    QWidget* boundWidget() const { return m_boundWidget; }
    // An empty normal file name, or a crop outside the normal image, keeps the style's painting.
    void setPixmaps(const QString& normal, const QString& pressed, const QString& hover, const QString& disabled,
                    const QRect& crop);
    bool isPixmapMode() const { return m_pixmapMode; }
    // The state image painted now.
    const QBrush& currentBrush() const { return m_currentBrush; }

    QVariant data(int key);
    void setData(int key, const QVariant& value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;

    void useImage(const QPixmap& image);

private:
    QPointer<QWidget> m_boundWidget;
    QMap<int, QVariant> m_data;
    bool m_pixmapMode = false;
    QPixmap m_normal;
    QPixmap m_hover;
    QPixmap m_pressed;
    QPixmap m_disabled;
    QBrush m_currentBrush;
};
