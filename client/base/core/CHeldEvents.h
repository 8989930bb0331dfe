#pragma once
// Events raised through the caller's callback, held back while a library lock is taken: the
// callback may call any export, and one that needs the same lock would otherwise wait for
// itself. A Hold declared before the lock holds back the events this thread raises until the
// outermost hold ends, after the lock is released.

#include "api/PelkClient.h"
#include "base/core/CPartSource.h"
#include "base/core/IEventSink.h"

#include <QByteArray>

#include <cstdint>

class CHeldEvents
{
public:
    // Raises an event through the sink `events` gives (when it has one, and the sink's caller
    // registered a callback); under a Hold of this thread the event waits until the outermost
    // hold ends, and the sink is asked for then.
    static void Raise(const CPartSource<IEventSink>& events, Pelk_Event event, int a, int b, int c, intptr_t p1 = 0,
                      intptr_t p2 = 0, int d = 0);
    // The same for an event whose first pointer is a text (a copy is kept while it waits).
    static void RaiseText(const CPartSource<IEventSink>& events, Pelk_Event event, const QByteArray& text);

    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
};
