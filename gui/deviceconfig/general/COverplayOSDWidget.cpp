#include "COverplayOSDWidget.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

namespace {

QFont titleFont()
{
    // The family the device draws its titles in; where it is missing the platform picks one.
    QFont font(QStringLiteral("SimSun"));
    font.setPointSize(12);
    font.setWeight(QFont::Weight(600));
    return font;
}

// The title is as wide as the device draws it (eight pixels a byte); a stand-in family is
// often wider than the device's, so the font shrinks until the whole text shows.
QFont fittedTitleFont(const QString& text, int width)
{
    QFont font = titleFont();
    int pixels = QFontInfo(font).pixelSize();
    font.setPixelSize(pixels);
    while (pixels > 6 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(--pixels);
    return font;
}

} // namespace

COverplayOSDWidget::COverplayOSDWidget(QWidget* parent, int kind) : QWidget(parent), m_kind(kind)
{
    QPalette palette = this->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, Qt::white);
        palette.setColor(group, QPalette::WindowText, Qt::black);
    }
    setPalette(palette);
    setAutoFillBackground(true);
    // The device draws the title black on white and the page's bitmap takes the dark pixels
    // as text: the skin's colours must not reach it.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("COverplayOSDWidget{background-color:#ffffff;}"
                                 "QLabel{color:#000000;background:transparent;border:none;padding:0px;}"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_label = new QLabel(this);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_label->setPalette(palette);
    if (kind == 0)
        m_label->setFont(titleFont());
    layout->addWidget(m_label);
}

void COverplayOSDWidget::setTextAndBounds(int left, int top, int width, int height, const QString& text)
{
    m_label->setFont(fittedTitleFont(text, this->width()));
    m_picture = QRect(left, top, width, height);
    m_text = text;
    m_label->setText(text);
    m_position = pos();
}

void COverplayOSDWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        m_dragging = true;
        m_pressGlobal = event->globalPosition().toPoint();
        m_pressTopLeft = pos();
    }
    event->accept();
}

void COverplayOSDWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    QPoint to = m_pressTopLeft + (event->globalPosition().toPoint() - m_pressGlobal);
    // The bounds follow the widget's size now, so a title that grew is pulled back inside.
    const int maxLeft = m_picture.left() + m_picture.width() - width();
    const int maxTop = m_picture.top() + m_picture.height() - height();
    to.setX(std::max(m_picture.left(), std::min(to.x(), maxLeft)));
    to.setY(std::max(m_picture.top(), std::min(to.y(), maxTop)));
    move(to);
}

void COverplayOSDWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && pos() != m_position)
        m_moved = true;
    m_dragging = false;
    m_position = pos();
    event->accept();
}

void COverplayOSDWidget::enterEvent(QEnterEvent*)
{
    setCursor(Qt::SizeAllCursor);
}

void COverplayOSDWidget::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
}
