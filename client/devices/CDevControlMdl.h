#pragma once
// The device-control module (module 2): two-way talk start and stop, device reboot and
// device clock synchronisation. Each device has one CDevCtrlSession, made on the first
// request for it and kept until the module ends. One talk runs at a time: the computer has
// one microphone.

#include "base/core/CProcessBase.h"
#include "devices/CDevCtrlSession.h"

#include <QMutex>
#include <QString>

#include <map>
#include <memory>

class CDevControlMdl : public CProcessBase
{
public:
    // `parts`: what each device's session uses.
    CDevControlMdl(CProcessBase* owner, CDevCtrlSession::Parts parts);
    ~CDevControlMdl() override;

    // Puts the module, built with `parts`, into the router. The library's lifecycle calls it;
    // a test that clears the registry calls it again.
    static void Register(CDevCtrlSession::Parts parts);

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
    void RaiseEvent(Pelk_Event event, int deviceId, int b = 0, int c = 0) const;
    // The device whose talk runs now, other than `deviceId`; 0 when none.
    int OtherTalkingDevice(int deviceId);

    const CDevCtrlSession::Parts m_parts;
    QMutex m_mapMutex;
    std::map<QString, std::unique_ptr<CDevCtrlSession>> m_sessions;
};
