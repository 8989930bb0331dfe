// The application thread: which handle receives each reply and notification, and which
// notifications become events, with what arguments.

#include "RoutingTestSupport.h"

#include "handles/CAppThread.h"
#include "base/core/CMessageHub.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace routing_test;

namespace {

// Drives the running application thread by pushing messages into the hub, then checks where each
// comes out: at a fake receiver, as a client event, or nowhere. A reply is matched with its
// pending request and goes to the handle for its code, while a notification is routed by its own
// set of codes. Dispatch happens on another thread, so the tests first wait, with Barrier for
// receivers or WaitCount for events, and look at the outcome afterwards. To names the expected
// destination in the routing tables, and ReceiverFor turns it into the matching fake.
enum class To { Monitor, Configure, Playback, Context, Nobody };

// Nobody has no fake behind it and gives nullptr. The routing loops pass only Monitor, Configure
// and Playback, which is why they use the pointer unchecked.
FakeReceiver* ReceiverFor(To to)
{
    switch (to) {
    case To::Monitor:
        return &ReceiverOf(AppReceiverKind::Monitor);
    case To::Configure:
        return &ReceiverOf(AppReceiverKind::Configure);
    case To::Playback:
        return &ReceiverOf(AppReceiverKind::Playback);
    case To::Context:
        return &ReceiverOf(AppReceiverKind::Context);
    case To::Nobody:
        break;
    }
    return nullptr;
}

class AppThreadTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        AddAllReceivers();
        StartLibrary();
        // Existing yields nullptr when there is no hub, so the assertion proves that the set-up
        // made one; if it fails, gtest skips the test body, which uses m_hub unchecked.
        m_hub = CMessageHub::Existing();
        ASSERT_NE(m_hub, nullptr);
    }

    // Messages are handled in order, so once a marker reached the context receiver
    // everything pushed before it has been dispatched.
    void Barrier()
    {
        FakeReceiver& context = ReceiverOf(AppReceiverKind::Context);
        // Must be read before the marker is pushed: read afterwards, the count might already
        // include the marker, and the wait would be for one more that never comes.
        const std::size_t before = context.notifications.size();
        // Notification 8 serves as the marker because the context receiver gets it, so it adds
        // nothing to the counts of the three handles that the tests check.
        m_hub->PushModuleMessage(MakeMessage(8, MSG_NOTIFY));
        ASSERT_TRUE(context.WaitNotifications(before + 1));
    }

    // Takes the receiver's own mutex, since the application thread adds to notifications while the
    // test runs.
    std::size_t CountNotifications(FakeReceiver& r)
    {
        std::lock_guard<std::mutex> lock(r.m_mutex);
        return r.notifications.size();
    }

    CMessageHub* m_hub = nullptr;
};

} // namespace

TEST_F(AppThreadTest, RepliesGoToTheHandleThatOwnsTheirCode)
{
    struct Case {
        int32_t code;
        To to;
    };
    const Case cases[] = {
        {152, To::Monitor},  {153, To::Monitor},   {154, To::Monitor},   {157, To::Monitor},   {158, To::Monitor},
        {164, To::Monitor},  {168, To::Monitor},   {202, To::Monitor},   {281, To::Monitor},   {352, To::Monitor},
        {353, To::Monitor},  {274, To::Configure}, {277, To::Configure}, {280, To::Configure}, {402, To::Playback},
        {403, To::Playback}, {404, To::Playback},  {406, To::Playback},  {407, To::Playback},  {415, To::Playback},
        {405, To::Nobody},   {263, To::Nobody},    {166, To::Nobody},    {355, To::Nobody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Lets each row expect exactly one message. Barrier reads its starting count anew on every
        // call, so emptying the context receiver here does not upset it.
        for (auto& r : Receivers())
            r.Clear();
        ModuleMessage request = MakeMessage(c.code, MSG_REQUEST);
        // Ties the request to its row: code 152 stores 153, and the receiver must be handed that
        // same value.
        request.SetInt(48, c.code + 1);
        m_hub->AddPendingRequest(request);
        // Copied only after the request was registered, so that whatever the pending copy is
        // matched by is the same in the reply.
        ModuleMessage reply = request;
        reply.direction = MSG_REPLY;
        reply.result = 7;
        m_hub->PushModuleMessage(reply);
        Barrier();

        EXPECT_EQ(m_hub->PendingCount(), 0u) << "the pending copy is removed in every case";
        for (To to : {To::Monitor, To::Configure, To::Playback}) {
            FakeReceiver* r = ReceiverFor(to);
            // In a Nobody row this branch is taken for all three handles, which proves that none
            // of them got the reply.
            if (to != c.to) {
                EXPECT_TRUE(r->replies.empty());
                continue;
            }
            ASSERT_EQ(r->replies.size(), 1u);
            // The receiver gets request and reply as a pair: the field comes from the pending
            // copy, and the result 7 was set on the reply alone.
            EXPECT_EQ(r->replies[0].request.GetInt(48), c.code + 1);
            EXPECT_EQ(r->replies[0].reply.result, 7);
        }
    }
}

TEST_F(AppThreadTest, ReplyWithoutPendingRequestReachesNobody)
{
    ModuleMessage reply = MakeMessage(152, MSG_REPLY);
    // No request was registered, so nothing pending can match this number. Code 152 would
    // otherwise lead to Monitor, as the table above shows.
    reply.sequence = 123456;
    m_hub->PushModuleMessage(reply);
    Barrier();
    EXPECT_TRUE(ReceiverOf(AppReceiverKind::Monitor).replies.empty());
}

TEST_F(AppThreadTest, NotificationsGoToTheirHandle)
{
    struct Case {
        int32_t code;
        To to;
    };
    // Codes mean different things by direction: 402 goes to Playback as a reply, but as a
    // notification it becomes a search event.
    const Case cases[] = {
        {1, To::Monitor},    {3, To::Monitor},    {4, To::Monitor},    {6, To::Monitor},  {10, To::Monitor},
        {11, To::Monitor},   {12, To::Monitor},   {15, To::Monitor},   {7, To::Playback}, {16, To::Configure},
        {19, To::Configure}, {21, To::Configure}, {30, To::Configure}, {9, To::Nobody},   {13, To::Nobody},
        {14, To::Nobody},    {29, To::Nobody},    {31, To::Nobody},    {166, To::Nobody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        for (auto& r : Receivers())
            r.Clear();
        ModuleMessage note = MakeMessage(c.code, MSG_NOTIFY);
        note.SetInt(48, 600 + c.code);
        m_hub->PushModuleMessage(note);
        Barrier();
        for (To to : {To::Monitor, To::Configure, To::Playback}) {
            FakeReceiver* r = ReceiverFor(to);
            if (to != c.to) {
                EXPECT_EQ(CountNotifications(*r), 0u);
                continue;
            }
            ASSERT_EQ(CountNotifications(*r), 1u);
            EXPECT_EQ(r->notifications[0].GetInt(48), 600 + c.code);
        }
    }
    // The loop never clears m_events, so one check after the last Barrier covers all rows.
    EXPECT_TRUE(m_events.Events().empty()) << "none of these is an event by itself";
}

TEST_F(AppThreadTest, NotificationsBecomeEventsWithTheirArguments)
{
    struct Case {
        const char* what;
        int32_t code;
        int32_t result;
        std::vector<std::pair<int, int32_t>> fields; // byte position, value
        // The nullptr given for user in the rows is not compared; the loop expects &m_events
        // there.
        Event expected;
    };
    // p1/p2 given as integers; where p1 carries a record, the test checks its bytes below.
    const Case cases[] = {
        // clang-format off
        {"alarm ready", 5, 0, {{48, 3}, {16, 2}, {20, 4}, {52, 1700000000}, {56, 1}}, {8, 4, 3, 2, 1700000000, 1, 0, 0, nullptr, {}}},
        {"alarm ended", 5, 0, {{48, 3}, {16, 2}, {20, 0}, {52, 1700000001}, {56, 0}}, {8, 0, 3, 2, 1700000001, 0, 0, 0, nullptr, {}}},
        {"ptz done", 25, 0, {{48, 9}, {16, 1}, {20, 21}, {24, -1}, {28, 7}}, {3, 18, 9, 1, 21, -1, 0, 7, nullptr, {}}},
        {"sound switched", 26, 0, {{48, 9}, {16, 1}, {20, 1}, {24, 0}}, {3, 19, 9, 1, 1, 0, 0, 0, nullptr, {}}},
        {"colour applied", 27, 0, {{48, 9}, {16, 2}, {20, 55}}, {3, 20, 9, 2, 55, 0, 0, 0, nullptr, {}}},
        {"upgrade progress", 28, 0, {{48, 5}, {16, 0}, {20, 40}, {24, 3}, {28, 4096}, {52, 77}}, {4, 6, 5, 0, 40, 3, 4096, 77, nullptr, {}}},
        {"upgrade of device -1", 28, 0, {{48, -1}, {16, 1}, {20, 0}, {24, 0}, {52, -1}}, {4, 6, -1, 1, 0, 0, 0, -1, nullptr, {}}},
        // The end of a search carries the answer's first value at byte 52 (byte 16 is the
        // channel of the request's layout and must not leak into the event).
        {"search ended", 402, -1, {{48, 6}, {52, 4}, {16, 9}}, {1, 12, 6, 4, -1, 0, 0, 0, nullptr, {}}},
        // clang-format on
    };
    // Traced for "ptz done": bytes 48, 16, 20 and 24 hold 9, 1, 21 and -1 and arrive as a, b, c
    // and p1, under type 3 and kind 18.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = m_events.Events().size();
        ModuleMessage note = MakeMessage(c.code, MSG_NOTIFY);
        // Matters for the search row, whose result -1 comes out as c; the other rows take c from a
        // byte position.
        note.result = c.result;
        for (const auto& [at, value] : c.fields)
            note.SetInt(static_cast<std::size_t>(at), value);
        m_hub->PushModuleMessage(note);
        ASSERT_TRUE(m_events.WaitCount(before + 1));
        // Events pile up over the rows, so the one raised by this row sits at the index equal to
        // the old count.
        const Event e = m_events.Events()[before];
        const Event& x = c.expected;
        EXPECT_EQ(e.type, x.type);
        EXPECT_EQ(e.kind, x.kind);
        EXPECT_EQ(e.a, x.a);
        EXPECT_EQ(e.b, x.b);
        EXPECT_EQ(e.c, x.c);
        EXPECT_EQ(e.p1, x.p1);
        EXPECT_EQ(e.p2, x.p2);
        EXPECT_EQ(e.d, x.d);
        EXPECT_EQ(e.user, &m_events);
    }
}

TEST_F(AppThreadTest, RecordEventsPassTheRecordArea)
{
    // For these two kinds p1 is an address, while in the other event tests it is a plain number.
    // The sink has to know this before the first event arrives.
    m_events.p1IsPointer = [](int type, int kind) { return type == 1 && (kind == 10 || kind == 12); };
    const std::pair<int32_t, int> cases[] = {{272, 10}, {402, 12}};
    for (const auto& [code, kind] : cases) {
        SCOPED_TRACE(code);
        const std::size_t before = m_events.Events().size();
        ModuleMessage note = MakeMessage(code, MSG_NOTIFY);
        note.SetInt(48, 44);
        note.SetInt(16, 3);
        // The text is exactly 16 characters and its closing zero is not copied, hence memcmp over
        // 16 bytes below instead of a string comparison.
        std::memcpy(note.Area(64), "record-bytes-123", 16);
        m_hub->PushModuleMessage(note);
        ASSERT_TRUE(m_events.WaitCount(before + 1));
        const Event e = m_events.Events()[before];
        EXPECT_EQ(e.type, 1);
        EXPECT_EQ(e.kind, kind);
        EXPECT_EQ(e.a, 44);
        // Both notes carry 3 at byte 16, but 402 takes c from the message's result, which is not
        // set here, so the 3 may appear for 272 only.
        EXPECT_EQ(e.c, code == 272 ? 3 : 0) << "log events carry the page count";
        ASSERT_NE(e.p1, 0);
        EXPECT_EQ(std::memcmp(e.p1Bytes, "record-bytes-123", 16), 0);
    }
}

TEST_F(AppThreadTest, DeviceLogPageCarriesItsPagingFlags)
{
    // (has previous, has next): a first full page, the last page after paging on, a middle page.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 0}, {1, 1}};
    // The rows 0/1 and 1/0 would expose swapped flags, and 1/1 would expose one flag being worked
    // out as the opposite of the other.
    for (const auto& [previous, next] : cases) {
        SCOPED_TRACE(testing::Message() << previous << "/" << next);
        const std::size_t before = m_events.Events().size();
        ModuleMessage note = MakeMessage(273, MSG_NOTIFY);
        note.SetInt(48, 12);
        note.SetInt(16, previous);
        note.SetInt(20, next);
        m_hub->PushModuleMessage(note);
        ASSERT_TRUE(m_events.WaitCount(before + 1));
        const Event e = m_events.Events()[before];
        EXPECT_EQ(e.type, 1);
        EXPECT_EQ(e.kind, 11);
        EXPECT_EQ(e.a, 12);
        EXPECT_EQ(e.b, previous);
        EXPECT_EQ(e.c, next);
    }
}

TEST_F(AppThreadTest, BatchUpgradeStepMovesOnOnlyWhenAStepEnded)
{
    struct Case {
        int32_t kind, state;
        bool toConfigure;
    };
    // Kind and state both decide: 2/1 and 1/1 differ in the kind alone, 2/1 and 2/3 in the state
    // alone, and each pair has opposite outcomes.
    for (const Case c :
         {Case{2, 0, true}, Case{2, 1, true}, Case{2, 3, false}, Case{1, 1, false}, Case{100, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.state);
        ReceiverOf(AppReceiverKind::Configure).Clear();
        ModuleMessage note = MakeMessage(28, MSG_NOTIFY);
        note.SetInt(16, c.kind);
        note.SetInt(24, c.state);
        m_hub->PushModuleMessage(note);
        // Needed above all by the rows that expect 0: without it the count could be read before
        // the note was dispatched and match by accident.
        Barrier();
        EXPECT_EQ(CountNotifications(ReceiverOf(AppReceiverKind::Configure)), c.toConfigure ? 1u : 0u);
    }
}

TEST_F(AppThreadTest, DeviceControlNotificationsRaiseTheirEvents)
{
    // Codes and kinds do not run in step: 23 gives kind 9 but 24 gives kind 8, so the kind is no
    // fixed offset from the code.
    const std::pair<int32_t, int> cases[] = {{22, 7}, {23, 9}, {24, 8}};
    for (const auto& [code, kind] : cases) {
        SCOPED_TRACE(code);
        const std::size_t before = m_events.Events().size();
        ModuleMessage note = MakeMessage(code, MSG_NOTIFY);
        note.SetInt(48, 15);
        // The outcome travels in result rather than in the byte area, and comes out as c.
        note.result = 1;
        m_hub->PushModuleMessage(note);
        ASSERT_TRUE(m_events.WaitCount(before + 1));
        const Event e = m_events.Events()[before];
        EXPECT_EQ(e.type, 1);
        EXPECT_EQ(e.kind, kind);
        EXPECT_EQ(e.a, 15);
        EXPECT_EQ(e.b, 0);
        EXPECT_EQ(e.c, 1);
    }
}

TEST_F(AppThreadTest, MessagesWithOtherDirectionsAreDropped)
{
    // Code 3 does reach Monitor as a notification, so the direction alone keeps this message and
    // the next one away from it.
    ModuleMessage odd = MakeMessage(3, 7);
    m_hub->PushModuleMessage(odd);
    ModuleMessage request = MakeMessage(3, MSG_REQUEST);
    m_hub->PushModuleMessage(request);
    Barrier();
    EXPECT_EQ(CountNotifications(ReceiverOf(AppReceiverKind::Monitor)), 0u);
}

// Module threads push side by side while the application thread sleeps and wakes between
// bursts: every notification becomes its event, and each pusher's arrive in the order pushed.
TEST_F(AppThreadTest, NotificationsPushedFromSeveralThreadsAllBecomeEventsInTheirOrder)
{
    constexpr int kPushers = 4;
    constexpr int kEach = 3000;
    std::vector<std::thread> pushers;
    for (int t = 0; t < kPushers; ++t) {
        pushers.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                ModuleMessage note = MakeMessage(25, MSG_NOTIFY); // PTZ done: (3, 18, device, channel, value)
                // Comes out as a and names the pusher, while i at byte 20 comes out as c and gives
                // the place in that pusher's sequence.
                note.SetInt(48, t);
                note.SetInt(20, i);
                m_hub->PushModuleMessage(note);
                if (i % 500 == 0)
                    std::this_thread::yield(); // lets the application thread run dry and sleep
            }
        });
    }
    // Joined before the first assertion, because an ASSERT that fails leaves the test at once, and
    // destroying a std::thread that is still joinable ends the program. After this all 12000
    // notifications (4 x 3000) have been pushed.
    for (auto& p : pushers)
        p.join();
    ASSERT_TRUE(m_events.WaitCount(kPushers * kEach));
    // Order holds per pusher only, so each has its own counter: the events with a = 2 must show c
    // = 0, 1, 2 and so on, whatever other pushers' events lie between them.
    std::vector<int> next(kPushers, 0);
    for (const Event& e : m_events.Events()) {
        // These two must stop the test rather than just report, since e.a is used as an index into
        // next.
        ASSERT_GE(e.a, 0);
        ASSERT_LT(e.a, kPushers);
        EXPECT_EQ(e.c, next[static_cast<std::size_t>(e.a)]++) << "pusher " << e.a;
    }
}
