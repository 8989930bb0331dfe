// The alarm road: the login module's notification 2 becomes event (8, kind) through the
// alarm handle, which exists only once the first alarm arrived.

#include "CFakeEventSink.h"
#include "RoutingTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "handles/CAlarmHandle.h"
#include "base/core/CLogicMdl.h"
#include "base/core/CMessageHub.h"

#include <gtest/gtest.h>

#include <vector>

using namespace routing_test;

namespace {

class AlarmRoad : public LibraryTest
{
protected:
    // The fake login module raises the alarm it is told about in a notification 200
    // (device 48, channel 16, kind 20, state 24, time 52) as notification 2 to the
    // application, as the real one does from its alarm thread.
    void SetUp() override
    {
        LibraryTest::SetUp();
        AddModule(MODULE_LOGIN, [](FakeModule& m) {
            m.onNotify = [](FakeModule& self, const ModuleMessage& in) {
                ModuleMessage alarm = in;
                alarm.code = 2;
                alarm.direction = MSG_NOTIFY;
                alarm.source = MODULE_LOGIN;
                alarm.destination = MODULE_APP;
                self.PostMsg(alarm);
                return 0;
            };
        });
        StartLibrary();
    }
    void Raise(int device, int channel, int kind, int state, int time)
    {
        ModuleMessage m = MakeMessage(200, MSG_NOTIFY);
        m.SetInt(48, device);
        m.SetInt(16, channel);
        m.SetInt(20, kind);
        m.SetInt(24, state);
        m.SetInt(52, time);
        // Deliver straight to the login module through the router.
        CMessageHub::Existing()->GetLogicMdl()->GetModule(MODULE_LOGIN)->EnqueueMessage(m);
    }
};

} // namespace

TEST_F(AlarmRoad, AlarmBecomesEventOfItsKind)
{
    EXPECT_EQ(CAlarmHandle::Existing(), nullptr) << "no alarm handle before the first alarm";
    struct Case {
        int device, channel, kind, state, time;
    };
    const Case cases[] = {{3, 0, 2, 1, 1700000000}, {3, 0, 2, 0, 1700000005}, {8, 15, 6, 1, 1700000100}};
    std::size_t expected = 0;
    for (const Case& c : cases) {
        Raise(c.device, c.channel, c.kind, c.state, c.time);
        ASSERT_TRUE(m_events.WaitCount(++expected));
        const Event e = m_events.Events().back();
        EXPECT_EQ(e.type, 8);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.a, c.device);
        EXPECT_EQ(e.b, c.channel);
        EXPECT_EQ(e.c, c.time);
        EXPECT_EQ(e.p1, c.state) << "an ended alarm still arrives, with state 0";
        EXPECT_EQ(e.p2, 0);
        EXPECT_EQ(e.d, 0);
    }
    EXPECT_NE(CAlarmHandle::Existing(), nullptr);
}

TEST(AlarmHandle, BuildsAlarmReadyAndDiscardsOtherMessages)
{
    ModuleMessage alarm = MakeMessage(2, MSG_NOTIFY);
    alarm.SetInt(16, 4);
    alarm.SetInt(20, 1);
    alarm.SetInt(24, 1);
    alarm.SetInt(48, 99);
    alarm.SetInt(52, 1234);
    ModuleMessage ready;
    CAlarmHandle::BuildAlarmReady(alarm, ready);
    EXPECT_EQ(ready.code, 5);
    EXPECT_EQ(ready.direction, MSG_NOTIFY);
    EXPECT_EQ(ready.GetInt(16), 4);
    EXPECT_EQ(ready.GetInt(20), 1);
    EXPECT_EQ(ready.GetInt(24), 0) << "the state moves to bytes 56-59";
    EXPECT_EQ(ready.GetInt(56), 1);
    EXPECT_EQ(ready.GetInt(48), 99);
    EXPECT_EQ(ready.GetInt(52), 1234);

    CMessageHub* hub = CMessageHub::GetInstance();
    CAlarmHandle* handle = AlarmHandle();
    handle->StopThread(-1); // drive it by hand
    const std::size_t before = hub->IncomingCount();
    handle->PushMessage(MakeMessage(3, MSG_NOTIFY));
    EXPECT_EQ(handle->ProcessOne(), 0);
    EXPECT_EQ(hub->IncomingCount(), before) << "a non-alarm message is discarded";
    handle->PushMessage(alarm);
    EXPECT_EQ(handle->ProcessOne(), 0);
    EXPECT_EQ(hub->IncomingCount(), before + 1);
    EXPECT_NE(handle->ProcessOne(), 0) << "nothing left";
    CAlarmHandle::Release();
    CMessageHub::Release();
}

namespace {

ModuleMessage Alarm(int device, int state, bool counted)
{
    ModuleMessage alarm = MakeMessage(NOTE_ALARM, MSG_NOTIFY);
    alarm.SetInt(AlarmSlot::Device, device);
    alarm.SetInt(AlarmSlot::Channel, 2);
    alarm.SetInt(AlarmSlot::Kind, 6);
    alarm.SetInt(AlarmSlot::State, state);
    alarm.SetInt(AlarmSlot::Counted, counted ? 1 : 0);
    return alarm;
}

} // namespace

// The handle reaches the rest of the library only through the sink it was built with: the
// alarm goes there ready for the application thread, a counted alarm dropped at the end is
// told there as delivered (else the login module's pace would wait for it), and once the sink
// is gone nothing is handed on and nothing breaks.
TEST(AlarmHandle, HandsAlarmsToTheSinkItIsBuiltWithWhileThatExists)
{
    CFakeEventSink sink;
    bool present = true;
    const CAlarmHandle::Parts parts{
        CPartSource<IEventSink>([&]() -> IEventSink* { return present ? &sink : nullptr; })};

    ASSERT_EQ(CAlarmHandle::Existing(), nullptr) << "the handle is built here, with the test's parts";
    CAlarmHandle* handle = CAlarmHandle::GetInstance(parts);
    handle->StopThread(-1); // driven by hand
    handle->PushMessage(Alarm(41, 1, true));
    EXPECT_EQ(handle->ProcessOne(), 0);
    const std::vector<ModuleMessage> pushed = sink.TakeMessages();
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].code, NOTE_ALARM_READY);
    EXPECT_EQ(pushed[0].GetInt(AlarmReadySlot::Device), 41);
    EXPECT_EQ(pushed[0].GetInt(AlarmReadySlot::Channel), 2);
    EXPECT_EQ(pushed[0].GetInt(AlarmReadySlot::Kind), 6);
    EXPECT_EQ(pushed[0].GetInt(AlarmReadySlot::State), 1);
    EXPECT_EQ(pushed[0].GetInt(AlarmReadySlot::Counted), 1);
    EXPECT_EQ(sink.Delivered(), 0) << "the application thread tells a delivered alarm, not the handle";

    handle->PushMessage(Alarm(42, 1, true));
    handle->PushMessage(Alarm(43, 0, false));
    CAlarmHandle::Release();
    EXPECT_EQ(sink.Delivered(), 1) << "only the counted alarm dropped at the end is told";
    EXPECT_TRUE(sink.TakeMessages().empty());

    present = false;
    handle = CAlarmHandle::GetInstance(parts);
    handle->StopThread(-1);
    handle->PushMessage(Alarm(44, 1, true));
    EXPECT_EQ(handle->ProcessOne(), 0);
    handle->PushMessage(Alarm(45, 1, true));
    CAlarmHandle::Release();
    EXPECT_TRUE(sink.TakeMessages().empty()) << "nothing is handed to a sink that is gone";
    EXPECT_EQ(sink.Delivered(), 1);
    EXPECT_TRUE(sink.Calls().empty()) << "the alarm handle raises no event of its own";
}
