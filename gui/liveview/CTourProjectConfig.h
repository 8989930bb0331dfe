// The tour project editor: name, stay time and the binding of up to 64 windows to device
// channels, composed on a grid of tour tiles. Channels come from the device tree beside the grid
// (a double-click binds the active window and moves on) or from a saved view (a double-click
// copies its layout). Saving goes to the library's tour store through the facade; only a stored
// project is announced with projectEdited.
#pragma once

#include "liveview/VideoTileTypes.h"

#include "PelkClient.h"

#include <QDialog>

class CDeviceTreeWidget;
class CDeviceTrees;
class CVToolBtnPanel;
class CVideoWnd;
class ILiveViewLogic;
class QAbstractItemModel;
class QLineEdit;
class QToolButton;

class CTourProjectConfig : public QDialog
{
    Q_OBJECT
public:
    // The layouts a tour project offers, and the most windows a bound view may have.
    static constexpr int kWindowModes[] = {1, 4, 6, 8, 9, 16};
    static constexpr int kMaxViewWindows = 16;
    static constexpr int kMinStay = 15;
    static constexpr int kMaxStay = 120;

    // `logic` is the live slice of the facade; `devices` and `views` (the saved views) fill the
    // device panel. None is owned; they outlive the dialog.
    CTourProjectConfig(ILiveViewLogic* logic, const CDeviceTrees& devices, QAbstractItemModel& views,
                       QWidget* parent = nullptr);

    // Fills the editor from the stored project `tourIndex`, or with a new project when below 0.
    void loadProject(int tourIndex);
    // Binds window `wnd` (0-63) to the channel; false (the window unchanged) for an unknown
    // device or a channel another window shows already.
    bool bindChannel(int wnd, long deviceId, int channel, int stream);

    int editedIndex() const { return m_editedIndex; }
    const Pelk_ProjectInfo& project() const { return m_project; }
    CVideoWnd* grid() const { return m_grid; }
    CDeviceTreeWidget* deviceTree() const { return m_tree; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* stayEdit() const { return m_stay; }
    QToolButton* modeButton(int mode) const;
    QToolButton* saveButton() const { return m_save; }
    QToolButton* continueButton() const { return m_continue; }
    QToolButton* cancelButton() const { return m_cancel; }
    // The text a window's tile shows: its channel or "Unbinding Channel".
    QString windowLabel(int wnd) const;

signals:
    void projectEdited(Pelk_ProjectInfo project);

public slots:
    void onSave();
    void onContinue();
    void onBindChannel(long deviceId, int channel, int stream, int source);
    void onUnBindWindow(int wnd);
    void onBindView(int viewProjectId);
    void onVideoOpration(void* handle, Btn_Type_EX btnType);

private:
    // Reads the form into the record; false (its message shown) when the form is refused.
    bool readForm();
    // Appends or replaces the project in the store; a refusal shows the library's error text.
    bool store();
    void unbindWindow(int wnd);
    void setWindowLabel(int wnd, const QString& text);
    static QString channelLabel(const Pelk_DeviceInfo& device, int channel, int stream);

    QLineEdit* m_name = nullptr;
    QLineEdit* m_stay = nullptr;
    CVideoWnd* m_grid = nullptr;
    ILiveViewLogic* m_logic = nullptr;
    int m_editedIndex = -1;
    Pelk_ProjectInfo m_project{};
    CDeviceTreeWidget* m_tree = nullptr;
    CVToolBtnPanel* m_panel = nullptr;
    QToolButton* m_save = nullptr;
    QToolButton* m_continue = nullptr;
    QToolButton* m_cancel = nullptr;
};
