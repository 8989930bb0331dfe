#pragma once
// The connection of vendor 2's devices, over their SDK HCNetSDK: login and logout, live
// streams, key frames and reboot; every other operation gives the interface's fixed answer.
// The SDK counts user ids and stream handles from 0, so this connection hands them out + 1 (0
// stays a failure) and takes 1 off before each SDK call; the SDK counts channels from 1.
//
// A lost connection reaches the connection-event callback like the other vendors' do.

#include "devices/CConnectionCallbacks.h"
#include "devices/ISocketInterFace.h"

#include <QMutex>

class CHKConnect : public ISocketInterFace
{
public:
    CHKConnect();
    ~CHKConnect() override;

    // The result code of a failed login for the SDK's last error: wrong password -7, locked
    // -27, no right -15, unreachable -3, time-out -4, anything else 0.
    static int LoginFailure(uint32_t sdkError);

    int ConnectDevice(Pelk_DeviceInfo& in, Pelk_DeviceInfo& out) override;
    bool DisconnectDevice(int loginHandle) override;
    int ConnectChanel(int loginHandle, int channel, int stream, void* window, StreamDataCallback callback,
                      void* user) override;
    bool DisconnectChanel(int streamHandle, int loginHandle, int channel) override;
    bool MakeKeyFrame(int loginHandle, int channel, int stream) override;
    int FindRecordFile(const RecordSearchRequest& request, RecordSearchCallback callback, void* user) override;
    int RebootDevice(int loginHandle) override;
    void SetMessageCallback(int kind, DeviceMessageCallback onMessage, ConnectionEventCallback onEvent,
                            void* user) override;

private:
    static void OnStreamData(int realHandle, uint32_t dataType, unsigned char* buffer, uint32_t size, void* user);
    static void OnException(uint32_t type, int userId, int handle, void* user);

    QMutex m_streamMutex; // serialises stream starts
    CConnectionCallbacks m_callbacks;
};
