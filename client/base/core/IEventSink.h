#pragma once
// What a module tells the rest of the library as things happen: an event through the caller's
// callback, a reply or notification for the application thread, and the pace of the alarms on
// their way to the caller. The message hub implements it; the lifecycle hands it to the modules'
// constructors (CPartSource), null once the hub is released.

#include "api/PelkClient.h"
#include "base/core/ModuleMessage.h"

#include <cstdint>

class IEventSink
{
public:
    virtual ~IEventSink() = default;

    // Calls the caller's callback on this thread with (type, kind, a, b, c, p1, p2, d, user);
    // does nothing while none is registered.
    virtual void CallUserCallback(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d) const = 0;
    // The same for a named event.
    void RaiseEvent(Pelk_Event event, int a, int b = 0, int c = 0, intptr_t p1 = 0, intptr_t p2 = 0, int d = 0) const
    {
        CallUserCallback(Pelk_EventTypeOf(event), Pelk_EventKindOf(event), a, b, c, p1, p2, d);
    }

    // A reply or notification for the application thread.
    virtual int32_t PushModuleMessage(const ModuleMessage& msg) = 0;

    // An alarm was sent on its way to the caller's callback.
    virtual void NoteAlarmSent() = 0;
    // An alarm sent reached the callback (or was dropped on the way).
    virtual void NoteAlarmDelivered() = 0;
    // Waits up to `ms` until another alarm may be sent; true when it may.
    virtual bool WaitAlarmRoom(int ms) = 0;
};
