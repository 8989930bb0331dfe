#pragma once
// The connection of vendor 3's devices, over their SDK dhnetsdk: login and logout (with the
// clock set after login), live streams, key frames, PTZ commands 0 to 13, record search,
// playback and download of found files, LAN search, clock setting, alarm listening, reboot
// and the disconnect event.
//
// Recorded files travel through the system under a name of this connection's making that
// carries everything needed to fetch the file again (RecordName, ParseRecordName).

#include "devices/CConnectionCallbacks.h"
#include "devices/ISocketInterFace.h"

#include <QMutex>

#include <cstdint>

struct DhRecordFile;

class CDHConnect : public ISocketInterFace
{
public:
    // Rounds of one record search at most, and files per round at most.
    static constexpr int kMaxSearchRounds = 64;
    static constexpr int kMaxFilesPerRound = 1024;
    static constexpr int kMaxLanRecords = 1024;

    CDHConnect();
    ~CDHConnect() override;

    // The name a found file travels under, cut to 108 characters.
    static void RecordName(const DhRecordFile& file, char (&name)[108]);
    // The SDK's record rebuilt from such a name: channel, times and the five values; the end
    // lies on the begin's day, or on the next when it is earlier than the begin. False (out
    // untouched) unless all fifteen fields are there and valid.
    static bool ParseRecordName(const char* name, std::size_t length, DhRecordFile& out);

    int ConnectDevice(Pelk_DeviceInfo& in, Pelk_DeviceInfo& out) override;
    bool DisconnectDevice(int loginHandle) override;
    int ConnectChanel(int loginHandle, int channel, int stream, void* window, StreamDataCallback callback,
                      void* user) override;
    bool DisconnectChanel(int streamHandle, int loginHandle, int channel) override;
    bool MakeKeyFrame(int loginHandle, int channel, int stream) override;
    bool PTZControl(int loginHandle, int command, int channel, const PtzParams& params, const void* raw, int rawLength,
                    bool flag) override;
    int FindRecordFile(const RecordSearchRequest& request, RecordSearchCallback callback, void* user) override;
    int PlayBackByRecordFile(int loginHandle, int channel, const RecordFileItem* item, PositionCallback onPosition,
                             StreamDataCallback onData, void* user, void* window) override;
    int DownLoadByRecordFile(int loginHandle, int channel, const RecordFileItem* item, const char* localPath,
                             PositionCallback onPosition, void* user) override;
    bool PausePlayBack(int playHandle, int, int, bool pause) override;
    bool StopPlayBack(int playHandle, int, int) override;
    bool StopDownLoad(int downloadHandle, int, int) override;
    bool SeekPlayBack(int playHandle, int value1, int value2, int, int) override;
    bool SearchDevice(Pelk_LanDeviceInfo* out, int capacity, int* count, int waitMs) override;
    int SyncDeviceTime(int loginHandle) override;
    bool SetAlarmListen(int loginHandle, bool on) override;
    int RebootDevice(int loginHandle) override;
    void SetMessageCallback(int kind, DeviceMessageCallback onMessage, ConnectionEventCallback onEvent,
                            void* user) override;

private:
    static void OnDisconnect(int loginHandle, const char* address, int port, void* user);

    QMutex m_streamMutex; // serialises stream starts
    CConnectionCallbacks m_callbacks;
};
