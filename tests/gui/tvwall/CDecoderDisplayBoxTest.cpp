// The output box against simulated devices: a decoder with 4 analog and 8 digital channels,
// a camera and a recorder. Labels come from the decoder's stored digital-channel object; a
// camera dropped from the camera tree onto an output window changes nothing of that object but
// the channel it lands on, and the simulated decoder then pulls the camera's stream.
#include "TvWallTestSupport.h"

#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "tvwall/CDecoderDisplayBox.h"
#include "tvwall/DigitalChannelBlock.h"

#include <QDataStream>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QTest>

#include <climits>

namespace {

// Initialising a namespace-scope constant runs before main(), so the environment is registered
// before googletest starts its tests. Googletest takes ownership of the pointer, so nothing here
// may delete it; the variable exists only to carry the initialiser, hence maybe_unused.
[[maybe_unused]] const auto* const g_decoderDisplayBoxEnvironment =
    ::testing::AddGlobalTestEnvironment(new TvWallEnvironment);

constexpr int kDigitalChannelCommand = 31061;

// Asks the simulator itself for the stored object rather than going through the box, so a test
// sees what reached the decoder and not what the GUI believes.
QJsonObject object(CDeviceSimulator& sim)
{
    // The -1 is the same selector that put() and the random fill use, so all of them address one
    // stored object. mid(3) drops the three characters in front of the JSON; text that is not a
    // JSON object would give an empty QJsonObject.
    const QString answer = sim.Control(QStringLiteral("config get %1 -1").arg(kDigitalChannelCommand));
    return QJsonDocument::fromJson(answer.mid(3).toUtf8()).object();
}

// The keys whose values differ between two objects.
QStringList changedKeys(const QJsonObject& before, const QJsonObject& after)
{
    // The first loop finds changed and added keys: value() of an absent key is Undefined, which
    // differs from any stored value. The second adds only keys that are gone from `after`, so no
    // key is listed twice.
    QStringList keys;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            keys << it.key();
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            keys << it.key();
    return keys;
}

// The simulators and the three registered devices are shared by the whole suite, while each test
// gets its own box. State left in a simulator therefore reaches the next test unless SetUp() or
// the test itself puts it back.
class DisplayBox : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Without the simulator the pointers stay null and the ids stay 0. SetUp() meets
        // REQUIRE_SIMULATOR() before it touches either.
        if (!CDeviceSimulator::Built())
            return;
        s_decoderSim = new CDeviceSimulator;
        s_cameraSim = new CDeviceSimulator;
        s_recorderSim = new CDeviceSimulator;
        // The last two numbers are the analog and digital channels, here 4 and 8. Each simulator
        // has to run before its device is added, because addDevice() is given the port that the
        // started simulator reports. A failed assertion leaves this function at once, so the ids
        // stay 0 and the ASSERT_GT checks in SetUp() stop the tests.
        ASSERT_TRUE(s_decoderSim->Start(simOptions("127.0.0.31", 3, 4, 8))) << s_decoderSim->Output().toStdString();
        ASSERT_TRUE(s_cameraSim->Start(simOptions("127.0.0.32", 2, 1, 0))) << s_cameraSim->Output().toStdString();
        ASSERT_TRUE(s_recorderSim->Start(simOptions("127.0.0.33", 1, 4, 4))) << s_recorderSim->Output().toStdString();
        s_decoder = addDevice(QStringLiteral("Decoder"), "127.0.0.31", s_decoderSim->Port());
        s_camera = addDevice(QStringLiteral("Camera"), "127.0.0.32", s_cameraSim->Port());
        s_recorder = addDevice(QStringLiteral("Recorder"), "127.0.0.33", s_recorderSim->Port());
    }
    static void TearDownTestSuite()
    {
        // An id of 0 means the device was never added. The devices are removed while their
        // simulators still run; deleting a null simulator afterwards does nothing.
        for (int id : {s_decoder, s_camera, s_recorder})
            if (id > 0)
                CGlobalLogic::instance()->removeDevice(id);
        delete s_decoderSim;
        delete s_cameraSim;
        delete s_recorderSim;
    }
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        ASSERT_GT(s_decoder, 0);
        ASSERT_GT(s_camera, 0);
        ASSERT_GT(s_recorder, 0);
        // Undoes the configuration an earlier test left in the shared decoder. It has to come
        // before a test's own put() calls, which build on the reset state.
        ASSERT_EQ(s_decoderSim->Control(QStringLiteral("config reset")), QStringLiteral("ok"));
        m_box = std::make_unique<CDecoderDisplayBox>(CGlobalLogic::instance(), *CModelManager::instance()->trees());
        m_box->resize(800, 600);
        m_box->show();
        // The tests send drag events to widgets inside the box, so it must be on screen first.
        // Clearing the toast afterwards keeps a message of an earlier test from being taken for
        // one of this test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_box.get()));
        clearToast();
    }
    // Destroys the box while the devices and simulators it uses still exist, since those go only
    // in TearDownTestSuite(). If a test has already reset the pointer, this does nothing.
    void TearDown() override { m_box.reset(); }

    void put(const QString& key, const QString& value)
    {
        // The integer fills %1 first, then the two-argument arg() fills %2 and %3 in a single
        // pass, so a value containing a percent sign is not substituted again. A failed ASSERT
        // here leaves put() only; the calling test goes on with its failure recorded.
        ASSERT_EQ(
            s_decoderSim->Control(QStringLiteral("config put %1 -1 %2 %3").arg(kDigitalChannelCommand).arg(key, value)),
            QStringLiteral("ok"));
    }
    bool showAndWait(int decoder)
    {
        // showDecoder() only starts the read, so its result says that the decoder is known, not
        // that the read succeeded. A failed read shows up as a toast once waitForWorker() has
        // returned.
        const bool shown = m_box->showDecoder(decoder);
        m_box->waitForWorker();
        return shown;
    }
    // The camera tree's row of a device, or a hand-made channel row.
    QMimeData* sourceDrag(int device) const
    {
        // Uses the model's own mimeData(), so the drag carries what a real drag of that row would.
        // The result is a new object that the caller has to pass on or delete, or null when the
        // device has no row in the tree.
        QStandardItemModel* tree = CModelManager::instance()->model(ModelNo::SourceTree);
        QStandardItem* item = CModelManager::instance()->trees()->findDeviceItem(ModelNo::SourceTree, device);
        return item ? tree->mimeData({item->index()}) : nullptr;
    }
    static QMimeData* channelDrag(int device, int channel)
    {
        // Builds Qt's item-drag format by hand: row, column, then the map of roles to values. Both
        // zeros must go out as 32-bit ints, or a reader would find the map at the wrong offset.
        // This yields a drag for a channel whether or not the tree has a row for it, as the
        // refusal cases need.
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << 0 << 0
            << QMap<int, QVariant>{{ItemRole::Kind, NodeKind::Channel},
                                   {ItemRole::Id, channel},
                                   {ItemRole::OwnerDevice, device},
                                   {ItemRole::ModelNumber, ModelNo::SourceTree}};
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), bytes);
        return mime;
    }
    // Drags onto output window `index` the way a drag from the tree arrives: enter, move, drop.
    bool dropOnWindow(int index, QMimeData* mime) { return dropOnOutputWindow(m_box.get(), index, mime); }
    int writes() const
    {
        // The count follows a three-character prefix, as in object(). Tests compare two counts, so
        // the starting value does not matter.
        return s_decoderSim->Control(QStringLiteral("config writes %1").arg(kDigitalChannelCommand)).mid(3).toInt();
    }

    static inline CDeviceSimulator* s_decoderSim = nullptr;
    static inline CDeviceSimulator* s_cameraSim = nullptr;
    static inline CDeviceSimulator* s_recorderSim = nullptr;
    static inline int s_decoder = 0;
    static inline int s_camera = 0;
    static inline int s_recorder = 0;
    std::unique_ptr<CDecoderDisplayBox> m_box;
};

// The 4 analog windows come first, so window 4 + n shows the record channels.n. For example
// channels.3 is window 7, channels.4 is window 8, and channels.8, the first record past the 8
// digital channels, is window 12.
TEST_F(DisplayBox, LabelsFollowTheDecodersDigitalChannels)
{
    // In tour mode (connectMode 1) a nonzero singleConfigNo is enough for "Tour Configured", with
    // no address needed. channels.8 below is enabled in tour mode too, but has no entry number, so
    // its window reads "UnEnable".
    put(QStringLiteral("channels.1.enable"), QStringLiteral("1"));
    put(QStringLiteral("channels.1.connectMode"), QStringLiteral("1"));
    put(QStringLiteral("channels.1.singleConfigNo"), QStringLiteral("2"));
    put(QStringLiteral("channels.2.enable"), QStringLiteral("1"));
    put(QStringLiteral("channels.3.enable"), QStringLiteral("1"));
    put(QStringLiteral("channels.3.singleConfigNo"), QStringLiteral("2"));
    put(QStringLiteral("channels.3.remoteConfigs.1.address"), QStringLiteral("10.1.2.3"));
    put(QStringLiteral("channels.3.remoteConfigs.1.remoteChannel"), QStringLiteral("4"));
    put(QStringLiteral("channels.4.enable"), QStringLiteral("1"));
    // An entry is selected here but its address is empty, which reads "Not Configured" just like
    // channels.2, where no entry is selected at all.
    put(QStringLiteral("channels.4.singleConfigNo"), QStringLiteral("1"));
    put(QStringLiteral("channels.8.enable"), QStringLiteral("1"));
    put(QStringLiteral("channels.8.connectMode"), QStringLiteral("1"));

    ASSERT_TRUE(showAndWait(s_decoder));
    EXPECT_TRUE(lastToast().isEmpty()) << lastToast().toStdString();
    // 4 analog and 8 digital channels make 12, and windowCountFor(12) gives 16. That leaves four
    // windows without a channel of the decoder.
    EXPECT_EQ(m_box->windowCount(), 16);
    EXPECT_EQ(m_box->outputWindows()->shownCount(), 16);
    const QStringList expected = {"Analog Channel", "Analog Channel", "Analog Channel", "Analog Channel", "UnEnable",
                                  "Tour Configured", "Not Configured", "10.1.2.3:5", "Not Configured", "UnEnable",
                                  "UnEnable", "UnEnable",
                                  // Beyond the decoder's channels, from the records that follow.
                                  "UnEnable", "UnEnable", "UnEnable", "UnEnable"};
    QStringList seen;
    for (int i = 0; i < 16; ++i)
        seen << m_box->windowLabel(i);
    EXPECT_EQ(seen, expected);
}

TEST_F(DisplayBox, UnknownDecoderAndFailedReadAreRefusedWithTheirToasts)
{
    // An unknown id is refused at once, so there is no worker to wait for and the toast is already
    // there.
    EXPECT_FALSE(m_box->showDecoder(987654));
    EXPECT_EQ(
        lastToast(),
        QStringLiteral("The device's id is not existing!Please delete this PreProgram and add the device again!"));
    ASSERT_EQ(s_decoderSim->Control(QStringLiteral("config fail-read %1").arg(kDigitalChannelCommand)),
              QStringLiteral("ok"));
    // The start succeeds although the read will fail. Only after waitForWorker() has the failure
    // arrived as a toast, and the box that SetUp() showed is hidden again.
    EXPECT_TRUE(m_box->showDecoder(s_decoder));
    m_box->waitForWorker();
    EXPECT_EQ(lastToast(), QStringLiteral("Get digital channel config failed."));
    EXPECT_FALSE(m_box->isVisible());
}

TEST_F(DisplayBox, CameraDroppedOnAWindowChangesOnlyItsChannelAndTheDecoderPullsIt)
{
    // Fixed seeds give the same contents on each run, so a failure can be repeated; SCOPED_TRACE
    // names the seed it came from.
    for (int seed : {3, 35, 1234}) {
        SCOPED_TRACE(seed);
        // Whatever the decoder holds, channel 1 in single link: the drop changes only that channel.
        ASSERT_EQ(s_decoderSim->Control(QStringLiteral("config random %1 -1 %2").arg(kDigitalChannelCommand).arg(seed)),
                  QStringLiteral("ok"));
        // The random fill may have put the channel into tour mode, while this test is about a
        // single link, so the mode is set after the fill.
        put(QStringLiteral("channels.1.connectMode"), QStringLiteral("0"));
        // The operator turned the channel's time synchronisation off; a drop names a source and
        // leaves that alone (the decoder would otherwise set the camera's clock).
        put(QStringLiteral("channels.1.syncTime"), QStringLiteral("0"));
        // The box must have finished reading before the drop, because it turns drags away while it
        // is busy. The `before` snapshot comes after every put(), so the only changes it can show
        // are those of the drop.
        ASSERT_TRUE(showAndWait(s_decoder));
        ASSERT_TRUE(lastToast().isEmpty()) << lastToast().toStdString();
        const QJsonObject before = object(*s_decoderSim);
        // Window 5 is digital channel 1, after the 4 analog windows.
        ASSERT_TRUE(dropOnWindow(5, sourceDrag(s_camera)));
        EXPECT_TRUE(lastToast().isEmpty()) << lastToast().toStdString();
        // The camera is named as its live tile names it, not by its address.
        EXPECT_EQ(m_box->windowLabel(5), QStringLiteral("Camera"));

        const QJsonObject after = object(*s_decoderSim);
        QStringList others;
        // All entries of channel 1 may change, not only the first, because the drop also empties
        // the ones it does not use. The full prefixes keep channels.10 and above out:
        // "channels.10.enable" does not start with "channels.1.enable".
        for (const QString& key : changedKeys(before, after))
            if (!key.startsWith(QLatin1String("channels.1.enable"))
                && !key.startsWith(QLatin1String("channels.1.singleConfigNo"))
                && !key.startsWith(QLatin1String("channels.1.remoteConfigs.")))
                others << key;
        EXPECT_TRUE(others.isEmpty()) << others.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(after.value(QStringLiteral("channels.1.enable")).toInt(), 1);
        EXPECT_EQ(after.value(QStringLiteral("channels.1.singleConfigNo")).toInt(), 1);
        EXPECT_EQ(after.value(QStringLiteral("channels.1.syncTime")).toInt(), 0);
        EXPECT_EQ(after.value(QStringLiteral("channels.1.remoteConfigs.0.address")).toString(),
                  QStringLiteral("127.0.0.32"));
        EXPECT_EQ(after.value(QStringLiteral("channels.1.remoteConfigs.0.port")).toInt(), s_cameraSim->Port());
        EXPECT_EQ(after.value(QStringLiteral("channels.1.remoteConfigs.0.userName")).toString(),
                  QStringLiteral("admin"));
        // The camera's only channel, counted from 0.
        EXPECT_EQ(after.value(QStringLiteral("channels.1.remoteConfigs.0.remoteChannel")).toInt(), 0);
        // What the decoder reads of the rest: the maker's own protocol, a camera ("IPC"), its
        // extra stream, and the entry's name "Auto" as the wall has always named its entries.
        EXPECT_EQ(after.value(QStringLiteral("channels.1.remoteConfigs.0.protocol")).toInt(), 0);
        EXPECT_EQ(after.value(QStringLiteral("channels.1.remoteConfigs.0.deviceType")).toInt(), 0);
        EXPECT_EQ(after.value(QStringLiteral("channels.1.remoteConfigs.0.streamType")).toInt(), 1);
        EXPECT_EQ(after.value(QStringLiteral("channels.1.remoteConfigs.0.configName")).toString(),
                  QStringLiteral("Auto"));
        // The random fill wrote to this second entry as well, so an empty address shows that the
        // drop cleared the unused entries.
        EXPECT_EQ(after.value(QStringLiteral("channels.1.remoteConfigs.1.address")).toString(), QString());

        // The simulated decoder logged into the camera and counts its frames.
        const QString prefix = QStringLiteral("1 127.0.0.32:%1 0 login=1 frames=").arg(s_cameraSim->Port());
        // Returns the frame count of the link to the camera, or -1 while the list has no matching
        // entry. The prefix includes login=1, so a link that is not logged in also counts as
        // absent, and waiting for a value above 0 covers both the login and the first frame.
        auto frames = [&] {
            const QString answer = s_decoderSim->Control(QStringLiteral("decoder"));
            for (QString entry : answer.mid(3).split(QStringLiteral(" | ")))
                if (entry.startsWith(prefix))
                    return entry.mid(prefix.size()).toLongLong();
            return -1LL;
        };
        ASSERT_TRUE(waitUntil([&] { return frames() > 0; }, kBudgetMs))
            << s_decoderSim->Control(QStringLiteral("decoder")).toStdString();
        const qint64 first = frames();
        // A second, higher count shows that the stream keeps running and did not stop after its
        // first frames.
        EXPECT_TRUE(waitUntil([&] { return frames() > first; }, kBudgetMs));
        // Read back from the decoder when the box opens again: the same name.
        ASSERT_TRUE(showAndWait(s_decoder));
        EXPECT_EQ(m_box->windowLabel(5), QStringLiteral("Camera"));
    }
}

// Each refusal is checked by its toast. At the end three independent looks at the simulator, its
// write counter, its stored object and its history, show that none of the drops got through.
TEST_F(DisplayBox, RefusedDropsLeaveTheDecoderUntouched)
{
    ASSERT_EQ(s_decoderSim->Control(QStringLiteral("config random %1 -1 77").arg(kDigitalChannelCommand)),
              QStringLiteral("ok"));
    ASSERT_TRUE(showAndWait(s_decoder));
    const QJsonObject before = object(*s_decoderSim);
    // Both the counter and the cleared history start after the box has read the decoder, so the
    // checks at the end cover the drops alone.
    const int writesBefore = writes();
    ASSERT_EQ(s_decoderSim->Control(QStringLiteral("history clear")), QStringLiteral("ok"));

    // A camera that is offline: added at a port where nothing answers.
    const int offline = addDevice(QStringLiteral("Gone"), "127.0.0.34", CDeviceSimulator::FreePort(), false);
    ASSERT_GT(offline, 0);
    // With 4 analog windows, window 2 is analog, window 13 would be digital channel 9 of only 8,
    // and window 6 is digital channel 2, a valid target. The last two cases use that window so
    // that only the source can be the reason. The recorder has 4 analog channels, so its channel 5
    // is a digital one.
    struct Case {
        const char* what;
        int window;
        std::function<QMimeData*()> drag;
        QString toast;
    } cases[] = {
        {"analog window", 2, [&] { return sourceDrag(s_camera); }, "This channel is an analog channel."},
        {"beyond the decoder's channels", 13, [&] { return sourceDrag(s_camera); },
         "Set channel failed, check channel is exist."},
        {"offline camera", 6, [&] { return channelDrag(offline, 0); }, "The device is not Online."},
        {"recorder's digital channel", 6, [&] { return channelDrag(s_recorder, 5); }, "Digital channel can not set."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a case that shows no toast at all could pass on the text of the case
        // before it.
        clearToast();
        QMimeData* mime = c.drag();
        ASSERT_NE(mime, nullptr);
        dropOnWindow(c.window, mime);
        EXPECT_EQ(lastToast(), c.toast);
    }
    // The decoder refuses the read that must come before the write.
    ASSERT_EQ(s_decoderSim->Control(QStringLiteral("config fail %1 -11202").arg(kDigitalChannelCommand)),
              QStringLiteral("ok"));
    clearToast();
    // Camera and window are both valid here, so the refusal can only come from the failing read.
    // Writing without that read would overwrite the channels the drop is not about.
    dropOnWindow(6, sourceDrag(s_camera));
    EXPECT_EQ(lastToast(), QStringLiteral("set channel failed"));
    // The counter also catches a write that stores the same contents again, which comparing the
    // objects would miss.
    EXPECT_EQ(writes(), writesBefore);
    EXPECT_TRUE(changedKeys(before, object(*s_decoderSim)).isEmpty());
    EXPECT_FALSE(s_decoderSim->Control(QStringLiteral("history"))
                     .contains(QStringLiteral("config %1").arg(kDigitalChannelCommand)));
    // The suite's teardown removes only its own three devices, so this one has to go here.
    CGlobalLogic::instance()->removeDevice(offline);
}

// A timer on the GUI thread measures whether the event loop runs while the decoder is slow. If
// showDecoder() read on this thread, the timer could not fire and `ticks` would stay at 0.
TEST_F(DisplayBox, SlowDecoderNeverStallsTheWindow)
{
    ASSERT_TRUE(showAndWait(s_decoder));
    ASSERT_EQ(s_decoderSim->Control(QStringLiteral("slow 3000")), QStringLiteral("ok"));
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    // showAndWait() would block in waitForWorker() and hide what is tested. The box being busy
    // right after the call shows that the read is still running elsewhere.
    const bool shown = m_box->showDecoder(s_decoder);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(m_box->isBusy());
    // No second drop while the first read runs.
    {
        // Only an enter event is sent and no drop follows, so the mime data stays owned here. It
        // has to outlive the event, which holds a plain pointer to it.
        std::unique_ptr<QMimeData> mime(sourceDrag(s_camera));
        CVideoWnd* windows = m_box->outputWindows();
        QWidget* surface = windows->wndWidget(windows->wndHandleAt(6))->renderArea()->videoFrame();
        QDragEnterEvent enter(surface->rect().center(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &enter);
        EXPECT_FALSE(enter.isAccepted());
    }
    // The GUI thread keeps turning while the decoder takes its time.
    EXPECT_TRUE(waitUntil([&] { return !m_box->isBusy(); }, 60000));
    // More than 20 ticks of 10 ms means at least about 0.2 s of a running event loop. The bound is
    // low because a loaded machine delivers fewer ticks.
    EXPECT_GT(ticks, 20);
    // The simulator is shared, so the delay must not carry over into the next test.
    ASSERT_EQ(s_decoderSim->Control(QStringLiteral("slow 0")), QStringLiteral("ok"));
}

// The delay keeps the worker reading when the box is destroyed. There is no check after reset():
// the test passes if the destructor returns without a crash or a hang.
TEST_F(DisplayBox, DestroyedWhileReadingWaitsForTheWorker)
{
    ASSERT_EQ(s_decoderSim->Control(QStringLiteral("slow 500")), QStringLiteral("ok"));
    EXPECT_TRUE(m_box->showDecoder(s_decoder));
    EXPECT_TRUE(m_box->isBusy());
    m_box.reset();
    ASSERT_EQ(s_decoderSim->Control(QStringLiteral("slow 0")), QStringLiteral("ok"));
}

// Runs the label rules on a block in memory, without a simulator. Entry numbers count from 1, with
// 32 the last valid one; 0, -1, 33 and INT_MAX select nothing, and the largest must not overflow
// when turned into an offset.
TEST(DigitalChannelBlock, LabelsOfAPreparedBlock)
{
    using namespace DigitalChannelBlock;
    QByteArray block(kSize, '\0');
    auto record = [](int c) { return recordAt(c); };
    struct Case {
        const char* what;
        bool enable;
        int mode;
        int inUse;
        QByteArray address;
        QString label;
    } cases[] = {
        {"disabled", false, 0, 1, "1.2.3.4", "UnEnable"},
        {"tour with an entry", true, 1, 3, "", "Tour Configured"},
        {"tour without", true, 1, 0, "", "UnEnable"},
        {"single without entry", true, 0, 0, "1.2.3.4", "Not Configured"},
        {"entry 33", true, 0, 33, "1.2.3.4", "Not Configured"},
        {"entry -1", true, 0, -1, "1.2.3.4", "Not Configured"},
        {"entry 2^31-1", true, 0, INT_MAX, "1.2.3.4", "Not Configured"},
        {"empty address", true, 0, 1, "", "Not Configured"},
        {"entry 32", true, 0, 32, "1.2.3.4", "1.2.3.4:3"},
        // An address filling its whole field without terminator is read within the field.
        {"unterminated address", true, 0, 32, QByteArray(kAddressSize + 10, 'a'),
         QString(kAddressSize, QLatin1Char('a')) + ":3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        block.fill('\0');
        block[record(7) + kEnable] = c.enable ? 1 : 0;
        writeInt(block, record(7) + kConnectMode, c.mode);
        writeInt(block, record(7) + kSingleConfigNo, c.inUse);
        const int entry = c.inUse >= 1 && c.inUse <= kEntries ? c.inUse - 1 : 0;
        const int at = record(7) + kEntriesAt + entry * kEntrySize;
        // The limit lets the overlong address fill its field to the last byte without running into
        // the fields behind it.
        std::memcpy(block.data() + at + kAddress, c.address.constData(),
                    static_cast<size_t>(std::min<qsizetype>(c.address.size(), kAddressSize)));
        // Stored from 0, so 2 appears as ":3" in the labels.
        writeInt(block, at + kRemoteChannel, 2);
        EXPECT_EQ(label(block, 7), c.label);
    }
}

// Fills the whole block with a known pattern, assigns one source to channel 9 and then accounts
// for each byte that differs.
TEST(DigitalChannelBlock, AssignTouchesOnlyTheChannelsFieldsAndBoundsTheTexts)
{
    using namespace DigitalChannelBlock;
    QByteArray block(kSize, '\0');
    // The step of 7 makes neighbouring bytes differ: 3, 10, 17 and so on, with byte 37 wrapping to
    // 6. Zeros or shifted data written outside the channel's fields would therefore stand out.
    for (int i = 0; i < kSize; ++i)
        block[i] = static_cast<char>((i * 7 + 3) & 0xff);
    const QByteArray original = block;
    Source source;
    // All three texts are longer than their fields. Of 100 'u' 63 remain, and of 200 'a' 130. The
    // password's 62 'p' plus the first half of the two-byte character would make 63 bytes, so the
    // cut falls before it, at 62.
    source.userName = QByteArray(100, 'u');
    source.password = QByteArray(62, 'p') + "\xc3\xa9"; // the two-byte character does not fit whole
    source.address = QByteArray(200, 'a');
    source.port = 34567;
    source.channel = 3;
    source.deviceType = 1;
    ASSERT_TRUE(assign(block, 9, source));
    const int record = recordAt(9);
    for (int i = 0; i < kSize; ++i) {
        // The bytes that may change are the enable flag, the four bytes of the entry number and
        // the whole entry array. The connect mode is not among them, so a channel in tour mode
        // keeps that mode.
        const bool inFields = i == record + kEnable
            || (i >= record + kSingleConfigNo && i < record + kSingleConfigNo + 4)
            || (i >= record + kEntriesAt && i < record + kEntriesAt + kEntries * kEntrySize);
        if (!inFields && block[i] != original[i]) {
            ADD_FAILURE() << "byte " << i << " changed";
            // One stray byte is enough to fail; stopping here keeps a large overwrite from filling
            // the log.
            break;
        }
    }
    const int entry = record + kEntriesAt;
    EXPECT_EQ(readText(block, entry + kUserName, kUserNameSize), QByteArray(63, 'u'));
    EXPECT_EQ(readText(block, entry + kPassword, kPasswordSize), QByteArray(62, 'p'));
    EXPECT_EQ(readText(block, entry + kAddress, kAddressSize), QByteArray(130, 'a'));
    EXPECT_EQ(readInt(block, entry + kProtocol), 0);
    EXPECT_EQ(readText(block, entry + kConfigName, kConfigNameSize), QByteArray("Auto"));
    EXPECT_EQ(readInt(block, entry + kPort), 34567);
    EXPECT_EQ(readInt(block, entry + kRemoteChannel), 3);
    EXPECT_EQ(readInt(block, entry + kDeviceType), 1);
    EXPECT_EQ(readInt(block, entry + kStreamType), 1);
    EXPECT_EQ(readInt(block, record + kSingleConfigNo), 1);
    EXPECT_EQ(readInt(block, record + kConnectMode), readInt(original, record + kConnectMode));
    // The second entry held the pattern, so zeros here mean it was cleared and not merely skipped.
    EXPECT_EQ(block.mid(entry + kEntrySize, kEntrySize), QByteArray(kEntrySize, '\0'));
    // A channel number without a record and a block too short to hold one must both be refused
    // instead of written past the end.
    EXPECT_FALSE(assign(block, 64, source));
    QByteArray shortBlock(100, '\0');
    EXPECT_FALSE(assign(shortBlock, 0, source));
}

// The count is the smallest of the layouts 1, 4, 8, 9, 16, 25, 36 and 64 that holds the channels:
// 8 still fits 8, 9 takes 9, and 10 goes up to 16. No channels still gives one window, and 128
// stays at the largest layout, 64.
TEST(DecoderWindows, CountFollowsTheChannels)
{
    const std::pair<int, int> cases[] = {{0, 1},   {1, 1},   {2, 4},   {4, 4},   {5, 8},   {6, 8},
                                         {8, 8},   {9, 9},   {10, 16}, {12, 16}, {16, 16}, {17, 25},
                                         {25, 25}, {26, 36}, {36, 36}, {37, 64}, {128, 64}};
    for (const auto& [channels, windows] : cases)
        EXPECT_EQ(CDecoderDisplayBox::windowCountFor(channels), windows) << channels;
}

} // namespace
