// The bar under the playback windows: File/Time mode, Sync Play, open file, slow, play/pause,
// fast, stop and the window split. It performs nothing itself; its signals go to the Playback
// window, and the state that comes back shows in its tips, check and enabled states.
#pragma once

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

class CPlaybackToolBtnPanel : public QWidget
{
    Q_OBJECT
public:
    enum ButtonId { OpenFileBtn, SlowBtn, PlayBtn, FastBtn, StopBtn };

    // `parent` must offer the slot onOpenFile(), which the open-file button calls.
    explicit CPlaybackToolBtnPanel(QWidget* parent = nullptr);

    QToolButton* button(int id) const;
    QCheckBox* syncPlayBox() const { return m_syncPlay; }
    QComboBox* modeBox() const { return m_modeBox; }
    QComboBox* splitBox() const { return m_splitBox; }
    QLabel* blankLabel() const { return m_blank; }

signals:
    void playOrPause();
    void slow();
    void fast();
    void stop();
    // nextFrame and preFrame are declared and never emitted: the panel has no frame buttons.
    void nextFrame();
    void preFrame();
    void emitChangeRecordPanelType(int type);
    void changeSynPlayState(int state);
    void changeWindowMode(int count);
    void emitMaximizeWindow(bool maximize);
    void setCurWndMode(int index);
    void emitChangedPausedStyle(bool paused);
    void emitChangedStopedStyle(bool stopped);

public slots:
    void onWndModeChanged(int index);
    void onPlayModeChanged(int index);
    void onSlowedSpeed(int speed);
    void onFastedSpeed(int speed);
    void onSetWndModeNum();
    void onPlayOrPauseState(bool paused);

private:
    QButtonGroup* m_buttons = nullptr;
    QCheckBox* m_syncPlay = nullptr;
    QLabel* m_blank = nullptr;
    int m_lastSplit = 1;
    QComboBox* m_splitBox = nullptr;
    QComboBox* m_modeBox = nullptr;
};
