#pragma once
// The login module's entry points as the client context calls them (queue a login, relogin,
// link check, close a device before its removal ...): the module offers them while it runs and
// takes them back when it goes (CLoginDeviceMdl::SetServicesSink says where).

#include <QString>

#include <functional>

struct DeviceLoginServices {
    std::function<bool(const QString& address, int timeoutMs)> ping;
    std::function<void(int deviceId)> queueLogin;
    std::function<void(int deviceId)> queueRelogin;
    std::function<void(int deviceId)> reloginDevice; // log out, then queue a new login
    std::function<void()> startLinkCheck;
    std::function<bool(bool enable)> setAutoModifyIP;
    // Stops the device's previews and talk and asks for a logout; the login module then
    // calls ReportRemoveResult(deviceId, result). False when nothing was asked.
    std::function<bool(int deviceId)> closeDevice;
};
