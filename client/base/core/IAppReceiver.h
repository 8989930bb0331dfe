#pragma once
// A request handle as the application thread sees it: it receives the replies to the
// requests it posted and the notifications addressed to it. Handles of live view,
// playback, configuration and the client context plug in through CComponentRegistry.

#include "base/core/ModuleMessage.h"

class IAppReceiver
{
public:
    virtual ~IAppReceiver() = default;
    virtual int OnReply(const ModuleMessage& request, const ModuleMessage& reply) = 0;
    virtual int OnNotify(const ModuleMessage& msg) = 0;
};

// The receivers the application thread hands messages to, besides the ones it owns.
enum class AppReceiverKind : int {
    Monitor = 0,   // live view: replies 152-168, 202, 281, 352, 353; notifications 1-12
    Configure = 1, // configuration: replies 274-280; notifications 16-21, 28, 30
    Playback = 2,  // playback: replies 402-415; notification 7
    Context = 3,   // client context: notification 8 (device record changed at login)
    Count = 4,
};
