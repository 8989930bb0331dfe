#pragma once
// The device-control module (module 2): two-way talk start and stop, device reboot and
// device clock synchronisation. Each device has one CDevCtrlSession, made on the first
// request for it and kept until the module ends. One talk runs at a time: the computer has
// one microphone.

#include "base/core/CProcessBase.h"

#include <QMutex>
#include <QString>

#include <map>
#include <memory>

class CDevCtrlSession;

class CDevControlMdl : public CProcessBase {
public:
    explicit CDevControlMdl(CProcessBase* owner);
    ~CDevControlMdl() override;

    // Puts the module into the router. Done when the library is loaded; a test that clears
    // the registry calls it again.
    static void Register();

    int HandleRequest(const ModuleMessage& msg) override;
    int HandleNotification(const ModuleMessage& msg) override;
    int HandleReply(const ModuleMessage& reply, const ModuleMessage& request) override;

    // Session map, each under the map mutex.
    CDevCtrlSession* FindSessionByDevice(int deviceId);
    void AddSession(const QString& key, std::unique_ptr<CDevCtrlSession> session);
    CDevCtrlSession* GetOrCreateSession(int deviceId);
    void ClearSessions();
    std::size_t SessionCount();

private:
    int HandleStartTalk(const ModuleMessage& msg);
    // Tells the caller why a talk did not start; the value the router hears.
    int RefuseTalk(int deviceId, int reason);
    int HandleStopTalk(const ModuleMessage& msg);
    int HandleDeviceClosed(const ModuleMessage& msg);
    // Reboot (notification 22) or clock synchronisation (23).
    int HandleDeviceAction(const ModuleMessage& msg, bool reboot);
    // The device whose talk runs now, other than `deviceId`; 0 when none.
    int OtherTalkingDevice(int deviceId);

    QMutex m_mapMutex;
    std::map<QString, std::unique_ptr<CDevCtrlSession>> m_sessions;
};
