#pragma once
// What the rest of the library asks of the device-login module besides messages: the
// client context queues logins and starts the link check, the device exports switch the
// automatic IP change. The login module implements it; the router forwards to it.

class ILoginControl
{
public:
    virtual ~ILoginControl() = default;
    virtual void QueueLogin(int deviceId) = 0;
    virtual void QueueRelogin(int deviceId) = 0;
    // Logs the device out, then queues it for login.
    virtual void ReloginDevice(int deviceId) = 0;
    virtual void StartDeviceLinkCheck() = 0;
    virtual void SetAutoModifyIP(bool enable) = 0;
};
