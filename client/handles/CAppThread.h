#pragma once
// The application thread: request handles post through it from any thread; it takes
// every reply and notification coming back from the modules and hands replies to the
// handle that asked and notifications to handles or to the caller's event callback.

#include "base/core/CPartSource.h"
#include "base/core/ModuleMessage.h"

#include <QThread>

#include <atomic>

class CAlarmHandle;
class CDevCtrlHandle;
class CMessageHub;

class CAppThread : public QThread
{
public:
    static constexpr int kIdleWaitMs = 10;
    // How long the shut-down waits for the modules to finish what was asked before it.
    static constexpr int kDrainMs = 10000;

    // What the thread hands messages to: the hub with its router and tables, and the handles
    // that take alarms and device-control reports.
    struct Parts {
        CPartSource<CMessageHub> hub;
        CPartSource<CAlarmHandle> alarms;
        CPartSource<CDevCtrlHandle> devCtrl;
    };

    // Starts the registered back-end services, builds and starts the router, starts the
    // handle services, then itself.
    explicit CAppThread(Parts parts);
    // Releases, in order: the handles' services, the alarm handle, the hub (which stops
    // and deletes the router and the modules), the back-end services, then the error log.
    ~CAppThread() override;

    CAppThread(const CAppThread&) = delete;
    CAppThread& operator=(const CAppThread&) = delete;

    // The library's application thread (set by Pelk_Client_Init), or null.
    static CAppThread* Instance();
    // Creates the application thread, built with `parts`, when none exists; false when one
    // already did.
    static bool CreateInstance(Parts parts);
    // Lets the modules finish the requests posted so far and dispatches what they report
    // (the file notices of the recordings they close among them), then stops (without time
    // limit) and deletes the application thread; false when none ran.
    static bool DestroyInstance();

    // Posts a request (direction 0: it gets a sequence number and a pending copy first)
    // or a notification from a handle. Returns 1 when posted, -25 (not supported) when
    // this build has no module for the code's range, -1 when the library is not running.
    static int PostRequest(ModuleMessage& msg);

    // The router's application callback: queues the message for this thread.
    static int OnLogicMessage(const ModuleMessage& msg, void* thread);

    // Hands one message to its receiver. Returns 0.
    int DispatchMessage(const ModuleMessage& msg);

    void Stop();

protected:
    void run() override;

private:
    // Waits, up to kDrainMs, until the router, the modules and this thread are all idle.
    void Drain();
    void DispatchReply(const ModuleMessage& reply);
    void DispatchNotification(const ModuleMessage& msg);

    CMessageHub* Hub() const { return m_parts.hub.Get(); }

    const Parts m_parts;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_dispatching{false};
};
