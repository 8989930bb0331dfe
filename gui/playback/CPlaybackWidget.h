// The Playback function window: the two search panes, the playback windows (256 to 319), the
// position slider, the control bar and the two record views (file list, time view). Queries go
// to the facade, whose results fill both views; what a view or the operator chooses plays in a
// playback window; the bar's buttons act on the current window through the shown view.
#pragma once

#include "widgets/CDropWidget.h"

#include "PelkClient.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

class CDeviceTrees;
class CDisplayWidget;
class IPlaybackLogic;
class CPlaybackRecordBase;
class CPlaybackRecordList;
class CPlaybackRecordTime;
class CPlaybackSearchDevice;
class CPlaybackSearchLocal;
class CPlaybackToolBtnPanel;
class QSlider;
class QTabWidget;
class QToolButton;

class CPlaybackWidget : public CDropWidget
{
    Q_OBJECT
public:
    static constexpr int kWindows = 64;

    // `logic` is the playback slice of the facade (not owned; it outlives the window); `devices`
    // names cameras and channels in the display and the file list.
    CPlaybackWidget(IPlaybackLogic* logic, const CDeviceTrees& devices, QWidget* parent, int firstWindow);

    CDisplayWidget* display() const { return m_display; }
    QSlider* slider() const { return m_slider; }
    CPlaybackRecordList* fileList() const { return m_fileList; }
    CPlaybackRecordTime* timeView() const { return m_timeView; }
    CPlaybackToolBtnPanel* toolBar() const { return m_toolBar; }
    CPlaybackSearchLocal* localPane() const { return m_localPane; }
    CPlaybackSearchDevice* devicePane() const { return m_devicePane; }
    QTabWidget* searchTabs() const { return m_tabs; }
    QToolButton* recordToggle() const { return m_recordToggle; }
    CPlaybackRecordBase* shownView() const { return m_shownView; }
    int currentWindow() const { return m_currentWindow; }

signals:
    void emitclosePlayWnd(int wnd);
    void emitChangedPausedStyle(bool paused);
    void emitChangedStopedStyle(bool stopped);
    void playbackSlowedSpeed(int speed);
    void playbackFastedSpeed(int speed);
    void preSearchRecord();

public slots:
    void onQueryLocalRecord(long device, int channel, QDateTime begin, QDateTime end, int type);
    void onQueryDeviceRecord(long device, int channel, QDateTime begin, QDateTime end, int type, int searchNumber);
    void onSearchRecord_CloseAllPlayBack();
    void onPlaybackRecordsByFile(QList<Pelk_RecordInfo> records);
    void onPlaybackAlarmRecord(Pelk_RecordInfo record);
    void onPlaybackRecordsByTime(int row, QList<Pelk_RecordInfo> records, QDateTime start);
    void onOpenFile();
    void onPlayLocalFile(QString path);
    void onActiveWnd(int index);
    void onPlayOrPause();
    void onStopBtnClicked();
    // Run only on the tool panel's nextFrame and preFrame, which it never emits.
    void onNextFrame();
    void onPreFrame();
    void onSlowBtnClicked();
    void onFastBtnClicked();
    void onStoped(bool stopped, long device, int channel, int wnd);
    void onPlayTimeChanged(long wnd, long position, long time);
    void onToggleRecordPannel(bool show);
    void onToggleRecordPanelType(int type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int currentIndex() const { return m_currentWindow - m_firstWindow; }
    // The play button shows what a click does to the current window, as the library has it now:
    // pause a window that plays, start or resume any other.
    void showPlayState();
    // The library's report that a window started or stopped, passed on to onStoped while it
    // still holds.
    void onPlaybackReported(bool stopped, long device, int channel, int wnd);
    // Plays the records in window `wnd` and returns the library's result. A local file that
    // does not start (removed or cut since it was listed) is named in a toast with why.
    int playFiles(int wnd, const QList<Pelk_RecordInfo>& records, const QDateTime& start);

    QTabWidget* m_tabs = nullptr;
    CDisplayWidget* m_display = nullptr;
    QSlider* m_slider = nullptr;
    CPlaybackRecordList* m_fileList = nullptr;
    CPlaybackRecordTime* m_timeView = nullptr;
    IPlaybackLogic* m_logic = nullptr;
    int m_currentWindow = 0;
    int m_firstWindow = 0;
    CPlaybackRecordBase* m_shownView = nullptr;
    CPlaybackToolBtnPanel* m_toolBar = nullptr;
    CPlaybackSearchLocal* m_localPane = nullptr;
    CPlaybackSearchDevice* m_devicePane = nullptr;
    QToolButton* m_recordToggle = nullptr;
    // The devices of this search whose kind offers no record search, and the words ("name (kind)")
    // the notice names them by.
    QList<int> m_unsearchable;
    QStringList m_unsearchableNotice;
};
