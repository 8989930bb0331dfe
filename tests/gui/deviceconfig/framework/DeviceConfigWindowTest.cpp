// The Device Config window over the simulated device: which buttons a selection offers, how
// replies and results are routed, and the refusals that keep zeros, stale blocks and other
// channels' settings away from a device.
#include "DeviceConfigFixture.h"
#include "CFacadeSpy.h"

#include "deviceconfig/framework/CAlarmInputConfig.h"
#include "deviceconfig/framework/CAlarmOutputConfig.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/CVDMotionDetect.h"
#include "deviceconfig/framework/CVideoDetectConfig.h"
#include "deviceconfig/general/CEncodeConfig.h"
#include "deviceconfig/general/CEncodeMediaConfig.h"
#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeView.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CMessageBox.h"
#include "widgets/CModelManager.h"
#include "widgets/ItemRoles.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardItem>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const auto* const g_deviceConfigWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kMotion = 31045;

CMessageBox* openBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<CMessageBox*>(widget);
        if (box && box->isVisible() && box->panel()->isVisible())
            return box;
    }
    return nullptr;
}

void whenBoxOpens(std::function<void(CMessageBox*)> act, int triesLeft = 3000)
{
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        if (CMessageBox* box = openBox())
            act(box);
        else if (triesLeft > 0)
            whenBoxOpens(std::move(act), triesLeft - 1);
    });
}

class DeviceConfigWindow : public DeviceConfigFixture
{
protected:
    CVDMotionDetect* openMotion(int channel)
    {
        select(channel);
        open(23);
        auto* detect = qobject_cast<CVideoDetectConfig*>(m_window->pageOf(23));
        detect->tabs()->setCurrentWidget(detect->motionPage());
        return detect->motionPage();
    }
    bool historyHas(const QString& entry) const
    {
        const QStringList entries = sim().Control(QStringLiteral("history")).mid(3).split(QStringLiteral(" | "));
        return entries.contains(entry);
    }
};

} // namespace

TEST_F(DeviceConfigWindow, AFailedReadLeavesNothingToSave)
{
    ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 -10005").arg(kMotion)), "ok");
    CVDMotionDetect* page = openMotion(0);
    ASSERT_TRUE(waitUntil([&] { return page->isEnabled(); }, kBudgetMs));
    EXPECT_TRUE(toast().startsWith(QStringLiteral("Motion Detect Get Config "))) << toast().toStdString();
    EXPECT_FALSE(page->blockLoaded());
    ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 off").arg(kMotion)), "ok");
    QToolButton* apply = button(m_window->pageOf(23), QStringLiteral("Apply"));
    EXPECT_FALSE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    // What a caller of the container's Apply would still ask is refused by the page all the same.
    qobject_cast<CVideoDetectConfig*>(m_window->pageOf(23))->onApply();
    EXPECT_TRUE(toast().startsWith(QStringLiteral("Motion Detect Save Config"))) << toast().toStdString();
    EXPECT_EQ(writes(kMotion), 0);
    EXPECT_FALSE(historyHas(QStringLiteral("config %1 0").arg(kMotion)));
}

TEST_F(DeviceConfigWindow, AChannelSwitchWhileARepliesAreSlowSavesTheSecondChannelOnly)
{
    for (int channel : {0, 1})
        ASSERT_EQ(sim().Control(QStringLiteral("config random %1 %2 %3").arg(kMotion).arg(channel).arg(channel + 5)),
                  "ok");
    const QString second = get(kMotion, 1);
    CVDMotionDetect* page = openMotion(0);
    ASSERT_TRUE(waitLoaded(page));
    ASSERT_EQ(sim().Control(QStringLiteral("slow 1500")), "ok");
    emit m_window->tree()->channelClicked(device(), 1);
    // Channel 0's block is no block of the selection any more: nothing may go anywhere.
    QTest::mouseClick(button(m_window->pageOf(23), QStringLiteral("Apply")), Qt::LeftButton);
    ASSERT_TRUE(waitLoaded(page));
    ASSERT_EQ(sim().Control(QStringLiteral("slow 0")), "ok");
    EXPECT_EQ(writes(kMotion), 0);
    QTest::mouseClick(button(m_window->pageOf(23), QStringLiteral("Apply")), Qt::LeftButton);
    ASSERT_TRUE(waitWrites(kMotion, 1));
    EXPECT_TRUE(historyHas(QStringLiteral("config %1 1").arg(kMotion)));
    EXPECT_FALSE(historyHas(QStringLiteral("config %1 0").arg(kMotion)));
    EXPECT_EQ(get(kMotion, 1), second);
}

TEST_F(DeviceConfigWindow, AWindowDestroyedWithAReadOutKeepsItsBufferUntilTheLibraryIsDone)
{
    auto window = std::make_unique<CDeviceConfigWidget>(CGlobalLogic::instance(), *CModelManager::instance()->trees());
    window->onBindDeviceChannel(device(), 0);
    CFacadeSpy replies(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigUpdated);
    ASSERT_EQ(sim().Control(QStringLiteral("slow 500")), "ok");
    QByteArray block(2720, '\0');
    window->onGetDeviceConfig(45, block.data(), block.size());
    ASSERT_EQ(window->pendingRequests(), 1);
    window.reset();
    // The reply lands in the kept buffer; nothing reads or writes freed memory (ASan in CI).
    ASSERT_TRUE(waitUntil([&] { return !replies.isEmpty(); }, kBudgetMs));
    EXPECT_EQ(block, QByteArray(2720, '\0'));
}

TEST_F(DeviceConfigWindow, AnotherWindowNeitherChangesNorTakesAwayTheCapabilitiesThisOneRead)
{
    // The simulator's capability block offers the detections (byte 7, motion, among them).
    select(0);
    ASSERT_TRUE(CDeviceConfigPanel::capability(7));
    {
        CDeviceConfigWidget other(CGlobalLogic::instance(),
                                  *CModelManager::instance()->trees()); // its panel has read nothing
        EXPECT_TRUE(CDeviceConfigPanel::capability(7));
    }
    EXPECT_TRUE(CDeviceConfigPanel::capability(7));
    // The next block this window's panel reads is the one its buttons follow.
    select(1);
    EXPECT_TRUE(m_window->panel()->buttonShown(23));
}

// Replies are written here into the window's own buffer while the device refuses the read:
// the library then writes nothing into it, and its own (failed) reply finds the buffer gone.
TEST_F(DeviceConfigWindow, RepliesAreRoutedByDeviceChannelSizeAndResult)
{
    for (int command : {31045, 31048, 31062, 31069})
        ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 -10005").arg(command)), "ok");
    select(0);
    CFacadeSpy facade(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigUpdated);
    QSignalSpy updates(m_window, &CDeviceConfigWidget::updateConfig);
    QSignalSpy failures(m_window, &CDeviceConfigWidget::notifyUpdateConfigResult);
    QSignalSpy remote(m_window, &CDeviceConfigWidget::updateDigRemoteChannelConfig);
    const struct {
        const char* name;
        int id;
        int size;
        int channelShift; // added to the current channel in the reply
        int result;
        int updates, failures, remote;
    } cases[] = {
        {"the block of its size", 45, 2720, 0, 1, 1, 0, 0},
        {"one byte short: a failed read", 45, 2719, 0, 1, 0, 1, 0},
        {"another channel", 45, 2720, 1, 1, 0, 0, 0},
        {"a failure", 45, 2720, 0, -4, 0, 1, 0},
        {"alarm inputs answer -1 with data", 48, 166432, 0, -1, 1, 0, 0},
        {"alarm inputs answer 0", 48, 166432, 0, 0, 0, 1, 0},
        {"a remote channel of another channel", 62, 216, 1, 1, 0, 0, 1},
        {"an id without a size passes any size", 69, 5, 0, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updates.clear();
        failures.clear();
        remote.clear();
        const int replies = facade.count();
        QByteArray block(c.size, '\0');
        m_window->onGetDeviceConfig(c.id, block.data(), c.size);
        char* buffer = m_window->pendingReadBuffer(c.id);
        ASSERT_NE(buffer, nullptr);
        emit CGlobalLogic::instance()->deviceConfigUpdated(device(), m_window->currentChannel() + c.channelShift, c.id,
                                                           buffer, c.size, c.result);
        EXPECT_EQ(updates.count(), c.updates);
        EXPECT_EQ(failures.count(), c.failures);
        EXPECT_EQ(remote.count(), c.remote);
        // The device's own refusal, for a buffer the window no longer holds.
        ASSERT_TRUE(waitUntil([&] { return facade.count() >= replies + 2; }, kBudgetMs));
        EXPECT_EQ(updates.count(), c.updates);
    }
    // A reply into a buffer the window does not own is not read.
    QByteArray foreign(2720, '\0');
    updates.clear();
    emit CGlobalLogic::instance()->deviceConfigUpdated(device(), 0, 45, foreign.constData(), 2720, 1);
    EXPECT_TRUE(updates.isEmpty());
}

// A page of the motion block that counts what reaches it and shows no toasts.
class CProbePage : public CConfigPageBase
{
public:
    explicit CProbePage(QWidget* parent) : CConfigPageBase(parent) { setConfigBuffer<char>(45, nullptr, 2720); }
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override
    {
        if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
            return;
        ++replies;
        CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
    }
    void onNotifyUpdateResult(int, int nResult) override { failures.push_back(nResult); }
    bool holds(char fill) const { return QByteArray(block(), blockSize()) == QByteArray(blockSize(), fill); }

    int replies = 0;
    std::vector<int> failures;
};

// Two pages read the same id: each answer, reply or failure, reaches the page that asked and
// no other, and the answer for a page closed meanwhile reaches nobody.
TEST_F(DeviceConfigWindow, EachReplyReachesOnlyThePageThatAskedForIt)
{
    // The device refuses the reads, so the library writes nothing into the buffers fed here.
    ASSERT_EQ(sim().Control(QStringLiteral("config fail 31045 -10005")), "ok");
    select(0);
    CFacadeSpy facade(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigUpdated);
    QSignalSpy updates(m_window, &CDeviceConfigWidget::updateConfig);
    CProbePage first(m_window);
    CProbePage second(m_window);
    auto closed = std::make_unique<CProbePage>(m_window);
    const auto answer = [this](CConfigPageBase* page, char fill, int result) {
        char* buffer = m_window->pendingReadBuffer(45, page);
        ASSERT_NE(buffer, nullptr);
        std::memset(buffer, fill, 2720);
        emit CGlobalLogic::instance()->deviceConfigUpdated(device(), m_window->currentChannel(), 45, buffer, 2720,
                                                           result);
    };
    for (CProbePage* page : {&first, &second, closed.get()})
        page->show();
    ASSERT_EQ(m_window->pendingRequests(), 3);

    answer(&second, 'b', 1);
    EXPECT_EQ(second.replies, 1);
    EXPECT_TRUE(second.holds('b'));
    EXPECT_EQ(first.replies, 0);
    EXPECT_FALSE(first.blockLoaded());

    answer(&first, 'a', -4);
    EXPECT_EQ(first.failures, std::vector<int>{-4});
    EXPECT_TRUE(second.failures.empty());
    EXPECT_TRUE(second.holds('b'));

    char* orphan = m_window->pendingReadBuffer(45, closed.get());
    ASSERT_NE(orphan, nullptr);
    closed.reset();
    const int shown = updates.count();
    std::memset(orphan, 'c', 2720);
    emit CGlobalLogic::instance()->deviceConfigUpdated(device(), m_window->currentChannel(), 45, orphan, 2720, 1);
    EXPECT_EQ(updates.count(), shown);
    EXPECT_EQ(first.replies, 0);
    EXPECT_EQ(second.replies, 1);
    EXPECT_TRUE(second.holds('b'));
    EXPECT_EQ(m_window->pendingRequests(), 0);
    // The device's own refusals find no buffer of the window left.
    ASSERT_TRUE(waitUntil([&] { return facade.count() >= 6; }, kBudgetMs));
    EXPECT_EQ(second.replies, 1);
    EXPECT_TRUE(first.failures.size() == 1 && second.failures.empty());
}

TEST_F(DeviceConfigWindow, ASaveThatNeedsARestartAsksAndOnlyYesReboots)
{
    select(-1);
    QSignalSpy results(m_window, &CDeviceConfigWidget::notifySaveConfigResult);
    const struct {
        const char* name;
        const char* press; // "Escape" or a button's text
        bool reboots;
    } cases[] = {{"Escape", "Escape", false}, {"No", "No", false}, {"Yes", "Yes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sim().Control(QStringLiteral("history clear")), "ok");
        bool asked = false;
        QString question;
        whenBoxOpens([&](CMessageBox* box) {
            asked = true;
            if (auto* label = box->panel()->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                question = label->text();
            if (QByteArray(c.press) == "Escape") {
                QTest::keyClick(box->panel(), Qt::Key_Escape);
                return;
            }
            for (QPushButton* b : box->panel()->findChildren<QPushButton*>())
                if (b->text() == QLatin1String(c.press))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        // The device takes network settings only with a restart: the save answers -100.
        const int before = writes(31002);
        QByteArray block(2980, '\0');
        m_window->onSaveDeviceConfig(2, block.data(), block.size());
        ASSERT_TRUE(waitWrites(31002, before + 1));
        ASSERT_TRUE(waitUntil([&] { return asked && !openBox(); }, kBudgetMs));
        EXPECT_TRUE(results.isEmpty());
        EXPECT_EQ(
            question,
            QStringLiteral("Save Config Success,Take effect after reboot device,Whether to restart immediately?"));
        if (c.reboots)
            EXPECT_TRUE(waitUntil([&] { return historyHas(QStringLiteral("reboot")); }, kBudgetMs));
        else
            EXPECT_FALSE(historyHas(QStringLiteral("reboot")));
    }
}

TEST_F(DeviceConfigWindow, TheMainPanelOffersWhatTheSelectionAndTheCapabilitiesAllow)
{
    CDeviceConfigPanel* panel = m_window->panel();
    // Capability bytes of id 0 by their keys (all on in the simulator's default block): 7, 8
    // and 9 the detections (encodeFunction.7 to .9), 17 a further one (alarmFunction.1).
    const struct {
        const char* name;
        int channel;
        QStringList capabilityPuts;
        QList<int> shownAtSelection;
        QList<int> hiddenAtSelection;
        QList<int> shownWithBlock;
        QList<int> hiddenWithBlock;
    } cases[] = {
        // clang-format off
        {"the device node of an NVR", -1, {}, {17, 29, 30, 31, 32, 33, 22, 26, 25}, {18, 19, 20, 23, 24, 27, 28},
         {17, 29, 30, 31, 32, 33, 22, 26, 25}, {18, 19, 20, 23, 24, 27, 28}},
        {"channel 0 of the NVR", 0, {}, {18, 19, 23, 27, 28, 33, 24}, {17, 20, 29, 30, 31, 32, 22, 25, 26},
         {18, 19, 23, 27, 28, 33, 24}, {17, 20, 29, 30, 31, 32, 22, 25, 26}},
        {"channel 5, past the analog ones, digital encoding offered", 5, {}, {18}, {}, {}, {18}},
        {"channel 4 with as many alarm inputs as analog channels", 4, {}, {}, {24}, {24}, {}},
        {"no detection offered", 0,
         {"encodeFunction.7 0", "encodeFunction.8 0", "encodeFunction.9 0", "alarmFunction.1 0"}, {23}, {}, {}, {23}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
        for (const QString& put : c.capabilityPuts)
            ASSERT_EQ(sim().Control(QStringLiteral("config put 31000 -1 %1").arg(put)), "ok");
        // A selection the block of the previous one cannot answer for.
        emit m_window->tree()->channelClicked(0, 0);
        select(c.channel == 0 ? 1 : 0);
        ASSERT_EQ(sim().Control(QStringLiteral("slow 1000")), "ok");
        emit m_window->tree()->channelClicked(device(), c.channel);
        for (int id : c.shownAtSelection)
            EXPECT_TRUE(panel->buttonShown(id)) << "at selection " << id;
        for (int id : c.hiddenAtSelection)
            EXPECT_FALSE(panel->buttonShown(id)) << "at selection " << id;
        ASSERT_TRUE(waitUntil([&] { return panel->isEnabled(); }, kBudgetMs));
        ASSERT_EQ(sim().Control(QStringLiteral("slow 0")), "ok");
        for (int id : c.shownWithBlock)
            EXPECT_TRUE(panel->buttonShown(id)) << "with the block " << id;
        for (int id : c.hiddenWithBlock)
            EXPECT_FALSE(panel->buttonShown(id)) << "with the block " << id;
    }
}

TEST_F(DeviceConfigWindow, HostileCountsNeverReachOutsideTheLists)
{
    CVDMotionDetect* page = openMotion(0);
    ASSERT_TRUE(waitLoaded(page));
    // The library refuses such blocks itself: they are written here into the window's buffer
    // of a read the device refuses, so the library writes nothing into it.
    ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 -10005").arg(kMotion)), "ok");
    // The library's own (failed) answers, by the buffer they name: the next read may be given
    // the same address once the window has let a buffer go, so each round waits until the
    // library has answered the read whose buffer the test wrote into.
    std::vector<const char*> failedBuffers;
    QObject watch; // ends the connection with the test, however it ends
    QObject::connect(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigUpdated, &watch,
                     [&failedBuffers](long, int, int configId, const char* buffer, int, int result) {
                         if (configId == 45 && result <= 0)
                             failedBuffers.push_back(buffer);
                     });
    const struct {
        const char* name;
        int channels1, channels2, outputs, rows, columns;
        int expectedChannels, expectedOutputs;
    } cases[] = {
        {"65 channels", 65, 0, 1, 1, 1, 64, 1},         {"1000 channels", 1000, 0, 1, 1, 1, 64, 1},
        {"a negative count", -1, 0, -7, 1, 1, 0, 0},    {"sums that wrap", INT32_MAX, INT32_MAX, 129, 1, 1, 64, 128},
        {"a region of 33 x 40", 4, 0, 1, 33, 40, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        failedBuffers.clear();
        page->hide();
        page->show(); // a new read
        char* buffer = m_window->pendingReadBuffer(45);
        ASSERT_NE(buffer, nullptr);
        CBlockFields fields(buffer, 2720);
        fields.setInt32(8, c.channels1);
        fields.setInt32(12, c.channels2);
        fields.setInt32(16, c.outputs);
        fields.setInt32(20, c.rows);
        fields.setInt32(24, c.columns);
        fields.setByte(2716, 1);
        emit CGlobalLogic::instance()->deviceConfigUpdated(device(), 0, 45, buffer, 2720, 1);
        ASSERT_TRUE(page->isEnabled());
        EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"))->count(), c.expectedChannels);
        EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("comboBoxPTZActivitionChannel"))->count(),
                  c.expectedChannels);
        EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("comboBoxAlarmOutChannel"))->count(), c.expectedOutputs);
        ASSERT_TRUE(waitUntil(
            [&] { return std::find(failedBuffers.begin(), failedBuffers.end(), buffer) != failedBuffers.end(); },
            kBudgetMs));
    }
}

TEST_F(DeviceConfigWindow, TheAlarmInputPageOffersTheRecordsOfTheSelection)
{
    const int local = CFG_OFFSET(AlarmIn, localAlarm);
    const auto ipc = [](int k) {
        return CFG_OFFSET(AlarmIn, ipcAlarm) + k * static_cast<int>(sizeof(cfg::AlarmInRecord));
    };
    const struct {
        const char* name;
        int localInputs;
        int channel;
        QStringList offered;
        int shown;       // with the first type
        int secondShown; // with the second type, when offered
    } cases[] = {
        {"a local input", 4, 2, {QStringLiteral("Local Alarm")}, local, -1},
        {"a camera's input", 4, 9, {QStringLiteral("IPC Alarm")}, ipc(1), -1},
        {"both", 16, 10, {QStringLiteral("Local Alarm"), QStringLiteral("IPC Alarm")}, local, ipc(2)},
        {"a camera past the block's 64 records", 0, 72, {}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& put :
             {QStringLiteral("localInputs %1").arg(c.localInputs), QStringLiteral("analogChannels 8"),
              QStringLiteral("digitalChannels 8"), QStringLiteral("typeSelectorShown 1")})
            ASSERT_EQ(sim().Control(QStringLiteral("config put 31048 %1 %2").arg(c.channel).arg(put)), "ok");
        select(c.channel);
        m_window->onFunctionSelected(24);
        auto* page = qobject_cast<CAlarmInputConfig*>(m_window->pageOf(24));
        ASSERT_TRUE(waitLoaded(page));
        auto* types = page->findChild<QComboBox*>(QStringLiteral("comboBoxAlarmType"));
        QStringList offered;
        for (int i = 0; i < types->count(); ++i)
            offered << types->itemText(i);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(page->shownRecord(), c.shown);
        if (c.secondShown >= 0) {
            types->setCurrentIndex(1);
            EXPECT_EQ(page->shownRecord(), c.secondShown);
        }
        if (c.shown < 0) {
            // Nothing of this selection to send: Apply sends nothing.
            const int before = writes(31048);
            QTest::mouseClick(button(page, QStringLiteral("Apply")), Qt::LeftButton);
            EXPECT_EQ(writes(31048), before);
        }
        m_window->onReturnMainPanel();
    }
}

TEST_F(DeviceConfigWindow, AnUpgradeOfTheSelectedDeviceShowsOnThePanelAndStopsItsButtons)
{
    select(-1);
    CDeviceConfigPanel* panel = m_window->panel();
    ASSERT_TRUE(panel->group(CDeviceConfigPanel::GroupGeneral)->isEnabled());
    // Another device's upgrade changes nothing here.
    emit CGlobalLogic::instance()->updateDeviceUpgradeProgress(device() + 100, 1, 0, 40, 5, 0);
    EXPECT_TRUE(panel->group(CDeviceConfigPanel::GroupGeneral)->isEnabled());
    emit CGlobalLogic::instance()->updateDeviceUpgradeProgress(device(), 1, 0, 40, 5, 0);
    EXPECT_TRUE(panel->overlay()->isVisible());
    for (int group : {3, 4, 5})
        EXPECT_FALSE(panel->group(group)->isEnabled()) << group;
    select(-1); // the next selection gives them back
    EXPECT_TRUE(panel->group(CDeviceConfigPanel::GroupAlarm)->isEnabled());
}

TEST_F(DeviceConfigWindow, AnIpCameraOffersItsCameraParametersWhateverIsSelected)
{
    CDeviceSimulator camera;
    CDeviceSimulator::Options options;
    options.channels = 1;
    options.extra = {QStringLiteral("--device-type"), QStringLiteral("2"), QStringLiteral("--address"),
                     QStringLiteral("127.0.0.46")};
    ASSERT_TRUE(camera.Start(options)) << camera.Output().toStdString();
    CGlobalLogic* facade = CGlobalLogic::instance();
    CFacadeSpy connected(facade, &CGlobalLogic::deviceConnected);
    const int id =
        facade->addDevice(0, 0, QStringLiteral("127.0.0.46"), camera.Port(), QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Camera"), 0, true);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitUntil([&] { return !connected.isEmpty(); }, kBudgetMs));
    CDeviceConfigPanel* panel = m_window->panel();
    for (int channel : {-1, 0}) {
        SCOPED_TRACE(channel);
        emit m_window->tree()->channelClicked(id, channel);
        ASSERT_TRUE(waitUntil([&] { return panel->isEnabled(); }, kBudgetMs));
        for (int shown : {20, 17, 29, 23, 27})
            EXPECT_TRUE(panel->buttonShown(shown)) << shown;
        EXPECT_EQ(panel->buttonShown(32), channel == -1) << "channel manager: the device itself only";
    }
    emit m_window->tree()->channelClicked(0, 0);
    facade->removeDevice(id);
}

TEST_F(DeviceConfigWindow, SaveResultsGoToThePagesThatServeTheirIds)
{
    select(-1);
    QSignalSpy results(m_window, &CDeviceConfigWidget::notifySaveConfigResult);
    QSignalSpy phone(m_window, &CDeviceConfigWidget::updateNetPMSClearPhoneInfoNum);
    QSignalSpy mail(m_window, &CDeviceConfigWidget::updateNetEmailTestResult);
    QSignalSpy users(m_window, &CDeviceConfigWidget::updateUserManagerResult);
    QSignalSpy address(m_window, &CDeviceConfigWidget::updateDigitalChannelModifyDeviceIP);
    QSignalSpy disk(m_window, &CDeviceConfigWidget::updateSaveOpertionStorageInfoResult);
    QSignalSpy import(m_window, &CDeviceConfigWidget::updateDeviceImportConfigResult);
    QList<QSignalSpy*> spies{&results, &phone, &mail, &users, &address, &disk, &import};
    const struct {
        const char* name;
        int id;
        int size;
        QList<QSignalSpy*> expected;
    } cases[] = {
        {"phone counter clear", 23, 4, {&phone}},
        {"test mail", 6, 716, {&mail}},
        {"a user changed", 55, 6536, {&users, &results}},
        {"a camera's address", 64, 220, {&address}},
        {"disks", 34, 10408, {&disk}},
        {"imported settings", 67, 65604, {&results, &import}},
        {"an ordinary page", 45, 2720, {&results}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (QSignalSpy* spy : spies)
            spy->clear();
        QByteArray block(c.size, '\0');
        m_window->onSaveDeviceConfig(c.id, block.data(), c.size);
        ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
        for (QSignalSpy* spy : spies)
            EXPECT_EQ(spy->count(), c.expected.contains(spy) ? 1 : 0) << spies.indexOf(spy);
    }
}

// A device of another vendor's protocol is not configured here: the panel says so instead of
// showing the previous device's buttons, and no read goes out that could only fail.
TEST_F(DeviceConfigWindow, ADeviceOfAnotherVendorIsNamedInsteadOfThePreviousDevicesButtons)
{
    CDeviceSimulator other;
    CDeviceSimulator::Options options;
    options.portOptions << QStringLiteral("--hcnet-port");
    options.extra = {QStringLiteral("--address"), QStringLiteral("127.0.0.31")};
    ASSERT_TRUE(other.Start(options)) << other.Output().toStdString();
    CGlobalLogic* facade = CGlobalLogic::instance();
    CFacadeSpy connected(facade, &CGlobalLogic::deviceConnected);
    const long id = facade->addDevice(
        0, 0, QStringLiteral("127.0.0.31"), other.OptionPort(QStringLiteral("--hcnet-port")), QString(),
        QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Vendor2"), 2, true);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::any_of(connected.begin(), connected.end(),
                               [id](const QList<QVariant>& e) { return e.value(0).toLongLong() == id; });
        },
        kBudgetMs))
        << other.Output().toStdString();

    select(-1);
    CDeviceConfigPanel* panel = m_window->panel();
    ASSERT_TRUE(panel->group(CDeviceConfigPanel::GroupGeneral)->isVisible());
    FancyMessageBox::instance()->setText(QString());
    emit m_window->tree()->channelClicked(id, -1);
    ASSERT_TRUE(waitUntil([&] { return panel->isEnabled(); }, kBudgetMs));
    QTest::qWait(200);
    EXPECT_TRUE(panel->vendorNotice()->isVisible());
    EXPECT_TRUE(panel->vendorNotice()->text().contains(QLatin1String("connected through HK")))
        << panel->vendorNotice()->text().toStdString();
    for (int group : {3, 4, 5})
        EXPECT_FALSE(panel->group(group)->isVisible()) << group;
    EXPECT_TRUE(toast().isEmpty()) << toast().toStdString();
    // The window's own page switch brings the panel back: the notice stays while it is shown.
    m_window->onReturnMainPanel();
    EXPECT_TRUE(waitUntil([&] { return panel->isEnabled(); }, kBudgetMs));
    EXPECT_TRUE(toast().isEmpty()) << toast().toStdString();

    // Back to a device of the maker's protocol: its buttons, and no notice.
    select(-1);
    EXPECT_FALSE(panel->vendorNotice()->isVisible());
    EXPECT_TRUE(panel->group(CDeviceConfigPanel::GroupGeneral)->isVisible());
    EXPECT_TRUE(panel->group(CDeviceConfigPanel::GroupGeneral)->isEnabled());
    facade->removeDevice(static_cast<int>(id));
}

// Two recorders in one list, a page kept open while the operator clicks from one to the other:
// when the new selection's settings cannot be read, the page does not go on showing the
// previous selection's values under it, but gives way to the main panel after naming the
// failure. Opened again for the selection it shows, a failed read leaves the page as it is.
TEST_F(DeviceConfigWindow, APageWhoseReadFailsForANewSelectionShowsNothingOfThePreviousOne)
{
    CDeviceSimulator other;
    CDeviceSimulator::Options options;
    options.extra = {QStringLiteral("--address"), QStringLiteral("127.0.0.32")};
    ASSERT_TRUE(other.Start(options)) << other.Output().toStdString();
    CGlobalLogic* facade = CGlobalLogic::instance();
    CFacadeSpy connected(facade, &CGlobalLogic::deviceConnected);
    const long second =
        facade->addDevice(0, 0, QStringLiteral("127.0.0.32"), other.Port(), QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Second"), 0, true);
    ASSERT_GT(second, 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::any_of(connected.begin(), connected.end(),
                               [second](const QList<QVariant>& e) { return e.value(0).toLongLong() == second; });
        },
        kBudgetMs))
        << other.Output().toStdString();

    struct Case {
        const char* name;
        int function;
        int command;
        const char* toast;
        long toDevice; // 0: the first recorder
        int toChannel;
        bool leaves;
    };
    const Case cases[] = {
        {"encode, channel 1 of the other recorder", 18, 31039, "Encode Get Config ", second, 0, true},
        {"motion, channel 2 of the same recorder", 23, kMotion, "Motion Detect Get Config ", 0, 1, true},
        {"motion, channel 1 opened again", 23, kMotion, "Motion Detect Get Config ", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(0);
        open(c.function);
        QWidget* container = m_window->pageOf(c.function);
        CConfigPageBase* page = nullptr;
        for (CConfigPageBase* candidate : container->findChildren<CConfigPageBase*>())
            if (candidate->isVisible())
                page = candidate;
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitLoaded(page));

        CDeviceSimulator& failing = c.toDevice == second ? other : sim();
        ASSERT_EQ(failing.Control(QStringLiteral("config fail %1 -10005").arg(c.command)), "ok");
        FancyMessageBox::instance()->setText(QString());
        if (c.leaves) {
            emit m_window->tree()->channelClicked(c.toDevice ? c.toDevice : device(), c.toChannel);
        } else {
            m_window->onReturnMainPanel();
            open(c.function);
        }
        ASSERT_TRUE(waitUntil([&] { return !toast().isEmpty(); }, kBudgetMs));
        EXPECT_TRUE(toast().startsWith(QLatin1String(c.toast))) << toast().toStdString();
        QCoreApplication::processEvents();
        if (c.leaves) {
            EXPECT_EQ(m_window->stack()->currentWidget(), m_window->panel());
            EXPECT_FALSE(page->isVisible());
        } else {
            EXPECT_EQ(m_window->stack()->currentWidget(), container);
            EXPECT_TRUE(page->isEnabled());
        }
        ASSERT_EQ(failing.Control(QStringLiteral("config fail %1 off").arg(c.command)), "ok");
        m_window->onReturnMainPanel();
    }
    emit m_window->tree()->channelClicked(0, 0);
    facade->removeDevice(static_cast<int>(second));
}

// The device whose page is open is removed from the list: the page does not stay on screen with
// the gone device's values under whatever the tree marks next, but the window goes back to the
// main panel of that new selection.
TEST_F(DeviceConfigWindow, RemovingTheDeviceWhosePageIsOpenGoesBackToTheMainPanelOfTheNewSelection)
{
    CDeviceSimulator other;
    CDeviceSimulator::Options options;
    options.extra = {QStringLiteral("--address"), QStringLiteral("127.0.0.33")};
    ASSERT_TRUE(other.Start(options)) << other.Output().toStdString();
    CGlobalLogic* facade = CGlobalLogic::instance();
    CFacadeSpy connected(facade, &CGlobalLogic::deviceConnected);
    const long second =
        facade->addDevice(0, 0, QStringLiteral("127.0.0.33"), other.Port(), QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Leaving"), 0, true);
    ASSERT_GT(second, 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::any_of(connected.begin(), connected.end(),
                               [second](const QList<QVariant>& e) { return e.value(0).toLongLong() == second; });
        },
        kBudgetMs))
        << other.Output().toStdString();

    m_window->selectDevice(second);
    emit m_window->tree()->channelClicked(second, 0);
    ASSERT_TRUE(waitUntil([&] { return m_window->panel()->isEnabled(); }, kBudgetMs));
    open(18);
    ASSERT_NE(m_window->stack()->currentWidget(), m_window->panel());

    ASSERT_TRUE(removeDeviceAndWait(second));
    ASSERT_TRUE(waitUntil([&] { return m_window->currentDevice() != second; }, kBudgetMs));
    EXPECT_EQ(m_window->stack()->currentWidget(), m_window->panel());
}

// The device of the channel the operator clicked drops and comes back while nobody clicks, with
// the channel's buttons on screen, its page waiting for its block or its save under way. The
// tree loses the device's channel rows with the drop and marks another row; after the return
// the panel's buttons and the page they open are for the row the tree marks (or for nothing
// until the next click), never for the channel the drop took out of the tree.
TEST_F(DeviceConfigWindow, ADeviceThatDropsAndReturnsIsConfiguredAsTheTreeMarksIt)
{
    // A recorder added to a group of its own while the window's tree follows the facade, so the
    // tree lists both.
    CDeviceSimulator nvr;
    CDeviceSimulator::Options options;
    options.channels = 4;
    options.extra = {QStringLiteral("--address"), QStringLiteral("127.0.0.34")};
    ASSERT_TRUE(nvr.Start(options)) << nvr.Output().toStdString();
    CGlobalLogic* facade = CGlobalLogic::instance();
    CDeviceTrees* trees = CModelManager::instance()->trees();
    const int group = facade->addGroup(QStringLiteral("Drops"));
    ASSERT_GT(group, 0);
    const long id =
        facade->addDevice(group, 0, QStringLiteral("127.0.0.34"), nvr.Port(), QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("NVR1"), 0, true);
    ASSERT_GT(id, 0);
    const auto listed = [&] {
        QStandardItem* row = trees->findDeviceItem(ModelNo::DeviceTree, static_cast<int>(id));
        return row && row->rowCount() == 4;
    };
    ASSERT_TRUE(waitUntil(listed, kBudgetMs)) << nvr.Output().toStdString();

    CDeviceTreeView* view = m_window->tree()->tree()->view();
    CDeviceConfigPanel* panel = m_window->panel();
    const auto groupsEnabled = [&] {
        for (int buttons : {3, 4, 5})
            if (!panel->group(buttons)->isEnabled())
                return false;
        return true;
    };
    // The operator's click on the row of a channel.
    const auto clickChannel = [&](int channel) {
        const QModelIndex row =
            trees->findDeviceItem(ModelNo::DeviceTree, static_cast<int>(id))->child(channel)->index();
        view->scrollTo(row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
        ASSERT_EQ(m_window->currentDevice(), id);
        ASSERT_EQ(m_window->currentChannel(), channel);
    };
    // The text of a row, "-" for none.
    const auto text = [](const QModelIndex& row) {
        return row.isValid() ? row.data().toString().toStdString() : std::string("-");
    };
    // The row the window's selection stands for.
    const auto rowOfSelection = [&]() -> QModelIndex {
        QStandardItem* item = trees->findDeviceItem(ModelNo::DeviceTree, static_cast<int>(m_window->currentDevice()));
        if (item && m_window->currentChannel() >= 0)
            item = item->child(m_window->currentChannel());
        return item ? item->index() : QModelIndex();
    };

    struct Case {
        const char* name;
        bool openEncode;
        bool saving; // OK clicked on the encode page, its save slowed
    };
    const Case cases[] = {
        {"the channel's buttons on screen", false, false},
        {"the encode page waiting for its block", true, false},
        {"OK on the encode page, its save under way", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickChannel(0);
        ASSERT_TRUE(waitUntil([&] { return panel->isEnabled(); }, kBudgetMs));
        ASSERT_TRUE(panel->buttonShown(18));
        if (c.openEncode) {
            if (!c.saving) {
                ASSERT_EQ(nvr.Control(QStringLiteral("slow 3000")), "ok");
            }
            open(18);
            if (c.saving) {
                auto* encode = qobject_cast<CEncodeConfig*>(m_window->pageOf(18));
                ASSERT_TRUE(waitLoaded(encode->mediaPage()));
                ASSERT_EQ(nvr.Control(QStringLiteral("slow 3000")), "ok");
                QTest::mouseClick(button(encode, QStringLiteral("OK")), Qt::LeftButton);
            }
        }
        // Logins are refused until the window has seen the drop; then the library logs the
        // device in again by itself.
        CFacadeSpy connected(facade, &CGlobalLogic::deviceConnected);
        ASSERT_EQ(nvr.Control(QStringLiteral("refuse -11307")), "ok");
        ASSERT_EQ(nvr.Control(QStringLiteral("drop")), "ok");
        ASSERT_TRUE(waitUntil([&] { return m_window->currentDevice() == 0; }, kBudgetMs));
        ASSERT_EQ(nvr.Control(QStringLiteral("slow 0")), "ok");
        ASSERT_EQ(nvr.Control(QStringLiteral("refuse 0")), "ok");
        ASSERT_TRUE(waitUntil([&] { return !connected.isEmpty() && listed(); }, 60000));
        ASSERT_TRUE(waitUntil([&] { return m_window->currentDevice() == 0 || panel->isEnabled(); }, kBudgetMs));

        const QModelIndex marked = view->currentIndex();
        EXPECT_EQ(text(rowOfSelection()), text(marked)) << "the panel serves what the tree marks";
        EXPECT_EQ(m_window->stack()->currentWidget(), panel);
        if (m_window->currentDevice() == 0) {
            EXPECT_FALSE(groupsEnabled()) << "nothing is configured until a click";
            continue;
        }
        ASSERT_TRUE(groupsEnabled());
        const bool channelMarked = marked.data(ItemRole::Kind).toInt() == NodeKind::Channel;
        EXPECT_EQ(panel->buttonShown(18), channelMarked) << "Encode Config is a channel's";
        // The page the operator opens next is read for the marked row.
        CFacadeSpy replies(facade, &CGlobalLogic::deviceConfigUpdated);
        const auto overlayReplies = [&] {
            QList<QList<QVariant>> found;
            for (const QList<QVariant>& reply : replies)
                if (reply.value(2).toInt() == cfg::IdOverlay)
                    found << reply;
            return found;
        };
        open(33);
        ASSERT_TRUE(waitUntil([&] { return !overlayReplies().isEmpty(); }, kBudgetMs));
        for (const QList<QVariant>& reply : overlayReplies()) {
            EXPECT_EQ(reply.value(0).toLongLong(), id);
            EXPECT_EQ(reply.value(1).toInt(), channelMarked ? marked.data(ItemRole::Id).toInt() : -1);
        }
        m_window->onReturnMainPanel();
    }
    emit m_window->tree()->channelClicked(0, 0);
    EXPECT_TRUE(removeDeviceAndWait(id));
    facade->removeGroup(group);
}
