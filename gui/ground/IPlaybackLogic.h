// What the Playback and Backup windows ask of the client library: record searches, playing and
// stepping recorded files, downloads, the AVI conversion, device names and the operator logged
// in; the tiles of their display ask through the display slice. Their answers come as the
// signals of `notifier()`. The facade implements it; tests give a fake.
#pragma once

#include "ground/IDisplayLogic.h"

#include "PelkClient.h"

#include <QDateTime>
#include <QList>
#include <QString>

class CLogicSignals;

class IPlaybackLogic : public virtual IDisplayLogic
{
public:
    ~IPlaybackLogic() override = default;

    // The object whose playback signals answer the calls below.
    virtual CLogicSignals* notifier() = 0;

    virtual int qureyLocalRecordByChannel(int device, int channel, const QDateTime& begin, const QDateTime& end,
                                          int recordType) = 0;
    virtual int queryDeviceRecord(int device, int channel, const QDateTime& begin, const QDateTime& end, int recordType,
                                  int extra) = 0;
    virtual int playbackByFile(int wnd, const QList<Pelk_RecordInfo>& files, const QDateTime& start) = 0;
    virtual int stopPlayback(int wnd) = 0;
    virtual int pasuePlayback(int wnd) = 0;
    virtual int playbackNextFrame(int wnd) = 0;
    virtual int playbackPreFrame(int wnd) = 0;
    virtual int fastPlayback(int wnd) = 0;
    virtual int slowPlayback(int wnd) = 0;
    virtual int seekPlayback(int wnd, int position) = 0;
    virtual int getPlaybackStatus(int wnd) = 0;
    virtual int getPlayStatus(int wnd, int* playState) = 0;
    virtual int getPlaySpeed(int wnd) = 0;

    virtual int startDownloadRecordFile(const Pelk_RecordInfo& file) = 0;
    virtual int stopDownloadRecordFile(int downloadId) = 0;
    virtual int downloadByTime(const Pelk_DownloadByTimeInfo& request) = 0;
    virtual QString getDownloadPath() = 0;
    // Runs on the caller's thread until the file is written: callers keep it off the GUI thread.
    virtual int changedRecordFormatFromH264ToAVI(const QString& source, const QString& target) = 0;

    virtual int getDeviceInfo(int deviceId, Pelk_DeviceInfo* out) = 0;
    virtual int getLoginedUser(Pelk_UserInfo* out) = 0;
};
