// The live-view request handle in a running library with fake modules: what each request
// carries byte by byte, the PTZ command mapping, the events the modules' answers turn into,
// the indexing of finished recording files, the reads from a window's decode channel and the
// tour runner with a clock of the test's own.
#include "RoutingTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "handles/CClientContext.h"
#include "handles/CDeviceRules.h"
#include "base/core/CMessageHub.h"
#include "handles/CMonitorHandle.h"
#include "base/core/CPlayWindow.h"
#include "base/util/CWriteLogThread.h"
#include "media/CDecodeManager.h"
#include "media/CMonitorMdl.h"
#include "media/RecordDisk.h"
#include "media/RecordFileTag.h"
#include "storage/CAlarmManager.h"
#include "storage/CAlarmSettingsCache.h"
#include "storage/CDeviceInfoManager.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/CStorageManager.h"
#include "storage/CUserInfoManager.h"

#include "CFakeDecodeChannel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

using namespace routing_test;

namespace {

// Drives the live-view handle mostly through the exported calls, with fake modules that record
// what reaches them and reply only with results a test has chosen. A test usually binds windows
// with Show, makes a call or pushes a module notification, waits for the events or messages that
// follow, and compares bytes, order and window state. Modules and application thread work beside
// the test, so it has to wait before it reads; several tests send a marker last, whose event shows
// that everything before it was handled.
constexpr uint64_t kHandle = 0x1122334455667788ull; // a window handle using all 64 bits

struct Seen {
    int type, kind, a, b, c;
    // Kept only as a number, to compare with 0 or 1; where it points to text, the text was already
    // copied during the callback.
    intptr_t p1;
    int d;
    std::string text; // p1 as text for a snapshot event or a failed manual recording, p2 for a disk-full alarm
};

class MonitorHandleTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        RegisterMonitorHandle();
        for (int32_t id : {MODULE_MONITOR, MODULE_LOGIN, MODULE_CONFIGURE, MODULE_DEVCTRL}) {
            AddModule(id, [this, id](FakeModule& m) {
                m.onRequest = [this](FakeModule& self, const ModuleMessage& req) {
                    auto answer = m_answers.find(req.code);
                    // A request whose code is not in m_answers is recorded but gets no reply, so a
                    // test sets off reply handling only for the codes it lists.
                    if (answer == m_answers.end())
                        return 0;
                    ModuleMessage reply;
                    CProcessBase::MakeReply(req, reply, answer->second);
                    if (m_answerAfterOpen.count(req.code) != 0) {
                        // The reply is built now but not posted; the next open video that reaches
                        // the monitor module releases it.
                        m_heldReplies.push_back(reply);
                        return 0;
                    }
                    self.PostMsg(reply);
                    return 0;
                };
                if (id != MODULE_MONITOR)
                    return;
                m.onNotify = [this](FakeModule& self, const ModuleMessage& msg) {
                    // With nothing held back, an open passes without effect, so a test may open a
                    // window before it makes the request whose answer should wait.
                    if (msg.code != NOTE_OPEN_VIDEO || m_heldReplies.empty())
                        return 0;
                    // Runs before the held replies are posted, so the state it sets is in place
                    // when the application thread takes them.
                    if (m_onOpen)
                        m_onOpen(msg);
                    for (ModuleMessage& reply : m_heldReplies)
                        self.PostMsg(reply);
                    // Emptied so that a second open does not send the same answers again.
                    m_heldReplies.clear();
                    return 0;
                };
            });
        }
        ASSERT_EQ(Pelk_Client_Init(0, &MonitorHandleTest::OnEvent, this, 0), 0);
        ASSERT_EQ(Pelk_Client_UserLogin("admin", "tovek", 0, nullptr), 1);
        // The load pass started by the login has to end before the device is added and the tests
        // start to change windows.
        ASSERT_TRUE(CClientContext::Existing()->WaitLoadAll(30000));
        m_device = Pelk_Client_AddDeviceByIP("10.1.2.3", 34567, "admin", "admin", 0, "Cam", 0);
        ASSERT_GT(m_device, 0);
        m_hub = CMessageHub::Existing();
        // Adding the device gave it a free window to wait in; the tests bind their own.
        m_hub->GetPlayWindow(0)->Reset();
    }
    void TearDown() override
    {
        // The library is shut down first and a load pass still running is waited for; only then
        // are the shared objects released one by one, so that no pass works on an object already
        // gone.
        Pelk_Client_UnInit();
        if (CClientContext* context = CClientContext::Existing())
            context->WaitLoadAll(30000);
        CClientContext::Release();
        CDeviceRules::Release();
        CAlarmSettingsCache::destroyInstance();
        CAlarmManager::destroyInstance();
        CDeviceInfoManager::destroyInstance();
        CUserInfoManager::destroyInstance();
        CMessageHub::Release();
        CWriteLogThread::Release();
        // A test may have installed a factory that refers to its own locals. Clearing it and
        // dropping the channels keeps both from reaching the next test.
        CDecodeManager::SetChannelFactory({});
        ProcessDecodePool()->ReleaseChannels();
        LibraryTest::TearDown();
    }

    static void OnEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d, void* user)
    {
        auto* self = static_cast<MonitorHandleTest*>(user);
        Seen e{type, kind, a, b, c, p1, d, {}};
        // p1 is read as text only for these events, because others use it as a plain number: a
        // disk alarm passes 1 there, which must not be followed as a pointer.
        if (type == 3 && (kind == 2 || Pelk_EventCode(type, kind) == PELK_EVENT_MANUAL_RECORD_FAILED) && p1)
            e.text = reinterpret_cast<const char*>(p1);
        if (type == PELK_EVENT_TYPE_ALARM && (kind == PELK_ALARM_DISK_FULL || kind == PELK_ALARM_DISK_ERROR) && p2)
            e.text = reinterpret_cast<const char*>(p2);
        // Events come in on a library thread, so the list the test reads is guarded; the text has
        // already been copied by now.
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_seen.push_back(e);
        self->m_changed.notify_all();
    }
    // Events of the live-view side (the login's load pass and the like left out).
    std::vector<Seen> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Seen> out;
        for (const Seen& e : m_seen) {
            if (!(e.type == 3 && e.kind == 21))
                out.push_back(e);
        }
        return out;
    }
    // Waits for a total and not for new events: count includes whatever arrived since the last
    // ClearEvents. More events than asked for also pass, so tests that need an exact number check
    // the size afterwards.
    bool WaitEvents(std::size_t count)
    {
        for (auto deadline = std::chrono::steady_clock::now() + kPatience;
             std::chrono::steady_clock::now() < deadline;) {
            if (Events().size() >= count)
                return true;
            std::unique_lock<std::mutex> lock(m_mutex);
            // Events() locks the mutex itself, so the check above runs outside this lock and a
            // notification in between can be missed. The 50 ms limit makes that cost a short delay
            // and not the whole wait.
            m_changed.wait_for(lock, std::chrono::milliseconds(50));
        }
        return false;
    }
    void ClearEvents()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.clear();
    }

    // Binds live-view window wndNo and makes it show the device's channel.
    CPlayWindow* Show(int wndNo, int channel, int bound = 1, int stream = 1)
    {
        // The window gets its handle first and is then given a complete binding directly, as if an
        // open had succeeded, without sending a message to any module.
        Pelk_Client_CreatePlayWindow(wndNo, static_cast<uintptr_t>(kHandle), 0);
        CPlayWindow* wnd = m_hub->GetPlayWindow(wndNo);
        CPlayWindow::Binding b;
        b.Status = CPlayWindow::Binding::Activity::Playing;
        b.PlayState = CPlayWindow::Binding::PlayKind::Live;
        b.Bound = bound;
        b.Stream = stream;
        b.DeviceId = m_device;
        b.Channel = channel;
        // Tests expect this number in stop and record requests, and an open result must carry the
        // same number to count for the window.
        b.PlayId = 42;
        wnd->SetBinding(b);
        return wnd;
    }

    // Waits for the next message of a fake module after the `before` it had seen.
    ModuleMessage NextOf(int32_t module, std::size_t before)
    {
        FakeModule* m = Module(module);
        // before is a count, which is also the index of the next message: with 2 already seen,
        // this waits for a third and returns seen[2]. After a timeout the test has failed and an
        // empty message comes back.
        EXPECT_TRUE(m->WaitSeen(before + 1));
        const auto seen = m->Seen();
        return seen.size() > before ? seen[before] : ModuleMessage{};
    }

    // Takes its own copy, so a caller can change its message and send it again, and pushes it into
    // the hub as a module's notification for the application.
    void Notify(ModuleMessage msg)
    {
        msg.direction = MSG_NOTIFY;
        msg.destination = MODULE_APP;
        m_hub->PushModuleMessage(msg);
    }

    int m_device = 0;
    CMessageHub* m_hub = nullptr;
    std::map<int32_t, int32_t> m_answers; // request code -> result the fake module replies with
    // The monitor module answers these requests only once the next open video (166) has reached
    // it, after running m_onOpen there: the answer to a stop then meets the open that followed it.
    std::set<int32_t> m_answerAfterOpen;
    // Runs on the monitor module's thread, so it should only touch state that may be used from
    // there.
    std::function<void(const ModuleMessage& open)> m_onOpen;
    std::vector<ModuleMessage> m_heldReplies; // the monitor module's thread only
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Seen> m_seen;
};

void PutText(ModuleMessage& m, std::size_t at, const char* text)
{
    // The terminator is copied too. Nothing checks the space left, so the text has to fit between
    // the offset and the end of its field.
    std::memcpy(m.Area(at), text, std::strlen(text) + 1);
}

} // namespace

TEST_F(MonitorHandleTest, EachRequestCarriesItsPayloadAtItsBytes)
{
    CMonitorHandle* h = CMonitorHandle::GetInstance(MonitorHandleParts());
    const int dev = m_device;
    const int32_t points[4] = {10, 20, 30, 40};
    using Fill = std::function<void(ModuleMessage&)>;
    // One row holds the call, the module that should hear it and a function that writes the
    // expected bytes into an empty message. Offsets are spelled out as numbers so that the test
    // does not lean on the names the handle itself uses.
    struct Row {
        const char* what;
        std::function<void()> call;
        int32_t module;
        int32_t code;
        int32_t direction;
        Fill expect; // bytes besides 0; device and channel of window 7 are filled for every row
        // Set to false where the request belongs to no window, or names its device without a
        // channel; the row then writes offsets 48 and 16 itself if it needs them.
        bool windowChannel = true;
    };
    const Row rows[] = {
        {"StartPreview", [&] { Pelk_Client_StartPreview(dev, 7, 3, 1, 1); }, MODULE_MONITOR, 166, MSG_NOTIFY,
         [&](ModuleMessage& m) {
             m.SetInt(20, 1);
             m.SetInt(24, 1);
             m.SetInt64(32, static_cast<int64_t>(kHandle));
             // The call gives the window a new play id, so the expected number can only be read
             // afterwards. This works because expect runs after the call.
             m.SetInt(44, m_hub->GetPlayWindow(7)->GetBinding().PlayId);
             m.SetInt(56, 7);
         }},
        {"StopPreviewByWnd",
         [&] {
             // The window is marked as recording so that the flag at byte 60 has to be 1; left
             // unmarked, the test could not tell a flag from an untouched byte.
             m_hub->GetPlayWindow(7)->SetManualRecord(1);
             h->StopPreviewByWnd(7, true);
         },
         MODULE_MONITOR, 152, MSG_REQUEST,
         [](ModuleMessage& m) {
             m.SetInt(20, 7);
             m.SetInt(24, 1);
             m.SetInt64(32, static_cast<int64_t>(kHandle));
             m.SetInt(56, 42);
             m.Area(60)[0] = 1;
         }},
        {"StopPreview", [&] { Pelk_Client_StopPreview(dev, 3); }, MODULE_MONITOR, 153, MSG_REQUEST,
         [](ModuleMessage& m) { m.SetInt(56, 42); }},
        {"CloseDevicePreview", [&] { h->CloseDevicePreview(dev, true); }, MODULE_MONITOR, 154, MSG_REQUEST,
         [](ModuleMessage& m) {
             // The common part has put channel 3 at offset 16, but this request carries a one-byte
             // flag there. The whole integer is cleared first so that nothing of the channel
             // remains.
             m.SetInt(16, 0);
             m.Area(16)[0] = 1;
         }},
        {"StartManualRecord", [&] { Pelk_Client_StartManualRecord(7, 0, "/rec/a"); }, MODULE_MONITOR, 157, MSG_REQUEST,
         [](ModuleMessage& m) {
             // The window number travels in the message's parkKey here and not in the payload, as
             // in the other manual-record rows.
             m.parkKey = 7;
             m.SetInt(56, 42);
             PutText(m, 64, "/rec/a");
         }},
        {"ToggleManualRecord", [&] { h->ToggleManualRecord(7); }, MODULE_MONITOR, 157, MSG_REQUEST,
         [](ModuleMessage& m) {
             // No path is expected: the toggle names only the window and its play id, so the bytes
             // from 64 on must stay 0.
             m.parkKey = 7;
             m.SetInt(56, 42);
         }},
        {"StopManualRecord", [&] { h->StopManualRecord(7); }, MODULE_MONITOR, 158, MSG_REQUEST,
         [](ModuleMessage& m) {
             m.parkKey = 7;
             m.SetInt(56, 42);
         }},
        {"StartPlanRecord", [&] { h->StartPlanRecord(7, "/plan"); }, MODULE_MONITOR, 159, MSG_REQUEST,
         [](ModuleMessage& m) {
             m.SetInt(20, 7);
             PutText(m, 64, "/plan");
         }},
        {"StopPlanRecord", [&] { h->StopPlanRecord(7); }, MODULE_MONITOR, 160, MSG_REQUEST, [](ModuleMessage&) {}},
        {"StopAllRecord", [&] { Pelk_Client_StopAllRecord(); }, MODULE_MONITOR, 161, MSG_REQUEST, [](ModuleMessage&) {},
         false},
        {"StartAlarmRecord", [&] { Pelk_Client_StartAlarmRecord(1, 2, 3, 4, 5); }, MODULE_MONITOR, 162, MSG_REQUEST,
         [](ModuleMessage& m) {
             // Five different numbers show where each argument goes: the first to 48, the second
             // to 16, the third to 20, the fourth to 52 and the fifth to 56.
             m.SetInt(48, 1);
             m.SetInt(16, 2);
             m.SetInt(20, 3);
             m.SetInt(52, 4);
             m.SetInt(56, 5);
         },
         false},
        {"CaptureByWnd", [&] { Pelk_Client_CaptureByWnd(7, 0, "/cap/x.bmp"); }, MODULE_MONITOR, 168, MSG_REQUEST,
         [](ModuleMessage& m) {
             m.SetInt(20, 7);
             m.SetInt(24, 1);
             m.SetInt(28, 1);
             PutText(m, 64, "/cap/x.bmp");
         }},
        {"CaptureByChannel", [&] { Pelk_Client_CaptureByChannel(dev, 3, 0, "/cap/y.bmp"); }, MODULE_MONITOR, 168,
         MSG_REQUEST,
         [](ModuleMessage& m) {
             // A snapshot taken by channel has no window, and -1 says so; 0 would name the first
             // window.
             m.SetInt(20, -1);
             PutText(m, 64, "/cap/y.bmp");
         }},
        // A sound switch names its window, so that a refusal comes back to it.
        {"OpenSound", [&] { Pelk_Client_OpenSound(7); }, MODULE_MONITOR, 169, MSG_NOTIFY,
         [](ModuleMessage& m) { m.SetInt(20, 7); }},
        {"CloseSound", [&] { Pelk_Client_CloseSound(7); }, MODULE_MONITOR, 170, MSG_NOTIFY,
         [](ModuleMessage& m) { m.SetInt(20, 7); }},
        {"SetColorInfo",
         [&] {
             const Pelk_ColorInfo colour{11, 22, 33, 44};
             Pelk_Client_SetColorInfo(7, &colour);
         },
         MODULE_MONITOR, 171, MSG_NOTIFY,
         [](ModuleMessage& m) {
             m.SetInt(20, 11);
             m.SetInt(24, 22);
             // Only two of the four colour values lie in the payload. The third and fourth use
             // parkKey and sequence, which is why these two are compared after the payload loop.
             m.parkKey = 33;
             m.sequence = 44;
         }},
        {"SetVolume", [&] { h->SetVolume(7, 6); }, MODULE_MONITOR, 172, MSG_NOTIFY,
         [](ModuleMessage& m) { m.SetInt(20, 6); }},
        {"QueryVolume", [&] { h->QueryVolume(7); }, MODULE_MONITOR, 173, MSG_NOTIFY, [](ModuleMessage&) {}},
        {"DisplayRegion", [&] { Pelk_Client_DisplayRegion(7, &points[0], &points[2], 5, 6, 1); }, MODULE_MONITOR, 175,
         MSG_NOTIFY,
         [](ModuleMessage& m) {
             m.SetInt64(32, static_cast<int64_t>(kHandle));
             m.SetInt(20, 5);
             m.SetInt(24, 6);
             m.Area(28)[0] = 1;
             // The values behind the first pointer, 10 and 20, begin at 64 and those behind the
             // second, 30 and 40, at 320, so the two arrays start 256 bytes apart.
             m.SetInt(64, 10);
             m.SetInt(68, 20);
             m.SetInt(320, 30);
             m.SetInt(324, 40);
         }},
        {"SetPlayRenderStatus", [&] { Pelk_Client_SetPlayRenderStatus(2, 9, 5); }, MODULE_MONITOR, 176, MSG_NOTIFY,
         [](ModuleMessage& m) {
             m.SetInt(16, 2);
             // The 9 of the call is expected as 10 and its 5 as a flag byte of 1, so neither
             // argument is passed on unchanged.
             m.SetInt(20, 10);
             m.Area(24)[0] = 1;
         },
         false},
        {"PostLogin", [&] { h->PostLogin(dev); }, MODULE_LOGIN, 202, MSG_REQUEST,
         [&](ModuleMessage& m) { m.SetInt(48, dev); }, false},
        {"LogoutDevice", [&] { h->LogoutDevice(dev, 77); }, MODULE_LOGIN, 204, MSG_NOTIFY,
         [&](ModuleMessage& m) {
             m.SetInt(48, dev);
             m.SetInt(52, 77);
         },
         false},
        {"LogoutByConnection", [&] { h->LogoutByConnection(dev, 77, 2, 3); }, MODULE_LOGIN, 205, MSG_NOTIFY,
         [&](ModuleMessage& m) {
             m.SetInt(48, dev);
             m.SetInt(52, 77);
             m.SetInt(16, 2);
             m.SetInt(20, 3);
         },
         false},
        {"StartTalk", [&] { h->StartTalk(dev, 9); }, MODULE_DEVCTRL, 352, MSG_REQUEST,
         [&](ModuleMessage& m) {
             m.SetInt(48, dev);
             m.SetInt(16, 9);
         },
         false},
        {"StopTalk", [&] { h->StopTalk(dev); }, MODULE_DEVCTRL, 353, MSG_REQUEST,
         [&](ModuleMessage& m) { m.SetInt(48, dev); }, false},
        {"SetFishEyeMode", [&] { Pelk_Client_SetFishEyeMode(dev, 4, 5); }, MODULE_CONFIGURE, 269, MSG_REQUEST,
         [&](ModuleMessage& m) {
             m.SetInt(48, dev);
             m.SetInt(16, 4);
             m.SetInt(20, 5);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Several calls reset the window, so each row starts from a new binding of window 7 to
        // channel 3 with play id 42.
        Show(7, 3);
        // Counted before the call, so that NextOf picks the message this row causes and not one of
        // an earlier row.
        const std::size_t before = Module(row.module)->Seen().size();
        row.call();
        const ModuleMessage got = NextOf(row.module, before);
        EXPECT_EQ(got.code, row.code);
        EXPECT_EQ(got.direction, row.direction);
        ModuleMessage want = MakeMessage(row.code, row.direction);
        if (row.windowChannel) {
            want.SetInt(48, dev);
            want.SetInt(16, 3);
        }
        // Comes after the common device and channel, so a row can overwrite them.
        row.expect(want);
        // Every payload byte is compared, including those no row mentions, so a stray write fails
        // and the message names its offset.
        for (std::size_t at = ModuleMessage::kPayloadBase; at < 576; ++at)
            ASSERT_EQ(got.Area(at)[0], want.Area(at)[0]) << "byte " << at;
        EXPECT_EQ(got.parkKey, want.parkKey);
        // The sequence is compared for notifications only, where the colour row uses it as a
        // value; for a request it is left unchecked.
        if (row.direction == MSG_NOTIFY) {
            EXPECT_EQ(got.sequence, want.sequence);
        }
    }
}

TEST_F(MonitorHandleTest, PtzCommandsMapToTheirCodesAndPayloads)
{
    Show(7, 3);
    // Three numbers packed into one integer: 3 in the lowest byte, 5 in the next and 30 from bit
    // 16 up. The cruise rows expect them unpacked at offsets 24, 28 and 52.
    const int cruisePoint = (30 << 16) + (5 << 8) + 3;
    struct Row {
        int command, value1, value2;
        int32_t code; // 0: nothing is posted
        std::vector<std::pair<std::size_t, int32_t>> fields;
    };
    // The rows take the edges of each range: 0 and 7 share code 260, 8 and 13 share 261, while 14,
    // 20, 31 and -1 belong to no command and post nothing. Command 30 keeps only the low byte of
    // its value, so 0x1FF arrives as 0xFF.
    const Row rows[] = {
        {0, 4, 1, 260, {{24, 4}, {56, 1}}},
        {7, 2, 0, 260, {{24, 2}}},
        {8, 3, 1, 261, {{24, 3}, {56, 1}}},
        {13, 1, 0, 261, {{24, 1}}},
        {14, 1, 1, 0, {}},
        {17, 9, 12, 253, {{52, 12}}},
        {18, 9, 12, 254, {{52, 12}}},
        {19, 9, 12, 255, {{52, 12}}},
        {20, 1, 1, 0, {}},
        {26, 9, cruisePoint, 257, {{24, 3}, {28, 5}, {52, 30}}},
        {27, 9, cruisePoint, 258, {{24, 3}, {28, 5}, {52, 30}}},
        {28, 9, 2, 262, {{24, 2}}},
        {29, 9, 2, 262, {{24, 2}}},
        {30, 9, 0x1FF, 259, {{24, 0xFF}}},
        {31, 1, 1, 0, {}},
        {-1, 1, 1, 0, {}},
    };
    std::size_t posted = 0;
    for (const Row& row : rows) {
        // The call returns 1 even when nothing is posted, so the return value proves little; the
        // number of messages at the module does.
        EXPECT_EQ(Pelk_Client_SendPTZCommand(7, row.command, row.value1, row.value2), 1);
        posted += row.code != 0 ? 1 : 0;
    }
    EXPECT_EQ(Pelk_Client_SendPTZCommand(-1, 0, 1, 1), 1) << "a negative window posts nothing";
    EXPECT_EQ(Pelk_Client_SendPTZCommand(8, 0, 1, 1), 1) << "an unbound window posts nothing";
    // A last command marks the end: everything before it has arrived by then.
    Pelk_Client_SendPTZCommand(7, 1, 0, 0);
    ASSERT_TRUE(Module(MODULE_CONFIGURE)->WaitSeen(posted + 1));
    const auto seen = Module(MODULE_CONFIGURE)->Seen();
    // Twelve rows post a message and the end marker makes thirteen. One more would mean that a
    // command without a code, or one of the two bad windows, got through.
    ASSERT_EQ(seen.size(), posted + 1);
    // Advances only for rows that post, which keeps rows and messages in step past the skipped
    // ones.
    std::size_t i = 0;
    for (const Row& row : rows) {
        if (row.code == 0)
            continue;
        SCOPED_TRACE(row.command);
        const ModuleMessage& got = seen[i++];
        EXPECT_EQ(got.code, row.code);
        EXPECT_EQ(got.direction, MSG_REQUEST);
        EXPECT_EQ(got.GetInt(48), m_device);
        EXPECT_EQ(got.GetInt(16), 3);
        EXPECT_EQ(got.GetInt(20), row.command);
        ModuleMessage want = MakeMessage(0, 0);
        want.SetInt(48, m_device);
        want.SetInt(16, 3);
        want.SetInt(20, row.command);
        for (const auto& [at, value] : row.fields)
            want.SetInt(at, value);
        // The single checks above say what went wrong; this one covers all remaining bytes, which
        // have to be 0.
        EXPECT_EQ(std::memcmp(got.payload, want.payload, sizeof(got.payload)), 0);
    }
}

TEST_F(MonitorHandleTest, OpenResultsOpenOrResetTheWindow)
{
    CPlayWindow* wnd = Show(7, 3);
    // Starts from closed, the state of a window whose open has been asked for but not yet
    // answered.
    wnd->SetStatus(CPlayWindow::Binding::Activity::Closed);
    ModuleMessage opened = MakeMessage(NOTE_OPEN_VIDEO_RESULT, MSG_NOTIFY);
    opened.SetInt(16, 0);
    opened.SetInt(20, 1);
    opened.SetInt(24, 7);
    opened.SetInt(28, 3);
    opened.SetInt(32, 42); // the play id the window was given for the open
    opened.SetInt(60, m_device);
    // An answer to an earlier open of the window (stopped since, or opened again) is about an
    // open nobody waits for: it changes nothing and raises nothing.
    ModuleMessage earlier = opened;
    // The window waits for play id 42, so a result for 41 belongs to an open that is over.
    earlier.SetInt(32, 41);
    // Sent first, so any events it raised would stand at the head of the list and spoil the
    // comparison.
    Notify(earlier);
    Notify(opened);
    ModuleMessage failed = opened;
    // The same open, now reported as failed with -5, which both of its events must carry as their
    // last value.
    failed.SetInt(16, -5);
    Notify(failed);
    ASSERT_TRUE(WaitEvents(4));
    const auto events = Events();
    ASSERT_EQ(events.size(), 4u);
    struct Want {
        int type, kind, a, b, c, d;
    };
    // Each result raises two events: the first names the stream (1) in c, the second the window
    // (7). On success the second has kind 0; on failure it has kind 1 and the window is reset.
    const Want wants[] = {{2, 0, m_device, 3, 1, 0},
                          {3, 0, m_device, 3, 7, 0},
                          {2, 0, m_device, 3, 1, -5},
                          {3, 1, m_device, 3, 7, -5}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, wants[i].type);
        EXPECT_EQ(events[i].kind, wants[i].kind);
        EXPECT_EQ(events[i].a, wants[i].a);
        EXPECT_EQ(events[i].b, wants[i].b);
        EXPECT_EQ(events[i].c, wants[i].c);
        EXPECT_EQ(events[i].d, wants[i].d);
    }
    EXPECT_EQ(wnd->GetPlayState(), CPlayWindow::Binding::PlayKind::Idle) << "the failed open reset the window";
    EXPECT_EQ(wnd->GetDeviceId(), 0);
}

// A window whose stream the module tries again stays asked for its channel and says so; the
// module's own tries reach only a window that still shows that channel: one stopped meanwhile
// stays stopped and hears nothing.
TEST_F(MonitorHandleTest, AWaitingWindowStaysAskedAndTheModulesTriesReachOnlyItsOwnChannel)
{
    CPlayWindow* wnd = Show(7, 3);
    // Builds either of the two reports. The retry flag separates an answer to the caller's own
    // open from a try the module made by itself, and play id 42 is the one Show gives the window.
    const auto note = [&](int32_t code, int result, int window, int channel, bool retry) {
        ModuleMessage m = MakeMessage(code, MSG_NOTIFY);
        m.SetInt(OpenVideoSlot::Result, result);
        m.SetInt(OpenVideoSlot::Stream, 1);
        m.SetInt(OpenVideoSlot::Window, window);
        m.SetInt(OpenVideoSlot::Channel, channel);
        m.SetInt(OpenVideoSlot::Device, m_device);
        m.SetInt(OpenVideoSlot::Retry, retry ? 1 : 0);
        m.SetInt(OpenVideoSlot::PlayId, 42);
        Notify(m);
    };
    struct Want {
        int type, kind, a, b, c, d;
    };
    // Compares everything raised since the last step and then clears it, so each step lists only
    // its own events.
    const auto expect = [&](const std::vector<Want>& wants) {
        ASSERT_TRUE(WaitEvents(wants.size()));
        const auto events = Events();
        ASSERT_EQ(events.size(), wants.size());
        for (std::size_t i = 0; i < wants.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(
                (std::vector<int>{events[i].type, events[i].kind, events[i].a, events[i].b, events[i].c, events[i].d}),
                (std::vector<int>{wants[i].type, wants[i].kind, wants[i].a, wants[i].b, wants[i].c, wants[i].d}));
        }
        ClearEvents();
    };

    // The caller's open could not be answered with a picture: its result, then the wait.
    note(NOTE_WINDOW_RECONNECTING, PELK_ERR_STREAM_UNREACHABLE, 7, 3, false);
    // The caller still gets the result of its open, kind 0 with the error, and after it the notice
    // of waiting, kind 4 with the window number. No closed event follows, because the window has
    // not been given up.
    expect({{2, 0, m_device, 3, 1, PELK_ERR_STREAM_UNREACHABLE}, {2, 4, m_device, 3, 7, PELK_ERR_STREAM_UNREACHABLE}});
    EXPECT_EQ(wnd->GetPlayState(), CPlayWindow::Binding::PlayKind::Live) << "still asked";
    EXPECT_EQ(wnd->GetWaitReconnect(), 1);
    // A later try failed too: only the wait is told.
    note(NOTE_WINDOW_RECONNECTING, PELK_ERR_TIMEOUT, 7, 3, true);
    // With the retry flag set the failed result is not repeated, so a camera that stays away does
    // not report a failed open again at each try.
    expect({{2, 4, m_device, 3, 7, PELK_ERR_TIMEOUT}});
    // It plays again.
    note(NOTE_OPEN_VIDEO_RESULT, 0, 7, 3, true);
    // A retry that succeeds raises the same pair as a first open and ends the waiting.
    expect({{2, 0, m_device, 3, 1, 0}, {3, 0, m_device, 3, 7, 0}});
    EXPECT_EQ(wnd->GetWaitReconnect(), 0);

    // Stopped meanwhile: the module's late reports change nothing and raise nothing.
    wnd->Reset();
    note(NOTE_WINDOW_RECONNECTING, PELK_ERR_TIMEOUT, 7, 3, true);
    note(NOTE_OPEN_VIDEO_RESULT, 0, 7, 3, true);
    Show(8, 4);
    // Window 8 still shows its channel, so this report counts and serves as the marker. Exactly
    // its two events are expected, which shows that the two reports before it were handled and
    // raised none.
    note(NOTE_OPEN_VIDEO_RESULT, 0, 8, 4, true);
    expect({{2, 0, m_device, 4, 1, 0}, {3, 0, m_device, 4, 8, 0}});
    EXPECT_EQ(wnd->GetPlayState(), CPlayWindow::Binding::PlayKind::Idle);
    EXPECT_EQ(wnd->GetStatus(), CPlayWindow::Binding::Activity::Closed);
}

TEST_F(MonitorHandleTest, ADroppedDeviceClosesItsBoundWindowsThenIsReportedLost)
{
    // The two bound windows differ in channel and stream, so a mix-up between them would show in
    // the events.
    CPlayWindow* first = Show(3, 1, 1, 0);
    CPlayWindow* second = Show(9, 2, 1, 1);
    Show(5, 4, 0); // not bound: no event
    ModuleMessage drop = MakeMessage(NOTE_DEVICE_STATE, MSG_NOTIFY);
    drop.SetInt(48, m_device);
    drop.SetInt(52, 77);
    // A device still logged in, or a report without login handle, changes nothing. A failed
    // open of the unbound window marks when the application thread has handled them.
    ModuleMessage marker = MakeMessage(NOTE_OPEN_VIDEO_RESULT, MSG_NOTIFY);
    marker.SetInt(16, -5);
    marker.SetInt(24, 5);
    marker.SetInt(32, 42);
    // The marker raises two events by itself, so the expected totals of 2 and then 4 leave no room
    // for an event from the report before it.
    auto handled = [&](std::size_t events) {
        Notify(marker);
        ASSERT_TRUE(WaitEvents(events));
    };
    // State 2 means logged in here: the drop report arrives, but the device is back, so its
    // windows must stay as they are.
    CClientContext::Existing()->SetDeviceLoginState(m_device, 2);
    Notify(drop);
    handled(2);
    // From here on the device no longer counts as logged in, so only the missing login handle
    // stops the next report.
    CClientContext::Existing()->SetDeviceLoginState(m_device, 3);
    ModuleMessage noHandle = drop;
    noHandle.SetInt(52, 0);
    Notify(noHandle);
    handled(4);
    // The markers' events are removed so that the list below begins with the drop.
    ClearEvents();
    const std::size_t loginBefore = Module(MODULE_LOGIN)->Seen().size();
    Notify(drop);
    ASSERT_TRUE(WaitEvents(5));
    const auto events = Events();
    ASSERT_EQ(events.size(), 5u);
    struct Want {
        int type, kind, b, c, d;
    };
    // Windows are closed in rising order, each with a stream event followed by a closed event, and
    // the loss of the device comes last. For the stream events the last value is the stream, 0 for
    // window 3 and 1 for window 9. Two windows with two events each and one for the device make
    // five.
    const Want wants[] = {{2, 3, 1, 3, 0}, {3, 1, 1, 3, 0}, {2, 3, 2, 9, 1}, {3, 1, 2, 9, 0}, {1, 4, 0, 0, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, wants[i].type);
        EXPECT_EQ(events[i].kind, wants[i].kind);
        EXPECT_EQ(events[i].a, m_device);
        EXPECT_EQ(events[i].b, wants[i].b);
        EXPECT_EQ(events[i].c, wants[i].c);
        EXPECT_EQ(events[i].d, wants[i].d);
    }
    // The login handle of the report, 77, comes back in the logout, so the login module can tell
    // which connection to end.
    const ModuleMessage logout = NextOf(MODULE_LOGIN, loginBefore);
    EXPECT_EQ(logout.code, 204);
    EXPECT_EQ(logout.GetInt(48), m_device);
    EXPECT_EQ(logout.GetInt(52), 77);
    // The router turns the close of the device into the monitor module's 177.
    ASSERT_TRUE(Module(MODULE_MONITOR)->WaitSeen(1));
    EXPECT_EQ(Module(MODULE_MONITOR)->Seen().back().code, 177);
    for (CPlayWindow* wnd : {first, second}) {
        // Waiting and still bound: the window remembers device and channel, so its picture can be
        // opened again when the device returns.
        EXPECT_EQ(wnd->GetWaitReconnect(), 1);
        EXPECT_EQ(wnd->GetDeviceId(), m_device) << "the window keeps what it showed";
    }
}

TEST_F(MonitorHandleTest, StopRepliesReportTheWindowsThatStopped)
{
    m_answers = {{152, 0}, {153, 0}};
    Show(7, 3);
    Pelk_Client_StopPreviewByWnd(7);
    // Waits until window 7 has stopped. It shows the same channel, so it could otherwise be
    // counted among the windows of the second stop.
    ASSERT_TRUE(WaitEvents(2));
    Show(4, 3);
    Show(6, 3);
    Pelk_Client_StopPreview(m_device, 3);
    ASSERT_TRUE(WaitEvents(6));
    const auto events = Events();
    ASSERT_EQ(events.size(), 6u);
    struct Want {
        int type, kind, c;
    };
    // The order depends on the request: a stop by window raises the stopped event before the
    // closed one, a stop by channel the other way round, and finishes one window before it goes to
    // the next.
    const Want wants[] = {{2, 1, 7}, {3, 1, 7}, {3, 1, 4}, {2, 1, 4}, {3, 1, 6}, {2, 1, 6}};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, wants[i].type);
        EXPECT_EQ(events[i].kind, wants[i].kind);
        EXPECT_EQ(events[i].a, m_device);
        EXPECT_EQ(events[i].b, 3);
        EXPECT_EQ(events[i].c, wants[i].c);
    }
    for (int wnd : {4, 6, 7})
        EXPECT_EQ(m_hub->GetPlayWindow(wnd)->GetPlayState(), CPlayWindow::Binding::PlayKind::Idle) << wnd;
}

TEST_F(MonitorHandleTest, AChannelMovedToAnotherWindowLeavesTheOldOneAndPlaysOnInTheNew)
{
    // The live page moves a channel as one stop of the channel and one open in the new window,
    // asked together. The module handles them in that order, so its answer to the stop reaches
    // the handle after the new window was bound: with the channel not yet marked open again, or
    // (the module being quicker than the application thread) already marked open by the new
    // open. A snapshot answered after both marks when every event of the stop is in.
    m_answers = {{153, 0}, {168, 0}};
    // The stop's answer is kept back until the open of the new window reaches the module, which
    // produces the overlap on every run and not by chance.
    m_answerAfterOpen = {153};
    const QString key = QStringLiteral("%1:3").arg(m_device);
    for (const bool openAgainFirst : {false, true}) {
        SCOPED_TRACE(openAgainFirst ? "the channel is open again when the answer comes" : "the answer comes first");
        m_onOpen = [key, openAgainFirst](const ModuleMessage& open) {
            // Sets the channel's open state just before the held answer is posted, and so decides
            // which of the two orders this pass plays.
            CClientContext::Existing()->SetChannelOpenState(key, openAgainFirst ? 1 : 0, open.GetInt(Slot::Stream));
        };
        for (int wndNo : {1, 64}) {
            Pelk_Client_CreatePlayWindow(wndNo, static_cast<uintptr_t>(kHandle), 0);
            // The second pass begins with window 64 still showing the channel, so both windows are
            // cleared each time.
            m_hub->GetPlayWindow(wndNo)->Reset();
        }
        CClientContext::Existing()->SetChannelOpenState(key, 1, 1);
        // This first open finds no held answer, so it only binds window 1 and releases nothing.
        Pelk_Client_StartPreview(m_device, 1, 3, 1, 1);
        ClearEvents();

        Pelk_Client_StopPreview(m_device, 3);
        Pelk_Client_StartPreview(m_device, 64, 3, 1, 1);
        // Its answer is the last of the three, so its event closes the list of what the move has
        // raised.
        ASSERT_EQ(Pelk_Client_CaptureByChannel(m_device, 3, 0, "/cap/marker.bmp"), 1);
        std::vector<Seen> events;
        auto snapshotAnswered = [&] {
            events = Events();
            return !events.empty() && events.back().type == 3 && events.back().kind == 2;
        };
        // Each round waits for at least one event more than it has read, and ends when the last
        // one is the snapshot's.
        while (!snapshotAnswered())
            ASSERT_TRUE(WaitEvents(events.size() + 1));
        // The marker itself is no part of the move.
        events.pop_back();
        ASSERT_EQ(events.size(), 2u) << "the old window's close and stop, nothing of the new one";
        for (const Seen& e : events) {
            EXPECT_EQ(e.a, m_device);
            EXPECT_EQ(e.b, 3);
            EXPECT_EQ(e.c, 1);
        }
        // Type and kind are folded into one number to compare them together: type 3 with kind 1
        // gives 31, type 2 with kind 1 gives 21.
        EXPECT_EQ(events[0].type * 10 + events[0].kind, 31) << "video closed";
        EXPECT_EQ(events[1].type * 10 + events[1].kind, 21) << "window stopped";
        const CPlayWindow::Binding old = m_hub->GetPlayWindow(1)->GetBinding();
        EXPECT_EQ(old.PlayState, CPlayWindow::Binding::PlayKind::Idle);
        EXPECT_EQ(old.DeviceId, 0);
        // The stop names only device and channel, which now fit the new window as well; this shows
        // that its late answer did not reset that window too.
        const CPlayWindow::Binding now = m_hub->GetPlayWindow(64)->GetBinding();
        EXPECT_EQ(now.PlayState, CPlayWindow::Binding::PlayKind::Live);
        EXPECT_EQ(now.DeviceId, m_device);
        EXPECT_EQ(now.Channel, 3);
    }
}

TEST_F(MonitorHandleTest, ASnapshotReportsItsFileOnlyWhenTaken)
{
    Show(7, 3);
    m_answers = {{168, 0}};
    ASSERT_EQ(Pelk_Client_CaptureByWnd(7, 0, "/cap/done.bmp"), 1);
    // The first answer must be in before m_answers changes, or the first request could be answered
    // with the failure.
    ASSERT_TRUE(WaitEvents(1));
    m_answers = {{168, -1}};
    ASSERT_EQ(Pelk_Client_CaptureByWnd(7, 0, "/cap/failed.bmp"), 1);
    ASSERT_TRUE(WaitEvents(2));
    const auto events = Events();
    for (const Seen& e : events) {
        // Both snapshots raise the same event with the same window, so only the text pointer tells
        // success from failure.
        EXPECT_EQ(e.type, 3);
        EXPECT_EQ(e.kind, 2);
        EXPECT_EQ(e.a, m_device);
        EXPECT_EQ(e.b, 3);
        EXPECT_EQ(e.c, 7);
    }
    EXPECT_EQ(events[0].text, "/cap/done.bmp");
    EXPECT_EQ(events[1].p1, 0) << "a failed snapshot names no file";
}

// Without a folder of its own and with no record folder set, a manual recording has nowhere to
// go: the export says so instead of reporting a start that writes nothing. Once the record
// folder is set the same call records into it.
TEST_F(MonitorHandleTest, AManualRecordingWithoutAnyFolderIsRefusedUntilTheRecordFolderIsSet)
{
    Show(7, 3);
    char folder[PELK_PATH_BUFFER] = {};
    // With false the call reads the folder into the buffer, with true it stores the buffer's text.
    // The read first makes sure that no folder is set.
    ASSERT_EQ(Pelk_Client_RecordPath(folder, false), 1);
    ASSERT_STREQ(folder, "");
    // A null folder and an empty one are treated alike: both mean that the caller names none.
    EXPECT_EQ(Pelk_Client_StartManualRecord(7, 0, nullptr), -1);
    EXPECT_EQ(Pelk_Client_StartManualRecord(7, 0, ""), -1);

    std::strcpy(folder, "/rec/manual");
    ASSERT_EQ(Pelk_Client_RecordPath(folder, true), 1);
    ASSERT_EQ(Pelk_Client_StartManualRecord(7, 0, nullptr), 1);
    // Index 0 is the first message the module ever saw, so the two refused calls sent it nothing.
    const ModuleMessage got = NextOf(MODULE_MONITOR, 0);
    EXPECT_EQ(got.code, REQ_START_MANUAL_RECORD);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.Area(64))), "/rec/manual");
}

// Without a folder of its own, the operator's recording goes where the plans record: the disk
// watch's record path while it lies on a record disk, else the Records folder of the first
// record disk. The record folder set through the export serves only where no disk is set.
TEST_F(MonitorHandleTest, AManualRecordingWithoutAFolderGoesWhereThePlansRecord)
{
    Show(7, 3);
    char manual[PELK_PATH_BUFFER] = "/rec/manual";
    // The export's folder is set for all cases, so the later ones also show that a record disk
    // goes before it.
    ASSERT_EQ(Pelk_Client_RecordPath(manual, true), 1);
    CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
    // The scheduler is shared and the fixture's teardown does not release it. The guard empties
    // what the test has set even when an ASSERT leaves early.
    const auto restore = qScopeGuard([scheduler] {
        QMutexLocker lock(&scheduler->Mutex());
        scheduler->m_disks.clear();
        scheduler->m_recordPath.clear();
    });
    const struct {
        const char* what;
        std::list<std::string> disks;
        QString recordPath;
        QString folder;
    } cases[] = {
        {"no disk", {}, "", "/rec/manual"},
        {"disks, none chosen yet", {"/media/a", "/media/b/"}, "", record_disk::RecordPathOf("/media/a")},
        {"the disk the watch chose",
         {"/media/a", "/media/b/"},
         record_disk::RecordPathOf("/media/b"),
         record_disk::RecordPathOf("/media/b")},
        {"the chosen disk unticked since",
         {"/media/a"},
         record_disk::RecordPathOf("/media/b"),
         record_disk::RecordPathOf("/media/a")},
    };
    std::size_t posted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Disks and path change under one lock, so no reader of the scheduler sees the new
            // list with the old path. The block ends before the recording is started.
            QMutexLocker lock(&scheduler->Mutex());
            scheduler->m_disks = c.disks;
            scheduler->m_recordPath = c.recordPath;
        }
        ASSERT_EQ(Pelk_Client_StartManualRecord(7, 0, nullptr), 1);
        // Each case sends exactly one message, so the running count is also the index of the next.
        const ModuleMessage got = NextOf(MODULE_MONITOR, posted++);
        EXPECT_EQ(got.code, REQ_START_MANUAL_RECORD);
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(got.Area(64))), c.folder);
    }
}

// A manual recording whose file could not be made is told with its folder, as the request named
// it, and the window does not count as recording.
TEST_F(MonitorHandleTest, AManualRecordingWithoutAFileIsReportedWithItsFolder)
{
    Show(7, 3);
    m_answers = {{157, CMonitorMdl::kNoRecordFile}};
    // The request itself is accepted; that no file could be made is known only from the module's
    // answer.
    ASSERT_EQ(Pelk_Client_StartManualRecord(7, 0, "/rec/locked"), 1);
    ASSERT_TRUE(WaitEvents(1));
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Pelk_EventCode(events[0].type, events[0].kind), PELK_EVENT_MANUAL_RECORD_FAILED);
    EXPECT_EQ(events[0].a, m_device);
    EXPECT_EQ(events[0].b, 3);
    EXPECT_EQ(events[0].c, 7);
    // The folder has to survive from the request to its answer, because the event names it.
    EXPECT_EQ(events[0].text, "/rec/locked");
    EXPECT_EQ(Pelk_Client_isManualRecording(7), 0);
}

// The operator clicks Record on a tile and, before the module's answer came, closes the tile or
// gives it another camera. The channel records on (as when another tile plays it) when the
// answer comes: the answer leaves the tile as the stop made it, so the tile's next stop does not
// say it records, which would give up the waiting recording of a camera it never recorded.
TEST_F(MonitorHandleTest, ARecordAnswerThatComesAfterItsTileWasStoppedLeavesTheTileUnmarked)
{
    // The stop is answered at once, the recording only after the next open, and the snapshot's
    // answer serves as the marker.
    m_answers = {{152, 0}, {157, 0}, {168, 0}};
    m_answerAfterOpen = {157};
    const QString key = QStringLiteral("%1:3").arg(m_device);
    // Marks channel 3 as recording before the held answer is posted, so the state of the channel
    // alone would suggest that the tile records.
    m_onOpen = [key](const ModuleMessage&) { CClientContext::Existing()->SetChannelRecording(key, true); };
    Pelk_Client_CreatePlayWindow(8, static_cast<uintptr_t>(kHandle), 0);
    const struct {
        const char* name;
        std::function<void()> leave; // after the Record click, with the answer still to come
    } cases[] = {
        {"the tile was closed",
         [this] {
             // A stop sends no open video, so another tile is opened to release the held answer.
             Pelk_Client_StopPreviewByWnd(7);
             Pelk_Client_StartPreview(m_device, 8, 4, 1, 0);
         }},
        {"the tile was given another camera", [this] { Pelk_Client_StartPreview(m_device, 7, 5, 1, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pass before left the channel marked as recording, and window 8 may still show a
        // camera, so both are put back.
        CClientContext::Existing()->SetChannelRecording(key, false);
        m_hub->GetPlayWindow(8)->Reset();
        Show(7, 3);
        ASSERT_EQ(Pelk_Client_StartManualRecord(7, 0, "/rec/a"), 1);
        c.leave();
        // A snapshot answered after the Record click's answer was taken.
        ClearEvents();
        ASSERT_EQ(Pelk_Client_CaptureByChannel(m_device, 3, 0, "/cap/marker.bmp"), 1);
        // Looks for the marker anywhere in the list, because other events may follow it; each
        // round waits for at least one more.
        for (std::vector<Seen> events = Events();
             std::none_of(events.begin(), events.end(), [](const Seen& e) { return e.type == 3 && e.kind == 2; });
             events = Events())
            ASSERT_TRUE(WaitEvents(events.size() + 1));
        // Counted before the next calls, so the search for the stop request begins after
        // everything the case itself has sent.
        std::size_t seen = Module(MODULE_MONITOR)->Seen().size();
        // The closed tile is given camera 5 as well, so both cases end with the same stop of the
        // same channel.
        if (m_hub->GetPlayWindow(7)->GetPlayState() != CPlayWindow::Binding::PlayKind::Live)
            Pelk_Client_StartPreview(m_device, 7, 5, 1, 0);
        Pelk_Client_StopPreviewByWnd(7);
        ModuleMessage stop;
        // The module may first see an open or another message; these are passed over until the
        // window's stop comes up.
        while (stop.code != REQ_CLOSE_WINDOW_VIDEO) {
            ASSERT_TRUE(Module(MODULE_MONITOR)->WaitSeen(seen + 1));
            stop = Module(MODULE_MONITOR)->Seen()[seen++];
        }
        EXPECT_EQ(stop.GetInt(Slot::Channel), 5);
        EXPECT_EQ(stop.GetInt(MonitorSlot::ManualRecord), 0) << "the tile does not record camera 5";
    }
}

TEST_F(MonitorHandleTest, PathsThatDoNotFitTheMessageAreRefused)
{
    Show(7, 3);
    // The path starts at offset 64 and the payload ends at 576, which leaves 512 bytes: 511
    // characters with the terminator fit, 512 do not.
    const std::string fits(511, 'p');
    const std::string tooLong(512, 'p');
    CMonitorHandle* h = CMonitorHandle::GetInstance(MonitorHandleParts());
    // Each call has its own way to refuse: 0 for the snapshots, -1 for the manual recording, false
    // for the plan recording.
    EXPECT_EQ(Pelk_Client_CaptureByWnd(7, 0, tooLong.c_str()), 0);
    EXPECT_EQ(Pelk_Client_CaptureByChannel(m_device, 3, 0, tooLong.c_str()), 0);
    EXPECT_EQ(Pelk_Client_StartManualRecord(7, 0, tooLong.c_str()), -1);
    EXPECT_FALSE(h->StartPlanRecord(7, tooLong.c_str()));
    ASSERT_EQ(Pelk_Client_CaptureByWnd(7, 0, fits.c_str()), 1);
    // The first message the module has seen is the path that fits, so none of the refused calls
    // was sent, not even with a shortened path.
    const ModuleMessage got = NextOf(MODULE_MONITOR, 0);
    EXPECT_EQ(got.code, 168);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.Area(64))), fits);
}

TEST_F(MonitorHandleTest, FinishedRecordingFilesAreIndexedWhenLargeEnoughAndWhole)
{
    QTemporaryDir records;
    ASSERT_TRUE(records.isValid());
    // Recordings lie in a subfolder named after the window number plus one, so window 2 of the
    // notification below belongs to "3".
    ASSERT_TRUE(QDir(records.path()).mkpath(QStringLiteral("3")));
    // Folder, subfolder and name alone give more than 260 characters, which is too long for the
    // index to keep whole.
    const std::string longFolder =
        (records.path() + QStringLiteral("/") + QString(200, QLatin1Char('f'))).toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(longFolder) + QStringLiteral("/3")));
    auto makeFile = [](const QString& path, int size) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    };
    const QString small = records.path() + QStringLiteral("/3/small.h264");
    const QString large = records.path() + QStringLiteral("/3/large.h264");
    const QString deep = QString::fromStdString(longFolder) + QStringLiteral("/3/") + QString(60, QLatin1Char('n'));
    // The two sizes lie on either side of the limit: 2048 bytes is still too small, 2049 is
    // enough.
    makeFile(small, 2048);
    makeFile(large, 2049);
    makeFile(deep, 4096);
    auto closed = [&](const QString& folder, const QString& name) {
        ModuleMessage m = MakeMessage(NOTE_RECORD_FILE_CLOSED, MSG_NOTIFY);
        m.SetInt(48, m_device);
        m.SetInt(16, 3);
        m.SetInt(20, 0);
        // Window 2, the number by which the index is asked for its rows below.
        m.SetInt(24, 2);
        m.SetInt(28, 4);
        m.SetInt(52, 1000);
        m.SetInt(56, 2000);
        PutText(m, 64, name.toUtf8().constData());
        PutText(m, 320, folder.toUtf8().constData());
        Notify(m);
    };
    closed(records.path(), QStringLiteral("small.h264"));
    closed(QString::fromStdString(longFolder), QString(60, QLatin1Char('n')));
    // Sent last, so the wait for this file's row also covers the two files before it.
    closed(records.path(), QStringLiteral("large.h264"));

    auto store = CStorageManager::getInstance();
    ASSERT_TRUE(store);
    QList<RecordFileItem> rows;
    // Indexing raises no event that could be waited for, so the index is asked every 20 ms until a
    // row appears or the time is up.
    for (auto deadline = std::chrono::steady_clock::now() + kPatience;
         rows.isEmpty() && std::chrono::steady_clock::now() < deadline;) {
        rows.clear();
        store->queryRecordFilesByWnd(2, 0, INT_MAX, rows);
        if (rows.isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(rows.size(), 1) << "only the large file with a path the index holds whole";
    EXPECT_EQ(QString::fromUtf8(rows[0].FilePath), large);
    // The size is kept in whole kilobytes: 2049 / 1024 gives 2.
    EXPECT_EQ(rows[0].FileSize, 2);
    EXPECT_EQ(rows[0].DevID, static_cast<uint32_t>(m_device));
    EXPECT_EQ(rows[0].Type, 4);
    EXPECT_EQ(rows[0].Channel, 3);
    EXPECT_FALSE(QFile::exists(small)) << "a file of 2048 bytes is deleted";
    EXPECT_TRUE(QFile::exists(deep)) << "a file not indexed is not deleted either";
}

// The record module stops every plan recording when no record disk has room: the caller hears
// it as a disk-full alarm of its own disk, as device alarms are heard; a disk not mounted or
// refused is a disk error.
TEST_F(MonitorHandleTest, ADiskFullStopIsRaisedAsADiskFullAlarmOfNoDeviceNamingTheDisk)
{
    ClearEvents();
    // Taken before the notification, so the time in the alarm can be checked without knowing it
    // exactly.
    const int64_t before = QDateTime::currentSecsSinceEpoch();
    ModuleMessage full = MakeMessage(NOTE_DISK_FULL, MSG_NOTIFY);
    // The disks are sent as one text with commas, which the alarm has to hand on unchanged.
    std::strcpy(reinterpret_cast<char*>(full.Area(DiskFullSlot::Disks)), "/media/rec1, /media/rec2");
    Notify(full);
    full.SetInt(DiskFullSlot::Kind, PELK_ALARM_DISK_FULL);
    ModuleMessage unmounted = MakeMessage(NOTE_DISK_FULL, MSG_NOTIFY);
    unmounted.SetInt(DiskFullSlot::Notice, 2);
    unmounted.SetInt(DiskFullSlot::Kind, PELK_ALARM_DISK_ERROR);
    std::strcpy(reinterpret_cast<char*>(unmounted.Area(DiskFullSlot::Disks)), "/media/rec1");
    Notify(unmounted);
    ASSERT_TRUE(WaitEvents(2));
    const std::vector<Seen> events = Events();
    const Seen alarm = events[0];
    // Device 0 and channel -1 mark the alarm as the computer's own and not that of a camera.
    EXPECT_EQ((std::vector<int>{alarm.type, alarm.kind, alarm.a, alarm.b}),
              (std::vector<int>{PELK_EVENT_TYPE_ALARM, PELK_ALARM_DISK_FULL, 0, -1}));
    EXPECT_GE(alarm.c, before) << "the time of the stop";
    EXPECT_EQ(alarm.p1, 1) << "the alarm is on";
    EXPECT_EQ(alarm.text, "/media/rec1, /media/rec2") << "the disks, in p2";
    EXPECT_EQ(alarm.d, 0) << "recording stopped";
    EXPECT_EQ(events[1].kind, PELK_ALARM_DISK_ERROR) << "a disk not mounted is no full disk";
    EXPECT_EQ(events[1].text, "/media/rec1");
    EXPECT_EQ(events[1].d, 2) << "the disk is not mounted";
}

// While a recording runs its tag says whom it belongs to; once the index holds the file (or the
// file is gone) the tag goes too.
TEST_F(MonitorHandleTest, AClosedRecordingsTagGoesOnceTheIndexHoldsTheFile)
{
    QTemporaryDir records;
    ASSERT_TRUE(records.isValid());
    ASSERT_TRUE(QDir(records.path()).mkpath(QStringLiteral("3")));
    const QString kept = records.path() + QStringLiteral("/3/20240517134530000.avi");
    const QString small = records.path() + QStringLiteral("/3/20240517134600000.avi");
    // The first file is large enough for the index; the second, with 100 bytes, is not. Its tag
    // has to go although no row is ever written for it.
    for (const auto& [path, size] : {std::pair<QString, int>{kept, 4096}, {small, 100}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        ASSERT_TRUE(record_file_tag::Write(path, {m_device, 1, record_file_tag::kPlanRecordType}));
    }
    for (const QString& path : {kept, small}) {
        ModuleMessage m = MakeMessage(NOTE_RECORD_FILE_CLOSED, MSG_NOTIFY);
        m.SetInt(Slot::Device, m_device);
        // The channel is 1 while the files lie under "3", so the path is found from window 2 and
        // not from the channel.
        m.SetInt(Slot::Channel, 1);
        m.SetInt(RecordFileSlot::Window, 2);
        m.SetInt(RecordFileSlot::Type, record_file_tag::kPlanRecordType);
        PutText(m, RecordFileSlot::FileName, QFileInfo(path).fileName().toUtf8().constData());
        PutText(m, RecordFileSlot::Folder, records.path().toUtf8().constData());
        Notify(m);
    }
    for (const QString& path : {kept, small}) {
        const QString tag = record_file_tag::PathOf(path);
        // Each tag gets its own deadline, and the loop ends as soon as the tag is gone.
        for (auto deadline = std::chrono::steady_clock::now() + kPatience;
             QFile::exists(tag) && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(QFile::exists(tag)) << tag.toStdString();
    }
    auto store = CStorageManager::getInstance();
    ASSERT_TRUE(store);
    // Makes sure that the first tag went because the index took the file over, and not because the
    // recording was lost.
    EXPECT_TRUE(store->hasRecordFile(kept));
}

TEST_F(MonitorHandleTest, ColourAndSizeComeFromTheWindowsDecodeChannel)
{
    CFakeDecodeChannel* channel = nullptr;
    // Only the channel of port 7 is remembered. The pool owns the channels, so this pointer is
    // good only until they are released.
    CDecodeManager::SetChannelFactory([&channel](int port) {
        auto made = std::make_unique<CFakeDecodeChannel>(port);
        if (port == 7)
            channel = made.get();
        return made;
    });
    // Channels made earlier did not come from this factory; they have to go before the pool is set
    // up again.
    ProcessDecodePool()->ReleaseChannels();
    ASSERT_TRUE(ProcessDecodePool()->Init(320));
    ASSERT_NE(ProcessDecodePool()->GetChannel(7), nullptr);
    ASSERT_NE(channel, nullptr);
    channel->width = 1280;
    channel->height = 720;
    // Only the first and third values are given. The other two stay as the channel had them and
    // must read as 64.
    channel->colour[0] = 10;
    channel->colour[2] = 30;
    CPlayWindow* wnd = Show(7, 3);
    int width = 0;
    int height = 0;
    EXPECT_EQ(Pelk_Client_GetVideoSize(7, &width, &height), 1);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    Pelk_ColorInfo colour{1, 2, 3, 4};
    EXPECT_EQ(Pelk_Client_GetColorInfo(7, &colour), 0);
    EXPECT_EQ(colour.brightness, 10);
    EXPECT_EQ(colour.contrast, 64) << "a value the player does not give reads as neutral";
    EXPECT_EQ(colour.saturation, 30);
    EXPECT_EQ(colour.hue, 64);
    // The channel still has its size and colours, but the window no longer plays, so neither may
    // be reported: the struct keeps its values and the size call returns 0.
    wnd->SetStatus(CPlayWindow::Binding::Activity::Closed);
    Pelk_ColorInfo untouched{1, 2, 3, 4};
    Pelk_Client_GetColorInfo(7, &untouched);
    EXPECT_EQ(untouched.brightness, 1);
    EXPECT_EQ(Pelk_Client_GetVideoSize(7, &width, &height), 0);
}

TEST_F(MonitorHandleTest, TourSwitchesWhenTheStayTimeHasPassed)
{
    Pelk_ProjectInfo project;
    project.StayTime = 10;
    project.WindowMode = 4;
    // The project fills only its first window, so each switch should open one video.
    project.windows[0] = Pelk_ProjectWindow{1, m_device, 1, 0};
    ASSERT_EQ(Pelk_Client_AppendTourProject(&project), 1);
    Pelk_Client_CreatePlayWindow(0, 1, 0);

    // Atomic, as is reads, because the tour runner calls the clock from outside the test's own
    // thread.
    std::atomic<int64_t> now{99};
    std::atomic<int> reads{0};
    CMonitorHandle::GetInstance(MonitorHandleParts())->TourRunner().SetClock([&] {
        reads.fetch_add(1);
        return now.load();
    });
    ASSERT_EQ(Pelk_Client_StartTour(0), 1);
    EXPECT_EQ(Pelk_Client_IsTouring(), 1);
    auto countSwitches = [&] {
        int n = 0;
        for (const Seen& e : Events())
            n += (e.type == 3 && e.kind == 17) ? 1 : 0;
        return n;
    };
    // Each second is read at least twice after it was set: the pass that read it has finished.
    auto stepTo = [&](int64_t t) {
        now.store(t);
        // The count is taken after the new time is set, so both reads waited for come after it;
        // the second shows that the pass begun with the first is over.
        const int r = reads.load();
        for (auto deadline = std::chrono::steady_clock::now() + kPatience;
             reads.load() < r + 2 && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return countSwitches();
    };
    stepTo(99);
    EXPECT_EQ(countSwitches(), 0);
    // The tour starts at 99 without a switch and makes its first one at the next second.
    EXPECT_EQ(stepTo(100), 1);
    for (int64_t t = 101; t <= 110; ++t)
        EXPECT_EQ(stepTo(t), 1) << t;
    // The stay time of 10 has to be exceeded and not just reached: 110 - 100 = 10 changes nothing,
    // 111 - 100 = 11 switches.
    EXPECT_EQ(stepTo(111), 2);
    for (const Seen& e : Events()) {
        if (e.type == 3 && e.kind == 17) {
            // The switch event carries the project's window mode, so the caller can lay out its
            // windows before the videos open.
            EXPECT_EQ(e.c, 4);
        }
    }
    EXPECT_EQ(Pelk_Client_StopTour(), 1);
    EXPECT_EQ(Pelk_Client_IsTouring(), 0);
    // Each switch opened the project's window.
    std::size_t opens = 0;
    // Byte 28 is set in an open made by the tour and stays 0 in one made through StartPreview, as
    // the payload test shows.
    for (const ModuleMessage& m : Module(MODULE_MONITOR)->Seen())
        opens += (m.code == 166 && m.GetInt(56) == 0 && m.GetInt(48) == m_device && m.Area(28)[0] == 1) ? 1 : 0;
    EXPECT_EQ(opens, 2u);
}

TEST_F(MonitorHandleTest, RestartingATourStopsEveryLiveWindowFirst)
{
    // The first tour starts at window 64 and has no project, so it opens nothing; the second call
    // then meets a tour already running.
    ASSERT_EQ(Pelk_Client_StartTour(64), 1);
    for (int n = 0; n < CMessageHub::kLiveWindowCount; ++n)
        Show(n, 1);
    ASSERT_EQ(Pelk_Client_StartTour(0), 1);
    ASSERT_TRUE(Module(MODULE_MONITOR)->WaitSeen(256));
    const auto seen = Module(MODULE_MONITOR)->Seen();
    // Exactly one stop for each live window and nothing else: without a project, the new tour
    // sends no open that would have to be left out.
    ASSERT_EQ(seen.size(), 256u);
    for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(seen[static_cast<std::size_t>(n)].code, 152);
        // The stops go out in rising window order.
        EXPECT_EQ(seen[static_cast<std::size_t>(n)].GetInt(20), n);
    }
    // The new start replaces the first window of the earlier tour, 64.
    EXPECT_EQ(CMonitorHandle::GetInstance(MonitorHandleParts())->TourRunner().FirstWnd(), 0);
}

TEST_F(MonitorHandleTest, ClosingALoggedInDeviceStopsItsVideoThenLogsItOut)
{
    m_answers = {{154, 0}};
    // A login handle other than 0 is what makes the device count as connected, so that closing it
    // also has to log it out.
    CClientContext::Existing()->ModifyDevice(m_device, [](Pelk_DeviceInfo& d) { d.loginHandle = 5; });
    CPlayWindow* wnd = Show(7, 3);
    EXPECT_TRUE(CMonitorHandle::GetInstance(MonitorHandleParts())->CloseDevice(m_device));
    // Checked right after the call, without waiting for the module's answer to the stop.
    EXPECT_EQ(wnd->GetDeviceId(), 0) << "the device's windows are reset at once";
    const ModuleMessage close = NextOf(MODULE_MONITOR, 0);
    EXPECT_EQ(close.code, 154);
    // The flag byte that CloseDevicePreview sends when called with true.
    EXPECT_EQ(close.Area(16)[0], 1);
    const ModuleMessage logout = NextOf(MODULE_LOGIN, 0);
    EXPECT_EQ(logout.code, 204);
    EXPECT_EQ(logout.GetInt(48), m_device);
    // A talk with the device is ended too, so three modules hear of one closed device.
    EXPECT_EQ(NextOf(MODULE_DEVCTRL, 0).code, 353);
}
