/*
 * Carries out the connection interface for one vendor by calling HCNetSDK and translating its
 * handles, channels and error codes. ConnectDevice gives the login handle that the stream, key
 * frame, reboot and logout calls take; ConnectChanel gives a stream handle for DisconnectChanel.
 * Data comes back through static SDK callbacks, which receive the object as their user pointer and
 * apply the same + 1 shift, so that handles match those given out. The constructor starts the SDK
 * and the destructor shuts it down, so logins and streams belong inside the object's lifetime.
 */
#include "devices/CHKConnect.h"

#include "devices/DeviceAddress.h"

#include "HCNetSDK.h"

#include <cstring>

CHKConnect::CHKConnect()
{
    NET_DVR_Init();
    NET_DVR_SetExceptionCallBack_V30(0, nullptr, &CHKConnect::OnException, this);
}

CHKConnect::~CHKConnect()
{
    // The callback holds a pointer to this object, so it is taken back before the SDK is cleaned
    // up and the object goes.
    NET_DVR_SetExceptionCallBack_V30(0, nullptr, nullptr, nullptr);
    NET_DVR_Cleanup();
}

int CHKConnect::LoginFailure(uint32_t sdkError)
{
    switch (sdkError) {
    case HCNET_ERR_PASSWORD:
        return PELK_ERR_WRONG_PASSWORD;
    case HCNET_ERR_USER_LOCKED:
        return -27;
    case HCNET_ERR_NO_RIGHT:
        return PELK_ERR_NO_RIGHT;
    case HCNET_ERR_CONNECT:
        return -3;
    case HCNET_ERR_TIMEOUT:
        return PELK_ERR_TIMEOUT;
    default:
        return PELK_NO_STATUS;
    }
}

int CHKConnect::ConnectDevice(Pelk_DeviceInfo& in, Pelk_DeviceInfo& out)
{
    // An address that cannot be resolved gives 0 and leaves `out` untouched; the SDK is not
    // called.
    if (!ResolveDeviceAddress(in))
        return 0;
    HcNetDeviceInfo info;
    std::memset(&info, 0, sizeof info);
    const int userId = NET_DVR_Login_V30(in.Address, static_cast<uint16_t>(in.Port), in.UserName, in.Password, &info);
    if (userId < 0) {
        // The reason decides what the login module does next: a wrong password is not retried
        // until the account locks.
        out.loginResult = LoginFailure(NET_DVR_GetLastError());
        // A known reason is returned as its negative code; any other gives 0. Neither can be
        // mistaken for a login handle, which starts at 1.
        return out.loginResult < 0 ? out.loginResult : 0;
    }
    out.loginResult = 1;
    out.DigitalChan = 0;
    out.AnalogChan = info.analogChannels;
    out.AlarmChan = info.alarmOutputs;
    // A device with exactly one analog channel is taken for a camera; any other count gives type
    // 0.
    out.DeviceType = info.analogChannels == 1 ? kCameraType : 0;
    // The SDK's first user id, 0, becomes handle 1, and DisconnectDevice turns it back into 0.
    return userId + 1;
}

bool CHKConnect::DisconnectDevice(int loginHandle)
{
    return NET_DVR_Logout(loginHandle - 1) != 0;
}

int CHKConnect::ConnectChanel(int loginHandle, int channel, int stream, void*, StreamDataCallback callback, void* user)
{
    // Declared before the stream-start guard, so it is released after it: one start is wholly
    // finished before the next begins.
    QMutexLocker lock(&m_streamMutex);
    // The SDK sends on its own thread, shared by the login's streams, before it returns the
    // handle: the first frames are kept for the entry stored below.
    const StreamStart starting(*this);
    HcNetClientInfo client{};
    // Channels are counted from 0 on this side, so channel 0 is asked for as 1.
    client.channel = channel + 1;
    client.linkMode = stream;
    const int realHandle = NET_DVR_RealPlay_V30(loginHandle - 1, &client, &CHKConnect::OnStreamData, this, 0);
    if (realHandle < 0) {
        NET_DVR_GetLastError();
        return 0;
    }
    // Stored under the same shifted handle that OnStreamData passes on; with any other key the
    // frames would not find their callback.
    SetHandleCallback(realHandle + 1, StreamCallbackEntry{callback, user});
    return realHandle + 1;
}

bool CHKConnect::DisconnectChanel(int streamHandle, int, int)
{
    // The stream is stopped before its callback entry goes, so frames that arrive during the stop
    // still find it. The entry goes even when the SDK reports a failed stop.
    const bool stopped = NET_DVR_StopRealPlay(streamHandle - 1) != 0;
    RemoveHandleCallback(streamHandle);
    return stopped;
}

bool CHKConnect::MakeKeyFrame(int loginHandle, int channel, int stream)
{
    // Stream 0 is the main stream; the SDK counts channels from 1, as for live streams.
    return (stream == 0 ? NET_DVR_MakeKeyFrame(loginHandle - 1, channel + 1)
                        : NET_DVR_MakeKeyFrameSub(loginHandle - 1, channel + 1))
        != 0;
}

int CHKConnect::FindRecordFile(const RecordSearchRequest& request, RecordSearchCallback callback, void* user)
{
    // The search is answered, or whoever waits for its end would wait forever.
    if (callback)
        callback(request.loginHandle, nullptr, PELK_ERR_NOT_SUPPORTED, user);
    return PELK_ERR_NOT_SUPPORTED;
}

int CHKConnect::RebootDevice(int loginHandle)
{
    return NET_DVR_RebootDVR(loginHandle - 1) != 0 ? 1 : 0;
}

void CHKConnect::SetMessageCallback(int kind, DeviceMessageCallback onMessage, ConnectionEventCallback onEvent,
                                    void* user)
{
    m_callbacks.Set(kind, onMessage, onEvent, user);
}

void CHKConnect::OnStreamData(int realHandle, uint32_t dataType, unsigned char* buffer, uint32_t size, void* user)
{
    // The size is passed on as an int; one above 0x7fffffff would turn negative, so that block is
    // dropped.
    if (user && size <= 0x7fffffffu)
        static_cast<CHKConnect*>(user)->ForwardStreamData(realHandle + 1, static_cast<int>(dataType), buffer,
                                                          static_cast<int>(size));
}

void CHKConnect::OnException(uint32_t type, int userId, int, void* user)
{
    // Only this exception type is reported as a lost connection, under the login handle that
    // ConnectDevice gave out; others are ignored.
    if (type == HCNET_EXCEPTION_EXCHANGE && user)
        static_cast<CHKConnect*>(user)->m_callbacks.RaiseLost(userId + 1);
}
