#pragma once
// The router: owns the module threads, picks each application request's module by its
// code range, carries module-to-module traffic and hands everything addressed to the
// application (module 6) to the application thread's callback.

#include "base/core/CProcessBase.h"

#include <QMutex>

#include <array>
#include <atomic>
#include <memory>

class ILoginControl;

class CLogicMdl : public CProcessBase
{
public:
    using AppCallback = int (*)(const ModuleMessage& msg, void* user);

    // Builds the registered modules (not started yet).
    CLogicMdl();
    // Stops the router's thread, then every module (each within its bound), then
    // deletes them.
    ~CLogicMdl() override;

    // Starts the modules in their fixed order, then the router's own thread.
    void StartAll();

    // Entry for the application: copies the body, sets source 6 and the destination by
    // code range, and queues it at the router.
    void PostAppMessage(const ModuleMessage& msg);

    int RouteMessage(const ModuleMessage& msg) override;
    int HandleNotification(const ModuleMessage& msg) override;

    void SetAppCallback(AppCallback fn, void* user);
    void StopAllThread();

    // Forwarders to the login module; they do nothing when this build has none.
    void QueueLogin(int deviceId);
    void QueueRelogin(int deviceId);
    void ReloginDevice(int deviceId);
    void StartDeviceLinkCheck();
    void SetAutoModifyIP(bool enable);
    // True when the live-view module reports that the channel records.
    bool IsRecording(int deviceId, int channel);
    // True when the live-view module reports that a record plan records the channel.
    bool IsPlanRecording(int deviceId, int channel);

    // The module with that number, or null when it is not built.
    CProcessBase* GetModule(int32_t moduleId) const;
    bool HasModule(int32_t moduleId) const { return GetModule(moduleId) != nullptr; }

private:
    ILoginControl* LoginControl() const;
    void DeliverToApp(const ModuleMessage& msg);
    void ReplyNotSupported(const ModuleMessage& request);

    std::array<std::unique_ptr<CProcessBase>, 8> m_modules;
    // Held while the application callback runs, on the router's thread only. The callback just
    // pushes into the application's incoming table under that table's own lock, so the two are
    // always taken in this order; once SetAppCallback returns, no delivery runs in the old one.
    QMutex m_callbackMutex;
    AppCallback m_appCallback = nullptr;
    void* m_appUser = nullptr;
};
