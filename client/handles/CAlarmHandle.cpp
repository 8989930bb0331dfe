/*
 * Passes device alarms to the event sink through a worker thread, and files alarm linkages in the
 * hub. PushMessage queues a copy under m_listMutex; run empties the queue through ProcessOne,
 * which turns each NOTE_ALARM into a NOTE_ALARM_READY. Messages dropped at a stop go through
 * DropCounted, which reports the counted alarms among them to the sink. HandleAlarmLinkage is
 * static and pushes to the hub directly, without the queue or the worker.
 */
#include "handles/CAlarmHandle.h"

#include "handles/CClientContext.h"
#include "base/core/CLazyInstance.h"
#include "base/core/CMessageHub.h"
#include "storage/CXmlAlarmLinkManager.h"

#include <QDeadlineTimer>

namespace {

CLazyInstance<CAlarmHandle> g_alarm;

} // namespace

CAlarmHandle* CAlarmHandle::GetInstance(const Parts& parts)
{
    return g_alarm.Get([&parts] { return new CAlarmHandle(parts); });
}

CAlarmHandle* CAlarmHandle::Existing()
{
    return g_alarm.Existing();
}

void CAlarmHandle::Release()
{
    delete g_alarm.Take();
}

CAlarmHandle::CAlarmHandle(Parts parts) : m_parts(std::move(parts))
{
    Start(QThread::InheritPriority);
}

CAlarmHandle::~CAlarmHandle()
{
    // Alarms still queued at shut-down are dropped; the thread always ends first.
    StopThread(-1);
    // StopThread has already emptied the list, but PushMessage does not test m_stop, so a message
    // queued since then is collected here and still reported.
    std::deque<ModuleMessage> dropped;
    {
        QMutexLocker lock(&m_listMutex);
        dropped.swap(m_list);
    }
    DropCounted(dropped);
}

void CAlarmHandle::Start(QThread::Priority priority)
{
    m_stop.store(false, std::memory_order_release);
    start(priority);
}

bool CAlarmHandle::StopThread(int ms)
{
    std::deque<ModuleMessage> dropped;
    {
        QMutexLocker lock(&m_listMutex);
        dropped.swap(m_list);
        // Set under the list mutex because run tests the flag under that mutex before it waits:
        // the wake-up cannot fall between its test and its wait.
        m_stop.store(true, std::memory_order_release);
        m_listWake.wakeAll();
    }
    // Runs after the mutex is released, so the sink is not called with the list locked.
    DropCounted(dropped);
    if (!isRunning())
        return true;
    // With a limit, this returns false if the thread is still running when the time is up.
    return ms < 0 ? wait() : wait(QDeadlineTimer(ms));
}

void CAlarmHandle::PushMessage(const ModuleMessage& msg)
{
    ModuleMessage body;
    body.Clear();
    body.CopyBodyFrom(msg);
    QMutexLocker lock(&m_listMutex);
    m_list.push_back(body);
    m_listWake.wakeOne();
}

int CAlarmHandle::TakeMessage(ModuleMessage& out)
{
    QMutexLocker lock(&m_listMutex);
    if (m_list.empty())
        return -1;
    out = m_list.front();
    m_list.pop_front();
    return 0;
}

void CAlarmHandle::BuildAlarmReady(const ModuleMessage& alarm, ModuleMessage& out)
{
    out.Clear();
    out.code = NOTE_ALARM_READY;
    out.direction = MSG_NOTIFY;
    out.SetInt(AlarmReadySlot::Channel, alarm.GetInt(AlarmSlot::Channel));
    out.SetInt(AlarmReadySlot::Kind, alarm.GetInt(AlarmSlot::Kind));
    out.SetInt(AlarmReadySlot::Device, alarm.GetInt(AlarmSlot::Device));
    out.SetInt(AlarmReadySlot::Time, alarm.GetInt(AlarmSlot::Time));
    out.SetInt(AlarmReadySlot::State, alarm.GetInt(AlarmSlot::State));
    // The mark travels along because the application thread calls NoteAlarmDelivered for a marked
    // alarm only after raising its event.
    out.SetInt(AlarmReadySlot::Counted, alarm.GetInt(AlarmSlot::Counted));
}

void CAlarmHandle::PostAlarmReady(IEventSink& events, const ModuleMessage& msg)
{
    ModuleMessage ready;
    BuildAlarmReady(msg, ready);
    events.PushModuleMessage(ready);
}

void CAlarmHandle::DropCounted(const std::deque<ModuleMessage>& dropped)
{
    IEventSink* events = m_parts.events.Get();
    if (!events)
        return;
    for (const ModuleMessage& msg : dropped) {
        // With three messages dropped, two of them alarms with a non-zero Counted, the sink is
        // told twice.
        if (msg.code == NOTE_ALARM && msg.GetInt(AlarmSlot::Counted) != 0)
            events->NoteAlarmDelivered();
    }
}

int CAlarmHandle::ProcessOne()
{
    ModuleMessage msg;
    if (TakeMessage(msg) != 0)
        return -1;
    // Another code is consumed and still returns 0, so run goes straight on to the next message
    // instead of waiting.
    if (msg.code != NOTE_ALARM)
        return 0;
    if (IEventSink* events = m_parts.events.Get())
        PostAlarmReady(*events, msg);
    return 0;
}

void CAlarmHandle::run()
{
    while (!m_stop.load(std::memory_order_acquire)) {
        if (ProcessOne() == 0)
            continue;
        QMutexLocker lock(&m_listMutex);
        // A message may arrive after ProcessOne found the list empty and before this lock, so both
        // conditions are tested again; otherwise its wake-up would be missed.
        if (m_list.empty() && !m_stop.load(std::memory_order_acquire))
            m_listWake.wait(&m_listMutex);
    }
}

CXmlAlarmLinkage* CAlarmHandle::FindAlarmLinkage(CClientContext& context, int deviceId, int channel, int kind)
{
    // Alarm sources are looked up with channel type 0.
    CXmlAlarmDevice* device = context.AlarmLink().getAlarmDevice(static_cast<uint32_t>(deviceId), channel, 0);
    return device ? device->getLinkage(kind) : nullptr;
}

int32_t CAlarmHandle::HandleAlarmLinkage(CClientContext& context, CMessageHub& hub, int deviceId, int channel, int kind,
                                         int state, int time)
{
    Pelk_DeviceInfo device;
    if (!context.GetDeviceInfo(deviceId, device))
        return 0;

    std::shared_ptr<CXmlAlarmLinkage> copy;
    {
        // Held over both the lookup and the clone, since the linkage belongs to the context; the
        // code below works on the copy alone.
        QMutexLocker lock(&context.AlarmLinkMutex());
        const CXmlAlarmLinkage* linkage = FindAlarmLinkage(context, deviceId, channel, kind);
        if (linkage && !linkage->isPolicyEmpty())
            copy = linkage->clone();
    }
    if (!copy)
        return 0;

    AlarmLinkRecord record;
    record.deviceId = deviceId;
    record.channel = channel;
    record.kind = kind;
    record.linkage = std::move(copy);
    // Filed before the notification is pushed, so the key it carries already has its record when
    // the application thread dispatches it.
    const int32_t key = hub.AddAlarmLinkRecord(std::move(record));

    ModuleMessage link;
    link.Clear();
    link.code = NOTE_ALARM_LINK;
    link.direction = MSG_NOTIFY;
    link.SetInt(AlarmLinkSlot::Key, key);
    link.SetInt(AlarmLinkSlot::State, state);
    hub.PushModuleMessage(link);

    // State 1 queues the link notification and then the ready alarm; another state, such as 0,
    // queues the link notification alone.
    if (state == 1) {
        ModuleMessage alarm;
        alarm.Clear();
        alarm.code = NOTE_ALARM;
        alarm.SetInt(AlarmSlot::Channel, channel);
        alarm.SetInt(AlarmSlot::Kind, kind);
        alarm.SetInt(AlarmSlot::State, state);
        alarm.SetInt(AlarmSlot::Device, deviceId);
        alarm.SetInt(AlarmSlot::Time, time);
        PostAlarmReady(hub, alarm);
    }
    return key;
}
