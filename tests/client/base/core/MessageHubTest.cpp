// The message hub: incoming order, pending requests, the window table and the callback.

#include "RoutingTestSupport.h"

#include "base/core/CMessageHub.h"
#include "base/core/CPlayWindow.h"
#include "base/core/CSpinPace.h"
#include "storage/CXmlAlarmLinkage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace routing_test;

namespace {

// Exercises the hub singleton and the window records it hands out. Each fixture test fetches a new
// hub and releases it afterwards, which is why keys and sequence numbers can be expected to begin
// at 1 in test after test. Window pointers come from the hub's own tables, so a test must not use
// them after the release. The PlayWindow tests build windows directly and need no hub; two of them
// run several threads against one window to show that its updates are indivisible.
class MessageHub : public ::testing::Test
{
protected:
    void SetUp() override { m_hub = CMessageHub::GetInstance(); }
    void TearDown() override { CMessageHub::Release(); }
    CMessageHub* m_hub = nullptr;
};

} // namespace

TEST_F(MessageHub, IncomingBodiesComeOutOldestFirstWithoutRoutingFields)
{
    for (int i = 1; i <= 3; ++i) {
        ModuleMessage m = MakeMessage(i, MSG_NOTIFY);
        // Non-zero routing fields, so the zeros checked after the take show that the hub dropped
        // them, not that they were never set.
        m.source = 4;
        m.destination = 6;
        EXPECT_EQ(m_hub->PushModuleMessage(m), i) << "keys start at 1";
    }
    ModuleMessage out;
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(m_hub->TakeModuleMessage(out), 0);
        EXPECT_EQ(out.code, i);
        EXPECT_EQ(out.source, 0);
        EXPECT_EQ(out.destination, 0);
    }
    EXPECT_EQ(m_hub->TakeModuleMessage(out), -1);
    // With nothing queued, the bounded wait gives up and returns -1, the same result as a plain
    // take.
    EXPECT_EQ(m_hub->WaitModuleMessage(out, 1), -1);
}

TEST_F(MessageHub, PendingRequestsAreNumberedAndTakenOnce)
{
    ModuleMessage a = MakeMessage(152, MSG_REQUEST);
    ModuleMessage b = MakeMessage(153, MSG_REQUEST);
    // Filing writes the assigned number back into the caller's message, and that number is the key
    // for taking the request later.
    m_hub->AddPendingRequest(a);
    m_hub->AddPendingRequest(b);
    EXPECT_EQ(a.sequence, 1);
    EXPECT_EQ(b.sequence, 2);
    EXPECT_EQ(m_hub->NextSequence(), 3) << "session ids share the counter";
    ModuleMessage out;
    // Request 2 is taken while request 1 is still pending, so the lookup goes by number and not by
    // age.
    ASSERT_EQ(m_hub->TakePendingRequest(2, out), 0);
    EXPECT_EQ(out.code, 153);
    // A number already taken and one never issued give the same -1.
    EXPECT_EQ(m_hub->TakePendingRequest(2, out), -1);
    EXPECT_EQ(m_hub->TakePendingRequest(77, out), -1);
}

TEST_F(MessageHub, WindowLookupsRejectNumbersOutsideTheTable)
{
    struct Case {
        const char* what;
        CPlayWindow* wnd;
        bool exists;
    };
    // The cases sit on both sides of each limit: live windows 0 to 255, playback windows 0 to 63,
    // spare windows 0 to 8. INT_MIN and -1 cover negative numbers. The lookups all run while this
    // array is being filled, before the iteration is checked below.
    const Case cases[] = {
        {"live 0", m_hub->GetPlayWindow(0), true},
        {"live 255", m_hub->GetPlayWindow(255), true},
        {"live 256", m_hub->GetPlayWindow(256), false},
        {"live 300", m_hub->GetPlayWindow(300), false},
        {"live -1", m_hub->GetPlayWindow(-1), false},
        {"live INT_MIN", m_hub->GetPlayWindow(INT_MIN), false},
        {"playback 0", m_hub->GetPlaybackWindow(0), true},
        {"playback 63", m_hub->GetPlaybackWindow(63), true},
        {"playback 64", m_hub->GetPlaybackWindow(64), false},
        {"playback 256", m_hub->GetPlaybackWindow(256), false},
        {"playback -1", m_hub->GetPlaybackWindow(-1), false},
        {"spare 0", m_hub->GetSpareWindow(0), true},
        {"spare 8", m_hub->GetSpareWindow(8), true},
        {"spare 9", m_hub->GetSpareWindow(9), false},
        {"spare -1", m_hub->GetSpareWindow(-1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.wnd != nullptr, c.exists) << c.what;
    EXPECT_EQ(m_hub->GetFirstPlayWindow()->GetWndNo(), 0) << "failed lookups leave the iteration alone";
    EXPECT_EQ(m_hub->GetNextPlayWindow()->GetWndNo(), 1);
}

TEST_F(MessageHub, IterationVisitsEveryLiveWindowInOrder)
{
    int count = 0;
    int last = -1;
    // The hub itself remembers the position between the two calls, so a second walk started inside
    // this loop would disturb the first.
    for (CPlayWindow* w = m_hub->GetFirstPlayWindow(); w; w = m_hub->GetNextPlayWindow()) {
        // Numbers must rise strictly, starting above -1. Together with the count below, this rules
        // out a window visited twice.
        EXPECT_GT(w->GetWndNo(), last);
        last = w->GetWndNo();
        ++count;
    }
    EXPECT_EQ(count, CMessageHub::kLiveWindowCount);
    EXPECT_EQ(m_hub->GetNextPlayWindow(), nullptr) << "stays at the end";
}

TEST_F(MessageHub, BindingPlaybackWindowCreatesItsRecord)
{
    // Number 256 lies beyond the playback windows that exist from the start, so there is no record
    // until a handle is bound to it.
    EXPECT_EQ(m_hub->GetPlaybackWindow(256), nullptr);
    m_hub->SetPlaybackWindowHandle(0xABCDu, 256);
    CPlayWindow* wnd = m_hub->GetPlaybackWindow(256);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->GetWndNo(), 256);
    EXPECT_EQ(wnd->GetWnd(), 0xABCDu);
    EXPECT_EQ(wnd->GetSpeed(), CPlayWindow::kNormalSpeed);
    m_hub->SetPlaybackWindowHandle(0xBEEFu, 256);
    // Pointers obtained before a rebind must stay usable: the same record gets the new handle.
    EXPECT_EQ(m_hub->GetPlaybackWindow(256), wnd) << "rebinding keeps the record";
    EXPECT_EQ(wnd->GetWnd(), 0xBEEFu);
}

TEST_F(MessageHub, BindingALiveWindowChangesOnlyItsHandle)
{
    CPlayWindow* wnd = m_hub->GetPlayWindow(5);
    wnd->SetDeviceId(9);
    // Window 5 exists already, so its handle is replaced in place and the device set above
    // survives.
    m_hub->SetPlayWindowHandle(0x1234u, 5);
    EXPECT_EQ(m_hub->GetPlayWindow(5), wnd);
    EXPECT_EQ(wnd->GetWnd(), 0x1234u);
    EXPECT_EQ(wnd->GetDeviceId(), 9);
    EXPECT_EQ(m_hub->GetPlayWindowByHandle(0x1234u), nullptr) << "the handle map keeps creation handles";
    // Live windows start with handle 0 and so share one key in the handle map; the lookup yields
    // the last of them, 255.
    EXPECT_EQ(m_hub->GetPlayWindowByHandle(0)->GetWndNo(), 255);
}

TEST_F(MessageHub, FindLiveWindowWantsALivePreviewOfThatChannel)
{
    EXPECT_EQ(m_hub->FindLiveWindow(3, 1), nullptr);
    // Window 2 has the right device and channel and comes first, but it plays a recording, so the
    // search must pass over it.
    CPlayWindow* paused = m_hub->GetPlayWindow(2);
    paused->SetDeviceId(3);
    paused->SetChannel(1);
    paused->SetPlayState(CPlayWindow::Binding::PlayKind::DevicePlayback);
    CPlayWindow* live = m_hub->GetPlayWindow(7);
    live->SetDeviceId(3);
    live->SetChannel(1);
    live->SetPlayState(CPlayWindow::Binding::PlayKind::Live);
    // Window 9 matches as well as window 7 does; the lower number has to win.
    CPlayWindow* later = m_hub->GetPlayWindow(9);
    later->SetDeviceId(3);
    later->SetChannel(1);
    later->SetPlayState(CPlayWindow::Binding::PlayKind::Live);
    EXPECT_EQ(m_hub->FindLiveWindow(3, 1), live);
    EXPECT_EQ(m_hub->FindLiveWindow(3, 2), nullptr);
}

TEST(PlayWindow, ResetKeepsHandleAndNumberOnly)
{
    CPlayWindow wnd(12);
    // Every field checked after the reset first gets a value other than its default, otherwise a
    // reset that missed it would go unnoticed.
    wnd.SetWnd(77);
    wnd.SetStatus(CPlayWindow::Binding::Activity::Paused);
    wnd.SetPlayState(CPlayWindow::Binding::PlayKind::FilePlayback);
    wnd.SetDeviceId(4);
    wnd.SetSpeed(2048);
    wnd.SetSound(1);
    wnd.SetOpenTime(100);
    CPlayWindow copy(40);
    // A copy takes over the playing state but keeps its own identity: number 40 and its handle of
    // 0 stay, while speed 2048 and device 4 arrive.
    copy.CopyFrom(wnd);
    EXPECT_EQ(copy.GetWndNo(), 40);
    EXPECT_EQ(copy.GetWnd(), 0u);
    EXPECT_EQ(copy.GetSpeed(), 2048);
    EXPECT_EQ(copy.GetDeviceId(), 4);

    wnd.Reset();
    EXPECT_EQ(wnd.GetWnd(), 77u);
    EXPECT_EQ(wnd.GetWndNo(), 12);
    EXPECT_EQ(wnd.GetStatus(), CPlayWindow::Binding::Activity::Closed);
    EXPECT_EQ(wnd.GetPlayState(), CPlayWindow::Binding::PlayKind::Idle);
    EXPECT_EQ(wnd.GetDeviceId(), 0);
    EXPECT_EQ(wnd.GetSpeed(), CPlayWindow::kNormalSpeed);
    EXPECT_EQ(wnd.GetSound(), 0);
    EXPECT_EQ(wnd.GetOpenTime(), 0);
}

// Two writers rebind one window over and over, each to a binding whose device, channel and
// stream carry the same number; a reader must only ever see whole bindings.
TEST(PlayWindow, ReadersSeeWholeBindingsWhileWritersRebind)
{
    CPlayWindow wnd(3);
    constexpr int kRounds = 20000;
    std::atomic<int> mixed{0};
    std::atomic<bool> writing{true};

    auto writer = [&wnd](int32_t value) {
        for (int i = 0; i < kRounds; ++i) {
            // Even rounds replace the whole binding and odd rounds change it in place, so both
            // ways of writing compete with each other and with the reader.
            if (i % 2 == 0) {
                CPlayWindow::Binding b;
                b.PlayState = CPlayWindow::Binding::PlayKind::Live;
                b.DeviceId = b.Channel = b.Stream = value;
                wnd.SetBinding(b);
            } else {
                wnd.Update([value](CPlayWindow::Binding& b) { b.DeviceId = b.Channel = b.Stream = value; });
            }
        }
    };
    std::thread reader([&] {
        while (writing.load()) {
            // The three fields are compared within one snapshot. Reading them through separate
            // getters could straddle a write and report a mix that was never stored.
            const CPlayWindow::Binding b = wnd.GetBinding();
            if (b.DeviceId != b.Channel || b.Channel != b.Stream)
                ++mixed;
        }
    });
    std::thread first(writer, 1);
    std::thread second(writer, 2);
    first.join();
    second.join();
    // Cleared only after both writers have ended, so the reader overlaps all of their work, and
    // before the reader is joined, since its loop ends on this flag alone.
    writing = false;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
}

// Taking a free window is a check and a change; done through Update, only one of many
// concurrent takers gets it.
TEST(PlayWindow, OnlyOneTakerGetsAFreeWindow)
{
    CPlayWindow wnd(0);
    std::atomic<int> winners{0};
    std::vector<std::thread> takers;
    // Devices are numbered from 1 because device 0 marks a free window in the check below.
    for (int32_t device = 1; device <= 8; ++device) {
        takers.emplace_back([&wnd, &winners, device] {
            // Update hands back what the function returns. The first taker finds Bound 0 and sets
            // it to 1; the other seven then find 1 and return false without changing anything.
            const bool taken = wnd.Update([device](CPlayWindow::Binding& b) {
                if (b.Bound != 0 || b.DeviceId != 0)
                    return false;
                b.Bound = 1;
                b.DeviceId = device;
                return true;
            });
            if (taken)
                ++winners;
        });
    }
    for (std::thread& t : takers)
        t.join();
    EXPECT_EQ(winners.load(), 1);
    EXPECT_EQ(wnd.GetBound(), 1);
    // Which thread wins is left to the scheduler, so only a non-zero device can be expected.
    EXPECT_NE(wnd.GetDeviceId(), 0);
}

TEST_F(MessageHub, CallbackWithoutRegistrationDoesNothingAndTextEventCarriesLength)
{
    m_hub->CallUserCallback(1, 3, 1, 0, 1, 0, 0, 0); // no callback yet: nothing happens
    EventRecorder events;
    m_hub->SetCallback(&EventRecorder::Callback, &events);
    // Of these two calls only the first yields an event: "disk full" has nine characters, reported
    // in field c, while a null text is dropped.
    m_hub->PostTextEvent("disk full");
    m_hub->PostTextEvent(nullptr);
    const auto got = events.Events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, 7);
    EXPECT_EQ(got[0].kind, 0);
    EXPECT_EQ(got[0].c, 9);
}

TEST_F(MessageHub, MessagesAreTakenByKeyFromEitherTable)
{
    // Codes 1 to 3 are pushed into a new hub, so each message's key equals its code.
    for (int code = 1; code <= 3; ++code)
        m_hub->PushModuleMessage(MakeMessage(code, MSG_NOTIFY));
    ModuleMessage request = MakeMessage(402, MSG_REQUEST);
    m_hub->AddPendingRequest(request);

    ModuleMessage out;
    ASSERT_EQ(m_hub->TakeMessageByKey(CMessageHub::Table::Incoming, 2, out), 0);
    EXPECT_EQ(out.code, 2);
    EXPECT_EQ(m_hub->TakeMessageByKey(CMessageHub::Table::Incoming, 2, out), -1) << "taken once";
    // The pending table is keyed by the sequence number that filing wrote into the request.
    ASSERT_EQ(m_hub->TakeMessageByKey(CMessageHub::Table::Pending, request.sequence, out), 0);
    EXPECT_EQ(out.code, 402);
    EXPECT_EQ(m_hub->PendingCount(), 0u);

    // The rest still comes out oldest first.
    ASSERT_EQ(m_hub->TakeModuleMessage(out), 0);
    EXPECT_EQ(out.code, 1);
    ASSERT_EQ(m_hub->TakeModuleMessage(out), 0);
    EXPECT_EQ(out.code, 3);
}

TEST_F(MessageHub, AlarmLinkRecordsAreFiledUnderNewKeysAndTakenOnce)
{
    auto linkage = std::make_shared<CXmlAlarmLinkage>(1);
    // The test gives its own strong reference away below, so this weak one can tell when the last
    // owner is gone without keeping the object alive.
    std::weak_ptr<CXmlAlarmLinkage> watch = linkage;
    AlarmLinkRecord first;
    first.deviceId = 7;
    first.channel = 2;
    first.kind = 1;
    first.linkage = std::move(linkage);
    EXPECT_EQ(m_hub->AddAlarmLinkRecord(std::move(first)), 1) << "keys start at 1";
    // Even an empty record is filed and uses up a key.
    EXPECT_EQ(m_hub->AddAlarmLinkRecord(AlarmLinkRecord()), 2);

    AlarmLinkRecord out;
    ASSERT_EQ(m_hub->TakeAlarmLinkRecord(1, out), 0);
    EXPECT_EQ(out.key, 1);
    EXPECT_EQ(out.deviceId, 7);
    EXPECT_EQ(out.channel, 2);
    EXPECT_EQ(out.kind, 1);
    // The record returns the very object that was filed, not a duplicate.
    EXPECT_EQ(out.linkage.get(), watch.lock().get());
    EXPECT_EQ(m_hub->TakeAlarmLinkRecord(1, out), -1);

    // Clearing frees the linkage copies still filed.
    EXPECT_EQ(m_hub->AddAlarmLinkRecord(std::move(out)), 3);
    // The record was moved back in under key 3, not the freed key 1, so the hub now holds the only
    // strong reference and clearing must expire the weak one.
    m_hub->ClearAlarmLinkRecords();
    EXPECT_EQ(m_hub->AlarmLinkCount(), 0u);
    EXPECT_TRUE(watch.expired());
}

TEST_F(MessageHub, HandleOperationsTouchOnlyExistingRecords)
{
    EXPECT_TRUE(m_hub->SetPlaybackWindowHandleIfExists(0x77, 10));
    EXPECT_EQ(m_hub->GetPlaybackWindow(10)->GetWnd(), 0x77u);
    // Number 300 has no playback record, and unlike SetPlaybackWindowHandle this call must not
    // create one.
    EXPECT_FALSE(m_hub->SetPlaybackWindowHandleIfExists(0x78, 300));
    EXPECT_EQ(m_hub->GetPlaybackWindow(300), nullptr) << "no record is created";
    EXPECT_FALSE(m_hub->SetPlaybackWindowHandleIfExists(0x78, -1));

    // A live-view record created by binding is found, and reset, by its handle.
    m_hub->SetPlayWindowHandle(0x99, 400);
    CPlayWindow* wnd = m_hub->GetPlayWindow(400);
    ASSERT_NE(wnd, nullptr);
    wnd->SetDeviceId(5);
    wnd->SetSpeed(2048);
    // The reset returns device and speed to their defaults but leaves the handle in place.
    EXPECT_TRUE(m_hub->ResetPlayWindowByHandle(0x99));
    EXPECT_EQ(wnd->GetDeviceId(), 0);
    EXPECT_EQ(wnd->GetSpeed(), CPlayWindow::kNormalSpeed);
    EXPECT_EQ(wnd->GetWnd(), 0x99u);
    EXPECT_FALSE(m_hub->ResetPlayWindowByHandle(0x1234));
}

// The application thread's wait: right after dense traffic it watches for the next message
// without a registration to wake; a stop that comes then still ends the wait.
TEST_F(MessageHub, AWaitStoppedRightAfterDenseTrafficReturns)
{
    // Repeated because the stop has to land in the short span while the waiter is still watching.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::atomic<bool> stop{false};
        std::atomic<int> taken{0};
        std::promise<void> ended;
        std::thread waiter([&] {
            // Kept outside the loop so that one pace object serves all waits of this thread and
            // can carry the traffic's density from one to the next.
            CSpinPace pace;
            ModuleMessage out;
            while (!stop.load()) {
                // A wait can also end without a message, as it does on a stop, so only a result of
                // 0 counts.
                if (m_hub->WaitModuleMessage(out, stop, pace) == 0)
                    ++taken;
            }
            ended.set_value();
        });
        for (int i = 0; i < 20; ++i) {
            m_hub->PushModuleMessage(MakeMessage(3, MSG_NOTIFY));
            // Waited for without sleeping, so the messages come densely.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (taken.load() != i + 1 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            ASSERT_EQ(taken.load(), i + 1);
        }
        // The flag must be set before the wake; a waiter woken first could still read false and go
        // back to waiting.
        stop = true;
        m_hub->WakeWaiters();
        // The promise allows a wait with a time limit, which a plain join does not offer.
        EXPECT_EQ(ended.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
        waiter.join();
    }
}
