// The output box of one decoder: a frameless window with a grid of output windows, one per
// output channel of the decoder, each labelled with what the decoder shows there. A camera or
// a recorder channel dropped from the camera tree onto an output window is assigned to the
// decoder's digital channel behind it: the decoder's digital-channel configuration is read,
// changed and written back, after which the decoder fetches the camera's stream itself.
//
// Reads and writes of that configuration wait on the decoder, so they run on a worker while a
// busy overlay lies over the windows; no drop is taken meanwhile, and the box waits for the
// worker before it goes away.
#pragma once

#include "tvwall/DigitalChannelBlock.h"

#include <QByteArray>
#include <QFrame>
#include <QFutureWatcher>
#include <QList>

#include <functional>

class CDeviceTrees;
class ITvWallLogic;
class CDialogTitle;
class CLoadingWidget;
class CMonitorToolBar;
class CVideoWnd;
class QCheckBox;
class QDropEvent;

class CDecoderDisplayBox : public QFrame
{
    Q_OBJECT
public:
    // `devices` names the cameras on the outputs as a live tile does.
    CDecoderDisplayBox(ITvWallLogic* logic, CDeviceTrees& devices, QWidget* parent = nullptr);
    ~CDecoderDisplayBox() override;

    // Loads a decoder: false (with its toast) for an unknown decoder; otherwise the read of its
    // configuration starts and true is returned. A failed read hides the box with its toast.
    bool showDecoder(long decId);

    // The output windows for a decoder's channel count (analog plus digital).
    static int windowCountFor(int channels);

    CVideoWnd* outputWindows() const { return m_videoWnd; }
    CLoadingWidget* loadingHost() const { return m_loading; }
    CDialogTitle* titleBar() const { return m_titlebar; }
    int decoder() const { return m_decoder; }
    int windowCount() const { return m_windowCount; }
    bool isBusy() const { return m_working; }
    // The text shown on output window `index`.
    QString windowLabel(int index) const;
    // Blocks until the running read or write has ended and its result is applied (tests,
    // destruction).
    void waitForWorker();

signals:
    // A read or write of the configuration has ended and its result is shown.
    void workerFinished();

public slots:
    void changePageNo(int nCount);
    void onRightMenu(void* hWnd);
    void onVideoClosed(QString text, void* hWnd);
    void onShowModeChanged(void* hWnd, int nMode);
    void onSyncWndMode(bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Assignment {
        int window = -1;
        int channel = -1;
        int device = 0; // the source's device id
        DigitalChannelBlock::Source source;
    };
    struct Outcome {
        int decoder = 0;
        bool isRead = true;
        int result = 0;
        QByteArray block;
        // The assignments a drop asked for, each with the result of its write (or of the read
        // that had to come first).
        QList<Assignment> assignments;
        QList<int> results;
    };

    void onDrop(void* hWnd, QDropEvent* event);
    // Checks one dropped source for window `index`; the refusal's toast when it cannot go.
    bool prepareAssignment(int index, int sourceDevice, int sourceChannel, Assignment& out) const;
    void startWorker(std::function<Outcome()> job);
    void onWorkerFinished();
    void labelWindows();
    void* handleOf(QObject* watched) const;

    CDialogTitle* m_titlebar = nullptr;
    CLoadingWidget* m_loading = nullptr;
    CVideoWnd* m_videoWnd = nullptr;
    CMonitorToolBar* m_toolBar = nullptr;
    QCheckBox* m_syncCheck = nullptr;
    int m_windowCount = 1;
    int m_decoder = 0;
    int m_analog = 0;
    int m_digital = 0;
    QByteArray m_block;
    QFutureWatcher<Outcome> m_watcher;
    // From the start of a worker until its result is applied.
    bool m_working = false;
    // A decoder asked for while a worker ran; read once that worker is done.
    int m_pendingDecoder = 0;
    ITvWallLogic* m_logic;
    CDeviceTrees& m_devices;
};
