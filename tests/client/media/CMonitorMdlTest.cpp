// The live-view module with a scripted connection and fake decode channels: what each request
// and notification does to the session, the channel and the stream, and what it answers.
#include "media/CDecodeManager.h"
#include "media/CMonitorMdl.h"
#include "exports/ClientLifecycle.h"
#include "media/CRealSession.h"
#include "media/RecordDisk.h"
#include "media/RecordFileTag.h"
#include "storage/CRecordPlanScheduler.h"

#include "devices/ISocketInterFace.h"

#include "CFakeDecodeChannel.h"
#include "CRecordingOwner.h"
#include "LiveTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The value fills the upper 32 bits too, so a window handle cut to 32 bits on its way to the
// channel or the connection fails the comparison. Open() adds the window number: window 3 gets
// 0x112233445566778B.
constexpr uint64_t kWnd = 0x1122334455667788ull;
// SetLoggedIn() writes this handle into the device, and CStreamConnection starts a stream for no
// other one. A module that passed on a stale or zero handle would get no stream.
constexpr int kMonitorLoginHandle = 71;

// A channel that plays: it opens, plays, takes data and reports a picture size once a block
// came in, and remembers every call the module makes.
class CTestChannel : public CFakeDecodeChannel
{
public:
    using CFakeDecodeChannel::CFakeDecodeChannel;

    // Makes open() fail while the call is still counted in opens. It stays set until a test clears
    // it.
    bool refuseOpen = false;
    bool captureWorks = true;
    // These counters are not reset by close(). The pool hands out the same object for a window
    // each time, so within one test they add up over several opens.
    int opens = 0, closes = 0, starts = 0, stops = 0, blocks = 0;
    bool isOpen = false;
    // The size the next block brings. InputData() copies it to width and height, so changing it
    // here has no effect until a block arrives; a test changes it between two blocks to play a
    // stream whose picture size changes.
    int pictureWidth = 352, pictureHeight = 288;
    std::vector<std::string> captures;
    int colours[4] = {};
    uint16_t volume = 0;
    // A list instead of the last value, so a test sees how often the status was set as well as
    // what it was.
    std::vector<int> renderStatus;
    int64_t region[2] = {};
    // The -1 stands for a region that was never set, which neither 0 nor 1 could tell.
    int regionEnable = -1;
    bool sound = false;

    // A refused open also clears isOpen, so a channel that was open before counts as closed
    // afterwards, and StartPreview() then fails as well.
    bool open(int, DecodeSource sourceKind, int) override
    {
        ++opens;
        m_sourceKind = sourceKind;
        isOpen = !refuseOpen;
        return isOpen;
    }
    // The picture size goes back to 0, so CapturePicture() fails after a close until a new block
    // has come in. The result is true even when nothing was open; closes tells how often it was
    // called.
    bool close() override
    {
        ++closes;
        isOpen = false;
        width = height = 0;
        return true;
    }
    // Counts each call but succeeds only after an open that was not refused, so starts alone does
    // not prove that the channel plays.
    bool StartPreview(int) override
    {
        ++starts;
        return isOpen;
    }
    bool StopPreview(int) override
    {
        ++stops;
        return true;
    }
    // The bytes are not looked at: a block only counts and sets the picture size. It is counted
    // even when the channel is closed, so a block that reaches the wrong window's channel shows up
    // in that channel's count.
    bool InputData(int32_t, const uint8_t*, int, int, int, int, bool) override
    {
        ++blocks;
        // Counts a block only if both recordings run at that moment. When recordedBlocks equals
        // blocks, both recordings were started before the first block came in.
        recordedBlocks += dataRecording && recording ? 1 : 0;
        width = pictureWidth;
        height = pictureHeight;
        return true;
    }
    bool CapturePicture(int, const char* path) override
    {
        // The path is kept before the result is known, so a capture that fails is listed too.
        // Success needs a width above 0, which means at least one block since the last close.
        captures.emplace_back(path);
        return captureWorks && width > 0;
    }
    bool SetColor(int, int b, int c, int s, int h) override
    {
        // Keeps the order of the parameters, so colours[0] to colours[3] are b, c, s and h; the
        // settings test compares them in that order.
        const int values[4] = {b, c, s, h};
        std::memcpy(colours, values, sizeof(colours));
        return true;
    }
    bool SetVolume(int, uint16_t v) override
    {
        volume = v;
        return true;
    }
    uint16_t GetVolume() override { return volume; }
    bool SetRenderStatus(uint8_t status, int) override
    {
        renderStatus.push_back(status);
        return true;
    }
    void DisplayRegion(int, int64_t leftTop, int64_t rightBottom, int, int, uint8_t enable) override
    {
        region[0] = leftTop;
        region[1] = rightBottom;
        regionEnable = enable;
    }
    bool OpenSound() override { return sound = true; }
    bool CloseSound(int) override
    {
        sound = false;
        return true;
    }

    // Recordings: what was asked, no file written.
    int recordedBlocks = 0; // blocks that came while both recordings ran
    // Set by StartRecord(), which the module uses for plan recordings, while dataRecording belongs
    // to StartDataRecord() and manual ones. The two are independent, as both can run on one
    // channel at once.
    bool recording = false;
    bool dataRecording = false;
    // Stays set until a test clears it, so each start of a data recording fails in the meantime,
    // including the one made at a cut or a move.
    bool noDataFile = false; // the next data record makes no file
    std::vector<std::string> recordPaths;
    std::vector<std::string> dataPaths;
    // A running recording is not refused here; each call adds its path. The length of recordPaths
    // is therefore the number of files the module asked for, and its last entry is the current
    // one.
    bool StartRecord(int, const char* path) override
    {
        recordPaths.emplace_back(path);
        return recording = true;
    }
    bool StopRecord(int, bool* wasH265) override
    {
        if (wasH265)
            *wasH265 = false;
        // The exchange returns whether a recording ran and clears the flag in one step, so a
        // second stop returns false.
        return std::exchange(recording, false);
    }
    int IsRecording() override { return recording ? 1 : 0; }
    bool StartDataRecord(int, const char* path, int) override
    {
        // The path is listed before the outcome is decided, so a start that noDataFile makes fail
        // leaves an entry as well. Tests that count files clear the list after such a start.
        dataPaths.emplace_back(path);
        return dataRecording = !noDataFile;
    }
    bool StopDataRecord(int) override { return std::exchange(dataRecording, false); }
};

// The maker's connection as far as live streams go: numbered stream handles, the callback kept
// so the test can play the device's part.
class CStreamConnection : public ISocketInterFace
{
public:
    // What one successful ConnectChanel was given. The window is kept as a number for comparison
    // with kWnd, and the callback and user pointer let Send() deliver blocks later.
    struct Stream {
        int handle, channel, stream;
        uint64_t window;
        StreamDataCallback callback;
        void* user;
    };
    bool refuse = false;
    // Used only while refuse is set. The module tells reasons apart by it:
    // PELK_ERR_STREAM_UNREACHABLE or PELK_ERR_TIMEOUT makes the window wait for another try, while
    // PELK_ERR_STREAM_FORMAT ends the open for good.
    int refusal = 0; // what a refused start returns: 0 no reason, or a negative result
    // Only the answer of DisconnectChanel depends on this; the handle is noted in stopped either
    // way.
    bool stopWorks = true;
    bool sendOnConnect = false; // a block arrives before ConnectChanel returns
    // A stop does not remove an entry, so the index of a stream stays the order in which it was
    // started. Refused starts are not listed, and the size therefore counts the streams that
    // really began.
    std::vector<Stream> streams;
    std::vector<int> stopped;

    int ConnectDevice(Pelk_DeviceInfo&, Pelk_DeviceInfo&) override { return 0; }
    bool DisconnectDevice(int) override { return true; }
    int ConnectChanel(int loginHandle, int channel, int stream, void* window, StreamDataCallback callback,
                      void* user) override
    {
        // A wrong login handle gives 0, the same as a refusal without a reason; only a refusal the
        // test asked for carries the code in refusal.
        if (refuse || loginHandle != kMonitorLoginHandle)
            return refuse ? refusal : 0;
        // Handles follow the index: the first stream is 1000, the second 1001. A test that clears
        // streams starts the numbering again at 1000.
        const int handle = 1000 + static_cast<int>(streams.size());
        streams.push_back({handle, channel, stream, reinterpret_cast<uint64_t>(window), callback, user});
        // The entry is stored first because Send() needs its callback and user pointer. The block
        // then arrives before the caller has seen the handle, so the receiver must be ready for
        // data before ConnectChanel returns.
        if (sendOnConnect)
            Send(streams.back());
        return handle;
    }
    bool DisconnectChanel(int handle, int, int) override
    {
        stopped.push_back(handle);
        return stopWorks;
    }
    bool MakeKeyFrame(int, int, int) override { return true; }
    int RebootDevice(int) override { return 1; }
    void SetMessageCallback(int, DeviceMessageCallback, ConnectionEventCallback, void*) override {}

    // Calls the stored callback on the caller's thread, so once Send() returns a test can check
    // the channel's counters without waiting.
    static void Send(const Stream& s)
    {
        // Bytes beyond the listed ones are zero. The content has no part in the results, as the
        // fake channel only counts blocks and does not read them.
        static const unsigned char block[16] = {0, 0, 0, 1, 0x67};
        s.callback(s.handle, 1, block, sizeof(block), s.user);
    }
};

// The five values of a hub callback that the tests compare; OnEvent() drops the remaining
// arguments.
struct Event {
    int type, kind, a, b, c;
};

// Runs the module without its own thread: Deliver() hands it a message and processes it on the
// test's thread. What comes out is seen in three places: messages in m_owner, hub events in
// m_events, and calls in the fake connection and channels.
class MonitorModule : public ::testing::Test
{
protected:
    // The order matters. The connection and the channel factory are installed before the pool is
    // filled and the library logs in, so that no real channel is made; the module comes last
    // because it works on the device, the pool and the context set up before it.
    void SetUp() override
    {
        ASSERT_TRUE(m_base.IsValid());
        auto connection = std::make_unique<CStreamConnection>();
        // The plain pointer is taken before the move, which leaves the unique_ptr empty. The
        // fixture does not own the connection and may use it only until TearDown() installs a null
        // one.
        m_connection = connection.get();
        ISocketInterFace::InstallSocketInterFace(0, std::move(connection));
        // Channel() casts what the pool returns to CTestChannel without a check, so this has to be
        // in place before the pool makes a channel.
        CDecodeManager::SetChannelFactory([](int port) { return std::make_unique<CTestChannel>(port); });
        ASSERT_TRUE(ProcessDecodePool()->Init(CDecodeManager::kMaxChannels));
        CMessageHub::GetInstance()->SetCallback(&MonitorModule::OnEvent, this);
        ASSERT_EQ(Pelk_Client_UserLogin("admin", "tovek", 0, nullptr), 1);
        // The login starts a load of its own; it is waited for here, before the test's device is
        // added to the same context.
        CClientContext::Existing()->WaitLoadAll(30000);
        m_device = Pelk_Client_AddDeviceByIP("127.0.0.1", 34567, "admin", "admin", 0, "Gate", 0);
        ASSERT_GT(m_device, 0);
        SetLoggedIn(true);
        m_module = std::make_unique<CMonitorMdl>(&m_owner, MonitorParts());
        // Draining the owner and taking the events discards what the set-up itself caused, so a
        // test can compare exact counts of messages and events.
        m_owner.Drain();
        Take();
    }
    void TearDown() override
    {
        // The module goes first, while the library, the decode channels and the connection its
        // sessions refer to still exist. The factory and the connection are reset last so that the
        // next test starts with nothing installed.
        m_module.reset();
        ReleaseLibrary();
        ProcessDecodePool()->ReleaseChannels();
        CDecodeManager::SetChannelFactory({});
        ISocketInterFace::InstallSocketInterFace(0, nullptr);
    }

    // Static because the hub takes a plain function and a user pointer; SetUp() passes the fixture
    // as that pointer.
    static void OnEvent(int type, int kind, int a, int b, int c, intptr_t, intptr_t, int, void* user)
    {
        auto* self = static_cast<MonitorModule*>(user);
        // Events need not come on the test's thread, so the list is guarded by the mutex that
        // Take() locks as well.
        std::lock_guard<std::mutex> lock(self->m_eventMutex);
        self->m_events.push_back({type, kind, a, b, c});
    }
    // Returns the events since the last call and empties the list, so a test calls it once before
    // an action to drop older events and once after it to see the new ones.
    std::vector<Event> Take()
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        std::vector<Event> out;
        for (const Event& e : m_events) {
            if (!(e.type == 3 && e.kind == 21)) // the login's load pass
                out.push_back(e);
        }
        m_events.clear();
        return out;
    }

    // Changes the two things that make up a login: the handle in the device and the state in the
    // context, 2 for logged in and 0 for not. State 1, a login under way, is set separately by the
    // test that needs it.
    void SetLoggedIn(bool on)
    {
        CClientContext* context = CClientContext::Existing();
        context->ModifyDevice(m_device, [on](Pelk_DeviceInfo& d) { d.loginHandle = on ? kMonitorLoginHandle : 0; });
        context->SetDeviceLoginState(m_device, on ? 2 : 0);
    }

    // Builds a message from the application about m_device. Requests get sequence 9 and
    // notifications 0; further slots are left for the caller to fill.
    ModuleMessage Message(int32_t code, int32_t direction, int channel) const
    {
        ModuleMessage msg;
        msg.code = code;
        msg.direction = direction;
        msg.sequence = direction == MSG_REQUEST ? 9 : 0;
        msg.source = MODULE_APP;
        msg.destination = MODULE_MONITOR;
        msg.SetInt(Slot::Device, m_device);
        msg.SetInt(Slot::Channel, channel);
        return msg;
    }
    // Hands one message to the module as its thread would and returns what it posted.
    std::vector<ModuleMessage> Deliver(const ModuleMessage& msg)
    {
        // One call processes one message, so the queue has to be empty beforehand for the result
        // to belong to msg. The drain returns all that was posted since the last one, replies and
        // notifications alike.
        m_module->EnqueueMessage(msg);
        m_module->ProcessOneMessage();
        return m_owner.Drain();
    }
    // The result notification must carry this number back, so that the application can match an
    // answer to the open it made.
    static constexpr int kPlayId = 77;
    // Asks for a channel in a window and gives the handle kWnd plus the window number, so the
    // handle seen later names the window. An open is a notification: its outcome comes as
    // NOTE_OPEN_VIDEO_RESULT or NOTE_WINDOW_RECONNECTING, not as a reply.
    std::vector<ModuleMessage> Open(int channel, int wndNo, int stream = 0)
    {
        ModuleMessage msg = Message(NOTE_OPEN_VIDEO, MSG_NOTIFY, channel);
        msg.SetInt(Slot::Stream, stream);
        msg.SetInt64(Slot::Pointer, static_cast<int64_t>(kWnd + static_cast<uint64_t>(wndNo)));
        msg.SetInt(MonitorSlot::OpenWindow, wndNo);
        msg.SetInt(MonitorSlot::OpenPlayId, kPlayId);
        return Deliver(msg);
    }
    // The window number is the index in the decode pool. The cast is unchecked and holds only
    // because the factory set in SetUp() makes nothing but CTestChannel.
    static CTestChannel& Channel(int wndNo)
    {
        return *static_cast<CTestChannel*>(ProcessDecodePool()->GetChannel(wndNo));
    }
    int OpenState(int channel) const
    {
        // Starts at -1 so that a channel the context has no state for can be told from one marked
        // closed (0) or open (1).
        int open = -1;
        int stream = -1;
        // The context names a channel by device and channel joined with a colon, so device 1 and
        // channel 2 give "1:2".
        CClientContext::Existing()->GetChannelOpenState(QStringLiteral("%1:%2").arg(m_device).arg(channel), open,
                                                        stream);
        return open;
    }

    CTempBaseFolder m_base;
    // The module keeps a pointer to this owner, so it is declared before m_module and is destroyed
    // after it.
    CRecordingOwner m_owner;
    CStreamConnection* m_connection = nullptr;
    std::unique_ptr<CMonitorMdl> m_module;
    int m_device = 0;
    std::mutex m_eventMutex;
    std::vector<Event> m_events;
};

// Returns the first message with that code and direction, or null. The pointer leads into the
// given vector: a caller that reads the message must keep the vector, while a temporary will do
// only for a comparison with null.
const ModuleMessage* Find(const std::vector<ModuleMessage>& posted, int32_t code, int32_t direction)
{
    for (const ModuleMessage& m : posted) {
        if (m.code == code && m.direction == direction)
            return &m;
    }
    return nullptr;
}

} // namespace

// Follows one open through each place it leaves a trace: the stream asked of the connection, the
// decode channel, the answer to the application and the context's open state. Then it feeds blocks
// and opens the same window again.
TEST_F(MonitorModule, OpenVideoPlaysTheChannelAndReportsTheWindow)
{
    const auto posted = Open(2, 3, 1);
    ASSERT_EQ(m_connection->streams.size(), 1u);
    EXPECT_EQ(m_connection->streams[0].channel, 2);
    EXPECT_EQ(m_connection->streams[0].stream, 1);
    EXPECT_EQ(m_connection->streams[0].window, kWnd + 3);
    CTestChannel& channel = Channel(3);
    EXPECT_EQ(channel.GetPlayWnd(), kWnd + 3);
    EXPECT_TRUE(channel.isOpen);
    EXPECT_EQ(channel.starts, 1);
    const ModuleMessage* note = Find(posted, NOTE_OPEN_VIDEO_RESULT, MSG_NOTIFY);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->destination, MODULE_APP);
    EXPECT_EQ(note->source, MODULE_MONITOR);
    EXPECT_EQ(note->GetInt(OpenVideoSlot::Result), 0);
    EXPECT_EQ(note->GetInt(OpenVideoSlot::Stream), 1);
    EXPECT_EQ(note->GetInt(OpenVideoSlot::Window), 3);
    EXPECT_EQ(note->GetInt(OpenVideoSlot::Channel), 2);
    EXPECT_EQ(note->GetInt(OpenVideoSlot::PlayId), kPlayId) << "the answer names the open it answers";
    EXPECT_EQ(note->GetInt(OpenVideoSlot::Spare), 0);
    EXPECT_EQ(note->GetInt(OpenVideoSlot::Device), m_device);
    EXPECT_EQ(OpenState(2), 1);

    // Stream blocks go straight to the channel; a picture size is reported once per change.
    CStreamConnection::Send(m_connection->streams[0]);
    // The second block has the same 352x288 as the first and must not cause an event. With the
    // 176x144 block after it, three blocks give two events.
    CStreamConnection::Send(m_connection->streams[0]);
    EXPECT_EQ(channel.blocks, 2);
    channel.pictureWidth = 176;
    channel.pictureHeight = 144;
    CStreamConnection::Send(m_connection->streams[0]);
    const auto events = Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ((std::vector<int>{events[0].type, events[0].kind, events[0].a, events[0].b, events[0].c}),
              (std::vector<int>{3, 7, 3, 352, 288}));
    EXPECT_EQ((std::vector<int>{events[1].a, events[1].b, events[1].c}), (std::vector<int>{3, 176, 144}));

    // The same window and stream again only takes the new window handle.
    ModuleMessage again = Message(NOTE_OPEN_VIDEO, MSG_NOTIFY, 2);
    // The same channel, window and stream as the running session; only the handle differs. The
    // module must keep the session and put 0x55 into the decode channel.
    again.SetInt(Slot::Stream, 1);
    again.SetInt64(Slot::Pointer, 0x55);
    again.SetInt(MonitorSlot::OpenWindow, 3);
    const auto reopened = Deliver(again);
    // Still one stream: the device is not asked again, which would interrupt the picture. The
    // caller nevertheless gets a result, since it cannot know that the window was playing already.
    EXPECT_EQ(m_connection->streams.size(), 1u);
    EXPECT_EQ(channel.GetPlayWnd(), 0x55u);
    ASSERT_NE(Find(reopened, NOTE_OPEN_VIDEO_RESULT, MSG_NOTIFY), nullptr);
    EXPECT_EQ(Find(reopened, NOTE_OPEN_VIDEO_RESULT, MSG_NOTIFY)->GetInt(OpenVideoSlot::Result), 0);
}

// A device channel has one session. Opening channel 1 in window 9 stops and closes window 4's
// decode channel, disconnects stream 1000 and starts stream 1001, after which the session belongs
// to window 9.
TEST_F(MonitorModule, ReopeningInAnotherWindowClosesTheFirstWindowsChannel)
{
    Open(1, 4);
    Open(1, 9);
    CTestChannel& first = Channel(4);
    CTestChannel& second = Channel(9);
    EXPECT_FALSE(first.isOpen);
    EXPECT_EQ(first.stops, 1);
    EXPECT_TRUE(second.isOpen);
    ASSERT_EQ(m_connection->streams.size(), 2u);
    EXPECT_EQ(m_connection->stopped, (std::vector<int>{m_connection->streams[0].handle}));
    EXPECT_EQ(m_module->SessionWindow(m_device, 1), 9);
    // Data of the new stream reach the new window only.
    CStreamConnection::Send(m_connection->streams[1]);
    // The old channel's count is 0 because no block was sent before the move. A callback still
    // bound to window 4 would raise it here.
    EXPECT_EQ(first.blocks, 0);
    EXPECT_EQ(second.blocks, 1);
}

// An open that cannot succeed later is answered with its failure and leaves nothing behind:
// the decode channel refused, the device refused the stream for a reason a later try would not
// change, or of a channel it does not have. (A stream the device could not give now waits: see
// the tests below.)
TEST_F(MonitorModule, AnOpenThatFailsIsReportedAndLeavesNothingOpen)
{
    // The four channels the device reported at its login.
    CClientContext::Existing()->ModifyDevice(m_device, [](Pelk_DeviceInfo& d) { d.AnalogChan = 4; });
    // Each row is one reason to refuse and the result expected for it. The device has channels 0
    // to 3, so channel 4 is the first it lacks: a refusal without a reason is final there and
    // gives -1. The other rows use channel 0, and a stream refusal that names its reason reaches
    // the application unchanged.
    const struct {
        const char* name;
        bool refuseChannel;
        bool refuseStream;
        int refusal;
        int result;
        int channel = 0;
    } cases[] = {{"channel refuses", true, false, 0, -1},
                 {"a channel the device does not have", false, true, 0, -1, 4},
                 {"no format that can be shown", false, true, PELK_ERR_STREAM_FORMAT, PELK_ERR_STREAM_FORMAT},
                 {"password in clear", false, true, PELK_ERR_STREAM_INSECURE_AUTH, PELK_ERR_STREAM_INSECURE_AUTH},
                 {"a wrong password", false, true, PELK_ERR_WRONG_PASSWORD, PELK_ERR_WRONG_PASSWORD},
                 {"MPEG-2 video", false, true, PELK_ERR_STREAM_MPEG2, PELK_ERR_STREAM_MPEG2},
                 {"no video at all", false, true, PELK_ERR_STREAM_NO_VIDEO, PELK_ERR_STREAM_NO_VIDEO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestChannel& channel = Channel(6);
        channel.refuseOpen = c.refuseChannel;
        m_connection->refuse = c.refuseStream;
        m_connection->refusal = c.refusal;
        const auto posted = Open(c.channel, 6);
        const ModuleMessage* note = Find(posted, NOTE_OPEN_VIDEO_RESULT, MSG_NOTIFY);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->GetInt(OpenVideoSlot::Result), c.result);
        // A final refusal must not also announce a wait, or the application would show a window as
        // reconnecting that nobody tries again.
        EXPECT_EQ(Find(posted, NOTE_WINDOW_RECONNECTING, MSG_NOTIFY), nullptr);
        EXPECT_FALSE(channel.isOpen);
        EXPECT_FALSE(m_module->HasSession(m_device, c.channel));
        EXPECT_FALSE(m_module->IsWaitingToReopen(m_device, c.channel));
        EXPECT_NE(OpenState(c.channel), 1);
        // Window 6's channel and the connection are shared by the rows, so the refusals are lifted
        // before the next one.
        channel.refuseOpen = false;
        m_connection->refuse = false;
    }
}

// An open needs a login handle. Without one the module parks the message, asks the login module
// for the device and says nothing about the window yet; the login's reply then brings the open
// back.
TEST_F(MonitorModule, ADeviceNotLoggedInIsLoggedInFirstWithTheMessageParked)
{
    SetLoggedIn(false);
    const auto posted = Open(0, 2);
    EXPECT_EQ(Find(posted, NOTE_OPEN_VIDEO_RESULT, MSG_NOTIFY), nullptr);
    const ModuleMessage* login = Find(posted, REQ_LOGIN_DEVICE, MSG_REQUEST);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->source, MODULE_MONITOR);
    EXPECT_EQ(login->destination, MODULE_LOGIN);
    EXPECT_EQ(login->GetInt(Slot::Device), m_device);
    // The request carries the key of the parked message. The reply is built from the request, and
    // through it the module finds the open again.
    EXPECT_NE(login->parkKey, 0);
    EXPECT_EQ(m_module->ParkedCount(), 1u);
    EXPECT_TRUE(m_connection->streams.empty());

    // The login's answer brings the parked message back, tells the application and opens the
    // window.
    SetLoggedIn(true);
    // The device is marked as logged in before the reply is delivered, because the open runs while
    // the reply is processed and needs the handle by then. The result 1 stands for a login that
    // worked.
    ModuleMessage reply;
    CProcessBase::MakeReply(*login, reply, 1);
    const auto answered = Deliver(reply);
    EXPECT_EQ(m_module->ParkedCount(), 0u);
    const ModuleMessage* note = Find(answered, NOTE_DEVICE_STATE, MSG_NOTIFY);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetInt(MonitorMdlSlot::LoginDevice), m_device);
    ASSERT_EQ(m_connection->streams.size(), 1u);
    EXPECT_EQ(m_connection->streams[0].channel, 0);
    const ModuleMessage* result = Find(answered, NOTE_OPEN_VIDEO_RESULT, MSG_NOTIFY);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetInt(OpenVideoSlot::Result), 0);
    EXPECT_EQ(result->GetInt(OpenVideoSlot::Window), 2);
}

// A window asked for while its device's login is under way (its handle may be set already) is
// held for that login and opened when it ends, with the channel it was last asked for; one
// stopped meanwhile, or whose camera or device was closed, stays closed, and so does one whose
// login failed, without asking for the login again.
TEST_F(MonitorModule, AWindowAskedForDuringItsDevicesLoginOpensWhenTheLoginEnds)
{
    // What happens between the open and the end of the login. Some cases withdraw the wish to see
    // the window, one changes the channel, and one lets the login itself fail.
    enum class Meanwhile { Nothing, AnotherChannel, WindowStopped, CameraClosed, DeviceClosed, LoginFails };
    const struct {
        const char* name;
        Meanwhile meanwhile;
        int opened; // the channel the window opens, -1 for none
    } cases[] = {
        {"nothing", Meanwhile::Nothing, 2},
        {"another channel asked for", Meanwhile::AnotherChannel, 3},
        {"window stopped", Meanwhile::WindowStopped, -1},
        {"camera closed", Meanwhile::CameraClosed, -1},
        {"device closed", Meanwhile::DeviceClosed, -1},
        {"login failed", Meanwhile::LoginFails, -1},
    };
    constexpr int kWindow = 4;
    CClientContext* context = CClientContext::Existing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLoggedIn(true);
        // The handle set by the line above stays, while the state says that the login is still
        // under way. A module that looked only at the handle would open the stream too early.
        context->SetDeviceLoginState(m_device, 1);
        // Each case counts its streams from zero. The sessions of the cases before it are closed
        // by then, so the entries are no longer needed.
        m_connection->streams.clear();
        std::vector<ModuleMessage> logins;
        // Opens a channel in the window and keeps the login request this causes, to be answered
        // later. An ASSERT in a lambda leaves only the lambda, so the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to end the test as well.
        auto ask = [&](int channel) {
            const auto posted = Open(channel, kWindow);
            const ModuleMessage* login = Find(posted, REQ_LOGIN_DEVICE, MSG_REQUEST);
            ASSERT_NE(login, nullptr);
            logins.push_back(*login);
        };
        ASSERT_NO_FATAL_FAILURE(ask(2));
        switch (c.meanwhile) {
        case Meanwhile::AnotherChannel:
            // The second open asks for a login of its own, so two requests are answered below.
            // Still only channel 3 may open, with a single stream: the first parked open has been
            // overtaken.
            ASSERT_NO_FATAL_FAILURE(ask(3));
            break;
        case Meanwhile::WindowStopped: {
            ModuleMessage stop = Message(REQ_CLOSE_WINDOW_VIDEO, MSG_REQUEST, 2);
            stop.SetInt(MonitorSlot::Window, kWindow);
            Deliver(stop);
            break;
        }
        case Meanwhile::CameraClosed:
            Deliver(Message(REQ_CLOSE_CAMERA_VIDEO, MSG_REQUEST, 2));
            break;
        case Meanwhile::DeviceClosed:
            Deliver(Message(REQ_CLOSE_DEVICE_VIDEO, MSG_REQUEST, 0));
            break;
        case Meanwhile::Nothing:
        case Meanwhile::LoginFails:
            break;
        }
        const bool fails = c.meanwhile == Meanwhile::LoginFails;
        // After a failed login the state stays 1. An open that was simply run again would find a
        // login under way and ask for another, which could go on without end; the check for a new
        // REQ_LOGIN_DEVICE below catches that.
        context->SetDeviceLoginState(m_device, fails ? 1 : 2);
        std::vector<ModuleMessage> answered;
        for (const ModuleMessage& login : logins) {
            ModuleMessage reply;
            CProcessBase::MakeReply(login, reply, fails ? PELK_ERR_DEVICE_OFFLINE : 1);
            for (const ModuleMessage& posted : Deliver(reply))
                answered.push_back(posted);
        }
        EXPECT_EQ(m_module->ParkedCount(), 0u);
        EXPECT_EQ(Find(answered, REQ_LOGIN_DEVICE, MSG_REQUEST), nullptr) << "no login is asked for again";
        const ModuleMessage* result = Find(answered, NOTE_OPEN_VIDEO_RESULT, MSG_NOTIFY);
        if (c.opened < 0) {
            EXPECT_TRUE(m_connection->streams.empty());
            // A withdrawn open, or one whose login failed, ends without a result notification for
            // the window.
            EXPECT_EQ(result, nullptr);
            EXPECT_FALSE(m_module->HasSession(m_device, 2));
            continue;
        }
        ASSERT_EQ(m_connection->streams.size(), 1u);
        EXPECT_EQ(m_connection->streams[0].channel, c.opened);
        EXPECT_EQ(m_connection->streams[0].window, kWnd + kWindow);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetInt(OpenVideoSlot::Result), 0);
        EXPECT_EQ(result->GetInt(OpenVideoSlot::Channel), c.opened);
        EXPECT_EQ(m_module->SessionWindow(m_device, c.opened), kWindow);
        // Ends the session so that the next case starts with a free window and no open channel.
        ModuleMessage stop = Message(REQ_CLOSE_WINDOW_VIDEO, MSG_REQUEST, c.opened);
        stop.SetInt(MonitorSlot::Window, kWindow);
        Deliver(stop);
    }
}

// The four ways to close differ in what they tell: the three requests get a reply with 0, the
// notification gets none, and only the close of the whole device raises hub events. The session,
// the decode channel, the stream and the open state end the same way in each.
TEST_F(MonitorModule, CloseRequestsEndTheSessionAndAnswer)
{
    const struct {
        int32_t code;
        bool events; // (2, 1) and (3, 1) for each closed channel
        bool reply;
    } cases[] = {{REQ_CLOSE_WINDOW_VIDEO, false, true},
                 {REQ_CLOSE_CAMERA_VIDEO, false, true},
                 {REQ_CLOSE_DEVICE_VIDEO, true, true},
                 {NOTE_CLOSE_DEVICE_SESSIONS, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Open(3, 5);
        Take();
        // Taken after the open, so the entry at streams - 1 is the stream of this round; its
        // handle must be the last one stopped.
        const std::size_t streams = m_connection->streams.size();
        ModuleMessage msg = Message(c.code, c.code == NOTE_CLOSE_DEVICE_SESSIONS ? MSG_NOTIFY : MSG_REQUEST, 3);
        // The window is set for each code, though only a window's close names one; that keeps the
        // rows alike.
        msg.SetInt(MonitorSlot::Window, 5);
        const auto posted = Deliver(msg);
        EXPECT_FALSE(m_module->HasSession(m_device, 3));
        EXPECT_FALSE(Channel(5).isOpen);
        EXPECT_EQ(m_connection->stopped.back(), m_connection->streams[streams - 1].handle);
        EXPECT_EQ(OpenState(3), 0);
        const ModuleMessage* reply = Find(posted, c.code, MSG_REPLY);
        ASSERT_EQ(reply != nullptr, c.reply);
        if (reply) {
            EXPECT_EQ(reply->result, 0);
        }
        const auto events = Take();
        if (c.events) {
            ASSERT_EQ(events.size(), 2u);
            // The first event names device, channel and window, here channel 3 in window 5; the
            // second, of type 3 and kind 1, follows it. The order is part of what is checked.
            EXPECT_EQ((std::vector<int>{events[0].type, events[0].kind, events[0].a, events[0].b, events[0].c}),
                      (std::vector<int>{2, 1, m_device, 3, 5}));
            EXPECT_EQ((std::vector<int>{events[1].type, events[1].kind}), (std::vector<int>{3, 1}));
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
}

TEST_F(MonitorModule, RequestsWithoutASessionFail)
{
    // 152, 153 and 164 find no session and fail; 154 always answers with success.
    const struct {
        int32_t code;
        int result;
    } cases[] = {{REQ_CLOSE_WINDOW_VIDEO, -1},
                 {REQ_CLOSE_CAMERA_VIDEO, -1},
                 {REQ_MONITOR_RESERVED, -1},
                 {REQ_CLOSE_DEVICE_VIDEO, 0},
                 {REQ_START_ALARM_RECORD, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto posted = Deliver(Message(c.code, MSG_REQUEST, 0));
        // Exactly one message, the reply: a request that fails for want of a session must not
        // start a login or send a notification.
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].direction, MSG_REPLY);
        EXPECT_EQ(posted[0].result, c.result);
    }
    // 164 fails even when the channel plays.
    Open(0, 1);
    const auto posted = Deliver(Message(REQ_MONITOR_RESERVED, MSG_REQUEST, 0));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].result, -1);
    // The failed request leaves the playing session as it was.
    EXPECT_TRUE(m_module->HasSession(m_device, 0));
}

// Sends each setting to the session of channel 1 in window 7 and checks what the decode channel
// received. Channel 2, which has no session, shows what happens when there is nothing to set.
TEST_F(MonitorModule, ChannelSettingsReachThePlayingChannel)
{
    Open(1, 7);
    CTestChannel& channel = Channel(7);

    auto sound = Deliver(Message(NOTE_SOUND_ON, MSG_NOTIFY, 1));
    EXPECT_TRUE(channel.sound);
    ASSERT_NE(Find(sound, NOTE_SOUND_SWITCHED, MSG_NOTIFY), nullptr);
    EXPECT_EQ(Find(sound, NOTE_SOUND_SWITCHED, MSG_NOTIFY)->GetInt(MediaResultSlot::Value), 1);
    sound = Deliver(Message(NOTE_SOUND_OFF, MSG_NOTIFY, 1));
    EXPECT_FALSE(channel.sound);
    ASSERT_NE(Find(sound, NOTE_SOUND_SWITCHED, MSG_NOTIFY), nullptr);
    EXPECT_EQ(Find(sound, NOTE_SOUND_SWITCHED, MSG_NOTIFY)->GetInt(MediaResultSlot::Value), 0);

    ModuleMessage colour = Message(NOTE_SET_COLOUR, MSG_NOTIFY, 1);
    colour.SetInt(MonitorSlot::Value1, 10);
    colour.SetInt(MonitorSlot::Value2, 20);
    // This message has only two value slots, so the third and fourth colour values travel in the
    // header fields parkKey and sequence. Here they are plain data: no message is parked and no
    // request is numbered.
    colour.parkKey = 30;
    colour.sequence = 40;
    const auto applied = Deliver(colour);
    EXPECT_EQ((std::vector<int>(channel.colours, channel.colours + 4)), (std::vector<int>{10, 20, 30, 40}));
    ASSERT_NE(Find(applied, NOTE_COLOUR_APPLIED, MSG_NOTIFY), nullptr);

    // Volume 0-10 onto the channel's 0-65535 and back as 1-10.
    const struct {
        // A level is limited to 0 to 10 and scaled to 65535 with the fraction cut: 5 gives 32767
        // out of 32767.5. Reading back cannot cut as well, since 32767 * 10 / 65535 is just below
        // 5 and must still come back as 5. Level 0 reads back as 1, the lowest step of a playing
        // channel.
        int level;
        uint16_t channelVolume;
        int readBack;
    } volumes[] = {{10, 65535, 10}, {0, 0, 1}, {5, 32767, 5}, {15, 65535, 10}, {-3, 0, 1}};
    for (const auto& v : volumes) {
        SCOPED_TRACE(v.level);
        ModuleMessage set = Message(NOTE_SET_VOLUME, MSG_NOTIFY, 1);
        set.SetInt(MonitorSlot::Value1, v.level);
        Deliver(set);
        EXPECT_EQ(channel.volume, v.channelVolume);
        const auto read = Deliver(Message(NOTE_GET_VOLUME, MSG_NOTIFY, 1));
        const ModuleMessage* note = Find(read, NOTE_VOLUME, MSG_NOTIFY);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->GetInt(MonitorMdlSlot::Volume), v.readBack);
    }
    // Without a session the volume reads 0 and nothing else is answered.
    const auto none = Deliver(Message(NOTE_GET_VOLUME, MSG_NOTIFY, 2));
    ASSERT_NE(Find(none, NOTE_VOLUME, MSG_NOTIFY), nullptr);
    // A playing channel reads at least 1, so 0 says that there is no session. The volume query is
    // answered in this case because its caller waits for a value.
    EXPECT_EQ(Find(none, NOTE_VOLUME, MSG_NOTIFY)->GetInt(MonitorMdlSlot::Volume), 0);
    EXPECT_TRUE(Deliver(Message(NOTE_SOUND_ON, MSG_NOTIFY, 2)).empty());
    EXPECT_TRUE(Deliver(Message(NOTE_SET_COLOUR, MSG_NOTIFY, 2)).empty());

    ModuleMessage region = Message(NOTE_DISPLAY_REGION, MSG_NOTIFY, 1);
    // Each corner packs two 32-bit numbers into one 64-bit value, here 200 in the upper half and
    // 100 in the lower. The module must pass both halves on unchanged, so the numbers all differ
    // and a swap would show.
    region.SetInt64(MonitorSlot::RegionFirst, (int64_t{200} << 32) | 100);
    region.SetInt64(MonitorSlot::RegionSecond, (int64_t{600} << 32) | 500);
    region.Area(MonitorSlot::Enable)[0] = 1;
    Deliver(region);
    EXPECT_EQ(channel.region[0], (int64_t{200} << 32) | 100);
    EXPECT_EQ(channel.region[1], (int64_t{600} << 32) | 500);
    EXPECT_EQ(channel.regionEnable, 1);
}

TEST_F(MonitorModule, RenderStatusReachesTheWindowsOfItsRange)
{
    // The windows lie at the edges of the ranges tested: inside, just before and just after an
    // end, and 319, the last window a caller can have.
    const int windows[] = {0, 4, 7, 8, 319};
    for (int i = 0; i < 5; ++i)
        Open(i, windows[i]);
    const struct {
        // The end is not part of the range: 4 to 8 reaches 4 and 7 but not 8. An end of -1 means
        // the first window alone, so 4 with -1 reaches only 4. A range that starts past the last
        // window, or ends before it starts, reaches nothing.
        int first, end;
        std::vector<int> reached;
    } cases[] = {
        {4, 8, {4, 7}},    {4, -1, {4}},
        {8, -1, {8}},      {-5, 1000, {0, 4, 7, 8, 319}}, // clamped to the windows that exist
        {319, 490, {319}}, {320, -1, {}},
        {9, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << ".." << c.end);
        // Clears what the opens and the case before left, so each list shows this message only.
        for (int w : windows)
            Channel(w).renderStatus.clear();
        Channel(CDecodeManager::kSparePort).renderStatus.clear();
        ModuleMessage msg = Message(NOTE_RENDER_STATUS, MSG_NOTIFY, 0);
        msg.SetInt(MonitorSlot::RenderFirst, c.first);
        msg.SetInt(MonitorSlot::RenderEnd, c.end);
        // The flag is a byte in which any non-zero value means on: 7 goes in and the channel must
        // get 1, once.
        msg.Area(MonitorSlot::RenderFlag)[0] = 7;
        Deliver(msg);
        std::vector<int> reached;
        for (int w : windows) {
            if (!Channel(w).renderStatus.empty()) {
                reached.push_back(w);
                EXPECT_EQ(Channel(w).renderStatus, (std::vector<int>{1}));
            }
        }
        EXPECT_EQ(reached, c.reached);
        // The spare channel used for captures lies outside the windows, so even the range up to
        // 1000 must stop short of it.
        EXPECT_TRUE(Channel(CDecodeManager::kSparePort).renderStatus.empty());
    }
}

TEST_F(MonitorModule, CaptureOfAPlayingChannelUsesItsWindowAndAnswersWhenAsked)
{
    Open(2, 3);
    // One block is needed before the capture, as the fake channel has no picture until a block
    // gives it a size.
    CStreamConnection::Send(m_connection->streams[0]);
    const QString path = m_base.Path() + QStringLiteral("/shots/a/b.bmp");
    ModuleMessage capture = Message(REQ_CAPTURE, MSG_REQUEST, 2);
    std::strcpy(reinterpret_cast<char*>(capture.Area(MonitorSlot::Path)), path.toUtf8().constData());
    auto posted = Deliver(capture);
    ASSERT_EQ(Channel(3).captures.size(), 1u);
    EXPECT_EQ(Channel(3).captures[0], path.toStdString());
    // The fake channel writes no file and makes no folder, so the folder exists only if the module
    // created it, with its parents, before asking for the picture.
    EXPECT_TRUE(QFileInfo(m_base.Path() + QStringLiteral("/shots/a")).isDir());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].direction, MSG_REPLY);
    EXPECT_EQ(posted[0].result, 0);
    // The capture borrows the running session and must not close it.
    EXPECT_TRUE(m_module->HasSession(m_device, 2));

    // A caller that named the file wants no answer; a failure that wants one gets -1.
    capture.SetInt(MonitorSlot::PathGiven, 1);
    EXPECT_TRUE(Deliver(capture).empty());
    // The failure is tried with PathGiven back at 0, since with 1 there would be no answer to look
    // at.
    Channel(3).captureWorks = false;
    capture.SetInt(MonitorSlot::PathGiven, 0);
    posted = Deliver(capture);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].result, -1);
}

TEST_F(MonitorModule, CaptureOfAChannelNotPlayingUsesTheSpareChannelAndLeavesNoSession)
{
    // The spare channel is opened for this capture alone, and its picture has to arrive while the
    // message is processed. Sending a block during the connect provides it; without one the width
    // stays 0 and the capture fails.
    m_connection->sendOnConnect = true;
    ModuleMessage capture = Message(REQ_CAPTURE, MSG_REQUEST, 1);
    std::strcpy(reinterpret_cast<char*>(capture.Area(MonitorSlot::Path)), "/tmp/never-written.bmp");
    const auto posted = Deliver(capture);
    CTestChannel& spare = Channel(CDecodeManager::kSparePort);
    ASSERT_EQ(spare.captures.size(), 1u);
    // One close and one stopped stream show that the borrowed channel was given back, ready for
    // the next capture.
    EXPECT_EQ(spare.closes, 1);
    EXPECT_FALSE(spare.isOpen);
    ASSERT_EQ(m_connection->streams.size(), 1u);
    EXPECT_EQ(m_connection->stopped, (std::vector<int>{m_connection->streams[0].handle}));
    EXPECT_EQ(m_module->SessionCount(), 0u);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].result, 0);
    // The spare channel is no window of the caller's: no picture size event.
    EXPECT_TRUE(Take().empty());

    // A device that refuses the stream: a failure answer, still no session.
    m_connection->refuse = true;
    // The same request again, now with a refused stream. A snapshot is not worth waiting for, so
    // it fails at once and no waiting session stays behind.
    const auto refused = Deliver(capture);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].result, -1);
    EXPECT_EQ(m_module->SessionCount(), 0u);
}

TEST_F(MonitorModule, CaptureOfADeviceNotLoggedInRunsAfterTheLogin)
{
    m_connection->sendOnConnect = true;
    SetLoggedIn(false);
    // Used for both cases: Deliver() takes it by constant reference, so parking does not change
    // this copy.
    ModuleMessage capture = Message(REQ_CAPTURE, MSG_REQUEST, 1);
    std::strcpy(reinterpret_cast<char*>(capture.Area(MonitorSlot::Path)), "/tmp/x.bmp");
    const struct {
        const char* name;
        bool loginWorks;
        int answer;
    } cases[] = {{"login works", true, 0}, {"login fails", false, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto posted = Deliver(capture);
        const ModuleMessage* login = Find(posted, REQ_LOGIN_DEVICE, MSG_REQUEST);
        ASSERT_NE(login, nullptr);
        SetLoggedIn(c.loginWorks);
        ModuleMessage reply;
        // The results 100 and -7 show that the module goes by the sign: a positive value counts as
        // a login, not just 1, and a negative one as a failure.
        CProcessBase::MakeReply(*login, reply, c.loginWorks ? 100 : -7);
        const auto answered = Deliver(reply);
        EXPECT_NE(Find(answered, NOTE_DEVICE_STATE, MSG_NOTIFY), nullptr);
        // A capture is a request whose caller waits for an answer, so a failed login has to answer
        // it with -1. A parked window open ends silently in the same situation.
        const ModuleMessage* answer = Find(answered, REQ_CAPTURE, MSG_REPLY);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->result, c.answer);
        EXPECT_EQ(answer->destination, MODULE_APP);
        EXPECT_EQ(m_module->SessionCount(), 0u);
        // Logged out again, so that the next case has to park its capture too.
        SetLoggedIn(false);
    }
}

namespace {

// A record disk with 8000 MB free and a leave space of 5000 MB, so that plan starts find a
// disk; the disk list and the system's free-space answer come back when it goes.
class PlanDisk
{
public:
    // Makes the checks for space and for a mounted disk answer without asking the system, then
    // gives the scheduler one disk. Plan recordings can start for as long as the object lives,
    // whatever the test machine's disks hold.
    explicit PlanDisk(const QString& root)
    {
        record_disk::SetSpaceQuery([](const QString&, uint64_t& freeBytes, uint64_t& totalBytes) {
            // The shift by 20 turns megabytes into bytes, so 8000 MB are free. That is 3000 MB
            // more than the leave space set below, which is why the disk counts as usable.
            freeBytes = totalBytes = uint64_t{8000} << 20;
            return true;
        });
        record_disk::SetMountCheck([](const QString&) { return true; }); // a disk is mounted there
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        // The scheduler's disk list and settings are guarded by this mutex, so they are changed
        // only while it is held.
        QMutexLocker lock(&scheduler->Mutex());
        scheduler->m_disks = {root.toStdString()};
        scheduler->m_leaveSpace = 5000;
    }
    ~PlanDisk()
    {
        record_disk::SetSpaceQuery({});
        record_disk::SetMountCheck({});
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        QMutexLocker lock(&scheduler->Mutex());
        scheduler->m_disks.clear();
    }
    // A copy would clear the disk list and the replaced checks when it is destroyed, while the
    // first object is still meant to hold them.
    PlanDisk(const PlanDisk&) = delete;
    PlanDisk& operator=(const PlanDisk&) = delete;
};

// Works on its own copy of the message, so one start request can serve for several folders. The
// folder and its ending zero must fit into the message's path area, as strcpy does not check the
// length.
ModuleMessage WithFolder(ModuleMessage msg, const std::string& folder)
{
    std::strcpy(reinterpret_cast<char*>(msg.Area(MonitorSlot::Path)), folder.c_str());
    return msg;
}

// One closed file as the application is told of it. A state of 1 means the recording goes on in
// another file, 0 that it ended; type 3 is a plan recording and 4 a manual one. The strings are
// copies and outlive the message.
struct FileNote {
    int state, window, type;
    std::string name, folder;
    int64_t start = 0, end = 0;
};

// Collects the reports of closed files in the order they were posted and skips other messages.
// Tests rely on that order when they expect the files of an old window before those of the new
// one.
std::vector<FileNote> FileNotes(const std::vector<ModuleMessage>& posted)
{
    std::vector<FileNote> notes;
    for (const ModuleMessage& m : posted) {
        if (m.code != NOTE_RECORD_FILE_CLOSED)
            continue;
        EXPECT_EQ(m.destination, MODULE_APP);
        notes.push_back({m.GetInt(RecordFileSlot::Reason), m.GetInt(RecordFileSlot::Window),
                         m.GetInt(RecordFileSlot::Type),
                         reinterpret_cast<const char*>(m.Area(RecordFileSlot::FileName)),
                         reinterpret_cast<const char*>(m.Area(RecordFileSlot::Folder)), m.GetInt(RecordFileSlot::Start),
                         m.GetInt(RecordFileSlot::End)});
    }
    return notes;
}

int ReplyResult(const std::vector<ModuleMessage>& posted, int32_t code)
{
    const ModuleMessage* reply = Find(posted, code, MSG_REPLY);
    // The -99 for a missing reply differs from each result the tests expect, so a request left
    // unanswered cannot pass for a failure with -1.
    return reply ? reply->result : -99;
}

} // namespace

TEST_F(MonitorModule, ManualRecordingStartsOnceStopsWithItsFileAndRefusesWhatCannotBeReported)
{
    const std::string folder = m_base.Path().toStdString() + "/rec";
    // The request is sent several times below, so it is built once; WithFolder() makes changed
    // copies and leaves it as it is.
    ModuleMessage start = WithFolder(Message(REQ_START_MANUAL_RECORD, MSG_REQUEST, 2), folder);
    EXPECT_EQ(ReplyResult(Deliver(start), REQ_START_MANUAL_RECORD), -1) << "no session";
    Open(2, 3);
    // A folder the file notification could not carry whole is refused, never cut.
    EXPECT_EQ(ReplyResult(Deliver(WithFolder(start, "/" + std::string(300, 'f'))), REQ_START_MANUAL_RECORD), -1);
    // The folder is refused before the decode channel is asked, so no recording runs whose file
    // could not be reported later.
    EXPECT_FALSE(Channel(3).dataRecording);

    // No file could be made there: told apart from every other refusal, so the folder is named.
    Channel(3).noDataFile = true;
    EXPECT_EQ(ReplyResult(Deliver(start), REQ_START_MANUAL_RECORD), CMonitorMdl::kNoRecordFile);
    // The failed start must not leave the channel marked as recording in the context.
    EXPECT_FALSE(CClientContext::Existing()->GetChannelRecording(QStringLiteral("%1:2").arg(m_device)));
    Channel(3).noDataFile = false;
    // The fake channel lists the path of the failed start too; the list is emptied so that the
    // next entry is the file that really starts.
    Channel(3).dataPaths.clear();

    EXPECT_EQ(ReplyResult(Deliver(start), REQ_START_MANUAL_RECORD), 0);
    ASSERT_EQ(Channel(3).dataPaths.size(), 1u);
    const QString path = QString::fromStdString(Channel(3).dataPaths[0]);
    // The folder below the chosen one is named by the window number plus one, so window 3 records
    // into "/4/".
    EXPECT_TRUE(path.startsWith(QString::fromStdString(folder) + QStringLiteral("/4/"))) << path.toStdString();
    EXPECT_TRUE(CClientContext::Existing()->GetChannelRecording(QStringLiteral("%1:2").arg(m_device)));
    EXPECT_EQ(m_module->IsRecording(m_device, 2), 1);
    EXPECT_EQ(ReplyResult(Deliver(start), REQ_START_MANUAL_RECORD), -1) << "a second start";
    EXPECT_TRUE(CClientContext::Existing()->GetChannelRecording(QStringLiteral("%1:2").arg(m_device)))
        << "the recording a second start met keeps its mark";

    const auto stopped = Deliver(Message(REQ_STOP_MANUAL_RECORD, MSG_REQUEST, 2));
    EXPECT_EQ(ReplyResult(stopped, REQ_STOP_MANUAL_RECORD), 0);
    EXPECT_FALSE(CClientContext::Existing()->GetChannelRecording(QStringLiteral("%1:2").arg(m_device)))
        << "the mark is off as the stop is answered, not only once its file's report is taken";
    const auto notes = FileNotes(stopped);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].state, 0);
    EXPECT_EQ(notes[0].window, 3);
    EXPECT_EQ(notes[0].type, 4);
    EXPECT_EQ(notes[0].folder, folder);
    // The report splits the path: the folder is the one the caller chose, without the "/4/" of the
    // window, and the name is the file name alone.
    EXPECT_EQ(QFileInfo(path).fileName().toStdString(), notes[0].name);
    EXPECT_EQ(m_module->IsRecording(m_device, 2), 0);
    EXPECT_EQ(ReplyResult(Deliver(Message(REQ_STOP_MANUAL_RECORD, MSG_REQUEST, 2)), REQ_STOP_MANUAL_RECORD), -1);
}

// A manual recording whose next file cannot be made at its cut ends there, unmarked, and the
// report of its last file says it ended.
TEST_F(MonitorModule, AManualRecordingThatCannotGoOnAfterItsCutEndsUnmarked)
{
    const std::string folder = m_base.Path().toStdString() + "/rec";
    Open(2, 3);
    ASSERT_EQ(ReplyResult(Deliver(WithFolder(Message(REQ_START_MANUAL_RECORD, MSG_REQUEST, 2), folder)),
                          REQ_START_MANUAL_RECORD),
              0);
    const QString key = QStringLiteral("%1:2").arg(m_device);
    ASSERT_TRUE(CClientContext::Existing()->GetChannelRecording(key));
    {
        // The fake channel writes nothing, so the test makes the file under the path the module
        // asked for and gives it the size at which CheckPackages() cuts.
        QFile big(QString::fromStdString(Channel(3).dataPaths.back()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(big).path()));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(CMonitorMdl::kMaxRecordFileBytes)); // sparse: nothing is written
    }
    // Set only now, after the start has worked, so the failure hits the file that the cut would
    // open next.
    Channel(3).noDataFile = true;
    m_module->CheckPackages();
    const auto notes = FileNotes(m_owner.Drain());
    // A cut normally reports state 1. No next file could be made here, so the same single report
    // has to say 0; a 1 would promise a file that does not come.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].state, 0) << "the recording ended";
    EXPECT_EQ(notes[0].type, 4);
    EXPECT_FALSE(CClientContext::Existing()->GetChannelRecording(key));
    EXPECT_EQ(m_module->IsRecording(m_device, 2), 0);
}

// A window's stop ends the operator's recording of the session it closes, reported and
// unmarked, whether or not the stop says the window records: that mark follows the start's
// answer, which a stop asked right after the Record click comes before. The stop of a window the
// channel has left since leaves the window that plays it playing and recording.
TEST_F(MonitorModule, AWindowsStopEndsTheRecordingOfTheSessionItClosesOnly)
{
    // The chosen folder does not matter to this test, so the base folder itself serves for each
    // start.
    const ModuleMessage start =
        WithFolder(Message(REQ_START_MANUAL_RECORD, MSG_REQUEST, 2), m_base.Path().toStdString());
    const QString key = QStringLiteral("%1:2").arg(m_device);
    // Builds the stop of a window, with the mark by which the application says whether it believes
    // the window is recording.
    auto stopOf = [this](int window, int marked) {
        ModuleMessage stop = Message(REQ_CLOSE_WINDOW_VIDEO, MSG_REQUEST, 2);
        stop.SetInt(MonitorSlot::Window, window);
        stop.SetInt(MonitorSlot::ManualRecord, marked);
        return stop;
    };
    // Tried with both values of the mark, which must make no difference: the module goes by the
    // recording that runs.
    for (const int marked : {0, 1}) {
        SCOPED_TRACE(marked);
        Open(2, 3);
        ASSERT_EQ(ReplyResult(Deliver(start), REQ_START_MANUAL_RECORD), 0);
        const auto posted = Deliver(stopOf(3, marked));
        EXPECT_EQ(ReplyResult(posted, REQ_CLOSE_WINDOW_VIDEO), 0);
        const auto notes = FileNotes(posted);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].state, 0) << "the recording ended";
        EXPECT_EQ(notes[0].type, 4);
        EXPECT_FALSE(CClientContext::Existing()->GetChannelRecording(key));
        EXPECT_FALSE(m_module->HasSession(m_device, 2));
    }

    Open(2, 3);
    // Moves channel 2 from window 3 to window 5, and the recording starts there. The stop of
    // window 3 sent below then names a window that no longer holds the channel.
    Open(2, 5);
    ASSERT_EQ(ReplyResult(Deliver(start), REQ_START_MANUAL_RECORD), 0);
    const auto posted = Deliver(stopOf(3, 0));
    EXPECT_EQ(ReplyResult(posted, REQ_CLOSE_WINDOW_VIDEO), 0) << "window 3 is freed";
    EXPECT_TRUE(FileNotes(posted).empty());
    EXPECT_EQ(m_module->SessionWindow(m_device, 2), 5);
    EXPECT_TRUE(Channel(5).isOpen);
    EXPECT_TRUE(Channel(5).dataRecording);
    EXPECT_TRUE(CClientContext::Existing()->GetChannelRecording(key));
    EXPECT_EQ(OpenState(2), 1);
    // The stop of the window that does play the channel ends the recording, with one report.
    EXPECT_EQ(FileNotes(Deliver(stopOf(5, 0))).size(), 1u);
    EXPECT_FALSE(m_module->HasSession(m_device, 2));
}

// The channel is opened in another window while both its recordings run: each file of the old
// window's channel is closed and reported as at a cut, and the recording goes on at once in a
// new file of the new window's channel, from the new stream's first block. When the device
// refuses the new stream the new files end there, reported too: every file made is told once.
TEST_F(MonitorModule, RecordingsGoOnWithoutAGapWhenTheirChannelMovesToAnotherWindow)
{
    const PlanDisk disk(m_base.Path());
    const std::string planFolder = m_base.Path().toStdString() + "/Records";
    const std::string manualFolder = m_base.Path().toStdString() + "/manual";
    // The first block comes while the connect is still running. New files opened only after the
    // connect returned would miss it, and recordedBlocks would fall behind blocks.
    m_connection->sendOnConnect = true;
    const struct {
        const char* name;
        // Each case has its own channel and windows, so the path lists of its fake channels start
        // empty and the files can be counted exactly.
        int channel, from, to;
        bool refused;
    } cases[] = {
        {"the new stream comes", 1, 4, 9, false},
        {"the device refuses the new stream", 2, 5, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QStringLiteral("%1:%2").arg(m_device).arg(c.channel);
        // The refusal of the second case is switched on only after its first open, which has to
        // work for there to be recordings to move.
        m_connection->refuse = false;
        Open(c.channel, c.from);
        ModuleMessage plan = WithFolder(Message(REQ_START_PLAN_RECORD, MSG_REQUEST, c.channel), planFolder);
        plan.SetInt(MonitorSlot::Window, c.from);
        ASSERT_EQ(ReplyResult(Deliver(plan), REQ_START_PLAN_RECORD), 0);
        ASSERT_EQ(
            ReplyResult(Deliver(WithFolder(Message(REQ_START_MANUAL_RECORD, MSG_REQUEST, c.channel), manualFolder)),
                        REQ_START_MANUAL_RECORD),
            0);
        CTestChannel& from = Channel(c.from);
        CTestChannel& to = Channel(c.to);

        m_connection->refuse = c.refused;
        m_connection->refusal = PELK_ERR_STREAM_FORMAT; // for good: the window does not wait
        // The move itself. Its messages hold the reports of the two files closed in the old window
        // and, when the new stream is refused, those of the files just begun in the new one.
        std::vector<FileNote> notes = FileNotes(Open(c.channel, c.to));
        EXPECT_FALSE(from.dataRecording) << "the player's file of the old window is closed";
        EXPECT_FALSE(from.recording) << "the writer of the old window is closed";
        ASSERT_EQ(to.dataPaths.size(), 1u);
        ASSERT_EQ(to.recordPaths.size(), 1u);
        // The new files still lie under the folder of the window the recordings were started for:
        // after the move from window 4 to 9 they go to "/5/", not "/10/".
        const std::string window = "/" + std::to_string(c.from + 1) + "/";
        EXPECT_NE(to.dataPaths[0].find(manualFolder + window), std::string::npos) << to.dataPaths[0];
        EXPECT_NE(to.recordPaths[0].find(planFolder + window), std::string::npos) << to.recordPaths[0];
        ASSERT_GE(notes.size(), 2u);
        // The first two reports are the old window's files. They carry its number and state 1 even
        // when the new stream is refused afterwards, because the recordings had gone on into new
        // files by then.
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(notes[i].state, 1) << "the recording went on, as at a cut";
            EXPECT_EQ(notes[i].window, c.from);
        }
        if (!c.refused) {
            EXPECT_EQ(notes.size(), 2u);
            EXPECT_EQ(to.recordedBlocks, to.blocks) << "both recorded the new stream from its first block";
            EXPECT_GT(to.blocks, 0);
            EXPECT_TRUE(CClientContext::Existing()->GetChannelRecording(key));
            EXPECT_EQ(m_module->IsRecording(m_device, c.channel), 1);
            ModuleMessage stop = Message(REQ_CLOSE_WINDOW_VIDEO, MSG_REQUEST, c.channel);
            stop.SetInt(MonitorSlot::Window, c.to);
            // Closing the new window ends both recordings, so these reports have state 0. They are
            // added to notes for the count of files below.
            for (const FileNote& note : FileNotes(Deliver(stop))) {
                EXPECT_EQ(note.state, 0);
                notes.push_back(note);
            }
        } else {
            EXPECT_FALSE(m_module->HasSession(m_device, c.channel));
            EXPECT_FALSE(to.dataRecording);
            EXPECT_FALSE(to.recording);
            for (std::size_t i = 2; i < notes.size(); ++i)
                EXPECT_EQ(notes[i].state, 0) << "the new files ended with the refused stream";
        }
        EXPECT_FALSE(CClientContext::Existing()->GetChannelRecording(key));

        // Every file made, in either window, is reported once, with its own type.
        std::multiset<std::pair<std::string, int>> made, told;
        // Multisets are compared so that a file reported twice, or not at all, shows as a
        // difference. Each case makes four files: two in the old window and two in the new one,
        // one of each type.
        for (const CTestChannel* channel : {&from, &to}) {
            for (const std::string& path : channel->dataPaths)
                made.insert({QFileInfo(QString::fromStdString(path)).fileName().toStdString(), 4});
            for (const std::string& path : channel->recordPaths)
                made.insert({QFileInfo(QString::fromStdString(path)).fileName().toStdString(), 3});
        }
        for (const FileNote& note : notes)
            told.insert({note.name, note.type});
        EXPECT_EQ(told, made);
    }
}

TEST_F(MonitorModule, PlanRecordingNeedsADiskMovesBetweenWindowsAndReportsEveryFile)
{
    const std::string folder = m_base.Path().toStdString() + "/Records";
    ModuleMessage start = WithFolder(Message(REQ_START_PLAN_RECORD, MSG_REQUEST, 1), folder);
    start.SetInt(MonitorSlot::Window, 5);
    Open(1, 5);
    Take();
    // No record disk: refused at once, the module thread never waits for one.
    EXPECT_EQ(ReplyResult(Deliver(start), REQ_START_PLAN_RECORD), -1);

    const PlanDisk disk(m_base.Path());
    {
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        QMutexLocker lock(&scheduler->Mutex());
        // The default package time, whatever the settings the library loaded gave.
        scheduler->m_packageTime = 0;
    }
    struct Restore {
        // Puts the real clock back however the test ends; a failed ASSERT returns early and would
        // otherwise leave the shifted clock to later tests.
        ~Restore() { CRealSession::SetClock({}); }
    } restore;
    EXPECT_EQ(ReplyResult(Deliver(WithFolder(start, "/" + std::string(300, 'p'))), REQ_START_PLAN_RECORD), -1);

    EXPECT_EQ(ReplyResult(Deliver(start), REQ_START_PLAN_RECORD), 0);
    EXPECT_EQ(m_module->IsRecording(m_device, 1), 1);
    auto events = Take();
    // "Start Record" once the recording started.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [&](const Event& e) {
                                return e.type == 1 && e.kind == 13 && e.a == m_device && e.b == 1 && e.c == 5;
                            }),
              1);
    // The same window again is refused, while another window, tried next, moves the recording.
    EXPECT_EQ(ReplyResult(Deliver(start), REQ_START_PLAN_RECORD), -1) << "already recording for window 5";

    // Moved to window 7: the file of window 5 is reported, the next one lies under window 8.
    start.SetInt(MonitorSlot::Window, 7);
    // Only the recording changes its window number; the channel goes on playing in window 5. That
    // is why the new file is still asked of Channel(5), although its folder is that of window 7.
    auto posted = Deliver(start);
    EXPECT_EQ(ReplyResult(posted, REQ_START_PLAN_RECORD), 0);
    auto notes = FileNotes(posted);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].window, 5);
    // State 0, not 1: for window 5 the recording is over, and the file for window 7 counts as a
    // new one.
    EXPECT_EQ(notes[0].state, 0);
    ASSERT_EQ(Channel(5).recordPaths.size(), 2u);
    EXPECT_NE(Channel(5).recordPaths[1].find("/Records/8/"), std::string::npos) << Channel(5).recordPaths[1];

    // A file that reached 1.5 GiB is cut (its AVI offsets are 32-bit), and so is one that
    // reached the package time (3 minutes for 0); each time the recording goes on at once.
    m_module->CheckPackages();
    EXPECT_TRUE(FileNotes(m_owner.Drain()).empty()) << "neither size nor time reached";
    {
        QFile big(QString::fromStdString(Channel(5).recordPaths.back()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(big).path()));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(CMonitorMdl::kMaxRecordFileBytes)); // sparse: nothing is written
    }
    m_module->CheckPackages();
    notes = FileNotes(m_owner.Drain());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].state, 1);
    EXPECT_EQ(notes[0].window, 7);
    EXPECT_EQ(Channel(5).recordPaths.size(), 3u);
    // Moves the clock forward by 180 seconds, exactly the package time. The current file was begun
    // on the real clock a moment ago, so it has now reached its limit without any waiting.
    CRealSession::SetClock([] { return QDateTime::currentSecsSinceEpoch() + 3 * 60; });
    m_module->CheckPackages();
    posted = m_owner.Drain();
    notes = FileNotes(posted);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].state, 1);
    EXPECT_EQ(notes[0].window, 7);
    // The four files are the start, the move to window 7, the cut by size and the cut by time.
    EXPECT_EQ(Channel(5).recordPaths.size(), 4u);
    EXPECT_NE(Channel(5).recordPaths[2], Channel(5).recordPaths[3]) << "a new file each time";
    EXPECT_TRUE(Channel(5).recording);

    Take();
    posted = Deliver(Message(REQ_STOP_PLAN_RECORD, MSG_REQUEST, 1));
    EXPECT_EQ(ReplyResult(posted, REQ_STOP_PLAN_RECORD), 0);
    notes = FileNotes(posted);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].state, 0);
    events = Take();
    // A stop is reported as kind 14 with -1 in place of the window, unlike the start, which is
    // kind 13 and names it.
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const Event& e) {
        return e.type == 1 && e.kind == 14 && e.a == m_device && e.b == 1 && e.c == -1;
    }));
    EXPECT_EQ(ReplyResult(Deliver(Message(REQ_STOP_PLAN_RECORD, MSG_REQUEST, 1)), REQ_STOP_PLAN_RECORD), -1);

    // 161 stops every plan recording, each with its file.
    start.SetInt(MonitorSlot::Window, 5);
    Deliver(start);
    Open(2, 6);
    // A copy of the start with another channel and window, so that two sessions record when
    // everything is stopped at once.
    ModuleMessage second = start;
    second.SetInt(Slot::Channel, 2);
    second.SetInt(MonitorSlot::Window, 6);
    Deliver(second);
    Take();
    posted = Deliver(Message(REQ_STOP_ALL_PLAN_RECORDS, MSG_REQUEST, 0));
    // This request answers with 1 where a single stop answers with 0. It is not the number of
    // recordings stopped, which is two here.
    EXPECT_EQ(ReplyResult(posted, REQ_STOP_ALL_PLAN_RECORDS), 1);
    EXPECT_EQ(FileNotes(posted).size(), 2u);
    EXPECT_EQ(m_module->IsRecording(m_device, 1) + m_module->IsRecording(m_device, 2), 0);
    // Each stop is reported as a single one is: the caller logs a "Stop Record" for every
    // "Start Record" (a full disk stops them all this way).
    events = Take();
    for (int channel : {1, 2}) {
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [&](const Event& e) {
                                    return e.type == 1 && e.kind == 14 && e.a == m_device && e.b == channel
                                        && e.c == -1;
                                }),
                  1)
            << "channel " << channel;
    }
}

// A plan recording and a manual one of the same channel, as the index files them: the plan's
// as regular, the manual one as manual, each with a tag beside its file while it records that
// says whom it belongs to.
TEST_F(MonitorModule, PlanAndManualRecordingsAreReportedAndTaggedWithTheirOwnType)
{
    const std::string folder = m_base.Path().toStdString() + "/Records";
    const PlanDisk disk(m_base.Path());
    Open(1, 5);
    ModuleMessage plan = WithFolder(Message(REQ_START_PLAN_RECORD, MSG_REQUEST, 1), folder);
    plan.SetInt(MonitorSlot::Window, 5);
    ASSERT_EQ(ReplyResult(Deliver(plan), REQ_START_PLAN_RECORD), 0);
    const std::string manualFolder = m_base.Path().toStdString() + "/manual";
    ASSERT_EQ(ReplyResult(Deliver(WithFolder(Message(REQ_START_MANUAL_RECORD, MSG_REQUEST, 1), manualFolder)),
                          REQ_START_MANUAL_RECORD),
              0);

    struct Case {
        std::string path;
        int type;
    };
    ASSERT_EQ(Channel(5).recordPaths.size(), 1u);
    ASSERT_EQ(Channel(5).dataPaths.size(), 1u);
    const Case cases[] = {{Channel(5).recordPaths[0], 3}, {Channel(5).dataPaths[0], 4}};
    for (const Case& c : cases) {
        // Read while both recordings run, since the tag lies beside a file that is being recorded.
        // The fake channel makes no files, so the tag has to come from the module itself.
        record_file_tag::Tag tag;
        ASSERT_TRUE(record_file_tag::Read(QString::fromStdString(c.path), tag)) << c.path;
        EXPECT_EQ((std::vector<int>{tag.device, tag.channel, tag.type}), (std::vector<int>{m_device, 1, c.type}))
            << c.path;
    }

    // The plan recording is stopped first and alone; the single report shows that the manual one
    // on the same channel goes on until its own stop.
    auto notes = FileNotes(Deliver(Message(REQ_STOP_PLAN_RECORD, MSG_REQUEST, 1)));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].type, 3) << "regular, not manual";
    notes = FileNotes(Deliver(Message(REQ_STOP_MANUAL_RECORD, MSG_REQUEST, 1)));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].type, 4);
}

namespace {

// Runs every due try of the waiting windows as the module's thread would, and returns what
// the module posted.
std::vector<ModuleMessage> RunDueTries(CMonitorMdl& module, CRecordingOwner& owner)
{
    // Whatever the pause, a try asked for now is due.
    module.CheckReopens(CMonitorMdl::SteadyMs() + CMonitorMdl::kLongestReopenPauseMs);
    // A check may bring up more than one try, and processing a message may queue others, so the
    // loop runs until ProcessOneMessage() no longer returns 0.
    while (module.ProcessOneMessage() == 0) {}
    return owner.Drain();
}

} // namespace

// A file ends with the last picture that reached it, not when its end was noticed: a device
// that stopped answering is noticed seconds after its last picture, a camera may send nothing
// for a minute (or the program stood frozen), and the index must not claim pictures that are
// not in the file.
TEST_F(MonitorModule, ARecordingEndsWithItsLastPictureNotWhenItsEndIsNoticed)
{
    // The test's own time, moved by hand so that start and end can be compared to the second. It
    // is atomic because the clock function may be called from another thread.
    std::atomic<int64_t> now{1800000000};
    CRealSession::SetClock([&now] { return now.load(); });
    struct Restore {
        // The clock function refers to the local variable now. This object is declared after it
        // and destroyed before it, so the function is gone by the time the variable is, and before
        // TearDown() closes the module.
        ~Restore() { CRealSession::SetClock({}); }
    } restore;
    const PlanDisk disk(m_base.Path());
    Open(1, 5);
    ModuleMessage plan =
        WithFolder(Message(REQ_START_PLAN_RECORD, MSG_REQUEST, 1), m_base.Path().toStdString() + "/Records");
    plan.SetInt(MonitorSlot::Window, 5);
    const ModuleMessage manual =
        WithFolder(Message(REQ_START_MANUAL_RECORD, MSG_REQUEST, 1), m_base.Path().toStdString() + "/manual");
    ASSERT_EQ(ReplyResult(Deliver(plan), REQ_START_PLAN_RECORD), 0);
    ASSERT_EQ(ReplyResult(Deliver(manual), REQ_START_MANUAL_RECORD), 0);
    const int64_t started = now.load();
    ASSERT_FALSE(m_connection->streams.empty());
    // Five pictures arrive at seconds 0 to 4 after the start. The clock moves on after each one,
    // so it stands at second 5 when the loop ends.
    for (int second = 0; second < 5; ++second) {
        CStreamConnection::Send(m_connection->streams.back());
        ++now;
    }
    // One second back from the clock, which is the time of the fifth picture: 1800000004 for a
    // start at 1800000000. The stop comes at 1800000065, and an end taken from the clock would
    // claim 61 seconds without a picture.
    const int64_t lastPicture = now.load() - 1;
    // Nothing comes for 60 s; then the stop arrives (the device's loss noticed, the plan's end).
    now += 60;
    std::vector<FileNote> notes = FileNotes(Deliver(Message(REQ_STOP_MANUAL_RECORD, MSG_REQUEST, 1)));
    // The start message is reused as the stop by changing its code; device and channel stay the
    // same.
    plan.code = REQ_STOP_PLAN_RECORD;
    for (const FileNote& note : FileNotes(Deliver(plan)))
        notes.push_back(note);
    ASSERT_EQ(notes.size(), 2u);
    for (const FileNote& note : notes) {
        SCOPED_TRACE(note.type);
        EXPECT_EQ(note.start, started);
        EXPECT_EQ(note.end, lastPicture);
    }

    // A file no picture reached ends where it began.
    ASSERT_EQ(ReplyResult(Deliver(manual), REQ_START_MANUAL_RECORD), 0);
    // The second manual file starts at 1800000065 and is stopped 30 seconds later without a block.
    // Its end must be its own start, not the last picture of the file before it.
    now += 30;
    notes = FileNotes(Deliver(Message(REQ_STOP_MANUAL_RECORD, MSG_REQUEST, 1)));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].end, notes[0].start);
    EXPECT_EQ(notes[0].start, now.load() - 30);
}

TEST(MonitorModuleReopen, PausesGrowFromFiveToThirtySeconds)
{
    const struct {
        // The pause doubles from 5000 ms with each failure and stops at 30000: the fourth would be
        // 40000. A count of 1000 must give the limit too and not overflow, and 0 is treated like
        // the first failure.
        int failures, ms;
    } cases[] = {{1, 5000}, {2, 10000}, {3, 20000}, {4, 30000}, {5, 30000}, {1000, 30000}, {0, 5000}};
    for (const auto& c : cases)
        EXPECT_EQ(CMonitorMdl::ReopenPauseMs(c.failures), c.ms) << c.failures;
}

// The device is logged in but its stream server does not answer (restarting, say): the window
// waits instead of staying dark for good, is tried again, and once it plays the plan recording
// asked for meanwhile goes on in a new file under the window's folder.
TEST_F(MonitorModule, AStreamTheDeviceCannotGiveNowIsTriedAgainWithItsPlanRecording)
{
    const PlanDisk disk(m_base.Path());
    const std::string folder = m_base.Path().toStdString() + "/Records";
    m_connection->refuse = true;
    // This reason may pass, so the module keeps the window waiting instead of answering the open
    // with a failure.
    m_connection->refusal = PELK_ERR_STREAM_UNREACHABLE;
    auto posted = Open(2, 6, 1);
    EXPECT_EQ(Find(posted, NOTE_OPEN_VIDEO_RESULT, MSG_NOTIFY), nullptr) << "no refusal: the window waits";
    const ModuleMessage* waits = Find(posted, NOTE_WINDOW_RECONNECTING, MSG_NOTIFY);
    ASSERT_NE(waits, nullptr);
    EXPECT_EQ(waits->destination, MODULE_APP);
    // The notification uses the slots of an open's result. Result holds the reason, and Retry is 0
    // because the try that failed was the caller's own open.
    EXPECT_EQ((std::vector<int>{waits->GetInt(OpenVideoSlot::Result), waits->GetInt(OpenVideoSlot::Window),
                                waits->GetInt(OpenVideoSlot::Channel), waits->GetInt(OpenVideoSlot::Device),
                                waits->GetInt(OpenVideoSlot::Stream), waits->GetInt(OpenVideoSlot::Retry)}),
              (std::vector<int>{PELK_ERR_STREAM_UNREACHABLE, 6, 2, m_device, 1, 0}));
    EXPECT_TRUE(m_module->IsWaitingToReopen(m_device, 2));
    EXPECT_FALSE(Channel(6).isOpen);

    // The plan check asks for the recording while the window waits: nothing is written yet.
    ModuleMessage plan = WithFolder(Message(REQ_START_PLAN_RECORD, MSG_REQUEST, 2), folder);
    plan.SetInt(MonitorSlot::Window, 6);
    // The answer is -1 since nothing records yet, but the module remembers the wish with its
    // folder and window; the file appears as soon as the window plays, further down.
    EXPECT_EQ(ReplyResult(Deliver(plan), REQ_START_PLAN_RECORD), -1);
    EXPECT_TRUE(Channel(6).recordPaths.empty());
    // A snapshot of the waiting channel has no picture and leaves the wait alone.
    EXPECT_EQ(ReplyResult(Deliver(WithFolder(Message(REQ_CAPTURE, MSG_REQUEST, 2), folder + "/shot.bmp")), REQ_CAPTURE),
              -1);
    EXPECT_TRUE(m_module->IsWaitingToReopen(m_device, 2));

    // Still unreachable: told again, as the module's own try.
    const std::size_t tries = m_connection->streams.size();
    // Makes the next try without waiting out the pause. The connection still refuses it, so the
    // wait is announced again.
    posted = RunDueTries(*m_module, m_owner);
    waits = Find(posted, NOTE_WINDOW_RECONNECTING, MSG_NOTIFY);
    ASSERT_NE(waits, nullptr);
    EXPECT_EQ(waits->GetInt(OpenVideoSlot::Retry), 1);
    EXPECT_EQ(m_connection->streams.size(), tries) << "refused, nothing started";

    // Back: the window plays again, reported as the module's try, and records.
    m_connection->refuse = false;
    posted = RunDueTries(*m_module, m_owner);
    const ModuleMessage* opened = Find(posted, NOTE_OPEN_VIDEO_RESULT, MSG_NOTIFY);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ((std::vector<int>{opened->GetInt(OpenVideoSlot::Result), opened->GetInt(OpenVideoSlot::Window),
                                opened->GetInt(OpenVideoSlot::Channel), opened->GetInt(OpenVideoSlot::Stream),
                                opened->GetInt(OpenVideoSlot::Retry)}),
              (std::vector<int>{0, 6, 2, 1, 1}));
    ASSERT_EQ(m_connection->streams.size(), tries + 1);
    // The wait has kept the window handle and the stream number of the first open, as the module's
    // own try has no message from the caller to take them from.
    EXPECT_EQ(m_connection->streams.back().window, kWnd + 6) << "into the window it was asked for";
    EXPECT_EQ(m_connection->streams.back().stream, 1);
    EXPECT_TRUE(Channel(6).isOpen);
    EXPECT_FALSE(m_module->IsWaitingToReopen(m_device, 2));
    EXPECT_EQ(OpenState(2), 1);
    ASSERT_EQ(Channel(6).recordPaths.size(), 1u);
    // Window 6 gives the folder "/7/", the same as if the recording had been started while the
    // window played.
    EXPECT_NE(Channel(6).recordPaths[0].find("/Records/7/"), std::string::npos) << Channel(6).recordPaths[0];
    EXPECT_EQ(m_module->IsRecording(m_device, 2), 1);
    EXPECT_TRUE(RunDueTries(*m_module, m_owner).empty()) << "nothing waits any more";
}

// What ends a wait: the window's stop, another channel opened in the window, the device's close
// (which reports the window closed like a playing one), a refusal for good at a later try, and
// a plan recording stopped meanwhile is not started when the window plays.
TEST_F(MonitorModule, AWaitEndsWithItsWindowsStopItsDevicesCloseOrAFinalRefusal)
{
    const PlanDisk disk(m_base.Path());
    // Brings a channel into the waiting state: its open fails with a reason that may pass. The
    // refusal is then lifted, so a try that was still made would succeed and post a result; an
    // empty RunDueTries() therefore proves that the wait is over.
    const auto wait = [&](int channel, int window) {
        m_connection->refuse = true;
        m_connection->refusal = PELK_ERR_TIMEOUT;
        Open(channel, window);
        m_connection->refuse = false;
        Take();
        ASSERT_TRUE(m_module->IsWaitingToReopen(m_device, channel));
    };
    {
        SCOPED_TRACE("stopped");
        wait(1, 4);
        ModuleMessage stop = Message(REQ_CLOSE_WINDOW_VIDEO, MSG_REQUEST, 1);
        stop.SetInt(MonitorSlot::Window, 4);
        EXPECT_EQ(ReplyResult(Deliver(stop), REQ_CLOSE_WINDOW_VIDEO), 0);
        EXPECT_FALSE(m_module->HasSession(m_device, 1));
        EXPECT_TRUE(RunDueTries(*m_module, m_owner).empty());
    }
    {
        SCOPED_TRACE("another channel in the window");
        wait(1, 4);
        // Window 4 can show only one channel. Opening channel 3 there ends the wait of channel 1,
        // which would otherwise take the window back at its next try.
        Open(3, 4);
        EXPECT_FALSE(m_module->HasSession(m_device, 1));
        EXPECT_TRUE(RunDueTries(*m_module, m_owner).empty());
        EXPECT_EQ(m_module->SessionWindow(m_device, 3), 4);
        ModuleMessage stop = Message(REQ_CLOSE_WINDOW_VIDEO, MSG_REQUEST, 3);
        stop.SetInt(MonitorSlot::Window, 4);
        Deliver(stop);
    }
    {
        SCOPED_TRACE("the device closed");
        wait(1, 4);
        Deliver(Message(REQ_CLOSE_DEVICE_VIDEO, MSG_REQUEST, 0));
        EXPECT_FALSE(m_module->HasSession(m_device, 1));
        const auto events = Take();
        // The waiting window has no stream to close, yet the same two events come as for a playing
        // one, so the caller can clear the window.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ((std::vector<int>{events[0].type, events[0].kind, events[0].a, events[0].b, events[0].c}),
                  (std::vector<int>{2, 1, m_device, 1, 4}));
        EXPECT_EQ((std::vector<int>{events[1].type, events[1].kind, events[1].c}), (std::vector<int>{3, 1, 4}));
        EXPECT_TRUE(RunDueTries(*m_module, m_owner).empty());
    }
    {
        SCOPED_TRACE("refused for good at a later try");
        wait(1, 4);
        // Refused again, now for a reason that a later try cannot change. The module's own try
        // then ends the wait and reports the refusal as a result with Retry 1.
        m_connection->refuse = true;
        m_connection->refusal = PELK_ERR_STREAM_FORMAT;
        const auto posted = RunDueTries(*m_module, m_owner);
        m_connection->refuse = false;
        const ModuleMessage* refused = Find(posted, NOTE_OPEN_VIDEO_RESULT, MSG_NOTIFY);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->GetInt(OpenVideoSlot::Result), PELK_ERR_STREAM_FORMAT);
        EXPECT_EQ(refused->GetInt(OpenVideoSlot::Retry), 1);
        EXPECT_FALSE(m_module->HasSession(m_device, 1));
    }
    {
        SCOPED_TRACE("plan recording stopped while it waited");
        wait(1, 4);
        ModuleMessage plan = WithFolder(Message(REQ_START_PLAN_RECORD, MSG_REQUEST, 1), m_base.Path().toStdString());
        plan.SetInt(MonitorSlot::Window, 4);
        Deliver(plan);
        // The start before it was only remembered, as the window waits. The stop must forget it,
        // or the recording would begin when the window plays.
        Deliver(Message(REQ_STOP_PLAN_RECORD, MSG_REQUEST, 1));
        ASSERT_NE(Find(RunDueTries(*m_module, m_owner), NOTE_OPEN_VIDEO_RESULT, MSG_NOTIFY), nullptr);
        EXPECT_TRUE(Channel(4).isOpen);
        EXPECT_TRUE(Channel(4).recordPaths.empty());
    }
    {
        SCOPED_TRACE("the device not logged in");
        SetLoggedIn(false);
        m_connection->refuse = true;
        m_connection->refusal = PELK_ERR_TIMEOUT;
        // The case before leaves channel 1 playing in window 4; it is closed here so that only the
        // waiting channel 2 is left.
        ModuleMessage stop = Message(REQ_CLOSE_WINDOW_VIDEO, MSG_REQUEST, 1);
        stop.SetInt(MonitorSlot::Window, 4);
        Deliver(stop);
        SetLoggedIn(true);
        // The open is made with the device logged in, so that the stream is asked for and the
        // window waits. Logged out, the open would be parked for a login instead.
        Open(2, 5);
        SetLoggedIn(false);
        ASSERT_TRUE(m_module->IsWaitingToReopen(m_device, 2));
        const std::size_t tries = m_connection->streams.size();
        // The connection would accept a stream again, so an unchanged count shows that the missing
        // login stopped the try and not another refusal.
        m_connection->refuse = false;
        // The device's loss ends the wait: the window is reopened when the device is back.
        EXPECT_TRUE(RunDueTries(*m_module, m_owner).empty());
        EXPECT_EQ(m_connection->streams.size(), tries);
        EXPECT_FALSE(m_module->HasSession(m_device, 2));
        SetLoggedIn(true);
    }
}
