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
    void updateDownloadFilesPos(long device, int channel, int session, QByteArray text1, QByteArray text2, long pos);
    void downloadByTimePosChanged(long device, int channel, int session, QString text1, QString text2, long pos);
    void updateDownloadFileState(long device, int channel, QByteArray fileName, int state);
    void downloadByTimeState(long device, int channel, QString fileName, int state);

    // -- liveview --
    // The tour's projects as they are read, added and removed, and the tile count of each step.
    void projectAdded(Pelk_ProjectInfo project);
    void projectRemoved(int tourIndex);
    void tourChangeWindowMode(int windowMode);
    // The device tree asks for a device's configuration window.
    void config(long device);
};
