// The connection of ONVIF devices (vendor 1) over libonvifclient: login and logout, live
// streams, key frames, PTZ, LAN search, the device clock, alarm listening, reboot and the
// disconnect event. One instance per process serves every ONVIF device.
#pragma once

#include "devices/ISocketInterFace.h"

#include <QMutex>
#include <QReadWriteLock>

#include <ctime>
#include <map>

struct OnvifLanRecord;
struct OnvifStreamInfo;

class COnvifConnect : public ISocketInterFace
{
public:
    // Channel layouts the device's table may hold, and the most channels a count may claim.
    static constexpr int kChannelRecords = 32;
    static constexpr int kMaxChannels = 256;

    COnvifConnect();
    ~COnvifConnect() override;

    // The PTZ code the library knows for one of ours.
    static int TranslatePtzCommand(int command);
    // Minutes UTC - local of the local zone at `when` (-480 at UTC+8), date changes included.
    static int ZoneMinutes(time_t when);
    // A login error of the library as a result code (-7, -4 or -3).
    static int MapLoginError(int error);
    // A failed stream start of the library as a result code (PELK_ERR_STREAM_… and the like);
    // 0 when the library's error tells no reason the operator could act on.
    static int MapStreamError(int error);
    // Onvif/StreamStallSeconds as milliseconds within what the library takes.
    static int StallMilliseconds(int seconds);
    // One discovery record as the library's LAN record.
    static void FillLanDeviceInfo(const OnvifLanRecord& record, Pelk_LanDeviceInfo& out);

    int ConnectDevice(Pelk_DeviceInfo& in, Pelk_DeviceInfo& out) override;
    bool DisconnectDevice(int loginHandle) override;
    int ConnectChanel(int loginHandle, int channel, int stream, void* window, StreamDataCallback callback,
                      void* user) override;
    bool DisconnectChanel(int streamHandle, int loginHandle, int channel) override;
    bool StreamAudioPlayable(int streamHandle) const override;
    int StreamAudioFormat(int streamHandle) const override;
    void SetBasicAllowed(int loginHandle, bool allowed) override;
    bool MakeKeyFrame(int loginHandle, int channel, int stream) override;
    bool PTZControl(int loginHandle, int command, int channel, const PtzParams& params, const void* raw, int rawLength,
                    bool flag) override;
    int FindRecordFile(const RecordSearchRequest& request, RecordSearchCallback callback, void* user) override;
    bool SearchDevice(Pelk_LanDeviceInfo* out, int capacity, int* count, int waitMs) override;
    int SyncDeviceTime(int loginHandle) override;
    int ModifyDeviceIP(const LanIpChangeRequest& request) override;
    bool SetAlarmListen(int loginHandle, bool on) override;
    int RebootDevice(int loginHandle) override;
    void SetMessageCallback(int kind, DeviceMessageCallback onMessage, ConnectionEventCallback onEvent,
                            void* user) override;

private:
    static int OnStreamData(int streamHandle, const OnvifStreamInfo* info, const unsigned char* data, int length,
                            void* user);
    // Whether the device of the login allows Basic for its stream, as the session starting it said.
    bool BasicAllowed(int loginHandle);
    static void OnDisconnect(int loginHandle, int cause, void* user);
    void ReadChannels(int loginHandle, Pelk_DeviceInfo& out);

    QMutex m_streamMutex; // serialises stream starts
    QMutex m_basicMutex;
    std::map<int, bool> m_basicAllowed; // by login handle
    // Held for reading while the disconnect callback runs, so a replaced one runs no more.
    QReadWriteLock m_callbackLock;
    ConnectionEventCallback m_eventCallback = nullptr;
    void* m_eventUser = nullptr;
};
