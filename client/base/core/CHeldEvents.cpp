#include "base/core/CHeldEvents.h"

#include <utility>
#include <vector>

namespace {

// Events a thread raised under a Hold, raised when its outermost hold ends.
struct HeldEvent {
    CPartSource<IEventSink> events;
    int type, kind, a, b, c;
    intptr_t p1, p2;
    int d;
    QByteArray text; // when set, p1 points at it
};
thread_local int t_holdDepth = 0;
thread_local std::vector<HeldEvent> t_heldEvents;

void CallUser(const HeldEvent& e)
{
    if (const IEventSink* sink = e.events.Get()) {
        const intptr_t p1 = e.text.isNull() ? e.p1 : reinterpret_cast<intptr_t>(e.text.constData());
        sink->CallUserCallback(e.type, e.kind, e.a, e.b, e.c, p1, e.p2, e.d);
    }
}

void RaiseOrHold(HeldEvent event)
{
    if (t_holdDepth > 0)
        t_heldEvents.push_back(std::move(event));
    else
        CallUser(event);
}

} // namespace

void CHeldEvents::Raise(const CPartSource<IEventSink>& events, Pelk_Event event, int a, int b, int c, intptr_t p1,
                        intptr_t p2, int d)
{
    RaiseOrHold({events, Pelk_EventTypeOf(event), Pelk_EventKindOf(event), a, b, c, p1, p2, d, QByteArray()});
}

void CHeldEvents::RaiseText(const CPartSource<IEventSink>& events, Pelk_Event event, const QByteArray& text)
{
    RaiseOrHold({events, Pelk_EventTypeOf(event), Pelk_EventKindOf(event), 0, 0, 0, 0, 0, 0,
                 text.isNull() ? QByteArray("") : text});
}

CHeldEvents::Hold::Hold()
{
    ++t_holdDepth;
}

CHeldEvents::Hold::~Hold()
{
    if (--t_holdDepth > 0)
        return;
    // A callback may raise (and hold) events of its own; those join the end of the queue.
    while (!t_heldEvents.empty()) {
        std::vector<HeldEvent> events;
        events.swap(t_heldEvents);
        for (const HeldEvent& event : events)
            CallUser(event);
    }
}
