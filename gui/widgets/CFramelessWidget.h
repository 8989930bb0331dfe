// A frameless child widget the operator drags around inside a fixed rectangle of its parent and
// resizes by its borders and three of its corners (the top-left corner, where the optional close
// button sits, moves it). It paints nothing itself.
#pragma once

#include <QIcon>
#include <QRect>
#include <QWidget>

class QToolButton;

// The icon of `fileName` from ":/Resources/images/", else from ":/Resources/images/win/", else null.
QIcon iconFromResources(const QString& fileName);
QIcon emptyIcon();

class CFramelessWidget : public QWidget
{
    Q_OBJECT
public:
    // Which part of the widget the cursor is over.
    enum Edge { Interior = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, BottomLeft = 6, BottomRight = 7, TopRight = 8 };
    static constexpr int kMinimumSide = 25;

    CFramelessWidget(const QRect& bounds, QWidget* parent, bool withCloseButton = false);
    ~CFramelessWidget() override;

    QToolButton* closeButton() const { return m_closeButton; }
    QRect bounds() const { return m_bounds; }

public slots:
    void onClose();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void hoverTest(const QPoint& position);
    void drag(const QPoint& globalPosition);

    QToolButton* m_closeButton = nullptr;
    bool m_pressed = false;
    Qt::CursorShape m_cursorShape = Qt::ArrowCursor;
    int m_edge = Interior;
    QPoint m_pressPoint;
    QPoint m_startPosition;
    QRect m_startGeometry;
    const QRect m_bounds;
};
