// The video display area of a live-view page (kind 0, base 0/64/128/192) and of the playback
// page (kind 2, base 256): one video window manager whose tiles it binds to the library's window
// numbers base + tile index. Its tiles view a layout model: a live page's is that page's model
// in CGlobalData, which the facade keeps from the library's reports about the page's windows;
// the playback page passes its windows' reports here (onOpenVideo, onCloseVideo,
// onSoundRefused). It turns the
// tiles' buttons, context menu, digital-zoom drag, colour panel, sound switching, fish-eye
// choice and double-click stream switch into calls of the facade's display slice, and reads whether a
// tile plays from the model. Reports for windows of other display areas change nothing here.
#pragma once

#include "liveview/VideoTileTypes.h"

#include <QMap>
#include <QPoint>
#include <QTimer>
#include <QWidget>

class CDeviceTrees;
class CRubberBandOverlay;
class CVideoWnd;
class IDisplayLogic;
class QAction;
class QMenu;

class CDisplayWidget : public QWidget
{
    Q_OBJECT
public:
    enum Kind { LiveTiles = 0, PlaybackTiles = 2 };
    enum MenuEntry { MenuCloseAll = 1, MenuDigitalZoom = 2, MenuAudio = 3, MenuCamera = 4, MenuClose = 5 };
    static constexpr int kPlaybackBase = 256;

    // Live pages pass (logic, devices, parent, 0, their base window, 4); the playback page (logic,
    // devices, parent, 2, 256, 64). `logic` is the display slice of the facade (not owned; it
    // outlives the area); `devices` names a live tile's camera as the device tree does.
    CDisplayWidget(IDisplayLogic* logic, const CDeviceTrees& devices, QWidget* parent, int kind, int baseWindow,
                   int count);

    CVideoWnd* videoWnd() const { return m_videoWnd; }
    int baseWindow() const { return m_base; }
    int kind() const { return m_kind; }
    // Windows base … base + createdPlayWindows() - 1 have a play window in the library.
    int createdPlayWindows() const { return m_createdWnds; }

    int wndBinding(int index) const;
    void activateNextWnd();
    bool isChannelShown(long device, int channel) const;
    bool isActiveWndPlaying() const;
    void showFishEyeMode(int window, bool visible, int mountMode);
    // The outline of the digital-zoom drag over a tile's surface, made on its first drag.
    CRubberBandOverlay* rubberBand(void* hWnd) const;

    // Asks the operator whether to stop `windows` (one or more), which record where the split
    // hides them; true for Yes. The tree's double-click and the tile menu's "Close All Video"
    // ask the same.
    static bool askStopHiddenRecording(QWidget* parent, const QList<int>& windows);

signals:
    void changeWindowMode(int count);
    // Declared and never emitted: full screen goes from the page to the display
    // (CRealPlayWidget::emitMaximizeWindow to onShowFullScreen).
    void maximizeWindow(bool on);
    void activeWnd(int index);
    // The next five are declared and never emitted (the page still connects them): the
    // display's own menu and buttons capture, record and switch the sound through the live
    // slice (captureByWnd, startRecord, stopRecord, openSound, closeSound).
    void capture(int index);
    void startRecord(int index);
    void stopRecord(int index);
    void openSound(int index);
    void closeSound(int index);
    void stopVideo(int window);
    void ptzControl(int command, int value);
    void cruiseControl(int code, int cruise, int preset, int stay);
    void gotoFunctionWidget(int functionId);
    void showPtzWidget(bool show);
    void setWndModeNum();
    void changeFishMode(int window, int mode);
    void changeStream(long lDeviceID, int nChannel, int nStreamType, int source);
    // The tile context menu, filled and about to open (tests drive it from here).
    void menuAboutToShow(QMenu* menu);

public slots:
    void onShowFullScreen(bool bMaximumed);
    void OnChangeFishMode(void* hWnd, int mode);
    void onSetRender(int window, bool on);
    void setWindowMode(int count);
    int getWindowMode() const;
    void onOpenVideo(int index, long param);
    // A report that window `index` opened: shown like onOpenVideo, a few tiles per turn of the
    // event loop.
    void onVideoOpened(int index, long param);
    void onCloseVideo(int window);
    // The sound asked for in `window` was refused (`result`): its Audio goes off again.
    void onSoundRefused(int window, int result);
    void onVideoOpration(void* hWnd, Btn_Type_EX operation);
    void onColorChanged(int nBrightness, int nContrast, int nSaturation, int nHue);
    void onActiveWnd(int index);
    void onSoundWndChanged(void* oldWnd, void* newWnd);
    void onMouseRightClicked(void* hWnd);
    void onMenuTriggered(QAction* pAction);
    void slot_RectanglePoint(void* hWnd, QPoint start, QPoint current);
    void slot_SelectRegion(void* hWnd, QPoint start, QPoint end, int nWidth, int nHeight);
    void slot_PtzClicked();
    void onDoubleClickChangedStreamType(void* hWnd, int state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Binds windows base + from … base + to - 1 to their tiles and shows what the library
    // already plays in them (a preview restored before the page was built).
    void createPlayWindows(int from, int to, bool withRecordState);
    // Tile `index` plays the channel: its layout entry, which its look follows.
    void showPlaying(int index, int device, int channel);
    // "Device - Channel" as the tile's title shows it; the device name alone for a camera.
    QString tileTitle(int device, int channel) const;
    // From the first title on, names the device tree learns later retitle the playing tiles.
    void watchTreeNames();
    int windowOf(void* hWnd) const;
    // The tile's Record button: starts or stops the operator's recording; a window its plan
    // records is stopped only by disabling the plan, which the operator is asked for.
    void onRecordButton(void* hWnd, int window);
    QWidget* parentForQuestions() const;
    void showOpenedBatch();

    IDisplayLogic* m_logic = nullptr;
    CVideoWnd* m_videoWnd = nullptr;
    QMap<int, int> m_opened; // tile index -> binding, reported open and not shown yet
    QTimer m_openedTimer;
    QTimer m_retitleTimer;
    int m_createdWnds = 0;
    int m_base = 0;
    int m_kind = 0;
    const CDeviceTrees& m_devices;
};
