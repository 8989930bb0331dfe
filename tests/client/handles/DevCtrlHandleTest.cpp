// The device-control handle turns the module's result notifications into the caller's events,
// through the sink it is built with.

#include "handles/CDevCtrlHandle.h"
#include "base/core/IEventSink.h"
#include "base/core/MessageCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Raised {
    int type, kind, a, b, c;
    bool operator==(const Raised& o) const
    {
        return type == o.type && kind == o.kind && a == o.a && b == o.b && c == o.c;
    }
};

class RecordingSink : public IEventSink
{
public:
    void CallUserCallback(int type, int kind, int a, int b, int c, intptr_t, intptr_t, int) const override
    {
        raised.push_back({type, kind, a, b, c});
    }
    int32_t PushModuleMessage(const ModuleMessage&) override { return 0; }
    void NoteAlarmSent() override {}
    void NoteAlarmDelivered() override {}
    bool WaitAlarmRoom(int) override { return true; }

    mutable std::vector<Raised> raised;
};

ModuleMessage Result(int32_t code, int device, int result)
{
    ModuleMessage msg;
    msg.Clear();
    msg.code = code;
    msg.direction = MSG_NOTIFY;
    msg.result = result;
    msg.SetInt(Slot::Device, device);
    return msg;
}

} // namespace

TEST(DevCtrlHandle, RaisesEachResultThroughItsSinkWhileThatExists)
{
    // A handle left by another test would carry the library's parts.
    CDevCtrlHandle::Release();
    RecordingSink sink;
    bool present = true;
    CDevCtrlHandle* handle = CDevCtrlHandle::GetInstance(
        {CPartSource<IEventSink>([&]() -> IEventSink* { return present ? &sink : nullptr; })});

    struct Case {
        int32_t code;
        int device, result;
        std::vector<Raised> expected;
    };
    const Case cases[] = {
        {NOTE_REBOOT_DONE, 7, 1, {{1, 7, 7, 0, 1}}},
        {NOTE_TIME_SYNC_DONE, 9, 0, {{1, 9, 9, 0, 0}}},
        {NOTE_DEVCTRL_SPARE, 3, 1, {{1, 8, 3, 0, 1}}},
        {NOTE_ALARM, 3, 1, {}}, // not a device-control result
    };
    for (const Case& c : cases) {
        sink.raised.clear();
        EXPECT_EQ(handle->OnNotify(Result(c.code, c.device, c.result)), 0);
        EXPECT_EQ(sink.raised, c.expected) << "notification " << c.code;
    }

    sink.raised.clear();
    present = false;
    handle->OnNotify(Result(NOTE_REBOOT_DONE, 7, 1));
    EXPECT_TRUE(sink.raised.empty()) << "nothing is raised through a sink that is gone";
    CDevCtrlHandle::Release();
}
