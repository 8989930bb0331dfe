// From the window to a file on disk: a plan set in the record settings window makes the real
// library record window 0 while it plays the simulated device, onto the volume ticked in the
// window; Restore Default stops it.
#include "RecordPlanTestSupport.h"
#include "RecordFolders.h"
#include "CFacadeSpy.h"

#include "AviProbe.h"
#include "CDeviceSimulator.h"

#include "recordplan/CRecordSettings.h"
#include "ground/AppSettingKeys.h"
#include "ground/CAppSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

namespace {

[[maybe_unused]] const auto* const g_recordSettingsRecordingEnvironment =
    ::testing::AddGlobalTestEnvironment(new RecordPlanEnvironment);

constexpr int kRecordingBudgetMs = 60000;

QStringList recordings(const QString& root)
{
    QStringList files;
    QDirIterator it(OwnRecordFolder(root), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

qint64 totalSize(const QStringList& files)
{
    qint64 size = 0;
    for (const QString& file : files)
        size += QFileInfo(file).size();
    return size;
}

TEST(RecordSettingsRecording, APlanAppliedInTheWindowRecordsWindowZeroUntilRestoreDefault)
{
    REQUIRE_SIMULATOR();
    CGlobalLogic* facade = CGlobalLogic::instance();
    // An address of its own: the library keeps one device per address, and the device-set
    // tests of this program keep theirs on 127.0.0.1 and localhost for the whole run.
    const QString address = QStringLiteral("127.0.0.6");
    CDeviceSimulator::Options options;
    options.extra = {QStringLiteral("--address"), address};
    CDeviceSimulator sim;
    ASSERT_TRUE(sim.Start(options)) << sim.Output().toStdString();
    CFacadeSpy connected(facade, &CGlobalLogic::deviceConnected);
    const int device = facade->addDevice(0, 0, address, sim.Port(), QString(), QStringLiteral("admin"),
                                         QStringLiteral("admin"), QStringLiteral("Sim"), 0, true);
    ASSERT_GT(device, 0);
    ASSERT_TRUE(waitUntil([&] { return !connected.isEmpty(); }, kRecordingBudgetMs));
    ASSERT_EQ(facade->startPreview(device, 0, 0, 0), 1);

    // A temporary folder stands for the volume; the reserve bound is lowered so that a small
    // reserve can be chosen, as an installation with small disks would set it.
    FakeVolumes volumes;
    const QString root = volumes.add(100 * kGiB, 50 * kGiB);
    CAppSettings::setUserText(AppKey::RecordMinLeaveSpace, QStringLiteral("1"));
    CRecordSettings window(CGlobalLogic::instance());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.windowList()->setCurrentIndex(1); // window 1, number 0
    window.findChild<QSpinBox*>(QStringLiteral("m_sbLeaveSpace"))->setValue(1);
    tick(window.driveBox(root));
    tick(window.findChild<QCheckBox*>(QStringLiteral("m_ckbEnable")));
    tick(window.findChild<QCheckBox*>(QStringLiteral("m_ckbEveryDay")));
    window.findChild<QTimeEdit*>(QStringLiteral("m_teStart"))->setTime(QTime(0, 0, 0));
    window.findChild<QTimeEdit*>(QStringLiteral("m_teEnd"))->setTime(QTime(23, 59, 59));
    clickText<QToolButton>(&window, QStringLiteral("Apply"));
    ASSERT_EQ(toastText(), QStringLiteral("Success!"));

    ASSERT_TRUE(waitUntil([&] { return totalSize(recordings(root)) > 4096; }, kRecordingBudgetMs));
    ASSERT_TRUE(waitUntil([&] { return facade->isRecording(0) == 1; }, kRecordingBudgetMs));

    answerNextBox(pressYes);
    clickText<QToolButton>(&window, QStringLiteral("Restore Default"));
    ASSERT_TRUE(waitUntil([&] { return facade->isRecording(0) == 0; }, kRecordingBudgetMs));
    const QStringList files = recordings(root);
    ASSERT_FALSE(files.isEmpty());
    const qint64 size = totalSize(files);
    // Two plan passes later nothing has been added.
    QTest::qWait(11000);
    EXPECT_EQ(totalSize(recordings(root)), size);
    for (const QString& file : files)
        EXPECT_TRUE(ReadAvi(file.toStdString()).opened) << file.toStdString();

    facade->stopPreviewByWnd(0);
    facade->removeDevice(device);
    sim.Stop();
}

} // namespace
