// The Device tab of the Log window against the simulated device through the real library: the
// device's own log pages 128 entries at a time through real clicks with the buttons the library
// reports, the type filters, the page buttons follow the search controls, the device list
// follows the logged-in devices, and answers that belong to no current search stay out.
#include "AlarmsTestSupport.h"
#include "WaitUntil.h"

#include "CDeviceSimulator.h"

#include "alarms/CLogInfoDevice.h"
#include "alarms/CLogInfoWidget.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <memory>

namespace {

[[maybe_unused]] const auto* const g_logInfoDeviceEnvironment =
    ::testing::AddGlobalTestEnvironment(new AlarmsEnvironment);

constexpr int kLogInfoBudgetMs = 30000;

// Entry types of the device with a detail each, over every group; the fixture repeats them.
struct Sample {
    const char* type;
    const char* data;
    const char* typeCaption;
};
// A reboot's detail longer than the device's 64-byte field: the device cuts it inside an "é".
const QByteArray kRebootDetail = QByteArray("ByUser") + QString(30, QChar(0xE9)).toUtf8();
const Sample kSamples[] = {
    {"ShutDown", "Normal[0]", "SystemManager"},
    {"NTP", "pool", "SystemManager"},
    {"Reboot", kRebootDetail.constData(), "SystemManager"},
    {"SaveConfig", "Record:Channel 1", "ConfigOperation"},
    {"ClearDriver", "", "StorageManager"},
    {"EventStart", "MotionDetect,1", "AlarmEvent"},
    {"EventStop", "MotionDetect,1", "AlarmEvent"},
    {"Record", "Manual,Channel 1", "RecordOperation"},
    {"LogIn", "admin,192.168.1.5", "UserManager"},
    {"AddUser", "admin,guest", "UserManager"},
    {"FileSearch", "2026-03-14", "FileAccess"},
    {"Heartbeat", "SimDevice,alive", ""},
};
constexpr int kSampleCount = static_cast<int>(sizeof kSamples / sizeof kSamples[0]);
constexpr int kEntries = 300;
const QDateTime kFirst(QDate(2026, 3, 14), QTime(0, 0, 0));

class DeviceLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        ASSERT_TRUE(m_folder.isValid());
        const QString fixture = m_folder.filePath(QStringLiteral("device.log"));
        QFile file(fixture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < kEntries; ++i) {
            const Sample& sample = kSamples[i % kSampleCount];
            file.write(QStringLiteral("%1|admin|%2|%3\n")
                           .arg(QLatin1String(sample.type), QString::fromUtf8(sample.data),
                                kFirst.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                           .toUtf8());
        }
        file.close();
        CDeviceSimulator::Options options;
        options.extra = {QStringLiteral("--device-log"), fixture};
        ASSERT_TRUE(m_sim.Start(options)) << m_sim.Output().toStdString();

        m_facade = CGlobalLogic::instance();
        QObject::connect(m_facade, &CGlobalLogic::deviceConnected, &m_receiver,
                         [this](long device) { m_connected.append(static_cast<int>(device)); });
        QObject::connect(m_facade, &CGlobalLogic::deviceDisconected, &m_receiver,
                         [this](long device) { m_disconnected.append(static_cast<int>(device)); });
        m_device =
            m_facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), m_sim.Port(), QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QStringLiteral("Hall"), 0, true);
        ASSERT_GT(m_device, 0);
        ASSERT_TRUE(waitUntil([this] { return m_connected.contains(m_device); }, kLogInfoBudgetMs));

        m_window = std::make_unique<CLogInfoWidget>(CGlobalLogic::instance());
        m_window->resize(1100, 750);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        showTab(1);
        m_tab = m_window->deviceTab();
        ASSERT_EQ(m_tab->deviceNameComboBox()->currentText(), QStringLiteral("Hall"));
        m_tab->beginTimeEdit()->setDateTime(kFirst);
        m_tab->endTimeEdit()->setDateTime(kFirst.addSecs(86399));
        clearToast();
    }
    void TearDown() override
    {
        m_window.reset();
        if (m_device > 0)
            m_facade->removeDevice(m_device);
        m_sim.Stop();
    }

    void showTab(int index)
    {
        QTabBar* bar = m_window->tabWidget()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(m_window->tabWidget()->currentIndex(), index);
    }
    void click(QToolButton* button)
    {
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Waits for a page of `count` rows whose page report enabled the buttons as given.
    bool page(int count, bool previous, bool next)
    {
        return waitUntil([&] { return rows() == count && previousEnabled() == previous && nextEnabled() == next; },
                         kLogInfoBudgetMs);
    }
    int rows() const { return m_tab->logModel()->rowCount(); }
    QString cell(int row, int column) const { return m_tab->logModel()->index(row, column).data().toString(); }
    bool previousEnabled() const { return m_tab->previousPageButton()->isEnabled(); }
    bool nextEnabled() const { return m_tab->nextPageButton()->isEnabled(); }

    QTemporaryDir m_folder;
    CDeviceSimulator m_sim;
    CGlobalLogic* m_facade = nullptr;
    QObject m_receiver;
    QList<int> m_connected;
    QList<int> m_disconnected;
    int m_device = 0;
    std::unique_ptr<CLogInfoWidget> m_window;
    CLogInfoDevice* m_tab = nullptr;
};

} // namespace

TEST_F(DeviceLog, ThreeHundredEntriesPageAs128And128And44)
{
    click(m_tab->searchButton());
    ASSERT_TRUE(page(128, false, true)) << rows();
    for (int row : {0, 5, 11, 127}) {
        const Sample& sample = kSamples[row % kSampleCount];
        EXPECT_EQ(cell(row, 0), QString::number(row + 1));
        EXPECT_EQ(cell(row, 1), kFirst.addSecs(60 * row).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        EXPECT_EQ(cell(row, 3), QLatin1String(sample.typeCaption)) << sample.type;
    }
    // What is whole of the detail, without a broken character where the device cut it.
    EXPECT_EQ(cell(2, 4), QStringLiteral("ByUser") + QString(28, QChar(0xE9))) << "a reboot shows its detail";

    click(m_tab->nextPageButton());
    ASSERT_TRUE(page(128, true, true)) << rows();
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("2026-03-14 02:08:00"));
    click(m_tab->nextPageButton());
    ASSERT_TRUE(page(44, true, false)) << rows();
    EXPECT_EQ(cell(43, 1), kFirst.addSecs(60 * 299).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    click(m_tab->previousPageButton());
    ASSERT_TRUE(page(128, true, true)) << rows();
    EXPECT_EQ(cell(0, 1), QStringLiteral("2026-03-14 02:08:00"));
    EXPECT_EQ(toastText(), QString());
    EXPECT_FALSE(m_tab->waitingForAnswer());
}

TEST_F(DeviceLog, TheTypeFiltersAndThePageButtonsFollowTheSearchControls)
{
    // The buttons of the last search come back only while the controls hold its values.
    click(m_tab->searchButton());
    ASSERT_TRUE(page(128, false, true));
    m_tab->typeComboBox()->setCurrentIndex(4);
    EXPECT_FALSE(nextEnabled());
    m_tab->typeComboBox()->setCurrentIndex(0);
    EXPECT_TRUE(nextEnabled());
    EXPECT_FALSE(previousEnabled());
    const QDateTime end = m_tab->endTimeEdit()->dateTime();
    m_tab->endTimeEdit()->setDateTime(end.addSecs(-1));
    EXPECT_FALSE(nextEnabled());
    m_tab->endTimeEdit()->setDateTime(end);
    EXPECT_TRUE(nextEnabled());

    // "AlarmEvent": two of every twelve entries, one page without a page report.
    m_tab->typeComboBox()->setCurrentIndex(4);
    ASSERT_EQ(m_tab->typeComboBox()->currentText(), QStringLiteral("AlarmEvent"));
    click(m_tab->searchButton());
    ASSERT_TRUE(waitUntil([this] { return rows() == 50; }, kLogInfoBudgetMs)) << rows();
    for (int row = 0; row < rows(); ++row)
        EXPECT_EQ(cell(row, 3), QStringLiteral("AlarmEvent")) << row;
    EXPECT_FALSE(previousEnabled());
    EXPECT_FALSE(nextEnabled());

    // Begin not before end is refused and the table is kept.
    m_tab->endTimeEdit()->setDateTime(m_tab->beginTimeEdit()->dateTime());
    click(m_tab->searchButton());
    EXPECT_EQ(toastText(), QStringLiteral("Begin time more than end time"));
    EXPECT_EQ(rows(), 50);
}

TEST_F(DeviceLog, ARefreshKeepsTheTableUntilTheDeviceIsGone)
{
    // A second device, after the first in the list; the client keeps one device per address.
    CDeviceSimulator yardSim;
    CDeviceSimulator::Options yardOptions;
    yardOptions.extra = {QStringLiteral("--address"), QStringLiteral("127.0.0.2")};
    ASSERT_TRUE(yardSim.Start(yardOptions)) << yardSim.Output().toStdString();
    const int yard =
        m_facade->addDevice(0, 0, QStringLiteral("127.0.0.2"), yardSim.Port(), QString(), QStringLiteral("admin"),
                            QStringLiteral("admin"), QStringLiteral("Yard"), 0, true);
    ASSERT_GT(yard, m_device);
    ASSERT_TRUE(waitUntil([&] { return m_connected.contains(yard); }, kLogInfoBudgetMs));

    click(m_tab->searchButton());
    ASSERT_TRUE(page(128, false, true));
    showTab(0);
    showTab(1);
    ASSERT_EQ(m_tab->deviceNameComboBox()->count(), 2);
    EXPECT_EQ(rows(), 128);
    EXPECT_EQ(m_tab->deviceNameComboBox()->currentText(), QStringLiteral("Hall"));
    EXPECT_TRUE(nextEnabled());

    // A device goes away and stays away.
    auto loseDevice = [this](CDeviceSimulator& sim, int device) {
        ASSERT_EQ(sim.Control(QStringLiteral("refuse -11303")), QStringLiteral("ok"));
        ASSERT_EQ(sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
        ASSERT_TRUE(waitUntil([&] { return m_disconnected.contains(device); }, kLogInfoBudgetMs));
        ASSERT_TRUE(waitUntil(
            [&] {
                Pelk_DeviceInfo record;
                return m_facade->getDeviceInfo(device, &record) == 1 && record.loginHandle <= 0;
            },
            kLogInfoBudgetMs));
        showTab(0);
        showTab(1);
    };
    loseDevice(m_sim, m_device);
    ASSERT_EQ(m_tab->deviceNameComboBox()->count(), 1);
    EXPECT_EQ(m_tab->deviceNameComboBox()->currentText(), QStringLiteral("Yard"));
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(nextEnabled());

    loseDevice(yardSim, yard);
    EXPECT_EQ(m_tab->deviceNameComboBox()->count(), 0);
    EXPECT_EQ(m_tab->deviceNameComboBox()->currentIndex(), -1);
    click(m_tab->searchButton());
    EXPECT_EQ(toastText(), QStringLiteral("There is no device!"));
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(m_tab->waitingForAnswer());
    m_facade->removeDevice(yard);
    ASSERT_EQ(m_sim.Control(QStringLiteral("refuse 0")), QStringLiteral("ok"));
}

TEST_F(DeviceLog, ADeviceThatDoesNotAnswerIsReportedOnce)
{
    m_tab->setAnswerTimeout(100);
    ASSERT_EQ(m_sim.Control(QStringLiteral("slow 1200")), QStringLiteral("ok"));
    click(m_tab->searchButton());
    ASSERT_TRUE(waitUntil([] { return toastText() == QStringLiteral("The device did not answer"); }, kLogInfoBudgetMs));
    EXPECT_FALSE(m_tab->waitingForAnswer());
    ASSERT_EQ(m_sim.Control(QStringLiteral("slow 0")), QStringLiteral("ok"));
    // The late answer, within the library's own bound, still fills the table.
    EXPECT_TRUE(page(128, false, true)) << rows();
}

TEST_F(DeviceLog, EntriesOfAnotherDeviceStayOutAndFullFieldsAreReadWithinThem)
{
    click(m_tab->searchButton());
    ASSERT_TRUE(page(128, false, true));

    Pelk_LogInfo other;
    other.DeviceID = m_device + 1000;
    other.SubLogType = 1;
    emit m_facade->deviceLogInfoSearch(other, 1);
    emit m_facade->emitLoginfoDeviceBtnState(m_device + 1000, 1, 0);
    EXPECT_EQ(rows(), 128);
    EXPECT_FALSE(previousEnabled());
    EXPECT_TRUE(nextEnabled());

    Pelk_LogInfo full;
    full.DeviceID = m_device;
    full.SubLogType = 8;
    full.year = 2026;
    full.month = 13;
    full.day = 0;
    full.hour = 25;
    full.minute = 61;
    full.second = 7;
    std::memset(full.DeviceName, 'n', sizeof full.DeviceName);
    full.id = 0x41414141; // right behind the name: must not be read as text
    std::memset(full.Info, 'i', sizeof full.Info);
    full.Status = 0x42424242;
    emit m_facade->deviceLogInfoSearch(full, 1);
    ASSERT_EQ(rows(), 129);
    EXPECT_EQ(cell(128, 0), QStringLiteral("129"));
    EXPECT_EQ(cell(128, 1), QStringLiteral("2026-13-00 25:61:07"));
    EXPECT_EQ(cell(128, 2), QString(64, QLatin1Char('n')));
    EXPECT_EQ(cell(128, 3), QString());
    EXPECT_EQ(cell(128, 4), QString(256, QLatin1Char('i')));
}

// A recorder and a camera of another vendor in one list: both are logged in and offered, but
// only the recorder's log can be read. Searching the camera says so at once, asks nothing and
// leaves nothing waiting; the recorder's log is still found after it.
TEST_F(DeviceLog, ADeviceOfAnotherVendorIsNamedAtOnceAndTheRecorderStillAnswers)
{
    CDeviceSimulator cameraSim;
    CDeviceSimulator::Options options;
    options.portOptions << QStringLiteral("--hcnet-port");
    options.extra = {QStringLiteral("--address"), QStringLiteral("127.0.0.33")};
    ASSERT_TRUE(cameraSim.Start(options)) << cameraSim.Output().toStdString();
    const int camera = m_facade->addDevice(
        0, 0, QStringLiteral("127.0.0.33"), cameraSim.OptionPort(QStringLiteral("--hcnet-port")), QString(),
        QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Gate"), 2, true);
    ASSERT_GT(camera, 0);
    ASSERT_TRUE(waitUntil([&] { return m_connected.contains(camera); }, kLogInfoBudgetMs));
    showTab(0);
    showTab(1);
    QComboBox* devices = m_tab->deviceNameComboBox();
    ASSERT_EQ(devices->count(), 2);

    devices->setCurrentIndex(devices->findText(QStringLiteral("Gate")));
    click(m_tab->searchButton());
    EXPECT_EQ(toastText(),
              QStringLiteral("This device is connected through HK. The Log window reads the logs of devices on "
                             "the maker's own protocol only."));
    EXPECT_FALSE(m_tab->waitingForAnswer());
    EXPECT_EQ(rows(), 0);

    devices->setCurrentIndex(devices->findText(QStringLiteral("Hall")));
    clearToast();
    click(m_tab->searchButton());
    EXPECT_TRUE(page(128, false, true)) << rows();
    EXPECT_EQ(toastText(), QString());
    m_facade->removeDevice(camera);
}

// A span of exactly two full pages: the second still offers Next, since only the device knows
// there is no more. Next then finds nothing, and the operator is told so instead of being left
// before an empty table; going back shows the second page again.
TEST_F(DeviceLog, NextAfterAFullLastPageSaysThereAreNoMoreEntries)
{
    m_tab->endTimeEdit()->setDateTime(kFirst.addSecs(60 * 255 + 30));
    click(m_tab->searchButton());
    ASSERT_TRUE(page(128, false, true)) << rows();
    click(m_tab->nextPageButton());
    ASSERT_TRUE(page(128, true, true)) << rows();
    EXPECT_EQ(toastText(), QString());

    click(m_tab->nextPageButton());
    ASSERT_TRUE(waitUntil([this] { return !toastText().isEmpty(); }, kLogInfoBudgetMs));
    EXPECT_EQ(toastText(), QStringLiteral("No logs"));
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(previousEnabled());
    EXPECT_FALSE(nextEnabled());
    EXPECT_FALSE(m_tab->waitingForAnswer());

    clearToast();
    click(m_tab->previousPageButton());
    ASSERT_TRUE(page(128, true, true)) << rows();
    EXPECT_EQ(cell(127, 1), kFirst.addSecs(60 * 255).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    EXPECT_EQ(toastText(), QString());
}
