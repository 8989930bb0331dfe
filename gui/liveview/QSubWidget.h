// The render area of a video tile: it owns the tile's video surface (whose surface number is the
// tile's key and the player's drawing target) and its tool bar, places the surface below the
// bar (optionally keeping a picture ratio), paints the idle picture and a centred message where
// the player draws nothing, and turns the mouse into tile events: activation, right-click,
// double-click, PTZ drag directions and region selection for the digital zoom.
#pragma once

#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>

class CVideoFrame;
class CVideoWidget;

class QSubWidget : public QFrame
{
    Q_OBJECT
public:
    QSubWidget(CVideoWidget* tile, int index);
    ~QSubWidget() override;

    // Direction of a pointer offset (dx, dy) from the centre, outside the dead zone: 1 up,
    // 2 down, 3 left, 4 right, 5 left-up, 6 left-down, 7 right-up, 8 right-down.
    static int directionOf(int dx, int dy);

    void setMessage(const QString& text);
    QString message() const { return m_message; }
    void cover(const QString& text);
    void uncover();
    bool isCovered() const { return m_covered; }
    // 0 none, 1 PTZ drag, any other value region selection.
    void setMouseMode(int mode);
    void clearMouseMode();
    void setKeepProportion(bool keep);
    bool keepProportion() const { return m_keepProportion; }
    void setFollowRatio(bool follow);
    void setNativeRatio(double ratio);
    void setRatio(double ratio);
    double ratio() const { return m_ratio; }
    QRect frameGeometry(QPoint* globalTopLeft) const;
    void setZoomRect(int left, int top, int right, int bottom);
    void zoomRect(int* left, int* top, int* right, int* bottom) const;

    int index() const { return m_index; }
    void* wndHandle() const { return m_handle; }
    // Whether the tile plays and is the active one, as its display's layout model says: the
    // area keeps no copy of either.
    bool isPlaying() const;
    bool isFloating() const { return m_floating; }
    bool isPtzMode() const { return m_ptzMode; }
    bool isZoomMode() const { return m_regionMode; }
    bool isActive() const;
    int areaKind() const { return m_areaKind; }
    void setAreaKind(int kind) { m_areaKind = kind; }
    CVideoFrame* videoFrame() const { return m_frame; }
    QWidget* toolBar() const { return m_toolBar; }
    QPoint surfacePosition() const { return m_surfacePos; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void action(QSubWidget* area);
    void floatingChanged(bool floating);
    void sig_rightBtnClick();
    void DoubleClickVideoWidget(int index);
    void sig_sendPtzCommand(int nCommand, int nType);
    void sig_RectanglePoint(void* handle, QPoint start, QPoint cur);
    void sig_selectRegion(void* handle, QPoint start, QPoint end, int nWidth, int nHeight);
    // Both declared and never emitted (the monitor still connects sig_setText to its label).
    void sig_mouseMovePoint();
    void sig_setText(QString text);

public slots:
    void setFloating(bool floating);
    // Shows what the model says of the tile: the tool bar while it plays, raised while it is
    // active; the idle picture while it plays nothing.
    void showState();
    void onTimeOut();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layoutFrame();
    void setDirectionCursor(int direction);
    QPoint toSurface(QPoint areaPoint) const { return areaPoint - m_surfacePos; }

    CVideoWidget* m_tile = nullptr;
    QString m_message;
    bool m_covered = false;
    CVideoFrame* m_frame = nullptr;
    bool m_floating = false;
    bool m_keepProportion = false;
    int m_selectionTimer = 0;
    QTimer m_hideTimer;
    int m_index = 0;
    void* m_handle = nullptr;
    bool m_ptzMode = false;
    bool m_regionMode = false;
    int m_zoom[4] = {0, 0, -1, -1};
    bool m_pressed = false;
    int m_halfWidth = 1;
    int m_halfHeight = 1;
    int m_deadWidth = 0;
    int m_deadHeight = 0;
    int m_direction = 0;
    int m_commanded = 0;
    double m_ratio = 0.0;
    double m_pictureRatio = 4.0 / 3.0;
    bool m_followRatio = false;
    QPoint m_current;
    QPoint m_start;
    QWidget* m_toolBar = nullptr;
    QPoint m_surfacePos;
    int m_areaKind = 0;
};
