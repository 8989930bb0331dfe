// The configure module's requests other than the id table, against the simulated device: bit
// rates, PTZ with the preset store, fish-eye mode, restore defaults by vendor, the
// digital-channel exports on the caller's thread, and requests parked for a login.
#include "ConfigureFixture.h"

#include "base/core/CMessageHub.h"
#include "devices/CPtzPresetStore.h"
#include "devices/ISocketInterFace.h"

#include "Varnel.h"

#include <QThread>

#include <atomic>
#include <thread>

namespace {

// Helpers shared by the tests below and by the fixtures derived from it. Stored presets and cruise
// points come from the client's own store, LastPtz from the simulator, so a test can compare what
// the client keeps with what reached the device.
class ConfigureModule : public ConfigureFixture
{
protected:
    // Everything posted before has been handled once this returns: the module answers in order.
    void Sync()
    {
        // The read goes to the fixture's device whichever device the test has posted to. That is
        // enough, because the order is kept by the module and not by each device.
        int32_t scratch = 0;
        ASSERT_EQ(Read(0, 12, &scratch, 4), 0);
    }
    // Which slot names the target depends on the request: a cruise travels in Value1, a preset to
    // set, call or remove in Number, and the preset of a cruise point in Preset. For a move, a
    // Value2 of 1 makes it a stop. The device slot stays empty here, and Post then fills in the
    // fixture's device.
    ModuleMessage Ptz(int code, int command, int value1 = 0, int preset = 0, int number = 0, int value2 = 0)
    {
        ModuleMessage msg;
        msg.code = code;
        // The preset helpers look up the store under channel 1, so this number and theirs have to
        // change together.
        msg.SetInt(Slot::Channel, 1);
        msg.SetInt(PtzSlot::Command, command);
        msg.SetInt(PtzSlot::Value1, value1);
        msg.SetInt(PtzSlot::Preset, preset);
        msg.SetInt(PtzSlot::Number, number);
        msg.SetInt(PtzSlot::Value2, value2);
        return msg;
    }
    std::vector<int> StoredPresets()
    {
        std::vector<int> numbers;
        for (const PtzPreset& p :
             CClientContext::Existing()->PtzPresets().Presets(CPtzPresetStore::ChannelKey(m_device, 1)))
            numbers.push_back(p.presetNo);
        return numbers;
    }
    std::vector<PtzPreset> CruisePoints(int cruise)
    {
        return CClientContext::Existing()->PtzPresets().CruisePoints(CPtzPresetStore::ChannelKey(m_device, 1), cruise);
    }
    // The words of the simulator's last PTZ command. The tests use word 1 as the running number of
    // commands, word 2 as the channel, word 3 as the command and word 4 as its first value.
    QStringList LastPtz() { return m_sim.Control(QStringLiteral("ptz")).split(QLatin1Char(' ')); }
};

// A connection of another vendor that answers every login and counts configuration writes.
class OtherVendor : public ISocketInterFace
{
public:
    // Atomic because a write may be counted on another thread than the test's, which reads the
    // number.
    std::atomic<int> writes{0};
    int ConnectDevice(Pelk_DeviceInfo&, Pelk_DeviceInfo& out) override
    {
        // The login is granted through the result in the out record. The 9 is just a handle, which
        // none of the methods here looks at.
        out.loginResult = 1;
        return 9;
    }
    bool DisconnectDevice(int) override { return true; }
    int ConnectChanel(int, int, int, void*, StreamDataCallback, void*) override { return 0; }
    bool DisconnectChanel(int, int, int) override { return true; }
    bool MakeKeyFrame(int, int, int) override { return true; }
    // Answers success, so a write that was let through would show twice: in the counter and in the
    // result the caller gets.
    int SetDevConfig(int, int, int, int, const void*, int, bool) override
    {
        ++writes;
        return 1;
    }
    int RebootDevice(int) override { return 1; }
    void SetMessageCallback(int, DeviceMessageCallback, ConnectionEventCallback, void*) override {}
};

} // namespace

// Reading id 39 gives three events in a fixed order: the read's own (4, 0), then a (4, 2) for each
// stream, with d being 0 and then 1. Questions through the export are answered by (4, 3) instead.
TEST_F(ConfigureModule, EncodeReadReportsBothStreamsBitRatesAndQuestionsAreAnswered)
{
    std::vector<unsigned char> block(sizeof(ENCODE_CONFIG_INFO), 0);
    const std::size_t from = EventCount();
    ASSERT_EQ(Read(0, 39, block.data(), static_cast<int>(block.size())), 1);
    // Read returns with the (4, 0) event, while the bit rates are sent after it. Waiting for the
    // second stream's event makes sure all three are there before they are counted.
    ASSERT_TRUE(WaitEvent([](const ConfigEvent& e) { return e.type == 4 && e.kind == 2 && e.d == 1; }, from));
    std::vector<ConfigEvent> seen;
    for (const ConfigEvent& e : EventsFrom(from))
        if (e.type == 4 && (e.kind == 0 || e.kind == 2))
            seen.push_back(e);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, 0);
    EXPECT_EQ(seen[1].kind, 2);
    EXPECT_EQ(seen[1].d, 0);
    EXPECT_EQ(seen[2].d, 1);
    for (const ConfigEvent& e : {seen[1], seen[2]}) {
        EXPECT_EQ(e.c, 39);
        EXPECT_GT(e.words[0], 0);
        EXPECT_EQ(e.words[5], 0) << "the values end";
        EXPECT_EQ(e.words[7], 1);
    }

    auto* encode = reinterpret_cast<ENCODE_CONFIG_INFO*>(block.data());
    // Puts a resolution and a frame rate into the extra stream of the local block and asks which
    // bit rates fit them. Nothing is written to the device; the answer depends on the block handed
    // over. Returns the d of the answer.
    auto ask = [&](int resolution, int frameRate) {
        encode->channels[0].streams[1].resolution = resolution;
        encode->channels[0].streams[1].frameRate = frameRate;
        int32_t question[32] = {};
        question[7] = 1;
        // Taken anew for each question: the answers all look alike, and an older one would be
        // found first.
        const std::size_t before = EventCount();
        EXPECT_EQ(Pelk_Client_GetDeviceEncodeConfigBitRateValue(m_device, 0, block.data(), 0, 1, question), 1);
        ConfigEvent answer;
        EXPECT_TRUE(WaitEvent([](const ConfigEvent& e) { return e.type == 4 && e.kind == 3; }, before, &answer));
        EXPECT_EQ(answer.c, 1);
        EXPECT_EQ(answer.words[6], 1);
        EXPECT_EQ(answer.words[7], 1) << "the question's extra-stream mark";
        return answer.d;
    };
    // Only the order is compared, not the rates themselves: more at resolution 14 than at 3 with
    // the same frame rate, and more at 25 frames than at 10 with the same resolution.
    EXPECT_LT(ask(3, 15), ask(14, 15));
    EXPECT_LT(ask(14, 10), ask(14, 25));

    // Carries the same 14 and 25 that ask(14, 25) writes into the block, so both ways of asking
    // have to give the same answer.
    SDK_VIDEO_FORMAT format{7, 14, 0, 4, 25, 0, 2, 0};
    const std::size_t before = EventCount();
    ASSERT_EQ(Pelk_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(m_device, 0, block.data(), 0, &format, 0), 1);
    // This call sends two events, a (4, 0) with id 51 and the (4, 3) with the answer. Both are
    // looked for from the same position, so either may come first.
    ASSERT_TRUE(WaitEvent([](const ConfigEvent& e) { return e.type == 4 && e.kind == 0 && e.c == 51; }, before));
    ConfigEvent answer;
    ASSERT_TRUE(WaitEvent([](const ConfigEvent& e) { return e.type == 4 && e.kind == 3; }, before, &answer));
    EXPECT_EQ(answer.d, ask(14, 25)) << "the format describes the same stream";
}

TEST_F(ConfigureModule, PtzCommandsReachTheDevice)
{
    // Rows further down call preset 5 and add it to a cruise, and a call of a preset that was
    // never set is refused, so it has to exist first.
    Post(Ptz(REQ_PTZ_SET_PRESET, 17, 0, 0, 5));
    Sync();
    struct Case {
        int code, command, value1, preset, number, value2;
    };
    // The rows run in this order and lean on each other: preset 6 is set before it is removed, and
    // cruise 2 gets its point before that point is taken out.
    const Case cases[] = {
        // clang-format off
        {REQ_PTZ_DIRECTION, 0, 4, 0, 0, 0}, {REQ_PTZ_DIRECTION, 3, 4, 0, 0, 0}, {REQ_PTZ_DIRECTION, 7, 2, 0, 0, 1},
        {REQ_PTZ_LENS, 8, 3, 0, 0, 0},      {REQ_PTZ_LENS, 11, 3, 0, 0, 0},     {REQ_PTZ_LENS, 13, 3, 0, 0, 1},
        {REQ_PTZ_SET_PRESET, 17, 0, 0, 6, 0}, {REQ_PTZ_REMOVE_PRESET, 18, 0, 0, 6, 0}, {REQ_PTZ_GOTO_PRESET, 19, 0, 0, 5, 0},
        {REQ_PTZ_ADD_CRUISE_POINT, 26, 2, 5, 30, 0}, {REQ_PTZ_REMOVE_CRUISE_POINT, 27, 2, 5, 0, 0},
        {REQ_PTZ_CRUISE, 28, 2, 0, 0, 0},   {REQ_PTZ_CRUISE, 29, 2, 0, 0, 0},   {REQ_PTZ_CLEAR_CRUISE, 30, 2, 0, 0, 0},
        // clang-format on
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Post(Ptz(c.code, c.command, c.value1, c.preset, c.number, c.value2)), 1);
        // Needed after each row, because the simulator shows only its last command. Posting all
        // rows first would leave just the final one to check.
        Sync();
        const QStringList last = LastPtz();
        ASSERT_GE(last.size(), 4);
        EXPECT_EQ(last[2].toInt(), 1) << "channel, command " << c.command;
        EXPECT_EQ(last[3].toInt(), c.command);
    }
}

TEST_F(ConfigureModule, PresetStoreFollowsWhatTheDeviceAccepted)
{
    Post(Ptz(REQ_PTZ_SET_PRESET, 17, 0, 0, 5));
    // The same preset a second time: the store has to keep a single entry for it, as the list {5}
    // below shows.
    Post(Ptz(REQ_PTZ_SET_PRESET, 17, 0, 0, 5));
    Post(Ptz(REQ_PTZ_ADD_CRUISE_POINT, 26, 1, 5, 10));
    // A point of a preset that was never set holds only the preset's number.
    Post(Ptz(REQ_PTZ_ADD_CRUISE_POINT, 26, 1, 7, 10));
    Sync();
    EXPECT_EQ(StoredPresets(), std::vector<int>{5});
    auto points = CruisePoints(1);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].presetNo, 5);
    // Channel 1 comes from the stored preset 5. Preset 7 has no stored entry to copy from, so its
    // point keeps channel 0.
    EXPECT_EQ(points[0].channel, 1);
    EXPECT_EQ(points[1].presetNo, 7);
    EXPECT_EQ(points[1].channel, 0);

    // Going to a preset moves the camera and changes nothing that is kept.
    Post(Ptz(REQ_PTZ_GOTO_PRESET, 19, 0, 0, 5));
    Sync();
    EXPECT_EQ(StoredPresets(), std::vector<int>{5});
    EXPECT_EQ(CruisePoints(1).size(), 2u);

    // Removing a preset takes its cruise points with it.
    Post(Ptz(REQ_PTZ_REMOVE_PRESET, 18, 0, 0, 5));
    Sync();
    EXPECT_TRUE(StoredPresets().empty());
    points = CruisePoints(1);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].presetNo, 7);
    // A bare "ok" is the simulator's empty list: the preset is gone on the device as well as in
    // the client's store.
    EXPECT_EQ(m_sim.Control(QStringLiteral("presets 1")), QStringLiteral("ok"));
}

TEST_F(ConfigureModule, EveryCommandButAStopReportsItsResultAndARefusalStoresNothing)
{
    // Each request in turn, and the report (3, 18) it gives: command, result, and the preset or
    // cruise it named. A stop of a move gives none.
    struct Case {
        const char* what;
        int code, command, value1, preset, number, value2;
        bool reported;
        int result, named;
    };
    // The value named in the report comes from a different slot for each kind of request: Number
    // for presets (4, 9, 300), Preset for a cruise point (4) and Value1 for starting or clearing a
    // cruise (2). Moves name nothing, so "zoom in" reports 0 although its Value1 is 3. The order
    // matters, since the cruise point needs the preset set by the first row.
    const Case cases[] = {
        {"set preset 4", REQ_PTZ_SET_PRESET, 17, 0, 0, 4, 0, true, 0, 4},
        {"call preset 9, never set", REQ_PTZ_GOTO_PRESET, 19, 0, 0, 9, 0, true, -1, 9},
        {"set preset 300, beyond the store", REQ_PTZ_SET_PRESET, 17, 0, 0, 300, 0, true, -1, 300},
        {"add preset 4 to cruise 2", REQ_PTZ_ADD_CRUISE_POINT, 26, 2, 4, 10, 0, true, 0, 4},
        {"start cruise 2", REQ_PTZ_CRUISE, 28, 2, 0, 0, 0, true, 0, 2},
        {"clear cruise 2", REQ_PTZ_CLEAR_CRUISE, 30, 2, 0, 0, 0, true, 0, 2},
        {"zoom in", REQ_PTZ_LENS, 9, 3, 0, 0, 0, true, 0, 0},
        {"zoom stop", REQ_PTZ_LENS, 9, 3, 0, 0, 1, false, 0, 0},
        {"left", REQ_PTZ_DIRECTION, 2, 4, 0, 0, 0, true, 0, 0},
        {"left stop", REQ_PTZ_DIRECTION, 2, 4, 0, 0, 1, false, 0, 0},
        {"delete preset 4", REQ_PTZ_REMOVE_PRESET, 18, 0, 0, 4, 0, true, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t from = EventCount();
        ASSERT_EQ(Post(Ptz(c.code, c.command, c.value1, c.preset, c.number, c.value2)), 1);
        // Gives a report time to arrive in the rows that expect none. Without it the count of 0
        // for a stop would hold simply because the check came too early.
        Sync();
        std::vector<ConfigEvent> reports;
        for (const ConfigEvent& e : EventsFrom(from)) {
            if (e.type == 3 && e.kind == 18)
                reports.push_back(e);
        }
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
        if (!c.reported)
            continue;
        EXPECT_EQ(reports[0].a, m_device);
        EXPECT_EQ(reports[0].b, 1);
        EXPECT_EQ(reports[0].c, c.command);
        EXPECT_EQ(reports[0].p1, c.result);
        EXPECT_EQ(reports[0].d, c.named);
    }
    // Preset 4 was deleted by the last row, and the refused 300 was not stored on the way.
    EXPECT_TRUE(StoredPresets().empty());

    // A device that refuses every command: the refusal is reported and nothing is kept.
    ASSERT_EQ(m_sim.Control(QStringLiteral("fail -11202")), QStringLiteral("ok"));
    const std::size_t from = EventCount();
    // Preset 4 is free again after the table, so if it turned up in the store now, it could only
    // have come from this refused command.
    Post(Ptz(REQ_PTZ_SET_PRESET, 17, 0, 0, 4));
    ConfigEvent refused;
    ASSERT_TRUE(WaitEvent([](const ConfigEvent& e) { return e.type == 3 && e.kind == 18; }, from, &refused));
    EXPECT_EQ(refused.c, 17);
    EXPECT_EQ(refused.p1, -1);
    EXPECT_EQ(refused.d, 4);
    ASSERT_EQ(m_sim.Control(QStringLiteral("fail 0")), QStringLiteral("ok"));
    Sync();
    EXPECT_TRUE(StoredPresets().empty());
}

TEST_F(ConfigureModule, ACruiseStartOnAnOfflineDeviceLogsItInFirst)
{
    CClientContext* context = CClientContext::Existing();
    // Only the client's note of the login is reset; the simulator still runs and grants a new
    // login. The cruise therefore waits for that login and is sent afterwards.
    context->SetDeviceLoginState(m_device, 0);
    const std::size_t from = EventCount();
    Post(Ptz(REQ_PTZ_CRUISE, 28, 3));
    ASSERT_TRUE(
        WaitEvent([this](const ConfigEvent& e) { return e.type == 1 && e.kind == 3 && e.a == m_device; }, from));
    // The cruise's report comes once the device has answered it: a report still on its way
    // would otherwise be taken for the one of the refused cruise below.
    ConfigEvent started;
    ASSERT_TRUE(WaitEvent([](const ConfigEvent& e) { return e.type == 3 && e.kind == 18; }, from, &started));
    EXPECT_EQ(started.c, 28);
    EXPECT_EQ(started.p1, 0) << "the cruise started";
    EXPECT_EQ(started.d, 3);
    // Words 3 and 4 are the command and the cruise number, so the parked request arrived with its
    // values whole.
    const QStringList last = LastPtz();
    ASSERT_GE(last.size(), 5);
    EXPECT_EQ(last[3].toInt(), 28);
    EXPECT_EQ(last[4].toInt(), 3);

    // A login that fails answers the parked request; nothing reaches the device.
    const int commands = LastPtz()[1].toInt();
    // The refusal is switched on before the connections are dropped. The other way round, a login
    // made in between could still succeed and the cruise would start.
    ASSERT_EQ(m_sim.Control(QStringLiteral("refuse -11301")), QStringLiteral("ok"));
    ASSERT_EQ(m_sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    context->SetDeviceLoginState(m_device, 0);
    // The login handle goes as well as the state, so the device record holds nothing of the
    // earlier session and the request depends on a new login.
    context->ModifyDevice(m_device, [](Pelk_DeviceInfo& d) { d.loginHandle = 0; });
    const std::size_t beforeRefusal = EventCount();
    Post(Ptz(REQ_PTZ_CRUISE, 28, 4));
    ConfigEvent refused;
    ASSERT_TRUE(WaitEvent([](const ConfigEvent& e) { return e.type == 3 && e.kind == 18; }, beforeRefusal, &refused));
    EXPECT_EQ(refused.c, 28);
    EXPECT_EQ(refused.p1, -1) << "the cruise did not start";
    EXPECT_EQ(refused.d, 4);
    Sync();
    // The running number of commands is the same as before the refusal, so the cruise was not sent
    // at all, rather than sent and turned down.
    EXPECT_EQ(LastPtz()[1].toInt(), commands);
}

TEST_F(ConfigureModule, FishEyeModesChangeOnlyTheModeWordAndAFailedReadWritesNothing)
{
    // Word 1 of the record is the mode. 77 is none of the expected modes, so the first row cannot
    // pass on a value that was there already.
    ASSERT_EQ(m_sim.Control(QStringLiteral("config word 224 -1 1 77")), QStringLiteral("ok"));
    // Reads one 32-bit word of the simulator's record, so it shows what the device holds and not
    // what the client believes. Word 1 is bytes 4 to 7 and needs a record of at least 8 bytes; a
    // shorter one gives -1, which no row expects.
    auto word = [&](int index) {
        const QByteArray record = SimRaw(224, -1);
        int32_t value = -1;
        if (record.size() >= (index + 1) * 4)
            std::memcpy(&value, record.constData() + index * 4, 4);
        return value;
    };
    // Mode 0 and the unknown mode 7 both end at 9. The last row leaves the word as it was, so
    // there only the count of writes shows that the request was carried out.
    const struct {
        int mode, expected;
    } cases[] = {{1, 10}, {2, 6}, {3, 0}, {4, 3}, {0, 9}, {7, 9}};
    for (const auto& c : cases) {
        const int writes = SimWrites(224);
        ASSERT_EQ(ConfigureHandle()->SetFishEyeMode(m_device, 0, c.mode), 1);
        Sync();
        EXPECT_EQ(SimWrites(224), writes + 1) << "mode " << c.mode;
        EXPECT_EQ(word(1), c.expected) << "mode " << c.mode;
        EXPECT_EQ(word(0), 1);
    }
    // Changes word 0, the mount, from 1 to 2. Mode 0 then gives 2 instead of the 9 it gave above,
    // so the result depends on the mount read from the device.
    ASSERT_EQ(m_sim.Control(QStringLiteral("config word 224 -1 0 2")), QStringLiteral("ok"));
    ASSERT_EQ(ConfigureHandle()->SetFishEyeMode(m_device, 0, 0), 1);
    Sync();
    EXPECT_EQ(word(1), 2) << "a ceiling mount keeps its own circle";

    ASSERT_EQ(m_sim.Control(QStringLiteral("config fail-read 224")), QStringLiteral("ok"));
    // Counted after the read has been made to fail. The module changes one word in the record it
    // has read, so without a record there is nothing to write: the count stays, and word 1 stays
    // 2, where mode 1 would have made it 10.
    const int writes = SimWrites(224);
    ASSERT_EQ(ConfigureHandle()->SetFishEyeMode(m_device, 0, 1), 1);
    Sync();
    EXPECT_EQ(SimWrites(224), writes);
    EXPECT_EQ(word(1), 2);
}

TEST_F(ConfigureModule, RestoreDefaultsAndUpgradesGoOnlyToTheMakersDevices)
{
    auto other = std::make_unique<OtherVendor>();
    // Ownership moves into the library with the next line, so this plain pointer is what the test
    // counts through. It may be used only as long as the connection stays installed, which ends
    // with the last line of the test.
    OtherVendor* vendor = other.get();
    ISocketInterFace::InstallSocketInterFace(2, std::move(other));
    const int device = Pelk_Client_AddDeviceByIP("127.0.0.2", 8000, "admin", "admin", 2, "Other", 0);
    ASSERT_GT(device, 0);
    ASSERT_TRUE(WaitEvent([device](const ConfigEvent& e) { return e.type == 1 && e.kind == 3 && e.a == device; }));
    RESUME_DEFAULT_INFO restore{};
    restore.restore[0] = 1;
    // The refusal comes before the vendor's connection is asked, as its counter of 0 shows. The
    // same block sent to the fixture's device is accepted and reaches the simulator once.
    EXPECT_EQ(Write(0, 38, &restore, sizeof restore, device), PELK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(vendor->writes.load(), 0);
    EXPECT_EQ(Write(0, 38, &restore, sizeof restore), 1);
    EXPECT_EQ(SimWrites(VARNEL_CMD_RESUME_DEFAULT), 1);

    // Nor is the other vendor's device upgraded through the maker's SDK with its credentials.
    const std::size_t from = EventCount();
    // The call itself returns 1 even for this device. The refusal arrives in the event (4, 6),
    // with 0 in p1 and the error code in p2.
    ASSERT_EQ(Pelk_Client_StartDeviceUpgrade(device, "/tmp/image.bin", 0, 0), 1);
    ConfigEvent refused;
    ASSERT_TRUE(WaitEvent([device](const ConfigEvent& e) { return e.type == 4 && e.kind == 6 && e.a == device; }, from,
                          &refused));
    EXPECT_EQ(refused.p1, 0);
    EXPECT_EQ(refused.p2, PELK_ERR_NOT_SUPPORTED);
    // The library has to be shut down before the connection is taken out, since the device added
    // above still belongs to it. Clearing m_started keeps TearDown from shutting down a second
    // time.
    Pelk_Client_UnInit();
    ReleaseLibrary();
    m_started = false;
    ISocketInterFace::InstallSocketInterFace(2, nullptr);
}

TEST_F(ConfigureModule, DigitalChannelExportsRunOnTheCallersThread)
{
    std::vector<unsigned char> block(sizeof(DIGIT_CHANNEL_CONFIG_INFO), 0);
    // Id 61 is the one served here; its neighbours 60 and 62 and a null buffer are turned down
    // with -1 straight from the call.
    EXPECT_EQ(Pelk_Client_GetDeviceConfig_V2(m_device, 0, 60, block.data()), -1);
    EXPECT_EQ(Pelk_Client_GetDeviceConfig_V2(m_device, 0, 61, nullptr), -1);
    EXPECT_EQ(Pelk_Client_SetDeviceConfig_V2(m_device, 0, 62, block.data(), 0), -1);

    // Two threads with three reads each have to give 6 successes. Each read fills a buffer of its
    // own thread, so the threads meet only inside the library, and the shared counter is atomic.
    std::atomic<int> good{0};
    auto read = [&] {
        std::vector<unsigned char> mine(sizeof(DIGIT_CHANNEL_CONFIG_INFO), 0);
        for (int i = 0; i < 3; ++i)
            good += Pelk_Client_GetDeviceConfig_V2(m_device, 0, 61, mine.data()) == 1;
    };
    std::thread a(read);
    std::thread b(read);
    a.join();
    b.join();
    EXPECT_EQ(good.load(), 6);

    // The whole block is read first because the whole block is written back: with the rest left at
    // zero, the write would change more than the one interval.
    ASSERT_EQ(Pelk_Client_GetDeviceConfig_V2(m_device, 0, 61, block.data()), 1);
    auto* info = reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO*>(block.data());
    info->channels[2].tourInterval = 120;
    ASSERT_EQ(Pelk_Client_SetDeviceConfig_V2(m_device, 0, 61, block.data(), 0), 1);
    // No Sync is needed before asking the simulator, because the call returns only when the write
    // is done. Index 2 of the array is the simulator's "channels.2".
    EXPECT_EQ(SimObject(VARNEL_CMD_DIGITAL_CHANNEL, -1).value(QStringLiteral("channels.2.tourInterval")).toInt(), 120);
}

TEST_F(ConfigureModule, NullBuffersAreAnsweredWithoutAnEvent)
{
    // The message names an id and a size of 216 but no buffer. Post adds the device, so the buffer
    // is the only thing the request lacks.
    ModuleMessage read;
    read.code = REQ_GET_CONFIG;
    read.SetInt(ConfigSlot::ConfigId, 14);
    read.SetInt(ConfigSlot::Size, 216);
    const std::size_t from = EventCount();
    ASSERT_EQ(Post(read), 1);
    // Sync adds an event of its own to the list, with id 12. That is why the check below looks for
    // id 14 instead of expecting an empty list.
    Sync();
    for (const ConfigEvent& e : EventsFrom(from))
        EXPECT_FALSE(e.type == 4 && e.c == 14) << "kind " << e.kind;
}

namespace {

// The same simulator also plays an ONVIF device, reached by another name of the same host.
class ConfigureOnvif : public ConfigureModule
{
protected:
    CDeviceSimulator::Options SimOptions() const override
    {
        CDeviceSimulator::Options options;
        options.portOptions = {QStringLiteral("--onvif-port")};
        return options;
    }
    int OnvifPort() const { return m_sim.OptionPort(QStringLiteral("--onvif-port")); }
};

} // namespace

TEST_F(ConfigureOnvif, ADirectionMoveReachesAnOnvifDevice)
{
    const int onvif = Pelk_Client_AddDeviceByIP("localhost", OnvifPort(), "admin", "admin", 1, "Onvif", 0);
    ASSERT_GT(onvif, 0);
    ASSERT_TRUE(
        WaitEvent([onvif](const ConfigEvent& e) { return e.type == 1 && e.kind == 3 && e.a == onvif && e.c == 1; }));
    // Empties the simulator's history after the login, so a move found in it at the end was caused
    // by this test.
    ASSERT_EQ(m_sim.Control(QStringLiteral("history clear")), QStringLiteral("ok"));
    const std::size_t from = EventCount();
    // The helper fills in channel 1 and leaves the device open. Both are set here: with an empty
    // device slot Post would send the move to the fixture's own device.
    ModuleMessage move = Ptz(REQ_PTZ_DIRECTION, 2, 4);
    move.SetInt(Slot::Device, onvif);
    move.SetInt(Slot::Channel, 0);
    ASSERT_EQ(Post(move), 1);
    ConfigEvent done;
    ASSERT_TRUE(
        WaitEvent([onvif](const ConfigEvent& e) { return e.type == 3 && e.kind == 18 && e.a == onvif; }, from, &done));
    // The report gives the client's view of the result and the history the device's. Both are
    // checked, because a result of 0 alone would not show that a command went out.
    EXPECT_EQ(done.p1, 0);
    EXPECT_TRUE(m_sim.Control(QStringLiteral("history")).contains(QStringLiteral("ptz ContinuousMove")))
        << m_sim.Control(QStringLiteral("history")).toStdString();
}

namespace {

// The simulator's device also answers as the other vendors' devices, each reached by its own
// name of the loopback host (the library keeps one device per address).
class ConfigureEveryVendor : public ConfigureModule
{
protected:
    CDeviceSimulator::Options SimOptions() const override { return EveryVendorOptions(); }
    // Uses EXPECT because the fatal ASSERT macros need a function that returns void. When adding
    // fails, the id of 0 or less is handed back without waiting for a login, and the caller has to
    // check it.
    int AddLoggedIn(const char* address, int port, int vendor, const char* name)
    {
        const int id = Pelk_Client_AddDeviceByIP(address, port, "admin", "admin", vendor, name, 0);
        EXPECT_GT(id, 0) << name;
        if (id > 0) {
            EXPECT_TRUE(WaitEvent([id](const ConfigEvent& e) {
                return e.type == 1 && e.kind == 3 && e.a == id && e.c == 1;
            })) << name
                << " logs in";
        }
        return id;
    }
    // The same lookup as StoredPresets, for a device of the caller's choice; it also relies on
    // channel 1 being the one that Ptz fills in.
    std::vector<int> StoredPresetsOf(int device)
    {
        std::vector<int> numbers;
        for (const PtzPreset& p :
             CClientContext::Existing()->PtzPresets().Presets(CPtzPresetStore::ChannelKey(device, 1)))
            numbers.push_back(p.presetNo);
        return numbers;
    }
    int OnvifPort() const { return m_sim.OptionPort(QStringLiteral("--onvif-port")); }
    int HcPort() const { return m_sim.OptionPort(QStringLiteral("--hcnet-port")); }
    int DhPort() const { return m_sim.OptionPort(QStringLiteral("--dhnet-port")); }
};

} // namespace

TEST_F(ConfigureEveryVendor, PresetsAreKeptWhereTheDeviceTookThemAndEveryAnswerIsReported)
{
    struct Case {
        const char* name;
        const char* address;
        int port;
        int vendor;
        bool presets; // the vendor's connection handles presets
    };
    // "127.1" and "127.0.1" are short ways to write 127.0.0.1. All rows reach the same host, but
    // the library sees different addresses and keeps them as separate devices. The row without an
    // address stands for the device the fixture has already added.
    const Case cases[] = {
        {"Maker", nullptr, m_sim.Port(), 0, true},
        {"Onvif", "localhost", OnvifPort(), 1, true},
        {"HCNet", "127.1", HcPort(), 2, false},
        {"DhNet", "127.0.1", DhPort(), 3, false},
    };
    const QString set = QStringLiteral("ptz SetPreset 1 5");
    const QString go = QStringLiteral("ptz GotoPreset 1 5");
    const QString removed = QStringLiteral("ptz RemovePreset 1 5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int device = c.address ? AddLoggedIn(c.address, c.port, c.vendor, c.name) : m_device;
        ASSERT_GT(device, 0);
        // Cleared for each vendor, as the history checks below compare the whole text.
        ASSERT_EQ(m_sim.Control(QStringLiteral("history clear")), QStringLiteral("ok"));
        // Each request reports what became of it, a refusal as much as a success.
        const auto send = [&](int code, int command) {
            ModuleMessage msg = Ptz(code, command, 0, 0, 5);
            // Set explicitly, because Post falls back to the fixture's device only when the slot
            // is 0.
            msg.SetInt(Slot::Device, device);
            const std::size_t from = EventCount();
            ASSERT_EQ(Post(msg), 1);
            Sync();
            int reports = 0;
            for (const ConfigEvent& e : EventsFrom(from)) {
                if (e.type != 3 || e.kind != 18)
                    continue;
                ++reports;
                EXPECT_EQ(e.a, device);
                EXPECT_EQ(e.c, command);
                // The post is accepted for every vendor; the difference is in the report, with 0
                // where presets are handled and -1 where they are not.
                EXPECT_EQ(e.p1, c.presets ? 0 : -1) << "command " << command;
                EXPECT_EQ(e.d, 5);
            }
            EXPECT_EQ(reports, 1) << "command " << command;
        };
        send(REQ_PTZ_SET_PRESET, 17);
        send(REQ_PTZ_GOTO_PRESET, 19);
        // Where presets are refused, the store stays empty and the history is a bare "ok", so the
        // request was turned down without a command reaching the device.
        EXPECT_EQ(StoredPresetsOf(device), c.presets ? std::vector<int>{5} : std::vector<int>{});
        EXPECT_EQ(m_sim.Control(QStringLiteral("history")).toStdString(),
                  (c.presets ? QStringLiteral("ok %1 | %2").arg(set, go) : QStringLiteral("ok")).toStdString());
        send(REQ_PTZ_REMOVE_PRESET, 18);
        EXPECT_TRUE(StoredPresetsOf(device).empty());
        // The history has not been cleared since the first two requests, so the removal is
        // expected as a third part behind them.
        EXPECT_EQ(
            m_sim.Control(QStringLiteral("history")).toStdString(),
            (c.presets ? QStringLiteral("ok %1 | %2 | %3").arg(set, go, removed) : QStringLiteral("ok")).toStdString());
    }
}

TEST_F(ConfigureModule, AQueryForAnOfflineDeviceRunsOnceItIsLoggedIn)
{
    // The cast turns the unsigned value into a negative int, so the simulator is asked for
    // -2147483237, the form in which the number goes into the control text.
    constexpr int kQueryCommand = static_cast<int>(0x8000019Bu);
    const auto reads = [&] {
        return m_sim.Control(QStringLiteral("config reads %1").arg(kQueryCommand)).mid(3).toInt();
    };
    // Marks the device as logged out on the client's side only, so the query posted next has to
    // wait until a new login has gone through.
    CClientContext::Existing()->SetDeviceLoginState(m_device, 0);
    ModuleMessage query;
    query.code = REQ_QUERY_AFTER_LOGIN;
    query.SetInt(Slot::Channel, 2);
    ASSERT_EQ(Post(query), 1);
    int count = reads();
    // Asks the simulator every 50 ms, at most 600 times, which is about 30 seconds. The loop ends
    // with the first read seen; if none comes, the count stays 0 and the check below fails.
    for (int i = 0; i < 600 && count == 0; ++i) {
        QThread::msleep(50);
        count = reads();
    }
    EXPECT_EQ(count, 1);
}
