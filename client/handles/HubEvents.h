#pragma once
// The handles raise their events through the sink they were built with, while it exists: the
// lifecycle makes it at the library's start and releases it at its end, after the handles.

#include "base/core/CPartSource.h"
#include "base/core/IEventSink.h"

template <typename Sink>
void RaiseHubEvent(const CPartSource<Sink>& events, Pelk_Event event, int a, int b = 0, int c = 0, intptr_t p1 = 0,
                   intptr_t p2 = 0, int d = 0)
{
    if (const IEventSink* sink = events.Get())
        sink->RaiseEvent(event, a, b, c, p1, p2, d);
}

template <typename Sink>
void RaiseHubEvent(const CPartSource<Sink>& events, int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2,
                   int d)
{
    if (const IEventSink* sink = events.Get())
        sink->CallUserCallback(type, kind, a, b, c, p1, p2, d);
}
