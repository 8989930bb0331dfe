// Auto-hiding side strips. SideBar is a column of checkable items that collapses to a 12-pixel
// handle with an arrow and expands while the cursor is over it; its "PTZ" and "VideoColor"
// items show the PTZ and the colour panel beside it. The two panels exist once in the process
// and belong to no bar: every bar shows the same two, and they live while any bar does.
#pragma once

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPointer>

class CColorControlWidget;
class CPtzCtrlPanel;
class QAction;
class QPropertyAnimation;

// Declared and not reached: no window makes a side bar; the video windows show PTZ and colour.
class SideBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)
public:
    static constexpr int kItemHeight = 60;
    static constexpr int kCollapsedWidth = 12;
    static constexpr int kExpandedWidth = 40;
    static constexpr int kFadeMs = 1000;

    explicit SideBar(QWidget* parent = nullptr);
    ~SideBar() override;

    QAction* addItem(const QString& text, const QIcon& icon = QIcon());
    QAction* addItem(QAction* action);
    QList<QAction*> items() const { return m_actions; }
    // The item whose band holds `point`, or null.
    QAction* itemAt(const QPoint& point) const;
    void setCollapsed(bool collapse, bool animate);
    bool isCollapsed() const { return m_collapsed; }
    void setAnchorWidget(QWidget* anchor) { m_anchor = anchor; }
    void setLocked(bool locked) { m_locked = locked; }

    float fader() const { return m_fader; }
    void setFader(float value);
    QPropertyAnimation* fadeAnimation() const { return m_animation; }

    // The panels every bar shares; null while no bar exists.
    static CPtzCtrlPanel* ptzPanel();
    static CColorControlWidget* colorPanel();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where a strip of `size` docks on `anchor`, in global coordinates: at its right edge,
    // centred vertically, never left of or above it.
    static QPoint dockPosition(const QWidget* anchor, const QSize& size);
    // The handle's arrow, from the skin.
    static QPixmap arrowPicture();

signals:
    void mouseEnter();
    void itemPressed(QAction* action);
    void itemClicked(QAction* action);

public slots:
    void onAnimationFinished(bool bAuto);
    void onAnimationFinished() { onAnimationFinished(true); }
    void onPTZContral(bool bShow);
    void onColorContral(bool bShow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int itemsTop() const;
    void dock();

    float m_fader = 1.0f;
    QList<QAction*> m_actions;
    QAction* m_pressed = nullptr;
    QPointer<QWidget> m_anchor;
    bool m_locked = false;
    bool m_collapsed = true;
    bool m_hovered = true;
    QPropertyAnimation* m_animation = nullptr;
};
