/*
 * Draws a fixed-size rounded bar with three icon buttons and passes each click on as a signal of
 * its own, doing no saving or planning itself. Button positions and the painted outline are
 * constants that all assume the 300 by 52 size set in the constructor, so they have to change
 * together.
 */
#include "tvwall/CDecoderFuncBar.h"

#include "ground/CSkin.h"

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

CDecoderFuncBar::CDecoderFuncBar(QWidget* parent) : QFrame(parent)
{
    auto make = [this](const char* icon) {
        auto* button = new QToolButton(this);
        button->setFixedSize(42, 42);
        button->setIconSize(QSize(42, 42));
        button->setIcon(QIcon(getSkinPath() + QLatin1String(icon)));
        return button;
    };
    m_btnSave = make("/buttons/PreProgramSave.png");
    m_btnSaveAs = make("/buttons/PreProgramResave.png");
    m_btnTourPlan = make("/buttons/AddTourPlan.png");
    setStyleSheet(QStringLiteral(
        "QToolButton{border:1px solid rgb(61,61,61);background:qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 rgba(50, 50, 50, 255), stop:1 rgba(39, 39, 39, 255));}"
        "QToolButton:hover{border:1px solid rgb(112,112,112);background:qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 rgba(77, 77, 77, 255), stop:1 rgba(52, 52, 52, 255));}"));
    resize(300, 52);
    connect(m_btnSave, &QToolButton::clicked, this, &CDecoderFuncBar::savePreProgram);
    connect(m_btnSaveAs, &QToolButton::clicked, this, &CDecoderFuncBar::saveAsPreProgram);
    connect(m_btnTourPlan, &QToolButton::clicked, this, &CDecoderFuncBar::addTourPlan);
}

void CDecoderFuncBar::resizeEvent(QResizeEvent* event)
{
    // The 42-pixel buttons start 79 apart, leaving gaps of 37. The last ends at 208 + 42 = 250, so
    // 50 pixels stay free on both sides.
    m_btnSave->move(50, 0);
    m_btnSaveAs->move(129, 0);
    m_btnTourPlan->move(208, 0);
    QFrame::resizeEvent(event);
}

void CDecoderFuncBar::paintEvent(QPaintEvent*)
{
    // A rounded bubble inside the bar, its corners quarter arcs of radius 8.
    const QRectF r(1, 1, 298, 50);
    // arcTo takes the box of the whole circle, hence the diameter. Its angles run
    // counter-clockwise from three o'clock, so each sweep of -90 follows the outline clockwise.
    const qreal d = 16;
    QPainterPath path;
    path.moveTo(r.left() + d / 2, r.top());
    path.lineTo(r.right() - d / 2, r.top());
    path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    path.lineTo(r.right(), r.bottom() - d / 2);
    path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    path.lineTo(r.left() + d / 2, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    path.lineTo(r.left(), r.top() + d / 2);
    path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    path.closeSubpath();
    QLinearGradient gradient(0, 0, 0, 52);
    gradient.setColorAt(0, QColor(42, 68, 63));
    gradient.setColorAt(1, QColor(25, 25, 25));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, one pixel to each side. With the rectangle inset by 1, the
    // stroke just reaches the edges of the bar without being cut.
    painter.setPen(QPen(Qt::red, 2));
    painter.setBrush(gradient);
    painter.drawPath(path);
}
