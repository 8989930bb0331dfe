// A live-view page: the display area with the system read-out and the tool-button panel below
// it, and the device tree at its right. It turns the tree's requests, the display area's
// per-tile requests and the panel's function buttons into calls of the facade's live slice, and
// chooses the window and the stream of every new preview. The four pages (function ids 2-5)
// are this class with base windows 0, 64, 128 and 192; each owns windows base … base + 63.
#pragma once

#include "widgets/CDropWidget.h"
#include "ground/ILiveViewPage.h"

class CDeviceTreeWidget;
class CDeviceTrees;
class CDisplayWidget;
class CLiveTour;
class CSystemState;
class CTreeCommandHandler;
class CVToolBtnPanel;
class ILiveViewLogic;
class QAbstractItemModel;
class QToolButton;

class CRealPlayWidget : public CDropWidget, public ILiveViewPage
{
    Q_OBJECT
public:
    static constexpr int kWindowsPerPage = 64;
    static constexpr int kDefaultPtzSpeed = 5;

    // `logic` is the live slice of the facade (not owned; it outlives the page); `devices` names
    // the tiles' cameras and fills the device panel, which lists `views`, the saved views.
    CRealPlayWidget(ILiveViewLogic* logic, const CDeviceTrees& devices, QAbstractItemModel& views, QWidget* parent,
                    int baseWindow);

    int getWindowMode() const override;
    void setWindowMode(int count) override;

    // What the operator reads when a smaller split hides `windows` (0-based) that record: their
    // numbers, runs folded into ranges ("Windows 17–64 …"), or how many when the list would run
    // off a line.
    static QString hiddenRecordingText(const QList<int>& windows);

    // The window of the page's active tile, as the page's layout model holds it.
    int activeWindow() const;
    int baseWindow() const { return m_baseWindow; }
    int ptzSpeed() const { return m_ptzSpeed; }
    void setPtzSpeed(int speed) { m_ptzSpeed = speed; }
    // A window number outside this page's windows makes the base window active instead.
    void setActiveWindow(int window);
    // The stream a preview from `source` (1 an explicit choice) starts with.
    int autoStream(int stream, int source) const;

    CDisplayWidget* displayWidget() const { return m_display; }
    CDeviceTreeWidget* deviceTree() const { return m_tree; }
    CVToolBtnPanel* toolPanel() const { return m_panel; }
    QToolButton* toggleButton() const { return m_toggle; }
    CLiveTour* tour() const { return m_tour; }

signals:
    void emitChangeWindowMode(int count);
    void emitMaximizeWindow(bool on);
    void emitUpdateTourStatus(bool running);
    void emitSelectDeviceChannel(long lDeviceID, int nChannel);
    void emitGotoFunctionWidget(int functionId);
    // Declared and never emitted, though the constructor connects both: nothing reaches the
    // tool panel's record state or the facade's talk state this way.
    void emitUpdateRecordStatus(bool recording);
    void UpdateTalkStatus(long lDeviceID, int status);

public slots:
    // The operator chose a split on the panel: a smaller one stops what only the tiles it hides
    // played, except a window that records, which plays on hidden and is named to the operator.
    void onSplitChosen(int count);
    void onMaximizeWindow();
    void onNormalWindow();
    void onToggleDeviceTree();
    void onTriggerFunction(int function);
    void onRealPlay(long lDeviceID, int nChannel, int stream, int nSource);
    void onStopRealPlay(long lDeviceID, int nChannel);
    void onStopVideo(int window);
    void onPlayDevice(long lDeviceID, int stream);
    void onStopDevice(long lDeviceID);
    void onActiveWnd(int index);
    // The next five run only on the display's capture, startRecord, stopRecord, openSound and
    // closeSound, which it never emits: the display calls the live slice itself.
    void onCapture(int index);
    void onStartRecord(int index);
    void onStopRecord(int index);
    void onOpenSound(int index);
    void onCloseSound(int index);
    void onPTZControl(int code, int value);
    void onCruiseControl(int code, int cruise, int preset, int stayTime);
    void onViewSaved(const QString& name);
    void onPlayView(int viewId);
    void onRebootDevice(long lDeviceID);
    void onSynDeviceTime(long lDeviceID);
    void onSyncDeviceTimeByGroup(long groupId);
    void onTalkFailed(long lDeviceID, int reason);
    void onTalkEndedSilent(long lDeviceID, const QString& deviceName);
    // A window the split hides plays on only while it records: once its recording ended, the
    // split's rule stops it.
    void onRecordingEnded(long device, int channel);
    void onTalk(long lDeviceID);
    void onRemoveGroup(long groupId);
    void onChangeFishMode(int window, int mode);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Notes the page's split for the preview file.
    void noteWindowMode();
    // Stops the windows of tiles `shown` … 63 unless they record; the windows that record stay.
    QList<int> stopHiddenWindows(int shown);
    // The window of this page that records the channel where the split hides it; -1 when none.
    int hiddenRecordingWindow(int device, int channel) const;
    // A live window, of any page, that records the channel (by the operator or by its plan,
    // also a plan waiting for its hours); -1 when none.
    int recordingWindow(int device, int channel) const;
    void onTalkStopped(long lDeviceID);
    // Unmarks a talk the library ended and tells the operator why, once for all pages.
    void unmarkEndedTalk(int device, const QString& why);
    void updateToggleIcon();
    // Runs a per-tile request on the tile's window; negative indices are ignored.
    bool tileWindow(int index, int* window);

    ILiveViewLogic* m_logic = nullptr;
    int m_baseWindow = 0;
    int m_ptzSpeed = kDefaultPtzSpeed;
    CDeviceTreeWidget* m_tree = nullptr;
    CDisplayWidget* m_display = nullptr;
    CSystemState* m_systemState = nullptr;
    CVToolBtnPanel* m_panel = nullptr;
    QToolButton* m_toggle = nullptr;
    CTreeCommandHandler* m_treeCommands = nullptr;
    CLiveTour* m_tour = nullptr; // the Tour button: one tour in the program, on one page
};
