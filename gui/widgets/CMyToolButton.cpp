#include "widgets/CMyToolButton.h"

#include <QBitmap>
#include <QPainter>

namespace {

QPixmap loadCropped(const QString& file, const QRect& crop)
{
    const QPixmap whole(file);
    // copy() of a rectangle outside the image would still give a (blank) picture.
    const QRect part = crop.intersected(whole.rect());
    return part.isEmpty() ? QPixmap() : whole.copy(part);
}

} // namespace

CMyToolButton::CMyToolButton(const QString& text, QWidget* parent) : QToolButton(parent)
{
    setText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void CMyToolButton::setBoundWidget(QWidget* widget)
{
    if (m_boundWidget)
        disconnect(this, &QAbstractButton::clicked, m_boundWidget, &QWidget::setVisible);
    m_boundWidget = widget;
    if (widget)
        connect(this, &QAbstractButton::clicked, widget, &QWidget::setVisible);
}

void CMyToolButton::setPixmaps(const QString& normal, const QString& pressed, const QString& hover,
                               const QString& disabled, const QRect& crop)
{
    if (normal.isEmpty())
        return;
    const QPixmap normalImage = loadCropped(normal, crop);
    if (normalImage.isNull())
        return;
    m_normal = normalImage;
    m_currentBrush = QBrush(m_normal);
    const QPixmap hoverImage = loadCropped(hover, crop);
    if (!hoverImage.isNull())
        m_hover = hoverImage;
    const QPixmap pressedImage = loadCropped(pressed, crop);
    if (!pressedImage.isNull())
        m_pressed = pressedImage;
    const QPixmap disabledImage = loadCropped(disabled, crop);
    if (!disabledImage.isNull())
        m_disabled = disabledImage;
    m_pixmapMode = true;
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setMask(m_normal.mask());
}

QVariant CMyToolButton::data(int key)
{
    return m_data[key];
}

void CMyToolButton::setData(int key, const QVariant& value)
{
    m_data[key] = value;
}

void CMyToolButton::useImage(const QPixmap& image)
{
    if (!image.isNull())
        m_currentBrush = QBrush(image);
}

void CMyToolButton::mousePressEvent(QMouseEvent* event)
{
    QToolButton::mousePressEvent(event);
    if (m_pixmapMode)
        useImage(m_pressed);
    update();
}

void CMyToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    QToolButton::mouseReleaseEvent(event);
    if (m_pixmapMode && !isChecked())
        useImage(m_normal);
    update();
}

void CMyToolButton::enterEvent(QEnterEvent* event)
{
    QToolButton::enterEvent(event);
    if (m_pixmapMode)
        useImage(m_hover);
    update();
}

void CMyToolButton::leaveEvent(QEvent* event)
{
    QToolButton::leaveEvent(event);
    if (m_pixmapMode)
        useImage(isChecked() ? m_pressed : m_normal);
    update();
}

void CMyToolButton::checkStateSet()
{
    if (m_boundWidget)
        m_boundWidget->setVisible(isChecked());
    if (m_pixmapMode)
        m_currentBrush = QBrush(isChecked() ? m_pressed : m_normal);
}

void CMyToolButton::paintEvent(QPaintEvent* event)
{
    if (!isEnabled())
        m_currentBrush = QBrush(m_disabled);
    if (!m_pixmapMode) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), m_currentBrush);
    const QMargins margins = contentsMargins();
    painter.translate(margins.left(), margins.top());
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text());
    if (toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
        painter.drawText(QRect(iconSize().width() + 10, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    } else if (toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        painter.drawText(QRect(0, iconSize().height() + 10, metrics.height(), textWidth),
                         Qt::AlignHCenter | Qt::AlignTop, text());
    }
}
