#pragma once
// Last hop of the alarm road: the login module reports each device alarm as notification
// 2; this handle's thread turns it into notification 5 and puts it straight into the
// hub's incoming table, from which the application thread raises event (8, kind).

#include "base/core/CPartSource.h"
#include "base/core/IEventSink.h"
#include "base/core/ModuleMessage.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstddef>
#include <deque>

class CClientContext;
class CMessageHub;
class CXmlAlarmLinkage;

class CAlarmHandle : public QThread
{
public:
    // What the handle uses: the sink its converted alarms go into for the application thread,
    // which also counts the alarms on their way to the caller.
    struct Parts {
        CPartSource<IEventSink> events;
    };

    // Created and started on first use (the first alarm), with `parts`.
    static CAlarmHandle* GetInstance(const Parts& parts);
    static CAlarmHandle* Existing();
    static void Release();

    CAlarmHandle(const CAlarmHandle&) = delete;
    CAlarmHandle& operator=(const CAlarmHandle&) = delete;

    void Start(QThread::Priority priority = QThread::InheritPriority);
    // Drops what is queued, sets the stop flag and waits up to `ms` (-1: no limit).
    // True when the thread has ended.
    bool StopThread(int ms);

    void PushMessage(const ModuleMessage& msg);
    int TakeMessage(ModuleMessage& out);
    // Converts one queued message; non-zero when nothing was queued.
    int ProcessOne();

    // Notification 5 built from an alarm notification 2 (the state moves from bytes 24-27
    // to 56-59).
    static void BuildAlarmReady(const ModuleMessage& alarm, ModuleMessage& out);
    // Builds notification 5 from `msg` without testing its code and queues it for the
    // application thread.
    static void PostAlarmReady(IEventSink& events, const ModuleMessage& msg);

    // The alarm-linkage settings of an alarm kind of a device channel in `context`, or null.
    // The caller holds the context's alarm-linkage mutex.
    static CXmlAlarmLinkage* FindAlarmLinkage(CClientContext& context, int deviceId, int channel, int kind);
    // For a known device whose settings link at least one action to this alarm: files a copy
    // of the linkage in `hub`'s alarm-link table and queues notification 4 (key in bytes
    // 16-19, state in 24-27) for the live-view side, and for a starting alarm (state 1) also
    // notification 5. Returns the key filed under, or 0 when nothing was filed.
    static int32_t HandleAlarmLinkage(CClientContext& context, CMessageHub& hub, int deviceId, int channel, int kind,
                                      int state, int time);

protected:
    void run() override;

private:
    explicit CAlarmHandle(Parts parts);
    ~CAlarmHandle() override;

    // Alarms dropped from the list still count as on their way in the hub until told.
    void DropCounted(const std::deque<ModuleMessage>& dropped);

    const Parts m_parts;

    std::atomic<bool> m_stop{false};
    QMutex m_listMutex;
    QWaitCondition m_listWake;
    std::deque<ModuleMessage> m_list;
};
