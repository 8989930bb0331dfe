#pragma once
// The router: owns the module threads, picks each application request's module by its
// code range, carries module-to-module traffic and hands everything addressed to the
// application (module 6) to the application thread's callback.
//
// Routing only forwards: it reads the destination and appends to a queue. Once the router is
// started it therefore runs on the sender's thread, as the message enters the router, instead
// of waking the router's thread for every hop; each message still lands in its receiver's
// queue in the order it was sent. What arrives while the modules are still being built waits
// in the router's own queue and is forwarded, in order, when they are started.

#include "api/core/CProcessBase.h"

#include <QReadWriteLock>

#include <array>
#include <atomic>
#include <memory>

class ILoginControl;

class CLogicMdl : public CProcessBase {
public:
    using AppCallback = int (*)(const ModuleMessage& msg, void* user);

    // Builds the registered modules (not started yet).
    CLogicMdl();
    // Stops the router's thread, then every module (each within its bound), then
    // deletes them.
    ~CLogicMdl() override;

    // Starts the modules in their fixed order, forwards what was queued meanwhile, then starts
    // the router's own thread.
    void StartAll();

    // Entry for the application: copies the body, sets source 6 and the destination by
    // code range, and routes it.
    void PostAppMessage(const ModuleMessage& msg);

    // Routes the message on the calling thread once the router is started. Before that, and
    // once it is being torn down, the message is only queued at the router (a stopped router's
    // queue is never read), so nothing reaches a module that is being built or deleted.
    int EnqueueMessage(const ModuleMessage& msg) override;
    // Forwards a message taken from the router's own queue.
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

    // The module with that number, or null when it is not built.
    CProcessBase* GetModule(int32_t moduleId) const;
    bool HasModule(int32_t moduleId) const { return GetModule(moduleId) != nullptr; }

private:
    ILoginControl* LoginControl() const;
    // Routing proper; the caller holds m_routeLock, or is the router's thread.
    void Route(const ModuleMessage& msg);
    void DeliverToApp(const ModuleMessage& msg);
    void ReplyNotSupported(const ModuleMessage& request);

    std::array<std::unique_ptr<CProcessBase>, 8> m_modules;
    // Senders route side by side under the read side. The write side opens or closes the router
    // or changes the application callback, so once either returns no sender still uses the old
    // callback or a module about to be deleted.
    QReadWriteLock m_routeLock;
    enum class RouteState { Building, Open, Closed };
    RouteState m_state = RouteState::Building;
    AppCallback m_appCallback = nullptr;
    void* m_appUser = nullptr;
};
