// The one object through which the GUI calls the client library. It owns the library's
// lifetime, offers one method per export (texts converted to UTF-8, times to seconds since
// 1970, lists to arrays of records), keeps the playing-window bookkeeping of CGlobalData, writes
// the operation-log records of what starts here and re-emits the library's events as signals.
// Areas that have their slice see it only as that interface (IRecordPlanLogic, IPlaybackLogic,
// ILiveViewLogic, IDeviceConfigLogic, IAlarmLogic, IDeviceManagerLogic, IEmapLogic, ITvWallLogic;
// shared widgets get IDeviceRecords, the shared models IDeviceListLogic), handed to them by the
// function-window manager; the slices' signals live in CLogicSignals.
//
// The library calls onClientEvent and onPlayProgress on its own threads. Everything they hand
// on is a copy (records by value, texts and blocks as QByteArray), so receivers on the GUI
// thread, which get the signals queued, never read memory that lived only during the callback.
#pragma once

#include "ground/AppRights.h"
#include "ground/CDeviceRemoval.h"
#include "ground/CLogicSignals.h"
#include "ground/CLogicTexts.h"
#include "ground/CLoginStatusFilter.h"
#include "ground/CAlarmInbox.h"
#include "ground/CReportBatch.h"
#include "ground/CTalkWatch.h"
#include "ground/IAlarmLogic.h"
#include "ground/ICaptureTarget.h"
#include "ground/IDeviceConfigLogic.h"
#include "ground/IDeviceListLogic.h"
#include "ground/IDeviceManagerLogic.h"
#include "ground/IDeviceRecords.h"
#include "ground/IEmapLogic.h"
#include "ground/ILiveViewLogic.h"
#include "ground/IPlaybackLogic.h"
#include "ground/IRecordPlanLogic.h"
#include "ground/ITvWallLogic.h"

#include "PelkClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

Q_DECLARE_METATYPE(Pelk_UserInfo)

class ILiveViewPages;

class CGlobalLogic : public CLogicSignals,
                     public ICaptureTarget,
                     public IRecordPlanLogic,
                     public IPlaybackLogic,
                     public ILiveViewLogic,
                     public IDeviceConfigLogic,
                     public IAlarmLogic,
                     public IDeviceListLogic,
                     public IDeviceManagerLogic,
                     public virtual IDeviceRecords,
                     public IEmapLogic,
                     public ITvWallLogic
{
    Q_OBJECT
public:
    // Fixed buffer sizes of the list wrappers (a group's device list starts at its size and grows).
    static constexpr int kRecordSearchMax = 1024;
    static constexpr int kLanSearchMax = 1024;
    static constexpr int kGroupDevicesMax = 512;
    static constexpr int kGroupsMax = CLogicTexts::kGroupsMax;
    static constexpr int kPathBufferSize = 512;
    // The blocks that events (4, 2), (4, 3) and (4, 4) point to.
    static constexpr int kStreamValueBlockSize = 128;
    static constexpr int kChannelNamesSize = 4096;

    // The facade, made on first use; null once destroyInstance has run (the library is shut
    // down then and must not be started again).
    static CGlobalLogic* instance();
    static void destroyInstance();

    // The texts and text helpers, CLogicTexts' (which an area includes instead of the facade).
    static QString getErrorText(int result) { return CLogicTexts::getErrorText(result); }
    static QString soundRefusalText(const QString& device, int channel, int result, int format)
    {
        return CLogicTexts::soundRefusalText(device, channel, result, format);
    }
    static QString ptzFailureText(const QString& device, int channel, int command, int number)
    {
        return CLogicTexts::ptzFailureText(device, channel, command, number);
    }
    static QString ptzDoneText(const QString& device, int channel, int command, int number)
    {
        return CLogicTexts::ptzDoneText(device, channel, command, number);
    }
    static int ptzNumber(int command, int value) { return CLogicTexts::ptzNumber(command, value); }
    static QString openFailureText(int result) { return CLogicTexts::openFailureText(result); }
    // What stopped a window's recording or preview (a Pelk_RecordStop) as the log's rows say it;
    // empty for a stop that was asked for.
    static QString stopCauseText(int why);
    static QString getUpgradeErrorText(int result) { return CLogicTexts::getUpgradeErrorText(result); }
    static int ipv6ToHex(QString& out, const QString& address) { return CLogicTexts::ipv6ToHex(out, address); }
    static int getIpv6PrefixLength(const QString& hex1, const QString& hex2)
    {
        return CLogicTexts::getIpv6PrefixLength(hex1, hex2);
    }

    // The split code the decoder is sent for a window count.
    static int decoderSplitCode(int windowCount);

    // The library's callbacks; `user` is the facade.
    static void onClientEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d, void* user);
    static void onPlayProgress(int a, int b, int64_t c, void* user);

    // The slices' signals are the facade's own.
    CLogicSignals* notifier() override { return this; }

    // ICaptureTarget, for automatic capture.
    QString capturePath() override { return getCapturePath(); }
    QString deviceName(int deviceId) override;
    bool captureByWnd(int wnd, const QString& path) override;

    // Ends a talk whose microphone sends nothing; tests end its looks themselves.
    CTalkWatch* talkWatch() { return &m_talkWatch; }

    // The live-view page running a tour, or null (set by the page itself).
    void setTourPage(QObject* page) override { m_tourPage = page; }
    QObject* tourPage() const override { return m_tourPage; }

    // Pass-through wrappers.
    int getVendorCap() override;
    int getPlatformCap();
    int createPlayWindow(int wnd, uintptr_t windowHandle, int kind) override;
    int getWndChannelInfo(int wnd, int* deviceId, int* channel) override;
    bool checkUserExist(const QString& name);
    int getLoginedUser(Pelk_UserInfo* out) override;
    bool getUserPower(int bit) override;
    int editUser(const QString& name, const QString& newName, const QString& password, int rights);
    int addDeviceToUser();
    int removeDeviceFromUser();
    int exportDevicesDB(const QString& folder);
    int importDevicesDB(const QString& folder);
    int startTalk(int device) override;
    int stopTalk(int device) override;
    int isWindowPlaying(int wnd);
    int displayRegion(int wnd, const void* region, const void* secondRegion, int value1, int value2,
                      bool enable) override;
    int getVideoSize(int wnd, int* width, int* height);
    int fastPlayback(int wnd) override;
    int slowPlayback(int wnd) override;
    int seekPlayback(int wnd, int position) override;
    int getPlaybackStatus(int wnd) override;
    int playbackNextFrame(int wnd) override;
    int playbackPreFrame(int wnd) override;
    int captureByWnd(int wnd, int reserved, const QString& path) override;
    int isRecording(int wnd) override;
    int isManualRecording(int wnd) override;
    bool recordsByPlan(int wnd) override;
    int disableRecordPlan(int wnd) override;
    int openSound(int wnd) override;
    int closeSound(int wnd) override;
    int sendPTZCommand(int wnd, int command, int value1, int value2) override;
    int getFirstDevice(Pelk_DeviceInfo* out) override;
    int getNextDevice(Pelk_DeviceInfo* out) override;
    int getTourProjectsCount() override;
    int getTourProject(int tourIndex, Pelk_ProjectInfo* out) override;
    int tourProjectNamed(const QString& name) override;
    int editTourProject(int tourIndex, const Pelk_ProjectInfo* project) override;
    int startTour(int firstWnd) override;
    int stopTour() override;
    int isTouring() override;
    int getDeviceConfig(int device, int channel, int configId, void* buffer, int size, int extra) override;
    int setDeviceConfig(int device, int channel, int configId, void* buffer, int size) override;
    // Bit rates that suit a stream of an encode block; the block and format must live until the
    // answer (deviceConfigGetEncodeBitRateValue) arrives.
    int getDeviceEncodeConfigBitRateValue(int device, int channel, char* block, int recordChannel, int stream,
                                          int* format) override;
    int getDeviceEncodeConfigBitRateValueByFrameChanged(int device, int channel, char* block, int recordChannel,
                                                        char* format, int stream) override;
    // The digital-channel block (configuration id 61, kDigitalChannelBlockSize bytes) read or
    // written on the calling thread, which waits for the device: call from a worker. -1 for
    // another id, a null block or a block too small to take the whole configuration.
    static constexpr int kDigitalChannelBlockSize = 1239336;
    int getDeviceConfig_V2(int device, int channel, int configId, void* block, int size, int extra) override;
    int setDeviceConfig_V2(int device, int channel, int configId, void* block, int size) override;
    int setAlarmSettings(int wnd, Pelk_AlarmSettings* settings);
    int getAlarmSettings(int wnd, Pelk_AlarmSettings* out);
    int removeViewProject(int projectId) override;
    int enableAutoModDeviceIP(bool enable) override;
    int getAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config) override;
    int setAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config) override;
    int modifyIPWithoutLogin(const QString& key, const QString& ip, int port, const QString& mask,
                             const QString& gateway, const QString& user, const QString& password) override;
    // The access-point search and the PMS counter clear run on buffers of the facade's own,
    // kept until their answer has come (or the library has stopped), so no caller's buffer is
    // written after it went. The search's answer comes as wifiDevicesSearched with a copy of
    // kWifiListSize bytes, the clear's as deviceConfigSaved for id 23.
    int searchWifiDevices(int device, int channel) override;
    int clearPmsCounter(int device, int channel) override;
    int rebootDevice(int device) override;
    int rebootDeviceAfter(int device, const QString& done) override;
    int sycDeviceTime(int device) override;
    int getRecordSettings(Pelk_RecordSettings* out) override;
    int setRecordSettings(const Pelk_RecordSettings* settings) override;
    int getRecordPlan(int wnd, Pelk_RecordPlan* out) override;
    int setRecordPlan(const Pelk_RecordPlan* plan) override;
    int stopDownloadRecordFile(int downloadId) override;
    int getPlayStatus(int wnd, int* playState) override;
    int getPlaySpeed(int wnd) override;
    int startDeviceUpgrade(int device, const QString& path, int value, int kind) override;
    int startDeviceBatchUpgrade(const QString& path, const QList<int>& devices) override;
    int registerAllCallback(int kind, Pelk_GeneralCallback fn, void* user);
    int setPlayRenderStatus(int first, int last, int flag) override;
    int addRecordPlanDevice(Pelk_RecordPlanDevice device) override;
    int getAllRecordPlanDevices(Pelk_RecordPlanDevice* out, int* count) override;
    int addRecordPlanTime(const Pelk_RecordPlanTime* times) override;
    int getRecordPlanTimeByIDandChannel(int device, int channel, Pelk_RecordPlanTime* out) override;
    int stopAllRecord();
    int stopAlarmRecord(int device, int channel, int alarmType);
    bool checkKestrup(Pelk_UpdateCheckInfo* info);
    int startManualRecord(int wnd, const QString& path);
    int stopManualRecord(int wnd);
    int startPreviewAll(int stream);
    int editGroup();
    int removeGroupByName();
    int getCloudDeviceList();
    int getDeviceByID(const QString& id, Pelk_DeviceInfo* out);
    int getDeviceByCloudID(const QString& cloudId, Pelk_DeviceInfo* out);
    int editDeviceByID(const QString& id, const QString& user, const QString& password, const QString& name);
    int removeDeviceByID(const QString& id);
    int removeAllDevice();
    int qureyDeviceRecordByWnd();
    int qureyDeviceRecordByChannel(int device, int channel, const QDateTime& begin, const QDateTime& end,
                                   int recordType, Pelk_RecordInfo* out, int* count);
    int saveCaptureInfo();
    int queryCaptureInfo();
    int devGetConfig(int deviceIndex, int command, void* buffer, int size);
    int devSetConfig(int deviceIndex, int command, void* buffer, int size);

    // Wrappers that add checks, conversions, bookkeeping, signals or log records.
    int userLogin(const QString& name, const QString& password, int kind, const QString& server);
    int loadUsers();
    int addUser(const QString& name, const QString& password, int rights);
    bool removeUser(const QString& name);
    int getGroupList(Pelk_DeviceGroupInfo* out, int* count) override;
    int getGroupInfo(int groupId, Pelk_DeviceGroupInfo* out) override;
    int getDeviceInfo(int deviceId, Pelk_DeviceInfo* out) override;
    int setColorInfo(int wnd, const Pelk_ColorInfo* in) override;
    int getColorInfo(int wnd, Pelk_ColorInfo* out) override;
    int startPreview(int device, int channel, int wnd, int stream) override;
    int stopPreviewByWnd(int wnd) override;
    int stopPreview(int device, int channel) override;
    int startPreviewAllChannels(int device, int startWnd, int rangeFirstWnd, int stream, int rangeCount) override;
    int stopPreviewAllChannels(int device) override;
    int addGroup(const QString& name) override;
    // GUI thread. The group's devices go first, one by one (those logged in on the removal
    // thread, each ending with deviceRemovalEnded), and the group once none is left: a device
    // that stays keeps its group, so it is still shown there, and the operator is told.
    // 1 when the removal was taken on (it may still be waiting for logouts; what it cannot
    // remove is told to the operator), 0 for a group the library does not know.
    int removeGroup(int groupId) override;
    int addDevice(int groupId, int loginType, const QString& address, int port, const QString& identifier,
                  const QString& user, const QString& password, const QString& name, int vendor,
                  bool byAddress) override;
    int editDevice(int device, const Pelk_DeviceInfo* record) override;
    // Stores a new password for the account the client logs in to `device` with (after the
    // device took it for that account); the library logs in again with it.
    int storeDevicePassword(int device, const QString& password) override;
    // Waits on the caller's thread until the library has removed the device (or kept it): for
    // callers off the GUI thread, and for tests.
    int removeDevice(int device) override;
    int startRemoveDevice(int device) override;
    // What removes a device from the library (Pelk_Client_RemoveDevice, also when null): tests
    // put in one that refuses some devices, as the library does when a device's logout is
    // refused or never comes. Set while no removal runs.
    using DeviceRemover = std::function<int(int device)>;
    void setDeviceRemover(DeviceRemover remover);
    bool isRemovingDevice(int device) const override;
    bool isRemovingDevices() const override;
    int loadDevices();
    int loadViewProjects();
    int createViewProject(const QString& name, int firstWnd, int count) override;
    int getViewProject(int projectId, Pelk_ViewProjectInfo* out) override;
    int loadTourProjects() override;
    int appendTourProject(Pelk_ProjectInfo* project) override;
    int removeTourProject(int tourIndex) override;
    int qureyLocalRecordByChannel(int device, int channel, const QDateTime& begin, const QDateTime& end,
                                  int recordType) override;
    int qureyLocalRecordByWnd(int wnd, const QDateTime& begin, const QDateTime& end, int recordType);
    int queryDeviceRecord(int device, int channel, const QDateTime& begin, const QDateTime& end, int recordType,
                          int extra) override;
    int queryDeviceLogInfo(const QString& deviceKey, int value, int logType, const QDateTime& begin,
                           const QDateTime& end, int mode) override;
    int stopPlayback(int wnd) override;
    int pasuePlayback(int wnd) override;
    int playbackByFile(int wnd, const QList<Pelk_RecordInfo>& files, const QDateTime& start) override;
    int startDownloadRecordFile(const Pelk_RecordInfo& file) override;
    int downloadByTime(const Pelk_DownloadByTimeInfo& request) override;
    // Runs on the caller's thread until the file is written: callers keep it off the GUI thread.
    int changedRecordFormatFromH264ToAVI(const QString& source, const QString& target) override;
    int captureByChannel(int device, int channel, int value) override;
    int startRecord(int wnd) override;
    int stopRecord(int wnd) override;
    int switchSound(int wnd) override;
    int startAlarmRecord(int device, int channel, int alarmType);
    int setDecoderSplit(int device, int windowCount, int value) override;
    int setCapturePath(const QString& path) override;
    int setDownloadPath(const QString& path) override;
    QString getCapturePath() override;
    QString getDownloadPath() override;
    int setFishEyeMode(int wnd, int mode) override;
    int searchDevice(int includeAdded, int waitMs, int kind) override;
    int setAiFaceInfo(int wnd, Pelk_AIFaceInfo_CV_Face* faces, unsigned char* picture, int width, int height) override;
    void emitPlaybackTimePos(long wnd, long position, long time);

    // Live windows of a device that came back: restored ones first, then the reconnect list.
    void reopenDeviceVideo(int device);
    // The live windows whose stored record plan is enabled, in number order.
    QList<int> plannedWindows();
    // At start: the windows of `userFolder`'s preview file come back (every one when
    // `resumeAll`, else those whose record plan is enabled, so a plan records after a restart
    // or a crash as before it) with their pages through `pages`; each plays as soon as its
    // device is there, at once for a device logged in already. A window with an enabled plan
    // that gets no camera is told. From then on the file follows the live pages.
    void restoreLiveWindows(const QString& userFolder, bool resumeAll, ILiveViewPages* pages);

    // Operation-log writers; safe on any thread (they build a record and queue it).
    void writePlaybackLog(int device, int channel, int kind, int source);
    void writePtzLog(int device, int channel);
    void writeSoundLog(int device, int channel, int on);
    void writeColorLog(int device, int channel);
    void writeLoginLog();
    // Every main window, a detached one too, records a logout when it closes.
    void writeLogoutLog();
    void writeRemoveViewLog(const Pelk_ViewProjectInfo& view);
    // One row for a burst of a device's alarms that were not passed on: repeats merged into a
    // waiting alarm, dropped while too many waited, and without a valid channel or date.
    void writeAlarmLossLog(int device, int merged, int dropped, int malformed);
    // A window's recording started or stopped (code 5 or 6): `why` a Pelk_RecordStop, `manual`
    // for the operator's own recording. Rows the operator did not cause say what did.
    // `at` (seconds since 1970) dates the row when the stop is told late, 0 dates it now.
    void writeRecordLog(int device, int channel, int code, int why = PELK_RECORD_STOP_ASKED, bool manual = false,
                        qint64 at = 0);
    // The program ends: a "Stop Record" row for each window that records; the recordings' own
    // stops, which follow while the program shuts down, are not logged again.
    void logRecordingsEndWithTheProgram();
    // The live windows that record now, by their plan or by the operator.
    QList<int> recordingWindows() const;

    // Download progress of events (3, 10) and (3, 11), re-emitted with copies of both texts.
    void onDownloadFilesPos(int device, int channel, int session, const char* text1, const char* text2, int d);
    void onDownloadByTimePos(int device, int channel, int session, const char* text1, const char* text2, int d);

signals:
    // These two are emitted with no receiver in the program (a test waits on the first).
    void searchDeviceStarted();
    void clearAddedDevice();
    // Emitted with no receiver: a tile's picture size is kept by its page's layout model
    // (CLiveLayoutModel::notePictureSize).
    void resolutionChanged(int wnd, int width, int height);
    void updateRealPlayStatus(long lDevice, int nChannel, int nStatus);
    void closeVideoByDeviceDisConnect(long lDev, int nChannel, int nWnd, int nStreamType);
    // Emitted with no receiver: a live window opened or closed is written into its page's
    // layout model (keepLiveWindowReport), which the tiles read.
    void showVideoRsp(int wnd, long deviceChannel);
    void closeVideoRsp(int wnd);
    // A live open the library refused or could not do; `result` tells why (openFailureText).
    void videoOpenFailed(int wnd, long lDevice, int nChannel, int nResult);
    void capturePicture(long device, int channel, int wnd, QString path);
    void userAdded(Pelk_UserInfo user);
    // Emitted with no receiver.
    void clearViewProjects();
    void notifyRebootResult(long device, int result);
    // Emitted with no receiver: a tile's recording is kept by its page's layout model
    // (CLiveLayoutModel::noteRecording).
    void updateRecordStatus(long device, int channel, int wnd, bool on);
    // Declared, never emitted, no receiver.
    void updateFishEyeEnable(long device, bool enable, int wnd, int channel);
    // Emitted with no receiver.
    void showFishEyeEnable(int wnd, long device, int channel);
    // Declared and never emitted: the library draws pictures into the tile's native surface.
    void showVideoPicture(int wnd, QByteArray picture, ulong size, int width, int height, int format);

public slots:
    void onUpdateDeviceStatus(long lDevice, int nStatus);
    void onUpdateRealPlayStatus(long lDevice, int nChannel, int nStatus);
    void onCloseVideoByDeviceDisConnect(long lDev, int nChannel, int nWnd, int nStreamType);
    void onAlarmInfo(Pelk_LogInfo info);
    void onNotifyRebootResult(long lDevice, int nResult);
    int onGetChannelName(long lDevice, char* buffer) override;
    void onUpdateTalkStatus(long lDeviceID, int status) override;
    void onVideoOpenFailed(int wnd, long lDevice, int nChannel, int nResult);

private:
    CGlobalLogic();
    ~CGlobalLogic() override;

    // A sound report's result that left the sound off for a reason the operator is told.
    static bool soundRefused(int result)
    {
        return result == PELK_ERR_AUDIO_FORMAT || result == PELK_ERR_NO_AUDIO_OUTPUT;
    }

    // The one check of the operator's rights: every action that changes a device or the setup
    // asks here first, naming the right it needs (an AppRights bit), whichever menu, button or
    // shortcut led to it. 0 when the logged-in operator holds it; otherwise the operator is
    // told "No Power!" and the action returns PELK_ERR_NO_RIGHT without reaching the library.
    int refuseWithout(int right);
    // The same for the local accounts, which only an administrator changes.
    int refuseUnlessAdministrator();

    void dispatchEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d);
    // One function per event type group (Pelk_EventType), each with the arguments as the
    // library gave them; events a group does not know are dropped.
    void dispatchDeviceEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d);
    void dispatchWindowEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d);
    void dispatchMediaEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d);
    void dispatchConfigEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d);
    void dispatchMessageEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d);
    void dispatchAlarmEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d);
    // A capture's end: its picture passed on, or the operator told it failed.
    void passOnCapture(int a, int b, int c, intptr_t p1);
    // The end of a file's or a span's download (c -2 when it ended before its end, d why).
    void reportDownloadEnd(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d);
    // A PTZ command's result: logged when carried out, told either way.
    void reportPtzDone(int a, int b, int c, intptr_t p1, int d);
    // The library's report about a live window, written into the layout model of the page
    // that owns the window: the one way a report changes a live tile.
    void keepLiveWindowReport(int code, int a, int b, int c, int d, intptr_t p1);
    // `disks` and `why` are those of this client's own disk-full alarm (p2 and d of the event).
    void dispatchAlarm(int alarmType, int device, int channel, int time, intptr_t state, intptr_t disks, int why);
    // A playback window's start or stop (event (3, 15)), and the end of what it played: one
    // "Stop Playback" row for each "Start Playback".
    void logPlaybackWindow(int window, int device, int channel, bool opened, int source);
    void logPlaybackEnd(int window);
    // The text is kept whole up to the row's field (256 bytes, cut at a character boundary).
    void writeOperationLog(int code, int device, int channel, const QString& info = QString(),
                           const QDateTime& at = QDateTime());
    // Reads the device record; emits `updateDeviceInfo` when that works.
    void emitDeviceInfo(int device);
    // After the library removed the device: its windows are released and the lists told.
    void forgetRemovedDevice(const Pelk_DeviceInfo& record);
    // GUI thread: the end of a removal started with startRemoveDevice.
    void endDeviceRemoval(int device, int result);
    int removeDeviceFromLibrary(int device);
    // Once none of the group's removals runs: the group goes when it has no device left, else
    // it stays and the operator is told which devices it still holds.
    void finishGroupRemoval(int groupId);
    // Devices whose group is gone are listed under no group: earlier versions removed a group
    // before its devices and left behind each device that failed to go. They move into the
    // default group, which every list shows.
    void adoptDevicesOfRemovedGroups(const std::vector<Pelk_DeviceGroupInfo>& groups, int groupCount);

    QPointer<QObject> m_tourPage;
    // The records of the devices being removed, for the lists once the library has removed them.
    std::map<int, Pelk_DeviceInfo> m_removingRecords;
    // Groups waiting for the removals of their devices to end, with those devices.
    std::map<int, std::set<int>> m_groupRemovals;
    std::mutex m_removerMutex;
    DeviceRemover m_remover;
    // Made first, gone before the library is: its thread may be inside a removal export.
    std::unique_ptr<CDeviceRemoval> m_removal;
    CTalkWatch m_talkWatch;
    // Window reports of the library's threads on their way to the GUI thread, many per posted
    // call.
    CReportBatch m_reports{this, [this](const CReportBatch::Report& report) {
                               dispatchEvent(report.type, report.kind, report.a, report.b, report.c, report.p1,
                                             report.p2, report.d);
                           }};
    // Alarms of the library's threads on their way to the GUI thread, bounded and merged.
    CAlarmInbox m_alarmInbox{this, [this](const Pelk_LogInfo& alarm) { emit alarmInfo(alarm); }};
    // Keeps a device that fails its logins as before from reaching the receivers on each retry.
    CLoginStatusFilter m_loginStatus;
    // The (device, channel) pairs whose preview start was logged: a stop is logged only for them.
    std::set<std::pair<int, int>> m_previewsStarted;
    // (device, channel) pairs whose preview the loss of their device stopped, and those the
    // device's return reopens: their preview rows say so, not reading like the operator's.
    std::set<std::pair<int, int>> m_previewsLost;
    std::set<std::pair<int, int>> m_previewsReopened;
    // What the last loss of each (device, channel) preview lost (a Pelk_RecordStop). GUI thread.
    std::map<std::pair<int, int>, int> m_previewLossCauses;
    // The loss's cause of a (device, channel) preview as its rows say it.
    QString previewLossText(int device, int channel) const;
    // Set once the program's end has been logged (any thread reads it).
    std::atomic<bool> m_recordLogEnded{false};
    // (device, channel) pairs whose plan recording the earlier run's unquitted end stopped: the
    // plan's next start goes on after it. Library threads, under the mutex.
    std::mutex m_killedPlansMutex;
    std::set<std::pair<int, int>> m_killedPlans;
    // What each device's reboot under way finishes, told with its result (GUI thread).
    std::map<int, QString> m_rebootsAfter;
    // The playback each window's start row names, until its stop row is written. A file that
    // ends is followed by the window's stop (or the next file's start), and a download's end
    // comes through the same progress call: neither may write a second stop. Changed by events
    // of several library threads and by the progress thread.
    struct LoggedPlayback {
        int device;
        int channel;
        int source;
    };
    std::mutex m_playbackLogMutex;
    std::map<int, LoggedPlayback> m_loggedPlaybacks;
    // Buffers the library writes a search answer into or reads a clear order from; taken out
    // by the event that answers them, on the library's thread.
    struct OwnedRequest {
        int device;
        int channel;
        int configId;
        std::unique_ptr<QByteArray> buffer;
    };
    std::mutex m_ownedMutex;
    std::vector<OwnedRequest> m_owned;
    // Takes the request's buffer out: by its address for a read, by device, channel and id
    // (oldest first) for a write. Null when none matches.
    std::unique_ptr<QByteArray> takeOwned(int device, int channel, int configId, const void* buffer);
    int startOwned(int device, int channel, int configId, int size, bool write);
};
