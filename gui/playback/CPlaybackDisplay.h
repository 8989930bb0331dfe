// The playback windows of the Playback window: the live view's tile grid (CVideoWnd) with each
// tile bound to the library's playback window first + index. It offers what the Playback window
// needs of a display: the split, the current window, which windows play, full screen.
#pragma once

#include <QWidget>

class CVideoWnd;

class CPlaybackDisplay : public QWidget
{
    Q_OBJECT
public:
    CPlaybackDisplay(QWidget* parent, int firstWindow, int count);
    ~CPlaybackDisplay() override;

    CVideoWnd* videoWnd() const { return m_videoWnd; }
    int firstWindow() const { return m_first; }
    // The index (0 to count - 1) of the current window.
    int activeIndex() const;
    bool isWindowPlaying(int index) const;
    QWidget* windowSurface(int index) const;

    void activateNextWnd();
    bool isActiveWndPlaying() const;
    bool isChannelShown(long device, int channel) const;

signals:
    void changeWindowMode(int count);
    void activeWnd(int index);
    void setWndModeNum();

public slots:
    void setWindowMode(int count);
    void onActiveWnd(int index);
    // Window numbers, as the library names them.
    void onOpenVideo(int wnd, long binding);
    void onCloseVideo(int wnd);
    void onShowFullScreen(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindWindows();
    void leaveFullScreen();

    CVideoWnd* m_videoWnd = nullptr;
    int m_first = 0;
    int m_count = 0;
    int m_bound = 0;
    bool m_fullScreen = false;
};
