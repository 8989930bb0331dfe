// The device-control handle turns the module's result notifications into the caller's events,
// through the sink it is built with.

#include "CFakeEventSink.h"

#include "handles/CDevCtrlHandle.h"
#include "base/core/IEventSink.h"
#include "base/core/MessageCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds result notifications to the device-control handle and compares the events that arrive in a
// recording sink. The handle asks a source for its sink, so the test can make the sink vanish
// halfway and check that nothing more is raised.
struct Raised {
    int type, kind, a, b, c;
    bool operator==(const Raised& o) const
    {
        return type == o.type && kind == o.kind && a == o.a && b == o.b && c == o.c;
    }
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
    CFakeEventSink sink;
    bool present = true;
    // The source captures present and sink by reference, so setting present to false later takes
    // the sink away from the same handle.
    CDevCtrlHandle* handle = CDevCtrlHandle::GetInstance(
        {CPartSource<IEventSink>([&]() -> IEventSink* { return present ? &sink : nullptr; })});

    struct Case {
        int32_t code;
        int device, result;
        std::vector<Raised> expected;
    };
    // In the expected events the device number comes third and the result last: a reboot of device
    // 7 with result 1 gives {1, 7, 7, 0, 1}.
    const Case cases[] = {
        {NOTE_REBOOT_DONE, 7, 1, {{1, 7, 7, 0, 1}}},
        {NOTE_TIME_SYNC_DONE, 9, 0, {{1, 9, 9, 0, 0}}},
        {NOTE_DEVCTRL_SPARE, 3, 1, {{1, 8, 3, 0, 1}}},
        {NOTE_ALARM, 3, 1, {}}, // not a device-control result
    };
    std::size_t seen = 0;
    // seen keeps its value between calls, so each call returns only the events raised since the
    // one before.
    const auto raisedSince = [&] {
        std::vector<Raised> raised;
        const std::vector<CFakeEventSink::Call> calls = sink.Calls();
        for (; seen < calls.size(); ++seen)
            raised.push_back({calls[seen].type, calls[seen].kind, calls[seen].a, calls[seen].b, calls[seen].c});
        return raised;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handle->OnNotify(Result(c.code, c.device, c.result)), 0);
        EXPECT_EQ(raisedSince(), c.expected) << "notification " << c.code;
    }

    present = false;
    handle->OnNotify(Result(NOTE_REBOOT_DONE, 7, 1));
    EXPECT_TRUE(raisedSince().empty()) << "nothing is raised through a sink that is gone";
    // The handle is shared and its source refers to locals of this test, so it must be released
    // before they go.
    CDevCtrlHandle::Release();
}
