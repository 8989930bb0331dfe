// The facade's signals that an area connects to through its slice. The facade derives from this
// object, so its signals stay the facade's own to every caller; a test's fake slice derives from
// it too and emits the same signals, and a connection made through a slice stays type-checked.
#pragma once

#include "PelkClient.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>

Q_DECLARE_METATYPE(Pelk_RecordInfo)
Q_DECLARE_METATYPE(Pelk_ProjectInfo)
Q_DECLARE_METATYPE(Pelk_DeviceInfo)
Q_DECLARE_METATYPE(Pelk_LogInfo)
Q_DECLARE_METATYPE(Pelk_AIFaceInfo_CV_Face*)
Q_DECLARE_METATYPE(Pelk_LanDeviceInfo)
Q_DECLARE_METATYPE(Pelk_DeviceGroupInfo)

class CLogicSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // -- deviceconfig --
    // Answers to the Device Config window. A read's buffer is the window's own, given to
    // getDeviceConfig; it outlives the event.
    void deviceConfigUpdated(long device, int channel, int configId, const char* buffer, int size, int result);
    void deviceConfigSaved(long device, int channel, int configId, int result);
    // The answer of searchWifiDevices: the access-point list (kWifiListSize bytes) or, for a
    // result of 0 or below, an empty one.
    void wifiDevicesSearched(long device, int channel, QByteArray list, int result);
    void getQualifiedRate(long device, int channel, int stream, QByteArray block);
    void deviceConfigGetEncodeBitRateValue(long device, int channel, int stream, QByteArray block, int result);
    void capturePictureByDeviceConfig(long device, int channel, int wnd, QString path);
    void updateDeviceUpgradeProgress(long device, long kind, int percent, int state, int error, int handle);
    void updateDeviceDisconnectStatus(long lDevice, int nStatus);

    // Playback: searches, the playing windows and downloads.
    void playbackTimePos(long wnd, long position, long time);
    void recordSearched(long nDevID, long lChannel, Pelk_RecordInfo RecordInfo, int nRes);
    void playbackStoped(bool stopped, long device = 0, int channel = 0, int wnd = 0);
    void emitChangedPausedStyle(bool paused);
    void emitChangedStopedStyle(bool stopped);
    void playbackSlowedSpeed(int speed);
    void playbackFastedSpeed(int speed);
    void openPlaybackRsp(int wnd, long deviceChannel);
    void closePlayBackRsp(int wnd);
    // The sound asked for in a window was refused (result < 0); the operator is told why.
    void windowSoundRefused(int wnd, int result);
    void updateDownloadFilesPos(long device, int channel, int session, QByteArray text1, QByteArray text2, long pos);
    void downloadByTimePosChanged(long device, int channel, int session, QString text1, QString text2, long pos);
    void updateDownloadFileState(long device, int channel, QByteArray fileName, int state);
    void downloadByTimeState(long device, int channel, QString fileName, int state);

    // -- alarms --
    // A device's log search: one record at a time, then whether earlier and later pages exist.
    void deviceLogInfoSearch(Pelk_LogInfo info, int count);
    void emitLoginfoDeviceBtnState(long device, int hasPrevious, int hasNext);
    void emitSetAiFaceInfo(int wnd, Pelk_AIFaceInfo_CV_Face* faces, unsigned char* picture, int width, int height);

    // -- devicemanager --
    void searchDeviceEnded();
    // A removal started with startRemoveDevice has ended: `result` 0 or more removed (its
    // deviceRemoved came first), below 0 the library kept the device.
    void deviceRemovalEnded(int device, int result);
    void updateDeviceBatchUpgradeProgress(long device, long kind, int percent, int state, int error, int handle);

    // -- emap --
    void alarmInfo(Pelk_LogInfo info);
    void updateDeviceInfo(Pelk_DeviceInfo device);
    void deviceRemoved(Pelk_DeviceInfo device);

    // -- liveview --
    // The tour's projects as they are read, added and removed, and the tile count of each step.
    void projectAdded(Pelk_ProjectInfo project);
    void projectRemoved(int tourIndex);
    void tourChangeWindowMode(int windowMode);
    // A talk that was asked for did not start; `reason` is the library's error code.
    void talkFailed(long device, int reason);
    // The library's talk to a device runs, and has ended (asked for, or by itself: the device
    // dropped, the microphone went).
    void talkStarted(long device);
    void talkStopped(long device);
    // The talk to a device was ended because no sound of the microphone went out for seconds.
    void talkEndedSilent(long device, QString deviceName);
    // The device tree asks for a device's configuration window.
    void config(long device);
    // A window's recording of the channel ended because its plan or the operator ended it (not
    // an outage).
    void recordingEnded(long device, int channel);

    // -- tvwall --
    void deviceConnected(long lDevice);
    void deviceDisconected(long lDevice);

    // -- widgets --
    void groupAdded(Pelk_DeviceGroupInfo group);
    void groupRemoved(long groupId);
    void deviceAdded(Pelk_DeviceInfo device);
    // Around the deviceAdded of one group's stored devices at the login: the shared models
    // gather that group's rows and insert them together at the end.
    void groupDevicesLoading(int groupId);
    void groupDevicesLoaded(int groupId);
    void updateDeviceStatus(long lDevice, int nStatus);
    void realPlayStarted(long lDevice, int nChannel, int nStream);
    void realPlayStoped(long lDevice, int nChannel);
    void updateChannelNames(long device, QByteArray names, int result);
    void outputModeConfigChanged(long device, int channel);
    void searchedOneDevice(Pelk_LanDeviceInfo info, int kind);
    void viewProjectAdded(int projectId, QString name);

public slots:
    // Hands `buffer` (4096 bytes) to the library for the device's channel names; negative when
    // no answer will come. Without a library none ever comes.
    virtual int onGetChannelName(long lDevice, char* buffer)
    {
        Q_UNUSED(lDevice);
        Q_UNUSED(buffer);
        return -1;
    }
};
