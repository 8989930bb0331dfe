// The base of the Playback window's two record views (file list and time view): the first
// playback window number and the operations the control bar triggers on the shown view.
// Operations named "index" take a window index (number minus the first number); StopPlayback and
// onNextFrame take the window number.
#pragma once

#include <QWidget>

class IPlaybackLogic;

class CPlaybackRecordBase : public QWidget
{
    Q_OBJECT
public:
    // `logic` is the playback slice of the facade (not owned; it outlives the view).
    CPlaybackRecordBase(IPlaybackLogic* logic, int windowBase, QWidget* parent = nullptr);

    int windowBase() const { return m_windowBase; }

protected:
    IPlaybackLogic* logic() const { return m_logic; }

public slots:
    virtual void onPlayOrPause(int nIndex);
    virtual void StopPlayback(int nIndex);
    virtual void onPreFrame(int nIndex);
    virtual void onNextFrame(int nIndex);
    virtual void onPlayRecord(int nIndex);
    virtual void onPlaybackFasted(int nIndex);
    virtual void onPlaybackSlowed(int nIndex);

private:
    IPlaybackLogic* m_logic;
    int m_windowBase;
};
