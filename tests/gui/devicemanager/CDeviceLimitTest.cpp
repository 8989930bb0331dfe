// With the library's 1000 devices stored, an add from the dialog or from the found devices is
// refused with a message that says so (a program of its own: the thousand devices stay).
#include "devicemanager/CDeviceEditDlg.h"
#include "devicemanager/CDeviceManagerWidget.h"

#include "DeviceManagerTestSupport.h"
#include "CDeviceSimulator.h"
#include "Quoril.h"

#include <QLineEdit>
#include <QTableView>

namespace {

[[maybe_unused]] const auto* const g_deviceLimitEnvironment =
    ::testing::AddGlobalTestEnvironment(new DeviceManagerEnvironment);

constexpr int kLimit = 1000;
const QString kLimitMessage = QStringLiteral("The limit of 1000 devices is reached!");

// The thousand devices go again, so a later run of the case starts below the limit.
class DeviceLimit : public ::testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(Pelk_Client_RemoveAllDevice(), 1); }
};

} // namespace

TEST_F(DeviceLimit, AddsBeyondTheLimitSayWhyAndKeepTheFoundRow)
{
    REQUIRE_SIMULATOR();
    // Straight into the library: the shared models need not hold a thousand rows for this.
    for (int i = 0; i < kLimit; ++i) {
        const QByteArray address = QStringLiteral("127.0.%1.%2").arg(10 + i / 250).arg(1 + i % 250).toLatin1();
        const QByteArray name = QStringLiteral("Full%1").arg(i).toLatin1();
        ASSERT_GT(Pelk_Client_AddDeviceByIP(address.constData(), 9, "admin", "", 0, name.constData(), 0), 0) << i;
    }

    clearToast();
    CDeviceManagerWidget window(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                *CModelManager::instance()->lanSearch());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CDeviceEditDlg* dialog = window.editDialog();
    whenModal<CDeviceEditDlg>([](CDeviceEditDlg* dlg) {
        QTest::keyClicks(dlg->addressEdit(), QStringLiteral("127.0.9.1"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        EXPECT_EQ(toastText(), kLimitMessage);
        EXPECT_TRUE(dlg->isVisible());
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(window.manualAddButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());

    CDeviceSimulator sim;
    CDeviceSimulator::Options options;
    options.channels = 1;
    options.records = 0;
    options.extra << QStringLiteral("--address") << QStringLiteral("127.0.0.51");
    ASSERT_TRUE(sim.Start(options)) << sim.Output().toStdString();
    Quoril_SetSearchTarget("127.0.0.1", sim.SearchPort());
    QStandardItemModel* lan = modelOf(ModelNo::LanSearchList);
    QTest::mouseClick(window.searchButton(), Qt::LeftButton);
    auto* thread = CFuncWidgetManager::instance()->searchDeviceThread();
    ASSERT_TRUE(waitUntil([&] { return !thread->isRunning() && window.searchButton()->isEnabled(); }, kBudgetMs));
    QTest::qWait(0);
    ASSERT_EQ(lan->rowCount(), 1);
    lan->item(0)->setCheckState(Qt::Checked);
    clearToast();
    QTest::mouseClick(window.addButton(), Qt::LeftButton);
    EXPECT_EQ(toastText(), kLimitMessage);
    EXPECT_EQ(lan->rowCount(), 1);
    EXPECT_EQ(lan->item(0)->checkState(), Qt::Checked);
    Quoril_SetSearchTarget(nullptr, 0);
}
