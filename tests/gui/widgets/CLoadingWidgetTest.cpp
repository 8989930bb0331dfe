// The loading overlays follow their host's enabled state; a page's overlay shows its device's
// upgrade and ends it with a toast. Device records come from the real library.
#include "widgets/CLoadingTableView.h"
#include "widgets/CLoadingWidget.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include "ground/CSkin.h"
#include "CSkinGuard.h"

#include "../ground/FacadeTestSupport.h"

#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

[[maybe_unused]] const auto* const g_loadingWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

namespace {

// A skin folder with a real animation, so the movie's start and stop can be seen.
class SkinWithAnimation
{
public:
    SkinWithAnimation()
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("skin/default/image"));
        // A looping two-frame 1 x 1 GIF (Qt reads GIF but does not write it).
        static const char kGif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x80\x80\x80\x28\x28\x28"
                                   "\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
                                   "\x21\xF9\x04\x00\x0A\x00\x00\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                                   "\x02\x02\x44\x01\x00"
                                   "\x21\xF9\x04\x00\x0A\x00\x00\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                                   "\x02\x02\x4C\x01\x00\x3B";
        QFile file(m_folder.filePath(QStringLiteral("skin/default/image/loading_124_124.gif")));
        if (file.open(QIODevice::WriteOnly))
            file.write(kGif, sizeof(kGif) - 1);
        loadSkin(m_folder.path(), QStringLiteral("default"));
    }

private:
    CSkinGuard m_skin;
    QTemporaryDir m_folder;
};

} // namespace

TEST(LoadingOverlay, TableShowsTheAnimationOnlyWhileDisabled)
{
    CLoadingTableView table;
    table.resize(320, 240);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    EXPECT_FALSE(table.overlay()->isVisible());

    QSignalSpy shows(&table, &CLoadingTableView::showLoading);
    table.setEnabled(false);
    EXPECT_TRUE(table.overlay()->isVisible());
    EXPECT_EQ(table.overlay()->geometry(), table.rect());
    auto* picture = table.overlay()->findChild<QLabel*>(QStringLiteral("PageDisabledForwordPic"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(124, 124));
    EXPECT_EQ(picture->geometry().center(), table.overlay()->rect().center());
    table.setEnabled(false); // no change, no event
    EXPECT_EQ(shows.count(), 1);

    table.setEnabled(true);
    EXPECT_FALSE(table.overlay()->isVisible());
    table.resize(500, 300);
    EXPECT_EQ(table.overlay()->size(), QSize(500, 300));
}

TEST(LoadingOverlay, PageShowsTheAnimationFromItsFirstShowAndStopsTheMovie)
{
    SkinWithAnimation skin;
    CLoadingWidget page;
    page.resize(400, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_TRUE(page.overlay()->isVisible());
    ASSERT_TRUE(page.movie()->isValid());
    EXPECT_EQ(page.movie()->state(), QMovie::Running);

    page.setEnabled(false);
    page.setEnabled(true);
    EXPECT_FALSE(page.overlay()->isVisible());
    EXPECT_EQ(page.movie()->state(), QMovie::NotRunning);
    page.setEnabled(false);
    EXPECT_TRUE(page.overlay()->isVisible());
    EXPECT_EQ(page.movie()->state(), QMovie::Running);
}

TEST(LoadingOverlay, UpgradeStatesShowProgressAndEndWithAToast)
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    const int device = facade->addDevice(0, 0, QStringLiteral("192.0.2.10"), 34567, QString(), QStringLiteral("admin"),
                                         QString(), QStringLiteral("Gate"), 0, true);
    ASSERT_GT(device, 0);

    CLoadingWidget page;
    page.setDeviceRecords(facade);
    page.resize(400, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.setEnabled(true);
    auto* picture = page.overlay()->findChild<QLabel*>(QStringLiteral("PageDisabledForwordPic"));

    page.showUpgradeProgress(device, 0, 0, 40, 5);
    EXPECT_TRUE(page.overlay()->isVisible());
    EXPECT_EQ(page.statusLabel()->text(), QStringLiteral("Upgrading"));
    EXPECT_EQ(page.progressBar()->minimum(), 1);
    EXPECT_EQ(page.progressBar()->maximum(), 99);
    EXPECT_EQ(page.progressBar()->value(), 40);
    EXPECT_FALSE(picture->isVisible());

    page.showUpgradeProgress(device, 0, 0, 100, 3);
    EXPECT_EQ(page.statusLabel()->text(), QStringLiteral("Downloading"));
    EXPECT_EQ(page.progressBar()->value(), page.progressBar()->maximum());

    page.showUpgradeProgress(device, 0, 0, 0, 2); // started: nothing changes
    EXPECT_EQ(page.statusLabel()->text(), QStringLiteral("Downloading"));

    // A failure is a box that stays until closed, with the meaning of the device's code, or the
    // code itself when this client does not know it.
    const struct {
        int error;
        const char* text;
    } failures[] = {
        {0, "Device: Gate (192.0.2.10) Upgrade Failed"},
        {-11805, "Device: Gate (192.0.2.10) Upgrade Failed: Invalid Format"},
        {-11700, "Device: Gate (192.0.2.10) Upgrade Failed: The device could not complete the upgrade"},
        // The connection dropped while the device took the file: no code of the device's.
        {-11307, "Device: Gate (192.0.2.10) Upgrade Failed: Device is not connected"},
        // The device refused the upgrade, busy with another one, or without the resources for it.
        {-11200, "Device: Gate (192.0.2.10) Upgrade Failed: The device could not carry out the request"},
        {-11201, "Device: Gate (192.0.2.10) Upgrade Failed: The device has no resources left for the request"},
        {-12345,
         "Device: Gate (192.0.2.10) Upgrade Failed: the device answered with code -12345, which this client does "
         "not know"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.error);
        FancyMessageBox::showMessage(QStringLiteral("earlier"));
        page.showUpgradeProgress(device, 0, 0, 40, 5);
        page.showUpgradeProgress(device, 0, 0, 0, 0, failure.error);
        EXPECT_FALSE(page.overlay()->isVisible());
        EXPECT_FALSE(page.progressBar()->isVisible());
        CMessageBox* box = nullptr;
        for (CMessageBox* candidate : page.findChildren<CMessageBox*>(QStringLiteral("UpgradeFailedBox")))
            if (candidate->isVisible())
                box = candidate;
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isModal());
        QStringList shown;
        for (const QLabel* label : box->panel()->findChildren<QLabel*>())
            shown.append(label->text());
        EXPECT_TRUE(shown.contains(QString::fromUtf8(failure.text))) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("earlier"));
        box->close();
        EXPECT_FALSE(box->isVisible());
    }
    // The busy picture is back for the next busy phase.
    page.setEnabled(false);
    EXPECT_TRUE(picture->isVisible());
    page.setEnabled(true);

    page.showUpgradeProgress(987654, 0, 0, 0, 1); // no record: no name
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Device: Upgrade Success"));
    FancyMessageBox::release();
    facade->removeDevice(device);
}
