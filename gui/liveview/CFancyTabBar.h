// An empty auto-hiding strip: 12 pixels wide while collapsed, 80 while the cursor is over it,
// fading back to the handle a second after the cursor leaves.
#pragma once

#include <QFrame>
#include <QPointer>

class QPropertyAnimation;

class CFancyTabBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)
public:
    static constexpr int kCollapsedWidth = 12;
    static constexpr int kExpandedWidth = 80;
    static constexpr int kHeight = 200;

    explicit CFancyTabBar(QWidget* parent = nullptr);

    // With animate, a collapse leaves isCollapsed() unchanged until the fade has ended.
    void setCollapsed(bool collapse, bool animate);
    bool isCollapsed() const { return m_collapsed; }
    void setAnchorWidget(QWidget* anchor) { m_anchor = anchor; }
    // Sets the flag only: the size stays as it is, and the lock is consulted at the next
    // setCollapsed or when the cursor leaves.
    void setLocked(bool locked) { m_locked = locked; }
    float fader() const { return m_fader; }
    void setFader(float value);
    QPropertyAnimation* fadeAnimation() const { return m_animation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // Sent for every mouse move over the strip, not once per entry.
    void mouseEnter();

public slots:
    void onAnimationFinished(bool bAuto);
    void onAnimationFinished() { onAnimationFinished(true); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void dock();

    // Opacity from 1 (opaque) to 0; it rests at 1 in both the collapsed and the expanded state.
    float m_fader = 1.0f;
    // Becomes null when the anchor is destroyed; dock() then leaves the strip where it is.
    QPointer<QWidget> m_anchor;
    bool m_locked = false;
    bool m_collapsed = true;
    QPropertyAnimation* m_animation = nullptr;
};
