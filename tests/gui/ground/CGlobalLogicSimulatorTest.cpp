// The facade against the simulated device through the real library: a device added through it
// logs in and is reported connected on the GUI thread, its alarms follow the switches into a
// signal, a sound and the alarm log, a dropped connection is reported, and the live windows of
// the device are laid out and reopened through the playing-window bookkeeping.
#include "FacadeTestSupport.h"
#include "CFacadeSpy.h"
#include "WaitUntil.h"

#include "CDeviceSimulator.h"
#include "ResidentMemory.h"

#include "ground/CAppSettings.h"
#include "ground/CLiveLayoutModel.h"
#include "ground/FieldText.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

[[maybe_unused]] const auto* const g_globalLogicSimulatorEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kSimulatorBudgetMs = 30000;

QSet<int> playingWindows()
{
    QSet<int> windows;
    for (const sPlayingWnd& wnd : CGlobalData::instance()->getPlayingWnds())
        windows.insert(wnd.wnd);
    return windows;
}

class GlobalLogicSimulator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        m_facade = CGlobalLogic::instance();
        ASSERT_NE(m_facade, nullptr);
        CGlobalData::instance()->reset();
        ASSERT_TRUE(m_sim.Start()) << m_sim.Output().toStdString();

        QObject::connect(m_facade, &CGlobalLogic::deviceConnected, &m_receiver, [this](long device) {
            m_onGuiThread = m_onGuiThread && QThread::currentThread() == m_receiver.thread();
            m_connected.append(static_cast<int>(device));
        });
        QObject::connect(m_facade, &CGlobalLogic::deviceDisconected, &m_receiver, [this](long device) {
            m_onGuiThread = m_onGuiThread && QThread::currentThread() == m_receiver.thread();
            m_disconnected.append(static_cast<int>(device));
        });
        QObject::connect(m_facade, &CGlobalLogic::alarmInfo, &m_receiver, [this](Pelk_LogInfo info) {
            m_onGuiThread = m_onGuiThread && QThread::currentThread() == m_receiver.thread();
            m_alarms.append(info);
        });

        CFacadeSpy added(m_facade, &CGlobalLogic::deviceAdded);
        m_device =
            m_facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), m_sim.Port(), QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QStringLiteral("Sim"), 0, true);
        ASSERT_GT(m_device, 0);
        ASSERT_EQ(added.count(), 1);
        ASSERT_TRUE(waitUntil([this] { return m_connected.contains(m_device); }, kSimulatorBudgetMs));
    }
    void TearDown() override
    {
        if (m_device > 0)
            m_facade->removeDevice(m_device);
        CGlobalData::instance()->reset();
        m_sim.Stop();
    }

    CDeviceSimulator m_sim;
    CGlobalLogic* m_facade = nullptr;
    QObject m_receiver;
    int m_device = 0;
    QList<int> m_connected;
    QList<int> m_disconnected;
    QList<Pelk_LogInfo> m_alarms;
    bool m_onGuiThread = true;
};

} // namespace

TEST_F(GlobalLogicSimulator, AlarmsAreShownSoundedAndLoggedAndADropIsReported)
{
    const QString soundFolder = FacadeEnvironment::basePath() + QStringLiteral("/sound/");
    CGlobalData::instance()->setSoundPath(soundFolder);
    CAppSettings::setAlarmIOAlarm(true);
    CAppSettings::setAlarmSoundIOAlarm(true);
    CAppSettings::setAlarmMotionDetect(true);
    CAppSettings::setAlarmSoundMD(false);
    // The alarm-sound tests of the program install players of their own and leave none.
    CAlarmSound::setPlayer(&FacadeEnvironment::player());
    FacadeEnvironment::player().played.clear();
    const QString ofDevice = QStringLiteral("DeviceID = %1").arg(m_device);
    // Other tests of this program may have logged alarms under the same device id.
    const QString inputOnChannel1 = ofDevice + QStringLiteral(" AND SubLogType = 1 AND ChannelID = 1");
    const int rowsBefore = logRows("alarmLogInfo", ofDevice);
    const int inputRowsBefore = logRows("alarmLogInfo", inputOnChannel1);

    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm 1 1")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([this] { return !m_alarms.isEmpty(); }, kSimulatorBudgetMs));
    EXPECT_EQ(m_alarms[0].SubLogType, PELK_ALARM_INPUT);
    EXPECT_EQ(m_alarms[0].DeviceID, m_device);
    EXPECT_EQ(m_alarms[0].ChannelID, 1);
    EXPECT_EQ(FacadeEnvironment::player().played, QStringList{soundFolder + QStringLiteral("outAlarm.wav")});
    EXPECT_EQ(logRows("alarmLogInfo", inputOnChannel1), inputRowsBefore + 1);

    // A motion alarm is shown, not sounded (its sound is off) and not kept.
    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm 1 4")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([this] { return m_alarms.size() >= 2; }, kSimulatorBudgetMs));
    EXPECT_EQ(m_alarms[1].SubLogType, PELK_ALARM_MOTION);
    EXPECT_EQ(FacadeEnvironment::player().played.size(), 1);
    EXPECT_EQ(logRows("alarmLogInfo", ofDevice), rowsBefore + 1);

    ASSERT_EQ(m_sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([this] { return m_disconnected.contains(m_device); }, kSimulatorBudgetMs));
    EXPECT_TRUE(m_onGuiThread);

    CAppSettings::setAlarmIOAlarm(false);
    CAppSettings::setAlarmSoundIOAlarm(false);
    CAppSettings::setAlarmMotionDetect(false);
}

// A device gone wild sends 200000 alarms while the program takes a moment over each one it
// shows: the program's memory stays where it was, and an alarm of another kind sent after the
// flood is shown soon after it. At a normal rate every alarm is shown.
TEST_F(GlobalLogicSimulator, AFloodOfAlarmsLeavesMemoryFlatAndNormalAlarmsAllArrive)
{
    CAppSettings::setAlarmIOAlarm(true);
    CAppSettings::setAlarmSoundIOAlarm(false);
    CAppSettings::setAlarmMotionDetect(true);
    CAppSettings::setAlarmSoundMD(false);
    std::vector<int> sent;
    for (int channel = 0; channel < 4; ++channel) {
        for (const char* command : {"alarm", "alarm-end"}) {
            ASSERT_EQ(m_sim.Control(QStringLiteral("%1 %2 4").arg(command).arg(channel)), QStringLiteral("ok"));
            sent.push_back(channel);
            ASSERT_TRUE(
                waitUntil([&] { return m_alarms.size() == static_cast<int>(sent.size()); }, kSimulatorBudgetMs));
        }
    }
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(m_alarms[static_cast<int>(i)].ChannelID, sent[i]) << i;
        EXPECT_EQ(m_alarms[static_cast<int>(i)].Status, i % 2 == 0 ? 1 : 0) << i;
    }

    QObject slow;
    QObject::connect(m_facade, &CGlobalLogic::alarmInfo, &slow, [](Pelk_LogInfo) {
        QThread::usleep(2000); // storing, sounding and showing it
    });
    const long before = ResidentKb();
    ASSERT_GT(before, 0);
    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm-flood 200000 4")), QStringLiteral("ok"));
    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm 2 1")), QStringLiteral("ok"));
    long peak = before;
    const auto inputShown = [this] {
        return std::any_of(m_alarms.begin(), m_alarms.end(), [this](const Pelk_LogInfo& a) {
            return a.DeviceID == m_device && a.SubLogType == PELK_ALARM_INPUT && a.ChannelID == 2;
        });
    };
    for (int i = 0; i < 1200 && !inputShown(); ++i) {
        waitUntil(inputShown, 50);
        peak = std::max(peak, ResidentKb());
        ASSERT_LT(peak - before, 60 * 1024) << "resident memory grew by " << (peak - before) << " kB";
    }
    EXPECT_TRUE(inputShown());
    // Whatever was merged or dropped on the way, each channel is shown as the device left it:
    // the flood's last round (200000 / 4 going round 4 channels) ended every channel's alarm.
    std::map<int, int> shownLast; // channel, state
    for (const Pelk_LogInfo& a : m_alarms) {
        if (a.DeviceID == m_device && a.SubLogType == PELK_ALARM_MOTION)
            shownLast[a.ChannelID] = a.Status;
    }
    ASSERT_EQ(shownLast.size(), 4u);
    for (const auto& [channel, state] : shownLast)
        EXPECT_EQ(state, 0) << "channel " << channel + 1 << " is shown active after the device ended it";
    CAppSettings::setAlarmIOAlarm(false);
    CAppSettings::setAlarmMotionDetect(false);
}

// A device gone wild sends 3000 alarms back to back, twice: each burst is one row of the client
// log that names the device and how many of its alarms were not passed on, which with the
// alarms shown is no more than the device sent. Before, only a line on the terminal said so.
TEST_F(GlobalLogicSimulator, EachAlarmFloodIsOneRowOfTheClientLog)
{
    constexpr int kFlood = 3000;
    CAppSettings::setAlarmIOAlarm(true);
    CAppSettings::setAlarmSoundIOAlarm(false);
    CAppSettings::setAlarmMotionDetect(true);
    CAppSettings::setAlarmSoundMD(false);
    const QString lost =
        QStringLiteral("DeviceID = %1 AND SubLogType = %2").arg(m_device).arg(PELK_OP_ALARMS_NOT_PASSED_ON);
    // Other tests of this program may have logged under the same device id.
    removeLogRows("operateLogInfo", lost);
    for (int burst = 1; burst <= 2; ++burst) {
        SCOPED_TRACE(burst);
        const int shownBefore = static_cast<int>(m_alarms.size());
        ASSERT_EQ(m_sim.Control(QStringLiteral("alarm-flood %1 4").arg(kFlood)), QStringLiteral("ok"));
        ASSERT_TRUE(waitUntil([&] { return logRows("operateLogInfo", lost) >= burst; }, kSimulatorBudgetMs));
        // An alarm sent after the burst is shown after every alarm of it that was passed on.
        ASSERT_EQ(m_sim.Control(QStringLiteral("alarm %1 1").arg(burst)), QStringLiteral("ok"));
        const auto shownFrom = [&](int kind, int channel) {
            return std::count_if(m_alarms.begin() + shownBefore, m_alarms.end(), [&](const Pelk_LogInfo& a) {
                return a.DeviceID == m_device && a.SubLogType == kind && (channel < 0 || a.ChannelID == channel);
            });
        };
        ASSERT_TRUE(waitUntil([&] { return shownFrom(PELK_ALARM_INPUT, burst) == 1; }, kSimulatorBudgetMs));
        EXPECT_EQ(logRows("operateLogInfo", lost), burst) << "one row for the burst";
        QString info;
        QString device;
        onLogs(
            QStringLiteral("SELECT Info, DeviceName FROM operateLogInfo WHERE %1 ORDER BY id DESC LIMIT 1").arg(lost),
            [&](QSqlQuery& query) {
                if (query.next()) {
                    info = query.value(0).toString();
                    device = query.value(1).toString();
                }
            });
        EXPECT_EQ(device, QStringLiteral("Sim"));
        const QRegularExpressionMatch told =
            QRegularExpression(QStringLiteral("^(\\d+) alarms not passed on: ")).match(info);
        ASSERT_TRUE(told.hasMatch()) << info.toStdString();
        const int notPassedOn = told.captured(1).toInt();
        EXPECT_GT(notPassedOn, 0);
        EXPECT_LE(notPassedOn + shownFrom(PELK_ALARM_MOTION, -1), kFlood) << info.toStdString();
    }
    removeLogRows("operateLogInfo", lost);
    CAppSettings::setAlarmIOAlarm(false);
    CAppSettings::setAlarmMotionDetect(false);
}

// A login ends with the library's load pass, event (3, 21), and is logged once. Other tests of
// this program log in too, in any order, so the rows one login adds are counted.
TEST_F(GlobalLogicSimulator, TheLoginIsLoggedAndSetsTheKeepDays)
{
    const QString loginRecords = QStringLiteral("SubLogType = 1 AND DeviceID = -1 AND ChannelID = -1");
    ASSERT_GT(Pelk_Client_AddUser("keeper", "kpw", 5), 0);
    const int before = logRows("operateLogInfo", loginRecords);
    {
        CUserSwitch keeper(QStringLiteral("keeper"), QStringLiteral("kpw"));
        ASSERT_TRUE(keeper.switched());
        ASSERT_TRUE(waitUntil([&] { return logRows("operateLogInfo", loginRecords) > before; }, kSimulatorBudgetMs));
        QCoreApplication::processEvents();
        EXPECT_EQ(logRows("operateLogInfo", loginRecords), before + 1);
    }
    EXPECT_EQ(Pelk_Client_RemoveUser("keeper"), 1);
    for (const auto& [saved, kept] : {std::pair{10, 30}, std::pair{90, 90}, std::pair{0, 30}}) {
        CAppSettings::setLogSavingDays(saved);
        CGlobalLogic::onClientEvent(3, 21, -1, -1, -1, 0, 0, 0, m_facade);
        EXPECT_EQ(CSqlLogManager::instance()->keepDays(), kept) << saved;
    }
}

TEST_F(GlobalLogicSimulator, AllChannelsFillOnlyTheWindowsLeftInTheRange)
{
    // Four channels from window 6 in the range of windows 0-7: channels 0 and 1 only.
    EXPECT_EQ(m_facade->startPreviewAllChannels(m_device, 6, 0, 1, 8), 1);
    const QList<sPlayingWnd> playing = CGlobalData::instance()->getPlayingWnds();
    EXPECT_EQ(playingWindows(), (QSet<int>{6, 7}));
    for (const sPlayingWnd& wnd : playing) {
        EXPECT_EQ(wnd.channel, wnd.wnd - 6);
        EXPECT_EQ(wnd.stream, 1);
        EXPECT_EQ(wnd.deviceId, m_device);
    }
    EXPECT_EQ(m_facade->stopPreviewAllChannels(m_device), 1);
    EXPECT_TRUE(CGlobalData::instance()->getPlayingWnds().isEmpty());
}

// The device drops its connections and takes them again: the library reports its windows lost
// and the login back, and the windows are reopened where they were, each with its stream. Only
// the library reports here: a loss told to the facade by hand while the library still answered
// the window's open let that answer, and the stop's, arrive after it and clear the window.
TEST_F(GlobalLogicSimulator, WindowsOfADeviceThatComesBackAreReopenedWhereTheyWere)
{
    const int windows[] = {0, 5, 70};
    QList<int> started;
    QObject receiver;
    QObject::connect(m_facade, &CGlobalLogic::realPlayStarted, &receiver, [&](long device, int channel, int) {
        if (device == m_device)
            started.append(channel);
    });
    for (int channel = 0; channel < 3; ++channel)
        m_facade->startPreview(m_device, channel, windows[channel], channel % 2);
    ASSERT_TRUE(waitUntil([&] { return started.size() == 3; }, kSimulatorBudgetMs)) << started.size();
    ASSERT_EQ(playingWindows(), (QSet<int>{0, 5, 70}));

    // Counted before the drop: the device may be back before its loss is heard here.
    const int loginsBefore = m_connected.count(m_device);
    started.clear();
    ASSERT_EQ(m_sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([this] { return m_disconnected.contains(m_device); }, kSimulatorBudgetMs));
    ASSERT_TRUE(waitUntil([&] { return m_connected.count(m_device) > loginsBefore; }, kSimulatorBudgetMs));
    ASSERT_TRUE(waitUntil([&] { return started.size() == 3; }, kSimulatorBudgetMs)) << started.size();
    EXPECT_EQ(playingWindows(), (QSet<int>{0, 5, 70}));
    for (const sPlayingWnd& wnd : CGlobalData::instance()->getPlayingWnds()) {
        EXPECT_EQ(wnd.stream, wnd.channel % 2) << wnd.wnd;
        EXPECT_EQ(wnd.wnd, windows[wnd.channel]) << wnd.channel;
        EXPECT_EQ(Pelk_Client_IsWindowPlaying(wnd.wnd), 1) << wnd.wnd;
    }
    int wnd = -1;
    int stream = -1;
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_FALSE(CGlobalData::instance()->findReconnectWnd(m_device, channel, &wnd, &stream)) << channel;
}

// A group removed while the live-view module works through snapshots of channels that open
// slowly (the device answers each request 2 s late): the call comes back with its logged-in
// device still being removed, the device goes once it is logged out, later than the library's
// own limit for one try, and the group after it.
TEST_F(GlobalLogicSimulator, AGroupsLoggedInDeviceGoesAfterTheCallOnceItIsLoggedOut)
{
    const int group = m_facade->addGroup(QStringLiteral("Yard"));
    ASSERT_GT(group, 0);
    // The same simulated device under another name of the loopback address.
    const int yard =
        m_facade->addDevice(group, 0, QStringLiteral("127.1"), m_sim.Port(), QString(), QStringLiteral("admin"),
                            QStringLiteral("admin"), QStringLiteral("Yard"), 0, true);
    ASSERT_GT(yard, 0);
    ASSERT_TRUE(waitUntil([&] { return m_connected.contains(yard); }, kSimulatorBudgetMs));
    QSignalSpy removed(m_facade, &CGlobalLogic::deviceRemoved);
    QSignalSpy ended(m_facade, &CGlobalLogic::deviceRemovalEnded);
    QSignalSpy groupGone(m_facade, &CGlobalLogic::groupRemoved);
    ASSERT_EQ(m_sim.Control(QStringLiteral("slow 2000")), QStringLiteral("ok"));
    for (int channel = 0; channel < 4; ++channel)
        m_facade->captureByChannel(m_device, channel, 0);

    ASSERT_GE(m_facade->removeGroup(group), 1);
    EXPECT_TRUE(m_facade->isRemovingDevice(yard));
    EXPECT_EQ(groupGone.count(), 0);

    ASSERT_TRUE(waitUntil([&] { return !m_facade->isRemovingDevice(yard); }, 120000));
    ASSERT_EQ(m_sim.Control(QStringLiteral("slow 0")), QStringLiteral("ok"));
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended[0][0].toInt(), yard);
    EXPECT_GE(ended[0][1].toInt(), 0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].value<Pelk_DeviceInfo>().ID, yard);
    Pelk_DeviceInfo record;
    EXPECT_LT(m_facade->getDeviceInfo(yard, &record), 1);
    ASSERT_EQ(groupGone.count(), 1);
    EXPECT_EQ(groupGone[0][0].toInt(), group);
    Pelk_DeviceGroupInfo info;
    EXPECT_LT(m_facade->getGroupInfo(group, &info), 1);
}

// An edit of a device whose channels play in live tiles. A new name keeps the device logged in
// and its video going; a new address logs it in again, and its tiles play again where they
// were, with the stream they had; an edit the library refuses leaves the device as it was and
// its tiles playing.
TEST_F(GlobalLogicSimulator, AnEditKeepsTheLiveTilesOrReopensThemAfterTheNewLogin)
{
    const int windows[] = {0, 5};
    std::vector<std::unique_ptr<QWidget>> surfaces;
    for (int channel = 0; channel < 2; ++channel) {
        surfaces.push_back(std::make_unique<QWidget>());
        surfaces.back()->resize(64, 48);
        surfaces.back()->show();
        m_facade->createPlayWindow(windows[channel], static_cast<uintptr_t>(surfaces.back()->winId()), 0);
        ASSERT_EQ(m_facade->startPreview(m_device, channel, windows[channel], channel), 1);
    }
    CLiveLayoutModel* page = CGlobalData::instance()->liveLayout(0);
    auto tilesPlay = [&] {
        for (int channel = 0; channel < 2; ++channel) {
            const CLiveLayoutModel::Tile tile = page->tile(windows[channel]);
            if (tile.state != CLiveLayoutModel::Playing || !tile.asked || tile.device != m_device
                || tile.channel != channel || tile.stream != channel)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(tilesPlay, kSimulatorBudgetMs));

    struct Case {
        const char* what;
        const char* name;
        const char* address;
        int result;
        bool loggedInAgain;
    };
    const Case cases[] = {
        {"a new name", "Gate", "127.0.0.1", 1, false},
        {"a new address the library refuses with its name", "Gate\tEast", "127.1", PELK_ERR_INVALID_PARAM, false},
        {"a new address", "Gate", "127.1", 1, true},
        {"the old address and a new name", "Sim", "127.0.0.1", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFacadeSpy edited(m_facade, &CGlobalLogic::updateDeviceInfo);
        const qsizetype loginsBefore = m_connected.count(m_device);
        Pelk_DeviceInfo record;
        ASSERT_EQ(m_facade->getDeviceInfo(m_device, &record), 1);
        FieldText::copy(QString::fromUtf8(c.name), record.Name);
        FieldText::copy(QString::fromUtf8(c.address), record.Address);
        ASSERT_EQ(m_facade->editDevice(m_device, &record), c.result);
        if (c.loggedInAgain) {
            ASSERT_TRUE(waitUntil([&] { return m_connected.count(m_device) > loginsBefore; }, kSimulatorBudgetMs));
        } else if (c.result == 1) {
            // Nothing stopped: the tiles play on while the edit is taken in.
            EXPECT_TRUE(tilesPlay());
            ASSERT_TRUE(waitUntil([&] { return !edited.isEmpty(); }, kSimulatorBudgetMs));
            EXPECT_TRUE(tilesPlay());
        }
        EXPECT_TRUE(waitUntil(tilesPlay, kSimulatorBudgetMs));
        if (!c.loggedInAgain) {
            EXPECT_EQ(m_connected.count(m_device), loginsBefore) << "logged in again";
        }
        Pelk_DeviceInfo now;
        ASSERT_EQ(m_facade->getDeviceInfo(m_device, &now), 1);
        if (c.result == 1) {
            EXPECT_STREQ(now.Name, c.name);
            EXPECT_STREQ(now.Address, c.address);
        }
        EXPECT_EQ(playingWindows(), (QSet<int>{windows[0], windows[1]}));
    }
    for (int wnd : windows)
        m_facade->stopPreviewByWnd(wnd);
}

// A window closed while its channel is still opening (the device answers late) is free once the
// open's answer comes: that answer is about an open nobody wants any more, and a window the
// library still counted as playing would never be opened again, not even when its device
// comes back after a loss.
TEST_F(GlobalLogicSimulator, AWindowClosedWhileItOpensIsFreeOnceTheOpenIsAnswered)
{
    // The module answers the open before the stop asked after it.
    QList<int> statuses;
    QObject::connect(m_facade, &CGlobalLogic::updateRealPlayStatus, &m_receiver,
                     [&](long, int, int status) { statuses.append(status); });
    ASSERT_EQ(m_sim.Control(QStringLiteral("slow 1500")), QStringLiteral("ok"));
    m_facade->startPreview(m_device, 0, 0, 0);
    m_facade->stopPreviewByWnd(0);
    ASSERT_TRUE(waitUntil([&] { return statuses.contains(2); }, kSimulatorBudgetMs));
    ASSERT_EQ(m_sim.Control(QStringLiteral("slow 0")), QStringLiteral("ok"));
    EXPECT_EQ(Pelk_Client_IsWindowPlaying(0), 0);
    EXPECT_EQ(statuses, QList<int>{2}) << "the stopped open was reported as started";

    // Lost and back: the window is opened again.
    m_facade->startPreview(m_device, 0, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return statuses.contains(0); }, kSimulatorBudgetMs));
    // Counted before the drop: the device may be back before its loss is heard here.
    const int loginsBefore = m_connected.count(m_device);
    ASSERT_EQ(m_sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([this] { return m_disconnected.contains(m_device); }, kSimulatorBudgetMs));
    ASSERT_TRUE(waitUntil([&] { return m_connected.count(m_device) > loginsBefore; }, kSimulatorBudgetMs));
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_IsWindowPlaying(0) == 1; }, kSimulatorBudgetMs));
    EXPECT_EQ(playingWindows(), QSet<int>{0});
}
