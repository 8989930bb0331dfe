/*
 * Turns mouse events into moves and resizes of the widget, and looks up icons in the resources.
 * With no button held, a mouse move classifies the position into m_edge and m_cursorShape. A left
 * press records the start geometry, and the drag that follows works from that snapshot and the
 * whole distance since the press, using the edge and shape found before it. The release ends the
 * drag and hover testing resumes.
 */
#include "widgets/CFramelessWidget.h"

#include "ground/CSkin.h"

#include <QFile>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kBorder = 3;

} // namespace

QIcon iconFromResources(const QString& fileName)
{
    for (const QString& folder : {QStringLiteral(":/Resources/images/"), QStringLiteral(":/Resources/images/win/")}) {
        const QString path = folder + fileName;
        if (QFile::exists(path))
            return QIcon(path);
    }
    return QIcon();
}

QIcon emptyIcon()
{
    return QIcon(QStringLiteral(":/trolltech/formeditor/images/emptyicon.png"));
}

CFramelessWidget::CFramelessWidget(const QRect& bounds, QWidget* parent, bool withCloseButton)
    : QWidget(parent), m_bounds(bounds)
{
    // Without tracking, moves would arrive only while a button is held and the hover test would
    // not run.
    setAttribute(Qt::WA_MouseTracking);
    // The bounds are in the parent's coordinates, like the geometry; the widget starts at their
    // top-left corner.
    setGeometry(QRect(bounds.topLeft(), QSize(100, 100)));
    if (withCloseButton) {
        m_closeButton = new QToolButton(this);
        m_closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_closeButton->setFixedSize(20, 20);
        m_closeButton->setStyleSheet(
            QStringLiteral("QToolButton{border:0px;border-image:url(%1/buttons/sys_cls.png)}").arg(getSkinPath()));
        connect(m_closeButton, &QToolButton::clicked, this, &CFramelessWidget::onClose);
    }
}

CFramelessWidget::~CFramelessWidget() = default; // the close button is a child

void CFramelessWidget::onClose()
{
    // close() hides the widget; it is deleted only if WA_DeleteOnClose is set on it.
    close();
}

void CFramelessWidget::hoverTest(const QPoint& position)
{
    const int x = position.x();
    const int y = position.y();
    const int w = width();
    const int h = height();
    // Sides are tested before corners. In a 100 by 100 widget, (99, 50) is Right and (98, 99) is
    // BottomRight, while (1, 1) matches no branch and falls to Interior, which makes that corner a
    // handle for moving.
    if ((x <= kBorder || x >= w - kBorder) && y >= kBorder && y <= h - kBorder)
        m_edge = x <= kBorder ? Left : Right;
    else if ((y <= kBorder || y >= h - kBorder) && x >= kBorder && x <= w - kBorder)
        m_edge = y <= kBorder ? Top : Bottom;
    else if (x >= w - kBorder && y >= h - kBorder)
        m_edge = BottomRight;
    else if (x <= kBorder && y >= h - kBorder)
        m_edge = BottomLeft;
    else if (x >= w - kBorder && y <= kBorder)
        m_edge = TopRight;
    else
        m_edge = Interior;

    switch (m_edge) {
    case Left:
    case Right:
        m_cursorShape = Qt::SizeHorCursor;
        break;
    case Top:
    case Bottom:
        m_cursorShape = Qt::SizeVerCursor;
        break;
    case BottomLeft:
    case TopRight:
        m_cursorShape = Qt::SizeBDiagCursor;
        break;
    case BottomRight:
        m_cursorShape = Qt::SizeFDiagCursor;
        break;
    default:
        // drag() takes this shape as the sign for a move, so it must stay distinct from the resize
        // shapes.
        m_cursorShape = Qt::SizeAllCursor;
        break;
    }
    setCursor(m_cursorShape);
}

void CFramelessWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Accepted so that the parent does not get presses of the other buttons.
        event->accept();
        return;
    }
    m_pressed = true;
    // Global coordinates are needed because the widget moves under the cursor during a drag, which
    // would shift local ones.
    m_pressPoint = event->globalPosition().toPoint();
    m_startPosition = pos();
    m_startGeometry = geometry();
    QWidget::mousePressEvent(event);
}

void CFramelessWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        drag(event->globalPosition().toPoint());
    else
        hoverTest(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CFramelessWidget::drag(const QPoint& globalPosition)
{
    const int dx = globalPosition.x() - m_pressPoint.x();
    const int dy = globalPosition.y() - m_pressPoint.y();
    const int L = m_startGeometry.left();
    const int T = m_startGeometry.top();
    // QRect's right and bottom are inclusive: right is left + width - 1, hence the + 1 in the
    // sizes below.
    const int R = m_startGeometry.right();
    const int B = m_startGeometry.bottom();
    const QRect& b = m_bounds;

    if (m_cursorShape == Qt::SizeAllCursor) {
        // With bounds from 0 to 399, a 100 wide widget pulled to x 350 ends at 399 - 100 = 299.
        int x = std::max(m_startPosition.x() + dx, b.left());
        int y = std::max(m_startPosition.y() + dy, b.top());
        // The right and bottom limits come last: a widget larger than its bounds keeps its far
        // edges inside them.
        if (x + width() > b.right())
            x = b.right() - width();
        if (y + height() > b.bottom())
            y = b.bottom() - height();
        move(x, y);
        return;
    }

    // A corner sets one horizontal and one vertical flag, so the two axes are worked out
    // independently.
    const bool left = m_edge == Left || m_edge == BottomLeft;
    const bool right = m_edge == Right || m_edge == BottomRight || m_edge == TopRight;
    const bool top = m_edge == Top || m_edge == TopRight;
    const bool bottom = m_edge == Bottom || m_edge == BottomLeft || m_edge == BottomRight;
    if (!left && !right && !top && !bottom)
        return;

    int x = L;
    int width = R - L + 1;
    if (left) {
        // The left edge moves and the width makes up for it: from 100..199, dx -30 gives x 70 and
        // width 130. With dx 90 the width would be 10, so the minimum applies: x 174 and width 25.
        int n = L + dx;
        int w = R - L - dx + 1;
        if (n < b.left()) {
            n = b.left();
            w = R - b.left();
        }
        x = std::min(n, R - kMinimumSide);
        width = std::max(w, kMinimumSide);
    } else if (right) {
        // The left edge stays. From 100..199 with the bounds ending at 399, dx 500 asks for a
        // width of 600 and gets 299.
        int w = R - L + dx + 1;
        if (L + w > b.right())
            w = b.right() - L;
        width = std::max(w, kMinimumSide);
    }

    int y = T;
    int height = B - T + 1;
    if (top) {
        int n = T + dy;
        int h = B - T - dy + 1;
        if (n < b.top()) {
            n = b.top();
            h = B - b.top();
        }
        y = std::min(n, B - kMinimumSide);
        height = std::max(h, kMinimumSide);
    } else if (bottom) {
        int h = B - T + dy + 1;
        if (T + h > b.bottom())
            h = b.bottom() - T;
        height = std::max(h, kMinimumSide);
    }
    // Position and size change in one call, so a left or top drag shows no step in between.
    setGeometry(x, y, width, height);
}

void CFramelessWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    setCursor(Qt::ArrowCursor);
    m_cursorShape = Qt::ArrowCursor;
    m_startGeometry = geometry();
    QWidget::mouseReleaseEvent(event);
}

void CFramelessWidget::leaveEvent(QEvent* event)
{
    // Only the displayed cursor is reset; m_cursorShape is kept, and the next hover test sets both
    // again.
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void CFramelessWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_closeButton)
        m_closeButton->move(0, 0);
}
