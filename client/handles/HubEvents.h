#pragma once
// The handles raise their events through the message hub while it exists: the exports make it
// at the library's start and release it at its end, after the handles.

#include "base/core/CMessageHub.h"

inline void RaiseHubEvent(Pelk_Event event, int a, int b = 0, int c = 0, intptr_t p1 = 0, intptr_t p2 = 0, int d = 0)
{
    if (CMessageHub* hub = CMessageHub::Existing())
        hub->RaiseEvent(event, a, b, c, p1, p2, d);
}

inline void RaiseHubEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d)
{
    if (CMessageHub* hub = CMessageHub::Existing())
        hub->CallUserCallback(type, kind, a, b, c, p1, p2, d);
}
