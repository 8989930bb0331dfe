// The device search pane over the simulated recorder's 33 channels: every refusal of the
// refusal table, the 32-channel limit, and the search number that counts 0 to 9 and wraps.
#include "../ground/FacadeTestSupport.h"
#include "PlaybackTestSupport.h"

#include "CDeviceSimulator.h"
#include "WaitUntil.h"

#include "playback/CPlaybackSearchDevice.h"
#include "liveview/CDeviceTreeWidget.h"
#include "playback/CPlaybackSearchLocal.h"
#include "ground/CGlobalData.h"
#include "widgets/CModelManager.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/ItemRoles.h"

#include <QDateTimeEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

namespace {

// Clicks the pane's search button and judges the outcome by the toast text and by the signals the
// pane emits. The refusal test needs no recorder; the channel test logs in to a simulated one and
// checks its channels in the tree. The check marks live in the trees of the shared CModelManager,
// not in the pane, so the channel test unchecks and removes its device before it ends.
[[maybe_unused]] const auto* const g_playbackSearchDeviceEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kSearchBudgetMs = 60000;

class SearchDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pane.resize(300, 700);
        m_pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_pane));
        clearToast();
    }
    void search() { QTest::mouseClick(m_pane.searchButton(), Qt::LeftButton); }
    void setSpan(const QDateTime& begin, const QDateTime& end)
    {
        m_pane.beginEdit()->setDateTime(begin);
        m_pane.endEdit()->setDateTime(end);
    }

    CPlaybackSearchDevice m_pane{*CModelManager::instance()->trees()};
};

TEST_F(SearchDevice, RefusalsSendNoQuery)
{
    QSignalSpy queries(&m_pane, &CPlaybackSearchDevice::queryRecord);
    QSignalSpy cleared(&m_pane, &CPlaybackSearchDevice::preSearchRecord);
    const QDateTime day(QDate(2020, 5, 1), QTime(10, 0));

    setSpan(day, day.addSecs(-1));
    search();
    EXPECT_EQ(toastText(), QStringLiteral("The begin time should be earlier than the end time!"));

    // Type 1 is the time mode, and it stays on for the rest of this test, so the later spans must
    // lie within one day.
    m_pane.onChangeRecordPannelType(1);
    setSpan(day, QDateTime(QDate(2020, 5, 2), QTime(9, 0)));
    search();
    EXPECT_EQ(toastText(), QStringLiteral("Time mode can only search a day of record!"));
    // The refusal also moves the end to the begin's date and keeps its time: 2 May 09:00 becomes 1
    // May 09:00. That is now before the 10:00 begin, so the next step sets a new span.
    EXPECT_EQ(m_pane.endEdit()->dateTime(), QDateTime(QDate(2020, 5, 1), QTime(9, 0)));
    EXPECT_TRUE(cleared.isEmpty());

    // Nothing checked: the views are emptied, then the refusal.
    setSpan(day, day);
    search();
    EXPECT_EQ(toastText(), QStringLiteral("Select Some Channels Please!"));
    EXPECT_EQ(cleared.size(), 1);

    clearToast();
    // The slot answers through the reference, which works because a direct connection runs it
    // inside the emit.
    QObject::connect(&m_pane, &CPlaybackSearchDevice::isDownloading, [](bool& downloading) { downloading = true; });
    search();
    EXPECT_EQ(toastText(), QStringLiteral("Some record is downloading, please wait"));
    // Still 1: the downloading check comes before the views are emptied, so a running download
    // keeps its list.
    EXPECT_EQ(cleared.size(), 1);
    // The spy has been listening since the start, so this covers all four refusals.
    EXPECT_TRUE(queries.isEmpty());
}

TEST_F(SearchDevice, AtMost32ChannelsAndNumbersWrapAfterNine)
{
    REQUIRE_SIMULATOR();
    CGlobalLogic* facade = CGlobalLogic::instance();
    CDeviceSimulator sim;
    CDeviceSimulator::Options options;
    // One channel more than a search accepts.
    options.channels = 33;
    options.records = 0;
    options.extra = {QStringLiteral("--device-type"), QStringLiteral("3")};
    // As the shell does after the login: the stored groups (the default one) into the trees.
    CModelManager* models = CModelManager::instance();
    if (models->model(ModelNo::CheckTree)->rowCount() == 0)
        facade->loadDevices();
    ASSERT_TRUE(sim.Start(options)) << sim.Output().toStdString();
    const int device =
        facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), sim.Port(), QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Many"), 0, true);
    ASSERT_GT(device, 0);
    // The channel rows appear only some time after addDevice returns.
    ASSERT_TRUE(waitUntil(
        [&] {
            QStandardItem* item = models->trees()->findDeviceItem(ModelNo::CheckTree, device);
            return item && item->rowCount() == 33;
        },
        kSearchBudgetMs));
    QStandardItem* item = models->trees()->findDeviceItem(ModelNo::CheckTree, device);
    item->setCheckState(Qt::Checked);

    // The local pane's tree shows the same check marks.
    CPlaybackSearchLocal local(*models->trees());
    EXPECT_EQ(local.tree()->checkedChannels().size(), 33);

    QSignalSpy queries(&m_pane, &CPlaybackSearchDevice::queryRecord);
    QSignalSpy opened(&m_pane, &CPlaybackSearchDevice::noticeHasSelectedChannels);
    search();
    EXPECT_EQ(toastText(),
              QStringLiteral("the selected channel is too much, the selected channel can't be more than 32"));
    EXPECT_TRUE(queries.isEmpty());

    // Unchecking the device row clears all 33 channels; the loop then checks 0 to 31 and leaves
    // out channel 32.
    item->setCheckState(Qt::Unchecked);
    for (int channel = 0; channel < 32; ++channel)
        item->child(channel)->setCheckState(Qt::Checked);
    ASSERT_EQ(m_pane.tree()->checkedChannels().size(), 32);
    QList<int> numbers;
    for (int i = 0; i < 10; ++i) {
        // Emptied each round so that entries 0 and 31 belong to this search; `opened` keeps adding
        // up over all ten.
        queries.clear();
        search();
        ASSERT_EQ(queries.size(), 32) << i;
        EXPECT_EQ(queries[0][1].toInt(), 0);
        EXPECT_EQ(queries[31][1].toInt(), 31);
        // Argument 1 is the channel and argument 5 the search number, which is the same for all
        // the queries of one search.
        numbers.append(queries[0][5].toInt());
        EXPECT_EQ(queries[31][5].toInt(), numbers.last());
    }
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    // The spy also saw the refused search, so exactly ten means that one did not announce any
    // channels.
    EXPECT_EQ(opened.size(), 10);
    item->setCheckState(Qt::Unchecked);
    facade->removeDevice(device);
    CGlobalData::instance()->reset();
}

} // namespace
