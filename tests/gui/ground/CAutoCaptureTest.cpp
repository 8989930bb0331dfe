/*
 * Checks how automatic capture builds its paths, chooses its interval and shoots the playing
 * windows. A pass goes over the windows registered in CGlobalData, asks the target for each
 * device's name, builds a path from it and hands window and path to the target, which here only
 * records them. Both CGlobalData and CAutoCapture are shared instances, so the fixture clears them
 * around each test. The path and interval tests call static functions and need neither.
 */
#include "ground/CAutoCapture.h"
#include "ground/CGlobalData.h"
#include "ground/ICaptureTarget.h"

#include "WaitUntil.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

namespace {

const QString kCaptureFolder = QStringLiteral("/var/orvane/capture");

struct FakeTarget : ICaptureTarget {
    QString capturePath() override { return kCaptureFolder; }
    // An unknown id gives an empty name, which is how the tests play a device that cannot be read.
    QString deviceName(int deviceId) override { return names.value(deviceId); }
    bool captureByWnd(int wnd, const QString& path) override
    {
        // Recorded before the answer is chosen, so refused shots are in the list too.
        asked.emplace_back(wnd, path);
        return !refusedWnds.contains(wnd);
    }

    QMap<int, QString> names;
    QList<int> refusedWnds;
    std::vector<std::pair<int, QString>> asked;
};

class AutoCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CGlobalData::instance()->reset();
        capture = CAutoCapture::instance();
        capture->setTarget(&target);
    }
    void TearDown() override
    {
        // The capture object holds a pointer to `target`, a member of this fixture, so it has to
        // go before the fixture does.
        CAutoCapture::destroyInstance();
        CGlobalData::instance()->reset();
    }

    FakeTarget target;
    CAutoCapture* capture = nullptr;
};

} // namespace

// The device name is one folder under the capture folder, whatever it holds.
TEST(AutoCapturePath, DeviceNameBecomesOneFolderInsideTheCaptureFolder)
{
    const struct {
        QString name;
        int channel;
        QString folder;
    } cases[] = {
        {"Gate", 0, "Gate_1"},
        {"../x", 0, ".._x_1"},
        {"..", 3, ".._4"},
        {"/etc/cron.d", 1, "_etc_cron.d_2"},
        {"a\\b", 0, "a_b_1"},
        {"", 2, "_3"},
        {QString("line\nbreak"), 0, "line_break_1"},
        {QString("Tor Süd"), 15, "Tor Süd_16"},
        {QString(300, 'n'), 0, QString(60, 'n') + "_1"},
    };
    const QRegularExpression fileName(QStringLiteral("^\\d{17}\\.bmp$"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QFileInfo path(CAutoCapture::makeCapturePath(kCaptureFolder, c.name, c.channel));
        EXPECT_EQ(path.dir().dirName(), c.folder);
        // cleanPath resolves ".." in the text alone, so the folder need not exist. Equality shows
        // the shot lies exactly one level down.
        EXPECT_EQ(QDir::cleanPath(path.dir().absoluteFilePath("..")), kCaptureFolder);
        EXPECT_TRUE(fileName.match(path.fileName()).hasMatch()) << path.fileName().toStdString();
    }
}

TEST(AutoCaptureInterval, UnusableIntervalsFallBackToSixtySeconds)
{
    const std::pair<int, int> cases[] = {
        {5, 5000},
        {30, 30000},
        {0, 60000},
        {-3, 60000},
        {INT_MIN, 60000},
        {INT_MAX / 1000, INT_MAX / 1000 * 1000},
        {INT_MAX / 1000 + 1, 60000},
        {INT_MAX, 60000},
    };
    for (const auto& [seconds, ms] : cases)
        EXPECT_EQ(CAutoCapture::intervalMs(seconds), ms) << seconds;
}

TEST_F(AutoCapture, SwitchingRestartsOrStopsTheTimer)
{
    EXPECT_FALSE(capture->isRunning());
    capture->onAutoCapture(true, 5);
    EXPECT_TRUE(capture->isRunning());
    EXPECT_EQ(capture->currentIntervalMs(), 5000);
    // Switching on again while running takes over the new interval without a stop in between.
    capture->onAutoCapture(true, 0);
    EXPECT_EQ(capture->currentIntervalMs(), 60000);
    capture->onAutoCapture(false, 5);
    EXPECT_FALSE(capture->isRunning());
}

TEST_F(AutoCapture, PassShootsEveryPlayingWindowIntoItsChannelFolder)
{
    capture->capturePass();
    EXPECT_TRUE(target.asked.empty());

    target.names.insert(7, "Gate");
    CGlobalData::instance()->askWindow(3, 7, 0, 0);
    // Device 9 has no name in the fake, so channel 1 goes to "_2"; the window is still shot.
    CGlobalData::instance()->askWindow(70, 9, 1, 1); // a device that cannot be read
    capture->capturePass();
    ASSERT_EQ(target.asked.size(), 2u);
    EXPECT_EQ(target.asked[0].first, 3);
    EXPECT_EQ(QFileInfo(target.asked[0].second).dir().dirName(), "Gate_1");
    EXPECT_EQ(target.asked[1].first, 70);
    EXPECT_EQ(QFileInfo(target.asked[1].second).dir().dirName(), "_2");
}

TEST_F(AutoCapture, OnlyPathsItAskedForAreItsOwnAndEachOnlyOnce)
{
    CGlobalData::instance()->askWindow(3, 7, 0, 0);
    CGlobalData::instance()->askWindow(4, 8, 0, 0);
    target.refusedWnds = {4};
    capture->capturePass();
    ASSERT_EQ(target.asked.size(), 2u);

    EXPECT_FALSE(capture->takeOwnCapture(kCaptureFolder + "/manual/shot.bmp"));
    EXPECT_TRUE(capture->takeOwnCapture(target.asked[0].second));
    // Taking a path also forgets it, so the second call for the same path is refused.
    EXPECT_FALSE(capture->takeOwnCapture(target.asked[0].second));
    // A refused shot never comes back, so it is not kept.
    EXPECT_FALSE(capture->takeOwnCapture(target.asked[1].second));
}

TEST_F(AutoCapture, TimerTakesPassesWhileSwitchedOn)
{
    CGlobalData::instance()->askWindow(3, 7, 0, 0);
    capture->onAutoCapture(true, 1);
    // Two shots of the one window need two passes, which shows that the timer repeats.
    EXPECT_TRUE(waitUntil([this] { return target.asked.size() >= 2; }));
    capture->onAutoCapture(false, 1);
    const size_t taken = target.asked.size();
    // Gives a timeout still waiting in the event queue the chance to run; it must not add a shot
    // after switching off.
    QCoreApplication::processEvents();
    EXPECT_EQ(target.asked.size(), taken);
}
