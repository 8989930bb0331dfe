// The Device Config window over a fake slice: what it sends is what the slice receives, for the
// selection and with the extra value the selected device calls for, and the slice's answers
// reach the page that asked, or tell it why they could not.
#include "FakeDeviceConfigLogic.h"
#include "../../widgets/FakeDeviceListLogic.h"

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/framework/ConfigPageTable.h"
#include "widgets/CButtonPanel.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CHeldRows.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"
#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeView.h"
#include "liveview/CDeviceTreeWidget.h"

#include <QLabel>
#include <QStandardItem>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kFakeDevice = 7;
constexpr int kMotionId = 45;
constexpr int kMotionSize = 2720;

// A page of the motion block that counts what reaches it.
class FakeLogicMotionPage : public CConfigPageBase
{
public:
    explicit FakeLogicMotionPage(QWidget* parent) : CConfigPageBase(parent)
    {
        setConfigBuffer<char>(kMotionId, nullptr, kMotionSize);
    }
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override
    {
        if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
            return;
        ++filled;
        CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
    }
    void onNotifyUpdateResult(int nType, int nResult) override
    {
        if (nType == configId())
            failures.push_back(nResult);
    }

    int filled = 0;
    std::vector<int> failures;
};

Pelk_DeviceInfo fakeRecorder(int alarmInputs, int analog, int digital)
{
    Pelk_DeviceInfo info;
    info.ID = kFakeDevice;
    info.Vendor = 0;
    info.DeviceType = 1;
    info.AlarmInputChan = alarmInputs;
    info.AnalogChan = analog;
    info.DigitalChan = digital;
    return info;
}

class DeviceConfigOnFakeLogic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_logic.devices[kFakeDevice] = fakeRecorder(0, 4, 4);
        m_window = std::make_unique<CDeviceConfigWidget>(&m_logic, m_devices);
        m_page = new FakeLogicMotionPage(m_window.get());
    }

    FakeDeviceConfigLogic m_logic;
    // The window's tree lists what a test has this slice announce; most choose the selection
    // without the tree.
    FakeDeviceListLogic m_list;
    CHeldRows m_held;
    CDeviceTrees m_devices{&m_list, m_held};
    std::unique_ptr<CDeviceConfigWidget> m_window;
    FakeLogicMotionPage* m_page = nullptr;
};

TEST_F(DeviceConfigOnFakeLogic, AnAnswerOfTheSliceFillsThePageThatAskedAndAWrongSizeTellsIt)
{
    m_window->onBindDeviceChannel(kFakeDevice, 2);
    m_window->requestRead(m_page, kMotionId, kMotionSize);
    ASSERT_EQ(m_logic.reads.size(), 1u);
    const FakeDeviceConfigLogic::Read read = m_logic.reads.back();
    EXPECT_EQ(read.device, kFakeDevice);
    EXPECT_EQ(read.channel, 2);
    EXPECT_EQ(read.id, kMotionId);
    EXPECT_EQ(read.size, kMotionSize);
    ASSERT_NE(read.buffer, nullptr);
    read.buffer[0] = 1;
    read.buffer[kMotionSize - 1] = 9;
    emit m_logic.deviceConfigUpdated(kFakeDevice, 2, kMotionId, read.buffer, kMotionSize, 1);
    EXPECT_EQ(m_page->filled, 1);
    EXPECT_TRUE(m_page->blockLoaded());
    EXPECT_EQ(m_page->block()[0], 1);
    EXPECT_EQ(m_page->block()[kMotionSize - 1], 9);
    EXPECT_EQ(m_window->pendingRequests(), 0);

    // One byte short is no motion block: the page hears why instead of staying busy.
    m_window->requestRead(m_page, kMotionId, kMotionSize);
    ASSERT_EQ(m_logic.reads.size(), 2u);
    emit m_logic.deviceConfigUpdated(kFakeDevice, 2, kMotionId, m_logic.reads.back().buffer, kMotionSize - 1, 1);
    EXPECT_EQ(m_page->filled, 1);
    EXPECT_EQ(m_page->failures, std::vector<int>{PELK_ERR_INVALID_PARAM});
}

TEST_F(DeviceConfigOnFakeLogic, TheAlarmInputReadCarriesTheExtraValueOfTheSelectedDevice)
{
    struct Case {
        int alarmInputs;
        int channel;
        int extra;
    };
    // Alarm inputs of its own: 0; none, on a digital channel: 1; none, on an analog one: -1.
    const Case cases[] = {{2, 2, 0}, {0, 5, 1}, {0, 2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        m_logic.devices[kFakeDevice] = fakeRecorder(c.alarmInputs, 4, 4);
        m_window->onBindDeviceChannel(kFakeDevice, c.channel);
        m_window->onGetDeviceConfig(cfg::IdAlarmIn, m_page->block(), 166432);
        ASSERT_FALSE(m_logic.reads.empty());
        EXPECT_EQ(m_logic.reads.back().id, cfg::IdAlarmIn);
        EXPECT_EQ(m_logic.reads.back().channel, c.channel);
        EXPECT_EQ(m_logic.reads.back().extra, c.extra);
    }
}

TEST_F(DeviceConfigOnFakeLogic, ALostDeviceReportedByTheSliceEndsTheSelection)
{
    m_window->onBindDeviceChannel(kFakeDevice, 1);
    emit m_logic.updateDeviceDisconnectStatus(kFakeDevice, 0);
    EXPECT_EQ(m_window->currentDevice(), 0);
    m_window->requestRead(m_page, kMotionId, kMotionSize);
    EXPECT_TRUE(m_logic.reads.empty()) << "no read without a device";
}

// The channel the operator clicked drops with its device, which comes back while nobody clicks:
// the tree takes the device's channel rows away with the drop and marks the device's own row,
// and the window takes that row again as a click would. The panel's buttons work, are the
// device's and its block is read for the device, never for the channel the tree no longer
// marks. A failed retry in between changes nothing; a device chosen meanwhile stays chosen
// when the other one returns.
TEST_F(DeviceConfigOnFakeLogic, TheSelectedDeviceThatDroppedIsSelectedAgainAsTheTreeMarksIt)
{
    constexpr int kOtherDevice = 9;
    m_logic.devices[kOtherDevice] = fakeRecorder(0, 2, 0);
    m_logic.devices[kOtherDevice].ID = kOtherDevice;
    // The window's tree lists the recorder with four channels, connected.
    CLogicSignals* library = m_list.notifier();
    emit library->groupAdded(Pelk_DeviceGroupInfo{});
    emit library->deviceAdded(m_list.add(kFakeDevice, "NVR1", "10.0.0.7", 37777, 4));
    emit library->deviceConnected(kFakeDevice);
    // The panel talks to its window once it has been shown.
    m_window->resize(1000, 700);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    CDeviceTreeView* view = m_window->tree()->tree()->view();
    const QList<CButtonPanel*> groups = m_window->panel()->findChildren<CButtonPanel*>();
    ASSERT_FALSE(groups.isEmpty());
    auto panelWorks = [&] {
        for (CButtonPanel* group : groups) {
            if (!group->isEnabled())
                return false;
        }
        return true;
    };
    // The device answers the panel's read of its capabilities.
    auto answerPanel = [&] {
        for (const FakeDeviceConfigLogic::Read& read : m_logic.reads) {
            if (read.id == cfg::IdSystemFunction)
                emit m_logic.deviceConfigUpdated(read.device, read.channel, read.id, read.buffer, read.size, 1);
        }
        m_logic.reads.clear();
    };
    struct Case {
        const char* what;
        long chosenMeanwhile; // 0: nothing chosen while the device was away
        long selectedAfter;
        int channelAfter;
    };
    const Case cases[] = {
        {"nothing chosen meanwhile", 0, kFakeDevice, -1},
        {"another device chosen meanwhile", kOtherDevice, kOtherDevice, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The operator clicks the fourth channel's row.
        const QModelIndex row =
            m_devices.findChannelItem(ModelNo::DeviceTree, kFakeDevice, 3, NodeKind::Channel)->index();
        view->scrollTo(row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
        ASSERT_EQ(m_window->currentChannel(), 3);
        answerPanel();
        ASSERT_TRUE(panelWorks());
        ASSERT_TRUE(m_window->panel()->buttonShown(18));
        // The drop as the facade tells it: the trees first, then the windows.
        emit library->deviceDisconected(kFakeDevice);
        emit m_logic.updateDeviceDisconnectStatus(kFakeDevice, 0);
        emit m_logic.updateDeviceDisconnectStatus(kFakeDevice, PELK_ERR_TIMEOUT);
        EXPECT_EQ(m_window->currentDevice(), 0);
        EXPECT_FALSE(panelWorks());
        if (c.chosenMeanwhile != 0)
            emit m_window->bindDeviceChannel(c.chosenMeanwhile, 0);
        answerPanel();

        emit library->deviceConnected(kFakeDevice);
        emit m_logic.updateDeviceDisconnectStatus(kFakeDevice, 1);
        EXPECT_EQ(m_window->currentDevice(), c.selectedAfter);
        EXPECT_EQ(m_window->currentChannel(), c.channelAfter);
        if (c.chosenMeanwhile == 0) {
            EXPECT_EQ(view->currentIndex(), m_devices.findDeviceItem(ModelNo::DeviceTree, kFakeDevice)->index());
            ASSERT_FALSE(m_logic.reads.empty()) << "the panel reads the device again";
            EXPECT_EQ(m_logic.reads.back().device, kFakeDevice);
            EXPECT_EQ(m_logic.reads.back().channel, -1);
            EXPECT_FALSE(m_window->panel()->buttonShown(18)) << "no channel's Encode Config under the device's row";
        } else {
            EXPECT_TRUE(m_logic.reads.empty());
        }
        answerPanel();
        EXPECT_TRUE(panelWorks());
    }
}

// A read that fails or cannot be read leaves every page with nothing to save: on each page of
// the window, its own or the tab in front of a container, Apply and OK are greyed and a line
// beside them says why, while Cancel still leads out; the next read that succeeds gives them
// back. Containers follow their tab in front.
TEST_F(DeviceConfigOnFakeLogic, EveryPageWhoseReadFailedGreysApplyAndOkAndSaysWhy)
{
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    emit m_window->bindDeviceChannel(kFakeDevice, 0);
    // A device that offers every function: each tab shows.
    for (const FakeDeviceConfigLogic::Read& read : m_logic.reads) {
        if (read.id != cfg::IdSystemFunction)
            continue;
        std::fill(read.buffer, read.buffer + read.size, '\1');
        emit m_logic.deviceConfigUpdated(read.device, read.channel, read.id, read.buffer, read.size, 1);
    }

    auto formButton = [](QWidget* holder, const char* form) -> QToolButton* {
        for (QToolButton* b : holder->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (b->property("formName").toString() == QLatin1String(form))
                return b;
        return nullptr;
    };
    // The page's newest read of its own block, answered with `result` (a block of its size).
    auto answer = [&](CConfigPageBase* page, int result) {
        for (auto read = m_logic.reads.rbegin(); read != m_logic.reads.rend(); ++read) {
            if (read->id != page->configId())
                continue;
            if (result > 0)
                std::fill(read->buffer, read->buffer + read->size, '\0');
            emit m_logic.deviceConfigUpdated(read->device, read->channel, read->id, read->buffer,
                                             result == PELK_ERR_INVALID_PARAM ? read->size - 1 : read->size,
                                             result == PELK_ERR_INVALID_PARAM ? 1 : result);
            return true;
        }
        return false;
    };
    // A failed read and an answer of the wrong size, each followed by a good read.
    const int failures[] = {PELK_ERR_TIMEOUT, PELK_ERR_INVALID_PARAM};

    std::set<std::string> checked;
    std::set<std::string> withoutApply;
    int count = 0;
    const cfg::PageRow* rows = cfg::pageRows(count);
    for (int i = 0; i < count; ++i) {
        if (rows[i].group == 0)
            continue;
        QWidget* holder = m_window->pageOf(rows[i].function);
        ASSERT_NE(holder, nullptr);
        const std::string name = holder->metaObject()->className();
        QToolButton* apply = formButton(holder, "toolButtonApply");
        QToolButton* ok = formButton(holder, "toolButtonOK");
        QToolButton* cancel = formButton(holder, "toolButtonCancel");
        if (!apply) {
            withoutApply.insert(name);
            continue;
        }
        ASSERT_NE(ok, nullptr) << name;
        ASSERT_NE(cancel, nullptr) << name;
        auto* line = holder->findChild<QLabel*>(QStringLiteral("labelNotRead"), Qt::FindDirectChildrenOnly);
        ASSERT_NE(line, nullptr) << name;

        m_window->onFunctionSelected(rows[i].function);
        ASSERT_EQ(m_window->stack()->currentWidget(), holder) << name;
        auto* tabs = qobject_cast<CConfigPageBase*>(holder)
            ? nullptr
            : holder->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
        const int pages = tabs ? tabs->count() : 1;
        for (int tab = 0; tab < pages; ++tab) {
            if (tabs)
                tabs->setCurrentIndex(tab);
            auto* page =
                tabs ? qobject_cast<CConfigPageBase*>(tabs->widget(tab)) : qobject_cast<CConfigPageBase*>(holder);
            if (!page)
                continue;
            const std::string pageName = page->metaObject()->className();
            for (int failure : failures) {
                SCOPED_TRACE(pageName + " " + std::to_string(failure));
                // A page that takes answers of any size has no wrong size.
                if (failure == PELK_ERR_INVALID_PARAM && cfg::blockSize(page->configId()) <= 0)
                    continue;
                // Each show reads anew.
                page->hide();
                page->show();
                ASSERT_TRUE(answer(page, failure));
                EXPECT_TRUE(page->isEnabled());
                EXPECT_FALSE(apply->isEnabled());
                EXPECT_FALSE(ok->isEnabled());
                EXPECT_TRUE(cancel->isEnabled());
                EXPECT_TRUE(line->isVisible());
                EXPECT_EQ(line->text(),
                          QStringLiteral("The settings could not be read from the device: there is nothing to apply"));
                page->hide();
                page->show();
                ASSERT_TRUE(answer(page, 1));
                // (A page busy with a block it cannot show is disabled as a whole, buttons and all.)
                EXPECT_TRUE(apply->isEnabledTo(holder));
                EXPECT_TRUE(ok->isEnabledTo(holder));
                EXPECT_FALSE(line->isVisible());
            }
            checked.insert(pageName);
        }
        // A failed tab greys the container's buttons only while it is in front.
        if (tabs && tabs->count() > 1) {
            SCOPED_TRACE(name + " tabs");
            tabs->setCurrentIndex(0);
            ASSERT_TRUE(answer(qobject_cast<CConfigPageBase*>(tabs->widget(0)), PELK_ERR_TIMEOUT));
            EXPECT_FALSE(apply->isEnabled());
            tabs->setCurrentIndex(1);
            EXPECT_TRUE(apply->isEnabled()) << "the tab in front has not failed";
            EXPECT_FALSE(line->isVisible());
        }
        m_window->onReturnMainPanel();
    }
    // Only the pages that save nothing have no Apply; every other page was tried.
    EXPECT_EQ(withoutApply, (std::set<std::string>{"CSystemVersion", "CDiskConfig"}));
    for (const char* page : {"CSystemConfig", "CRecordConfig", "CNetTCPIPConfig", "CEncodeMediaConfig",
                             "CVDMotionDetect", "CResumeDefaultConfig", "CAlarmInputConfig", "CExceptionHandling"})
        EXPECT_TRUE(checked.count(page)) << page;
}

// A start the library refuses sends no progress at all: the window says so at once instead of
// leaving the operator to wait for an upgrade that never began.
TEST_F(DeviceConfigOnFakeLogic, AnUpgradeStartTheLibraryRefusesIsShownWithItsReason)
{
    struct Case {
        int result;
        QString toast;
    };
    const Case cases[] = {
        {1, QString()},
        {PELK_ERR_INVALID_PARAM, QStringLiteral("Upgrade Failed: Invalid Param")},
        {PELK_ERR_NOT_SUPPORTED, QStringLiteral("Upgrade Failed: Function is not supported")},
    };
    m_window->onBindDeviceChannel(kFakeDevice, -1);
    QByteArray path = "/firmware/image.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        FancyMessageBox::showMessage(QStringLiteral("earlier"));
        m_logic.result = c.result;
        m_window->onStartUpgrade(path.data(), static_cast<int>(path.size()), 0);
        EXPECT_EQ(FancyMessageBox::instance()->text().toStdString(),
                  (c.toast.isEmpty() ? QStringLiteral("earlier") : c.toast).toStdString());
    }
}

} // namespace
