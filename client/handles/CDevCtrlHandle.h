#pragma once
// Request handle of the device-control module: talk, reboot and clock synchronisation.
// Each operation posts one request and returns at once; results come back as the
// module's notifications (reboot 22, clock 23), which this handle turns into events.

#include "base/core/CPartSource.h"
#include "base/core/IEventSink.h"
#include "base/core/ModuleMessage.h"

#include <QObject>

#include <utility>

class CDevCtrlHandle : public QObject
{
public:
    // What the handle uses: the sink its results' events go through.
    struct Parts {
        CPartSource<IEventSink> events;
    };

    // Created on first use, with `parts`.
    static CDevCtrlHandle* GetInstance(const Parts& parts);
    static void Release();

    // 1 when the request was posted; -25 when this build has no device-control module;
    // -1 when the library is not running.
    int StartTalk(int deviceId);
    int StopTalk(int deviceId);
    int RebootDevice(int deviceId);
    int SyncDeviceTime(int deviceId);

    // Notifications 22, 23 and 24 from the application thread; raises (1, 7), (1, 9) or
    // (1, 8) with the device (offset 48) and the result (offset 12). Returns 0.
    int OnNotify(const ModuleMessage& msg);

private:
    explicit CDevCtrlHandle(Parts parts) : m_parts(std::move(parts)) {}
    int Post(int code, int deviceId, int talkMode);

    const Parts m_parts;
};
