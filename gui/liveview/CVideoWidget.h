// One video tile of a split grid: a frame whose border marks the active tile, a render area the
// player draws into, and a 20-pixel tool bar over it. Every event leaves the tile as a signal that
// carries the handle (surface number) of its video surface, by which the video window manager finds it.
#pragma once

#include "liveview/VideoTileTypes.h"

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class CTileTitle;
class CVideoWnd;
class QHBoxLayout;
class QMenu;
class QSubWidget;
class QToolButton;
class QVBoxLayout;

class CVideoWidget : public QFrame
{
    Q_OBJECT
public:
    // manager may be null (a tile on its own); area kind 5 paints no idle picture. The tool bar
    // is painted alike for every option: a translucent bar is a native window that nothing
    // draws on a desktop without a compositor.
    CVideoWidget(CVideoWnd* manager, int index, int option, int areaKind = 0);
    ~CVideoWidget() override;

    int index() const { return m_index; }
    void* wndHandle() const { return m_handle; }
    // Whether the tile is the active one and plays, read from its manager's layout model
    // where the tile stands now; a tile without a manager, or not placed, is neither.
    bool isActive() const;
    bool isPlaying() const;
    QSubWidget* renderArea() const { return m_area; }
    QWidget* toolBar() const;
    // The name the title shows, whole (the title may show only its start).
    QString title() const;
    // The bar's More button, shown while the bar has no room for some of its controls, and the
    // menu it pops up, which holds them.
    QToolButton* moreButton() const { return m_more; }
    QMenu* moreMenu() const { return m_moreMenu; }

    void setSoundOn(bool on) { m_soundOn = on; }
    bool isSoundOn() const { return m_soundOn; }

    void refresh();
    void setWndMessage(WndMessage_type type, int param, const QString& text);
    void setBtnCheck(Btn_Type_EX type, bool check);
    void moveBar();
    void setMouseMode(int mode);
    bool isZoomMode() const;
    void setKeepProportion(bool keep);
    void setRatio(double ratio);
    void setNativeRatio(double ratio);
    void setFollowRatio(bool follow);
    bool isFloating() const;
    QRect frameGeometry(QPoint* globalTopLeft) const;
    void cover(const QString& text);
    void uncover();
    void zoomRect(int* left, int* top, int* right, int* bottom) const;
    void setZoomRect(int left, int top, int right, int bottom);

    // Shows the tile's entry of the model again (playing or not, active or not); the manager
    // calls it for every change of either.
    virtual void showState();
    virtual void setDropEnabled(bool on);
    virtual void setDropFilter(QObject* filter);
    virtual void showFishEyeMode(bool visible, int mountMode);
    virtual void setTitle(const QString& text);

signals:
    void sig_colorBtnClicked();
    void sig_ptzBtnClicked();
    void sig_activWnd(void* handle);
    void sig_OnMouseRightBtnClick(void* handle);
    void sig_OnBtnClick(void* handle, Btn_Type_EX btnType);
    void sig_dbWndclick(void* handle);
    void sig_setBtnCheck(Btn_Type_EX btnType, bool bCheck);
    // Declared and never emitted: slot_resetWnd is called directly.
    void sig_resetWnd();
    void sig_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2);
    void sig_sendPtzCommand(void* handle, int command, int type);
    void sig_RectanglePoint(void* handle, QPoint start, QPoint cur);
    void sig_ChangeProtortion(void* handle, int choice);
    void floatingChanged(void* handle, bool floating);
    void sig_ChangeFishMode(void* handle, int index);

public slots:
    void setSubFloating(bool floating);
    void slot_onMousePress(QSubWidget* area);
    void slot_OnMouseRightClick();
    void slot_dbVideoWidget();
    void slot_sendPtzCommand(int command, int type);
    void slot_RectanglePoint(QPoint start, QPoint cur);
    void slot_OnFloatingChanged(bool floating);
    void slot_OnChangeProtortion(int choice);
    void slot_OnChangeFishMode(int index);
    virtual void slot_setBtnCheck(Btn_Type_EX btnType, bool bCheck);
    virtual void slot_resetWnd();
    virtual void slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2);

protected:
    // Puts a control at the end of the tool bar. The bars repaint each time their camera drops
    // and returns, so their controls draw with the style that keeps one palette per colour set.
    // The camera's name comes first: where the bar has no room for the title and every control,
    // the controls of the lowest `keep` go into the More menu first. A control not `wanted` (a
    // selector of a mode the camera lacks, an empty text) takes no room.
    void addToBar(QWidget* control, int keep, bool wanted = true);
    void setBarControlWanted(QWidget* control, bool wanted);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The show handling of the base tile, for subclasses that replace showEvent.
    void reattachArea();

private:
    struct BarControl {
        QWidget* control = nullptr;
        int keep = 0;
        bool wanted = true;
    };
    void showTitle(const QString& text);
    // Shows on the bar what fits beside the title's claim, and the More button for the rest.
    void fitBar();
    void fillMoreMenu();

    CVideoWnd* m_manager = nullptr;
    QVBoxLayout* m_outer = nullptr;
    QHBoxLayout* m_barLayout = nullptr;
    QVBoxLayout* m_inner = nullptr;
    CTileTitle* m_title = nullptr;
    QList<BarControl> m_barControls;
    QToolButton* m_more = nullptr;
    QMenu* m_moreMenu = nullptr;
    QSubWidget* m_area = nullptr;
    int m_index = 0;
    bool m_soundOn = false;
    void* m_handle = nullptr;
};
