// The router's place for a module under test: keeps what the module posts, so a test hands the
// module one message and looks at everything it sent.
//
// Header only, so every test that links the client library can use it:
//     CRecordingOwner owner;
//     CLoginDeviceMdl module(&owner, false);
//     ... module.HandleRequest(msg); auto posted = owner.Drain();
#ifndef ORVANE_CRECORDINGOWNER_H
#define ORVANE_CRECORDINGOWNER_H

#include "base/core/CProcessBase.h"

#include <utility>
#include <vector>

class CRecordingOwner : public CProcessBase
{
public:
    CRecordingOwner() : CProcessBase(nullptr, true) {}
    int RouteMessage(const ModuleMessage& msg) override
    {
        messages.push_back(msg);
        return 0;
    }
    // Everything posted since the last call, oldest first.
    std::vector<ModuleMessage> Drain()
    {
        while (ProcessOneMessage() == 0) {}
        return std::exchange(messages, {});
    }
    std::vector<ModuleMessage> messages;
};

#endif // ORVANE_CRECORDINGOWNER_H
