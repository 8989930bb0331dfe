// Where a part under test tells its events, in place of the message hub: keeps every callback
// and every message for the application thread, and counts the alarms told delivered, so a test
// looks at what arrived.
//
// Header only, so every test that links the client library can use it:
//     CFakeEventSink sink;
//     CDecodeManager pool(sink.Source());
//     ... pool.PostWindowStatus(5, 2); auto posted = sink.TakeMessages();
#ifndef ORVANE_CFAKEEVENTSINK_H
#define ORVANE_CFAKEEVENTSINK_H

#include "base/core/CPartSource.h"
#include "base/core/IEventSink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class CFakeEventSink : public IEventSink
{
public:
    struct Call {
        int type, kind, a, b, c;
        intptr_t p1, p2;
        int d;
    };

    // Runs within each callback, on the caller's thread: a record that p1 points to lives only
    // while the callback runs, so a test copies it here.
    std::function<void(const Call&)> onCall;

    void CallUserCallback(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d) const override
    {
        const Call call{type, kind, a, b, c, p1, p2, d};
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(call);
        }
        if (onCall)
            onCall(call);
    }
    int32_t PushModuleMessage(const ModuleMessage& msg) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(msg);
        return 0;
    }
    void NoteAlarmSent() override {}
    void NoteAlarmDelivered() override { ++m_delivered; }
    bool WaitAlarmRoom(int) override { return true; }

    // A source that always answers this sink.
    CPartSource<IEventSink> Source()
    {
        return CPartSource<IEventSink>([this]() -> IEventSink* { return this; });
    }
    std::vector<Call> Calls() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // How often an alarm was told delivered.
    int Delivered() const { return m_delivered; }
    // The messages posted since the last call, oldest first.
    std::vector<ModuleMessage> TakeMessages()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_messages, {});
    }

private:
    mutable std::mutex m_mutex;
    mutable std::vector<Call> m_calls;
    std::vector<ModuleMessage> m_messages;
    std::atomic<int> m_delivered{0};
};

#endif
