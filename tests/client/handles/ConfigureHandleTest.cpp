// The configuration request handle against a fake configure module: what each request carries,
// which events the module's notifications become, the batch upgrade's chain and the limits on
// what it posts.

#include "RoutingTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "handles/CAppThread.h"
#include "handles/CClientContext.h"
#include "handles/CConfigureHandle.h"
#include "base/core/CMessageHub.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <functional>
#include <string>
#include <vector>

using namespace routing_test;

namespace {

// Runs the handle between a fake configure module and an event recorder. A test calls the handle
// and inspects what the module has seen, or pushes a notification into the hub and inspects the
// events that come out. Start must be called before either, because it adds the module and fetches
// the hub.
class ConfigureHandleTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        RegisterConfigureHandle();
        // Tells the recorder when p1 may be read as memory. Kind 1 carries a plain number there,
        // such as -5 in the tests below, and following it as an address would crash.
        m_events.p1IsPointer = [](int type, int kind) { return type == 4 && kind != 1 && kind != 6; };
    }

    void Start(FakeModule::Handler onRequest = {})
    {
        // The module is added before the library starts, and the hub is looked up only after that.
        // With the default empty handler the module records requests but answers none.
        AddModule(MODULE_CONFIGURE, [onRequest](FakeModule& m) { m.onRequest = onRequest; });
        StartLibrary();
        m_hub = CMessageHub::Existing();
        ASSERT_NE(m_hub, nullptr);
    }

    // Pushes a notification as the configure module sends it and waits for its events.
    void Notify(const ModuleMessage& note, std::size_t events)
    {
        // The count is taken before the push, so events from earlier steps cannot satisfy the
        // wait. The assertion leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        const std::size_t before = m_events.Events().size();
        m_hub->PushModuleMessage(note);
        ASSERT_TRUE(m_events.WaitCount(before + events));
    }

    std::vector<Event> EventsOf(int type, int kind)
    {
        std::vector<Event> out;
        for (const Event& e : m_events.Events())
            if (e.type == type && e.kind == kind)
                out.push_back(e);
        return out;
    }

    CConfigureHandle* Handle() { return ConfigureHandle(); }

    CMessageHub* m_hub = nullptr;
};

// One expected value in a request: its byte offset, its content and its width. A narrow field
// fills 4 bytes, a wide one 8.
struct Field {
    std::size_t at;
    int64_t value;
    bool wide; // a 64-bit pointer slot
};

// The message a request must be: zero everywhere but in its fields.
ModuleMessage Expected(int32_t code, const std::vector<Field>& fields)
{
    ModuleMessage m = MakeMessage(code, MSG_REQUEST);
    for (const Field& f : fields) {
        if (f.wide)
            m.SetInt64(f.at, f.value);
        else
            m.SetInt(f.at, static_cast<int32_t>(f.value));
    }
    return m;
}

int64_t Address(const void* p)
{
    // Goes through intptr_t so that the pointer becomes a signed integer of its own size before it
    // is widened to the 64-bit slot.
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(p));
}

} // namespace

TEST_F(ConfigureHandleTest, EachRequestCarriesItsFieldsAndNothingElse)
{
    Start();
    char buffer[64];
    char format[8];
    struct Case {
        const char* what;
        std::function<int(CConfigureHandle*)> call;
        int32_t code;
        std::vector<Field> fields;
    };
    // Each row pairs a call with the offsets its arguments must land on. In "get config", device 7
    // goes to 48, channel 2 to 16, 39 to 20, the size 64 to 24, -3 to 28 and the buffer's address
    // to 32 to 39. The Wi-Fi list shares code 263 but fills in 20 and 4484 itself, and the two bit
    // rate calls fill in 50 and 51. The log's end time 4000000000 does not fit a signed 32-bit
    // field, so it is expected as the same bits, -294967296.
    const Case cases[] = {
        // clang-format off
        {"get config", [&](CConfigureHandle* h) { return h->GetDeviceConfig(7, 2, 39, buffer, 64, -3); }, 263,
         {{48, 7, false}, {16, 2, false}, {20, 39, false}, {32, Address(buffer), true}, {24, 64, false}, {28, -3, false}}},
        {"wifi list", [&](CConfigureHandle* h) { return h->SearchWifiDevices(7, 1, buffer); }, 263,
         {{48, 7, false}, {16, 1, false}, {20, 20, false}, {32, Address(buffer), true}, {24, 4484, false}}},
        {"set config", [&](CConfigureHandle* h) { return h->SetDeviceConfig(8, 3, 12, buffer, 40); }, 264,
         {{48, 8, false}, {16, 3, false}, {20, 12, false}, {32, Address(buffer), true}, {24, 40, false}}},
        {"stream bit rate", [&](CConfigureHandle* h) { return h->GetEncodeBitRate(9, buffer, 4, 1, format); }, 265,
         {{48, 9, false}, {16, 4, false}, {20, 50, false}, {32, Address(buffer), true}, {24, 1, false}, {40, Address(format), true}}},
        {"bit rate by frame", [&](CConfigureHandle* h) { return h->GetEncodeBitRateByFrameChanged(9, buffer, 5, format, 0); }, 266,
         {{48, 9, false}, {16, 5, false}, {20, 51, false}, {32, Address(buffer), true}, {40, Address(format), true}}},
        {"channel names", [&](CConfigureHandle* h) { return h->GetChannelName(10, buffer); }, 267,
         {{48, 10, false}, {32, Address(buffer), true}}},
        {"fish eye", [&](CConfigureHandle* h) { return h->SetFishEyeMode(11, 2, 3); }, 269,
         {{48, 11, false}, {16, 2, false}, {20, 3, false}}},
        {"release", [&](CConfigureHandle* h) { return h->ReleaseDeviceConfig(12); }, 270, {{48, 12, false}}},
        {"device log", [&](CConfigureHandle* h) { return h->QueryDeviceLog(13, 77, 4, 1700000000u, 4000000000u, 2); }, 272,
         {{48, 13, false}, {16, 77, false}, {20, 4, false}, {52, 1700000000, false}, {56, int32_t(4000000000u), false}, {24, 2, false}}},
        {"info block", [&](CConfigureHandle* h) { return h->FetchChannelBlock(14); }, 274, {{48, 14, false}}},
        {"digital tour get", [&](CConfigureHandle* h) { return h->GetDigitalTourConfig(15, 6, buffer); }, 276,
         {{48, 15, false}, {52, 6, false}, {32, Address(buffer), true}}},
        {"digital tour set", [&](CConfigureHandle* h) { return h->SetDigitalTourConfig(15, 7, buffer); }, 277,
         {{48, 15, false}, {52, 7, false}, {32, Address(buffer), true}}},
        {"link wall", [&](CConfigureHandle* h) { return h->LinkWall(1, 2, 3, 4); }, 278,
         {{56, 1, false}, {60, 2, false}, {48, 3, false}, {52, 4, false}}},
        {"screen division", [&](CConfigureHandle* h) { return h->GetDecodeScreenDivision(16); }, 279, {{48, 16, false}}},
        {"request 280", [&](CConfigureHandle* h) { return h->Request280(5, 6, 7); }, 280,
         {{48, 5, false}, {16, 6, false}, {20, 7, false}}},
        // clang-format on
    };
    std::size_t posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.call(Handle()), PELK_OK);
        // Each request is awaited before the next is made, so the newest one always sits at index
        // posted - 1.
        ASSERT_TRUE(Module(MODULE_CONFIGURE)->WaitSeen(++posted));
        const ModuleMessage got = Module(MODULE_CONFIGURE)->Seen()[posted - 1];
        const ModuleMessage want = Expected(c.code, c.fields);
        EXPECT_EQ(got.code, c.code);
        EXPECT_EQ(got.direction, MSG_REQUEST);
        // Compares 140 words, from byte 16 to byte 575. Offsets without a listed field must be
        // zero, so a value written to the wrong place fails twice: once where it is missing and
        // once where it turned up. A pointer slot is checked as two words.
        for (std::size_t at = 16; at < 576; at += 4)
            EXPECT_EQ(got.GetInt(at), want.GetInt(at)) << "byte " << at;
    }
}

TEST_F(ConfigureHandleTest, UpgradePathTravelsWholeOrIsRefused)
{
    Start();
    // Four characters of "/fw/" plus kMaxUpgradePath - 4 letters give exactly the limit, 511. With
    // its terminator the path fills 512 bytes.
    const std::string fits = "/fw/" + std::string(CConfigureHandle::kMaxUpgradePath - 4, 'u');
    ASSERT_EQ(fits.size(), 511u);
    ASSERT_EQ(Handle()->StartDeviceUpgrade(21, fits.c_str(), 9, 1), PELK_OK);
    ASSERT_TRUE(Module(MODULE_CONFIGURE)->WaitSeen(1));
    const ModuleMessage got = Module(MODULE_CONFIGURE)->Seen()[0];
    EXPECT_EQ(got.code, 268);
    EXPECT_EQ(got.GetInt(48), 21);
    EXPECT_EQ(got.GetInt(16), 9);
    EXPECT_EQ(got.GetInt(20), 1);
    const char* path = reinterpret_cast<const char*>(got.Area(64));
    // The length is bounded by the size of the area, so a missing terminator fails the comparison
    // and does not run on past the message.
    EXPECT_EQ(std::string(path, strnlen(path, ModuleMessage::AreaSize(64))), fits);
    EXPECT_EQ(path[511], '\0');

    // A path one byte longer would be cut: refused, and nothing goes out.
    const std::string tooLong = fits + "x";
    // Taken after the accepted request has arrived, so any growth in the count must come from the
    // refused calls below.
    const std::size_t pending = m_hub->PendingCount();
    int ids[] = {1, 2};
    EXPECT_EQ(Handle()->StartDeviceUpgrade(21, tooLong.c_str(), 0, 0), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(Handle()->StartDeviceUpgrade(21, nullptr, 0, 0), PELK_ERR_INVALID_PARAM);
    // The batch entry point has to apply the same limit itself: the path is 512 characters long
    // and the ids are valid, so only the path can cause the refusal.
    EXPECT_EQ(Handle()->StartBatchUpgrade(tooLong.c_str(), 512, ids, 2), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(m_hub->PendingCount(), pending);
}

TEST_F(ConfigureHandleTest, NotificationsBecomeConfigurationEvents)
{
    Start();
    char buffer[32] = "caller's block";
    // The bytes run from 1 to 128, so none is zero or repeated, and a shifted or cleared copy
    // would show.
    unsigned char block[128];
    for (std::size_t i = 0; i < sizeof block; ++i)
        block[i] = static_cast<unsigned char>(i + 1);

    // 16: the caller's buffer in p1, its size in p2, the read's result in d.
    ModuleMessage read = MakeMessage(16, MSG_NOTIFY);
    read.SetInt(48, 3);
    read.SetInt(16, 1);
    read.SetInt(20, 39);
    read.SetInt64(32, Address(buffer));
    read.SetInt(24, -1); // a negative value widens with its sign
    read.SetInt(28, -2);
    ASSERT_NO_FATAL_FAILURE(Notify(read, 1));
    Event e = m_events.Events().back();
    // The fields map 48 to a, 16 to b, 20 to c and 28 to d, after the event's type 4 and kind 0.
    EXPECT_EQ(std::vector<int>({e.type, e.kind, e.a, e.b, e.c, e.d}), std::vector<int>({4, 0, 3, 1, 39, -2}));
    // The caller's own address comes back, not that of a copy.
    EXPECT_EQ(e.p1, reinterpret_cast<intptr_t>(buffer));
    EXPECT_EQ(e.p2, intptr_t(-1));

    ModuleMessage written = MakeMessage(17, MSG_NOTIFY);
    written.SetInt(48, 3);
    written.SetInt(16, 2);
    written.SetInt(20, 12);
    written.SetInt(24, -5);
    ASSERT_NO_FATAL_FAILURE(Notify(written, 1));
    e = m_events.Events().back();
    EXPECT_EQ(std::vector<int>({e.type, e.kind, e.a, e.b, e.c, e.d}), std::vector<int>({4, 1, 3, 2, 12, 0}));
    // For a finished write, p1 is the number from offset 24 and not an address, and d stays 0.
    EXPECT_EQ(e.p1, intptr_t(-5));

    // 18 and 21: the 128-byte block travels inside the notification; an address at 32 (where
    // an older module kept a block of its own) is not read.
    struct BlockCase {
        int32_t code;
        int kind;
        int c, d;
    };
    for (const BlockCase bc : {BlockCase{18, 2, 39, 1}, BlockCase{21, 3, 1, -7}}) {
        SCOPED_TRACE(bc.code);
        ModuleMessage note = MakeMessage(bc.code, MSG_NOTIFY);
        note.SetInt(48, 4);
        note.SetInt(16, 2);
        if (bc.code == 18) {
            note.SetInt(20, 39);
            note.SetInt(24, 1);
        } else {
            note.SetInt(20, 1);
            note.SetInt(24, -7);
        }
        // 0x10 is no readable address, so code that followed this slot would not get as far as the
        // comparisons below.
        note.SetInt64(32, 0x10);
        std::memcpy(note.Area(64), block, sizeof block);
        ASSERT_NO_FATAL_FAILURE(Notify(note, 1));
        e = m_events.Events().back();
        EXPECT_EQ(std::vector<int>({e.type, e.kind, e.a, e.b, e.c, e.d}),
                  std::vector<int>({4, bc.kind, 4, 2, bc.c, bc.d}));
        ASSERT_NE(e.p1, intptr_t(0x10));
        // Checks the bytes the recorder kept and not the memory behind p1, since the block belongs
        // to a notification that may be gone by now.
        EXPECT_EQ(std::memcmp(e.p1Bytes, block, sizeof e.p1Bytes), 0);
    }

    ModuleMessage names = MakeMessage(19, MSG_NOTIFY);
    names.SetInt(48, 5);
    names.SetInt(16, 1);
    names.SetInt64(32, Address(buffer));
    ASSERT_NO_FATAL_FAILURE(Notify(names, 1));
    e = m_events.Events().back();
    // Here the value from offset 16 arrives in c and b stays 0, unlike the read and write
    // notifications, where offset 16 goes to b.
    EXPECT_EQ(std::vector<int>({e.type, e.kind, e.a, e.b, e.c, e.d}), std::vector<int>({4, 4, 5, 0, 1, 0}));
    EXPECT_EQ(std::memcmp(e.p1Bytes, "caller's block", 14), 0);
}

TEST_F(ConfigureHandleTest, ALoggedOutDeviceDropsItsConfigurationAdapter)
{
    Start();
    ModuleMessage out = MakeMessage(30, MSG_NOTIFY);
    out.SetInt(48, 42);
    // No event is awaited here. The effect to look for is a release request, code 270, that
    // reaches the module with the same device id.
    m_hub->PushModuleMessage(out);
    ASSERT_TRUE(Module(MODULE_CONFIGURE)->WaitSeen(1));
    const ModuleMessage got = Module(MODULE_CONFIGURE)->Seen()[0];
    EXPECT_EQ(got.code, 270);
    EXPECT_EQ(got.GetInt(48), 42);
}

TEST_F(ConfigureHandleTest, ScreenDivisionReplyIsKeptPerDevice)
{
    // Answers request 279 only. The reply carries 1 at offset 20 for device 31 and 0 for any
    // other, which the context must turn into divisions 4 and 1.
    Start([](FakeModule& self, const ModuleMessage& req) {
        if (req.code != 279)
            return 0;
        ModuleMessage reply;
        CProcessBase::MakeReply(req, reply, 0);
        reply.SetInt(20, req.GetInt(48) == 31 ? 1 : 0);
        self.PostMsg(reply);
        return 0;
    });
    CClientContext* context = ClientContext();
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ulong> refreshed;
    const QMetaObject::Connection connection =
        QObject::connect(Handle(), &CConfigureHandle::refreshDecodeScreenDiv, [&](ulong device) {
            std::lock_guard<std::mutex> lock(mutex);
            refreshed.push_back(device);
            changed.notify_all();
        });
    std::size_t answered = 0;
    for (const auto& [device, division] : {std::pair{31, 4}, std::pair{32, 1}}) {
        SCOPED_TRACE(device);
        context->SetDeviceLoginState(device, 2); // only a logged-in device reports its division
        ASSERT_EQ(Handle()->GetDecodeScreenDivision(device), PELK_OK);
        std::unique_lock<std::mutex> lock(mutex);
        // The signal may fire before this wait begins. Comparing the list's size with the number
        // already handled still counts it, and also guards against spurious wake-ups.
        ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return refreshed.size() > answered; }));
        EXPECT_EQ(refreshed[answered++], static_cast<ulong>(device));
        // Read right after the signal, so the division has to be in the context before the signal
        // is emitted.
        EXPECT_EQ(context->GetScreenDivision(device), division);
    }
    // The lambda refers to the local mutex, condition variable and list, so it must be
    // disconnected before they go away.
    QObject::disconnect(connection);
}

TEST_F(ConfigureHandleTest, BatchRunsEveryDeviceInOrderAndReportsItsEnd)
{
    // The second device fails its step, the third is unknown to the module.
    Start([](FakeModule& self, const ModuleMessage& req) {
        if (req.code != 268)
            return 0;
        const int32_t device = req.GetInt(48);
        // Builds the module's step report. Device 11 gets 1 at offset 24, a finished step. Device
        // 12 gets 0 there, a failed one. Device 13 gets 100 at offset 16 in place of 2. The batch
        // must go on after each of these outcomes, not only after success.
        ModuleMessage step = MakeMessage(28, MSG_NOTIFY);
        step.SetInt(48, device);
        step.SetInt(16, device == 13 ? 100 : 2);
        step.SetInt(20, device == 11 ? 100 : 0);
        step.SetInt(24, device == 11 ? 1 : 0);
        step.SetInt(52, -1);
        step.destination = MODULE_APP;
        self.PostMsg(step);
        return 0;
    });
    int ids[] = {11, 12, 13};
    ASSERT_EQ(Handle()->StartBatchUpgrade("/fw/image.bin", 13, ids, 3), PELK_OK);
    // Three step events and one for the end of the batch.
    ASSERT_TRUE(m_events.WaitCount(4));
    // The fake module notes a request after its answer is posted: the last one may lag.
    ASSERT_TRUE(Module(MODULE_CONFIGURE)->WaitSeen(3));

    const auto seen = Module(MODULE_CONFIGURE)->Seen();
    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].code, 268);
        EXPECT_EQ(seen[i].GetInt(48), ids[i]);
        // "/fw/image.bin" is 13 characters long, the same number the test passed as the length.
        EXPECT_EQ(seen[i].GetInt(16), 13) << "the path length travels as the value";
        EXPECT_EQ(seen[i].GetInt(20), 2);
        EXPECT_STREQ(reinterpret_cast<const char*>(seen[i].Area(64)), "/fw/image.bin");
    }
    const auto upgrade = EventsOf(4, 6);
    ASSERT_EQ(upgrade.size(), 4u);
    EXPECT_EQ(upgrade[0].a, 11);
    EXPECT_EQ(upgrade[1].a, 12);
    EXPECT_EQ(upgrade[2].a, 13);
    const Event& end = upgrade[3];
    // The end event names no device, so a is -1, which sets it apart from the step events of the
    // same kind.
    EXPECT_EQ(std::vector<int>({end.a, end.b, end.c, end.d}), std::vector<int>({-1, 2, 0, -1}));
    // Both text pointers must be set even when there is nothing to say, so a receiver can read
    // them as strings.
    ASSERT_NE(end.p1, 0);
    ASSERT_NE(end.p2, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(end.p1), "") << "the end carries empty texts";
}

TEST_F(ConfigureHandleTest, OnlyTheCurrentDevicesStepMovesTheBatch)
{
    Start(); // the module answers nothing: the test reports each step
    int ids[] = {11, 12, 13};
    ASSERT_EQ(Handle()->StartBatchUpgrade("/fw/a.bin", 9, ids, 3), PELK_OK);
    ASSERT_TRUE(Module(MODULE_CONFIGURE)->WaitSeen(1));
    // Builds a step report in which state 1 or 0 closes the device's turn, while 3 is only
    // progress.
    const auto step = [](int32_t device, int32_t state) {
        ModuleMessage m = MakeMessage(28, MSG_NOTIFY);
        m.SetInt(48, device);
        m.SetInt(16, 2);
        m.SetInt(24, state);
        return m;
    };
    // A left-over step of another batch's device, then a progress stage of the current one.
    m_hub->PushModuleMessage(step(99, 1));
    m_hub->PushModuleMessage(step(11, 3));
    m_hub->PushModuleMessage(step(11, 1));
    ASSERT_TRUE(Module(MODULE_CONFIGURE)->WaitSeen(2));
    // A failed step also moves the batch on, here from device 12 to device 13.
    m_hub->PushModuleMessage(step(12, 0));
    ASSERT_TRUE(Module(MODULE_CONFIGURE)->WaitSeen(3));
    // Messages are dispatched in order: once the marker's event is in, the batch would have
    // ended had a stray step moved it.
    m_hub->PushModuleMessage(MakeMessage(17, MSG_NOTIFY));
    // The reports for 99, 11 (twice) and 12 each raise an event, including those that do not move
    // the batch. The marker is of another kind, so the count of upgrade events below stays at 4.
    ASSERT_TRUE(m_events.WaitCount(5)); // four steps' events, then the marker's
    EXPECT_EQ(EventsOf(4, 6).size(), 4u) << "no end event before the last device's step";
    // Device 13 is the last one, so its report yields two events: its own step and the end of the
    // batch.
    ASSERT_NO_FATAL_FAILURE(Notify(step(13, 1), 2));
    const auto upgrade = EventsOf(4, 6);
    ASSERT_EQ(upgrade.size(), 6u);
    EXPECT_EQ(upgrade.back().a, -1);
    const auto seen = Module(MODULE_CONFIGURE)->Seen();
    // Exactly three requests, one for each device: the stray reports caused no extra or repeated
    // upgrade.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].GetInt(48), 12);
    EXPECT_EQ(seen[2].GetInt(48), 13);
}

TEST_F(ConfigureHandleTest, RefusedArgumentsPostNothing)
{
    Start();
    int ids[] = {1};
    char buffer[8];
    // Nothing has been posted yet, so this count is the baseline that both checks below compare
    // against.
    const std::size_t pending = m_hub->PendingCount();
    EXPECT_EQ(Handle()->StartBatchUpgrade("/fw/a.bin", 9, ids, 0), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(Handle()->StartBatchUpgrade("/fw/a.bin", 9, ids, -3), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(Handle()->StartBatchUpgrade("/fw/a.bin", 9, nullptr, 1), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(Handle()->StartBatchUpgrade(nullptr, 9, ids, 1), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(Handle()->GetDeviceConfig(1, 0, 1, nullptr, 8, 0), PELK_ERR_INVALID_PARAM);
    // The buffer is valid here, so the size of 0 alone has to cause the refusal. The next call
    // does the same with -1.
    EXPECT_EQ(Handle()->GetDeviceConfig(1, 0, 1, buffer, 0, 0), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(Handle()->SetDeviceConfig(1, 0, 1, buffer, -1), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(Handle()->GetChannelName(1, nullptr), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(m_hub->PendingCount(), pending);
    // A batch that was refused left nothing to move on: a step's end raises its event only.
    ModuleMessage done = MakeMessage(28, MSG_NOTIFY);
    // Uses device 1, the very id the refused batches named, so a batch that had been kept by
    // mistake would react to this report.
    done.SetInt(48, 1);
    done.SetInt(16, 2);
    done.SetInt(24, 1);
    ASSERT_NO_FATAL_FAILURE(Notify(done, 1));
    ModuleMessage marker = MakeMessage(17, MSG_NOTIFY);
    // The marker is dispatched after the step report. Once its event has arrived, an end event
    // caused by that report would already be recorded and would raise the count below to 2.
    ASSERT_NO_FATAL_FAILURE(Notify(marker, 1));
    EXPECT_EQ(EventsOf(4, 6).size(), 1u);
    EXPECT_EQ(m_hub->PendingCount(), pending);
}
