// The Device Config function window (function 13): the device tree on the left, and a stack
// with the main panel of function buttons and one page or tab container per function. It holds
// the current device and channel and is the only way the pages reach the library: a page's
// getConfig becomes a read for the current selection, its saveConfig a write, and replies and
// results come back to the pages as signals.
//
// Every read and write runs on a buffer of the window's own: the library writes a reply into it
// on its own thread and the window hands it to the pages on the GUI thread, where the page that
// accepts it copies it into its block. A buffer lives until its answer arrives; buffers still
// out when the window goes are kept until the library has stopped.
#pragma once

#include <QByteArray>
#include <QList>
#include <QWidget>

#include <memory>
#include <vector>

class CDeviceConfigPanel;
class CDeviceTreeWidget;
class CToolManagerConfig;
class COutputModeConfig;
class CChannelManagerConfig;
class QStackedLayout;

class CDeviceConfigWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CDeviceConfigWidget(QWidget* parent = nullptr);
    ~CDeviceConfigWidget() override;

    void selectDevice(long deviceId);

    long currentDevice() const { return m_device; }
    int currentChannel() const { return m_channel; }
    CDeviceTreeWidget* tree() const { return m_tree; }
    CDeviceConfigPanel* panel() const { return m_panel; }
    QStackedLayout* stack() const { return m_stack; }
    // The page or container a function id shows (the serial page of 21 too), or null.
    QWidget* pageOf(int functionId) const;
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
    // The buffer of the oldest read of `id` still out (null when none): where the library
    // writes the reply.
    char* pendingReadBuffer(int id) const;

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
    void updateDigRemoteChannelSearchDevice(long lDeviceID, int nChannel, int nType, char* pData, int nResult, int nSize);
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
    void onGetCurrentDeviceID(long& lDeviceID);
    void onStartUpgrade(char* fileName, int value, int kind);
    void onUpdateDeviceDisconnectStatus(long lDeviceID, int nStatus);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Pending {
        bool write = false;
        int id = 0;
        long device = 0;
        int channel = 0;
        std::unique_ptr<QByteArray> buffer;
        bool superseded = false; // a later read of the id was asked: this answer is stale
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
    void addButtons();
    void addGeneralPages();

    QStackedLayout* m_stack = nullptr;
    CDeviceTreeWidget* m_tree = nullptr;
    CDeviceConfigPanel* m_panel = nullptr;
    QWidget* m_exception = nullptr;
    QWidget* m_videoDetect = nullptr;
    QWidget* m_alarmInput = nullptr;
    QWidget* m_alarmOutput = nullptr;
    QWidget* m_uart = nullptr;
    QWidget* m_record = nullptr;
    QWidget* m_snap = nullptr;
    QWidget* m_disk = nullptr;
    CToolManagerConfig* m_tools = nullptr;
    COutputModeConfig* m_overlay = nullptr;
    CChannelManagerConfig* m_channels = nullptr;
    QWidget* m_system = nullptr;
    QWidget* m_encode = nullptr;
    QWidget* m_camera = nullptr;
    QWidget* m_ptz = nullptr;
    QWidget* m_version = nullptr;
    QWidget* m_network = nullptr;
    long m_device = 0;
    int m_channel = 0;
    std::vector<Pending> m_pending;
    std::vector<Question> m_questions;
};
