// The Device Config function window (function 13): the device tree on the left, and a stack
// with the main panel of function buttons and one page or tab container per function. It owns
// the selection (device, channel) and is the only way the pages reach the library: a page's
// read or write goes out for the selection, and its reply, failure or result comes back to
// that page alone, which the request's pending entry names. The window's own signals of them
// are for containers that watch (a reply arrived); pages are not connected to them.
//
// Every read and write runs on a buffer of the window's own: the library writes a reply into it
// on its own thread and the window hands it to the page that asked on the GUI thread, where the
// page copies it into its block. A buffer lives until its answer arrives; buffers still out when
// the window goes are kept until the library has stopped.
//
// The library is reached through the window's IDeviceConfigLogic, given to it when it is made;
// its pages and their dialogs ask the window for it (logic()). The device trees its tree shows
// are given to it the same way.
#pragma once

#include "ConfigSelection.h"

#include "PelkClient.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class CConfigPageBase;
class CDeviceConfigPanel;
class CDeviceTreeWidget;
class CDeviceTrees;
class IDeviceConfigLogic;
class QStackedLayout;

class CDeviceConfigWidget : public QWidget
{
    Q_OBJECT
public:
    // `devices` fills the device tree (not owned; it outlives the window).
    CDeviceConfigWidget(IDeviceConfigLogic* logic, const CDeviceTrees& devices, QWidget* parent = nullptr);
    ~CDeviceConfigWidget() override;

    // The window `widget` lies in (a page, a container or one of their parts), or null.
    static CDeviceConfigWidget* enclosing(const QWidget* widget);

    void selectDevice(long deviceId);

    IDeviceConfigLogic* logic() const { return m_logic; }
    const ConfigSelection& selection() const { return m_selection; }
    long currentDevice() const { return m_selection.device; }
    int currentChannel() const { return m_selection.channel; }
    CDeviceTreeWidget* tree() const { return m_tree; }
    CDeviceConfigPanel* panel() const { return m_panel; }
    QStackedLayout* stack() const { return m_stack; }
    // The page or container a function id shows (the serial page of 21 too), or null.
    QWidget* pageOf(int functionId) const;
    // A read or write of `id` for the selection on behalf of `page`: the reply, a failure or the
    // result goes to that page only (null: to no page, only to the window's own signals). A
    // later read of the id by the same page makes the answer to an earlier one stale.
    void requestRead(CConfigPageBase* page, int id, int size);
    void requestWrite(CConfigPageBase* page, int id, const char* data, int size);
    // Sends a request block of `nType` for the current device and channel outside the page
    // cycle; the window sends its own copy and keeps it until the answer arrives, which comes
    // back like a save's. Returns the library's immediate result (> 0: on its way).
    int sendDeviceConfig(int nType, const char* pConfig, int nSize);
    // Reads and writes whose answer has not arrived yet.
    int pendingRequests() const { return static_cast<int>(m_pending.size()); }
    // A read or write for another channel than the selected one or with an extra value (the
    // remote channel dialog's): the library's result, 0 or below when it refused at once.
    int readConfig(int id, int channel, int size, int extra);
    int writeConfig(int id, int channel, const char* data, int size);
    // Bit-rate questions whose copies the library may still read.
    int pendingQuestions() const { return static_cast<int>(m_questions.size()); }
    // The buffer of the oldest read of `id` still out (null when none), of any asker or of
    // `page`'s only: where the library writes the reply.
    char* pendingReadBuffer(int id, const CConfigPageBase* page = nullptr) const;

signals:
    void updateConfig(int nType, long lDeviceID, int nChannel, char* pConfig);
    void updateEncodeBitRateValue(int nStream, char* pData, int nResult);
    void updateQualifiedRate(int nStream, char* pData);
    void notifySaveConfigResult(int nType, int nResult);
    void notifyUpdateConfigResult(int nType, int nResult);
    void getSeviceWifiDevices(char* pData);
    void updateCapturePic(QString path);
    void updateNetPMSClearPhoneInfoNum(int nResult);
    void updateUserManagerResult(long lDeviceID, int nChannel, int nType, int nResult);
    void updateUserManagerInfo(long lDeviceID, int nChannel, int nType, char* pData, int nResult);
    void updateNetEmailTestResult(long lDeviceID, int nChannel, int nResult);
    void deviceChanged(long lDeviceID, int nChannel);
    void updateDigRemoteChannelConfig(long lDeviceID, int nChannel, int nType, char* pData, int nResult);
    void updateDigRemoteChannelSearchDevice(long lDeviceID, int nChannel, int nType, char* pData, int nResult,
                                            int nSize);
    void updateDigitalChannelModifyDeviceIP(long lDeviceID, int nChannel, int nType, int nResult);
    void updateDeviceExportConfig(long lDeviceID, int nChannel, int nType, char* pData, int nResult);
    void updateDeviceImportConfigResult(long lDeviceID, int nChannel, int nType, int nResult);
    void updateSaveOpertionStorageInfoResult(long lDeviceID, int nChannel, int nType, int nResult);
    void bindDeviceChannel(long lDeviceID, int nChannel);

public slots:
    void onFunctionSelected(int functionId);
    void onReturnMainPanel();
    void onGetDeviceConfig(int nType, char* pConfig, int nSize);
    void onSaveDeviceConfig(int nType, char* pConfig, int nSize);
    void onDeviceConfigUpdate(long lDeviceID, int nChannel, int nType, const char* pData, int nSize, int nResult);
    void onDeviceConfigSaved(long lDeviceID, int nChannel, int nType, int nResult);
    void onBindDeviceChannel(long lDeviceID, int nChannel);
    void onDeviceConfigGetEncodeBitRateValue(long lDeviceID, int nChannel, int nStream, QByteArray block, int nResult);
    void onUpdateQualifiedRate(long lDeviceID, int nChannelID, int nStreamType, QByteArray block);
    void onUpdateCurrentConfigPage();
    void ongetCodeStearmValue(char* pConfig, int nChannel, int nStream, int* pBuffer);
    void ongetCodeStearmValueByFrameChanged(char* pConfig, int nChannel, char* pFormat, int nStream, int* pBuffer);
    void onSearchWifiDevices(char* pBuffer);
    void onWifiDevicesSearched(long lDeviceID, int nChannel, QByteArray list, int nResult);
    void onClearPboneInfoNum(int nType, char* pBuffer, int nSize);
    void onCatchPicture();
    void onCapturePictureByDeviceConfig(long lDeviceID, int nChannel, int nWnd, QString path);
    // Runs only on CToolManagerConfig::getCurrentDeviceID, which nothing emits.
    void onGetCurrentDeviceID(long& lDeviceID);
    void onStartUpgrade(char* fileName, int value, int kind);
    void onUpdateDeviceDisconnectStatus(long lDeviceID, int nStatus);
    // The selected device was removed: back to the main panel of what the tree marks instead.
    void onDeviceRemoved(Pelk_DeviceInfo device);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Pending {
        bool write = false;
        int id = 0;
        long device = 0;
        int channel = 0;
        std::unique_ptr<QByteArray> buffer;
        QPointer<CConfigPageBase> page; // who gets the answer; null once that page is gone
        bool paged = false;             // asked by a page (the answer is dropped when it has gone)
        bool superseded = false;        // the same asker read the id again: this answer is stale
    };
    struct Question {
        long device = 0;
        int stream = 0;
        bool frameChanged = false;
        std::unique_ptr<QByteArray> buffer; // block, 32 words, then the previous format
    };
    static constexpr int kFormatBytes = 32;
    void askReboot(long deviceId);
    void askBitRates(const char* block, int channel, const char* format, int stream, const int* words);
    int startRead(CConfigPageBase* page, int id, int channel, int size, int extra);
    int startWrite(CConfigPageBase* page, int id, int channel, const char* data, int size);
    void readFailed(CConfigPageBase* page, int id, int result);
    // Apply and OK of a page that could not read its block could only refuse a save: whoever
    // shows them (the page, or the container while the page is its tab in front) greys them and
    // says why beside them, until a read of the page succeeds. One rule for every page.
    void setUnread(CConfigPageBase* page, bool unread);
    void showReadState(QWidget* holder);
    // Returns to the main panel when `page` is still on screen with another selection's values.
    void leaveStalePage(CConfigPageBase* page);
    void saveDone(CConfigPageBase* page, int id, int result);
    void addPages();
    void connectContainers();

    IDeviceConfigLogic* m_logic;
    QStackedLayout* m_stack = nullptr;
    CDeviceTreeWidget* m_tree = nullptr;
    CDeviceConfigPanel* m_panel = nullptr;
    std::vector<std::pair<int, QWidget*>> m_pages; // function id, page or container
    ConfigSelection m_selection;
    // The selected device that dropped; when it is back and nothing else was chosen
    // meanwhile, the window takes what the tree marks of it.
    long m_droppedDevice = 0;
    std::vector<Pending> m_pending;
    std::vector<Question> m_questions;
    // Pages whose last read of their own block failed.
    QList<QPointer<CConfigPageBase>> m_unread;
};
