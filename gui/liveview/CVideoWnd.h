// The video window manager: owns every tile of one display, creates tiles on demand and places
// them on its page (CVideoWindow) and relays what the tiles report. What each tile shows and
// which tile is active is its layout model, by tile index; the tiles are that model's view, and
// every change of the model reaches a tile through one place here (showTileState). A tile's
// handle (its surface number, where the player draws) still names it in the tiles' own signals. Tiles keep
// their index and handle for the manager's lifetime: a smaller split only hides tiles.
#pragma once

#include "liveview/VideoTileTypes.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QPoint>
#include <QRect>

#include <functional>

class CColorControlWidget;
class CLiveLayoutModel;
class CPtzCtrlPanel;
class CVideoWidget;
class CVideoWindow;
class QStackedWidget;
class QVBoxLayout;

class CVideoWnd : public QFrame
{
    Q_OBJECT
public:
    enum TileKind { MonitorTile = 0, PlaybackTile = 2, MonitorTileAlt = 4, TourTile = 5 };
    static constexpr int kMaxTiles = 64;

    explicit CVideoWnd(QWidget* parent = nullptr);
    ~CVideoWnd() override;

    void initWindows(int kind, int maxTiles, int option);
    void setDecoderDisplayBox(QObject* box);
    void setKeepProportion(bool keep);
    // Moves the colour panel's sliders without the panel reporting a change.
    void setColorValues(int brightness, int contrast, int saturation, int hue);
    // The panels the tiles open; null until initWindows.
    CPtzCtrlPanel* ptzPanel() const { return m_ptzPanel; }
    CColorControlWidget* colorPanel() const { return m_colorPanel; }
    // Which device, channel and stream each tile shows, and whether it plays. The manager has
    // one of its own; a live page's display makes it view its page's model instead.
    CLiveLayoutModel* layoutModel() const { return m_layoutModel; }
    void setLayoutModel(CLiveLayoutModel* model);
    // The title a playing tile shows for its device channel; tiles without one keep theirs.
    void setTitleSource(std::function<QString(int device, int channel)> titleOf);
    // Titles the playing tiles anew from the title source: a name the device reported after
    // its channel started playing, or a renamed device.
    void refreshTitles();

    void* wndHandleAt(int index) const;
    CVideoWidget* wndWidget(void* handle) const;
    int indexOfWnd(void* handle) const;
    // Where the tile stands in the layout, its index in the model; -1 for a tile not placed.
    int indexOfTile(const CVideoWidget* tile) const;
    void* activeWndHandle() const;
    // -1 when no tile is active.
    int activeWndIndex() const;
    int wndCount() const { return m_tiles.size(); }
    int createdCount() const { return m_created; }
    int shownCount() const { return m_shown; }
    int pageCount() const { return m_stacked; }
    int pageWndCount(int page) const;
    CVideoWindow* page(int index) const { return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr; }
    QMap<void*, CVideoWidget*> wndMap() const { return m_map; }

    void refreshWnd(void* handle);
    void resetWnd(void* handle);
    void setWndTitle(void* handle, const QString& text);
    void setWndMessage(void* handle, const QString& text);
    void setWndSpeed(void* handle, int value);
    void setWndPosition(void* handle, int value);
    void setBtnCheck(void* handle, int type, int state);
    void setWndSoundOn(void* handle, bool on);
    bool isWndSoundOn(void* handle) const;
    void setWndMouseMode(void* handle, int mode);
    void setWndRatio(void* handle, double ratio);
    void setWndFollowRatio(void* handle, bool follow);
    void setWndRatioAt(int index, double ratio);
    void setWndNativeRatioAt(int index, double ratio);
    void refreshWndAt(int index);
    void showFishEyeMode(void* handle, bool visible, int mountMode);
    bool isWndFloating(void* handle) const;
    QRect wndFrameGeometry(void* handle, QPoint* globalTopLeft) const;
    void coverWnd(void* handle, const QString& text);
    void uncoverWnd(void* handle);
    bool isChannelShown(int device, int channel) const;

    int addPage(int n);
    void removePage(int index);

signals:
    // Declared and never emitted, no receiver.
    void sig_wndNumberChanged(int nNum);
    void sig_activeWnd(void* handle);
    void sig_OnRightMouseClick(void* handle);
    void wndBtnClicked(void* handle, Btn_Type_EX btnType);
    // Declared and never emitted, no receiver.
    void sig_OnDbWndClick(void* handle);
    void sig_SliderMoved(void* handle, int nValue);
    void sig_SendPtzCommand(void* handle, int nCommand, int nType);
    void sig_RectanglePoint(void* handle, QPoint start, QPoint cur);
    void sig_SelectRegion(void* handle, QPoint start, QPoint end, int width, int height);
    void floatingChanged(void* handle, bool floating);
    void colorChanged(int brightness, int contrast, int saturation, int hue);
    void defaultColor();
    void colorDefault(int brightness, int contrast, int saturation, int hue);
    void ptzContral(int command, int value);
    void cruiseControl(int code, int cruise, int preset, int stay);
    void wndClosed(void* handle);
    void soundWndChanged(void* previous, void* current);
    void sig_onPtzClicked();
    void showPtzWidget(bool show);
    void sig_ChangeFishMode(void* handle, int index);
    void sig_DoubleClickChangedStreamType(void* hwnd, int nMode);
    void sig_onSetRender(int wnd, bool on);
    void activeWnd(int index);

public slots:
    void moveAnyBar();
    void setWndFloating(void* hWnd, bool floating);
    void SetShowWndNum(int nNum);
    void SetActiveWnd(void* hWnd, bool bSend);
    void SetActiveWnd(void* hWnd) { SetActiveWnd(hWnd, false); }
    void ActiveNext(bool bActive);
    void ActiveNext() { ActiveNext(false); }
    void SetActiveWnd(int index);
    void onRealResolutionChanged(int index, int width, int height);
    void slot_setActiveWnd(void* hWnd);
    void slot_OnRightMouseClick(void* hWnd);
    void slot_OnWndBtnClicked(void* hWnd, Btn_Type_EX btnType);
    void slot_OnWndBtnClicked(Btn_Type_EX btnType);
    void slot_dbWndClick(void* hWnd);
    void slot_SliderMoved(int value);
    void slot_OnChangeProtortion(void* hWnd, int choice);
    void onRClickedTab(int index);
    void onCloseTab();
    void slot_ColorBtnClicked();
    void slot_PtzBtnClicked();
    void slot_OnChangeFishMode(void* hWnd, int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    CVideoWidget* createWnd();
    CVideoWindow* createPage();
    CVideoWidget* tileAt(int index) const;
    void stackPage(CVideoWindow* page);
    // The one way a tile shows its entry: playing or not, its title and why an open failed,
    // whether it is the active tile; a tile that stops playing is reset. A lost or
    // reconnecting tile keeps its camera's title and says it is reconnecting.
    void showTileState(int index);
    void showActiveChange(int previous, int current);
    void connectModel();

    int m_created = 0;
    int m_shown = 0;
    int m_kind = 0;
    int m_stacked = 0;
    int m_current = 0;
    int m_maxTiles = 0;
    int m_option = 0;
    bool m_keepProportion = false;
    QList<CVideoWindow*> m_pages;
    QMap<void*, CVideoWidget*> m_map;
    QList<CVideoWidget*> m_tiles;
    QList<CVideoWidget*> m_spare;
    QObject* m_decoderBox = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QStackedWidget* m_stack = nullptr;
    CPtzCtrlPanel* m_ptzPanel = nullptr;
    CColorControlWidget* m_colorPanel = nullptr;
    CLiveLayoutModel* m_layoutModel = nullptr;
    std::function<QString(int, int)> m_titleOf;
    // Tiles whose text says they wait for their camera: the text goes when they stop waiting.
    QSet<int> m_waitingTiles;
    // The tiles last shown playing: what a tile that stops playing must put away (its title,
    // its sound, its band). The tiles themselves read whether they play from the model.
    QSet<const CVideoWidget*> m_shownPlaying;
    // The title each tile last showed while it played, with its binding: a tile that waits for
    // that camera keeps it, also when the device's offline rows no longer name its channel.
    struct ShownTitle {
        int binding = 0;
        QString text;
    };
    QHash<int, ShownTitle> m_playedTitles;
};
