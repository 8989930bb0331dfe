// The record plan window's tabs, and the function windows of this folder as the function-window
// manager makes them.
#include "RecordPlanTestSupport.h"

#include "recordplan/CMyCloudWidget.h"
#include "recordplan/CRecordPlanDeviceSetWidget.h"
#include "recordplan/CRecordPlanDiskSetWidget.h"
#include "recordplan/CRecordPlanTimeSetWidget.h"
#include "recordplan/CRecordPlanWidget.h"
#include "recordplan/CRecordSettings.h"
#include "recordplan/CSystemConfigWidget.h"
#include "shell/CFuncWidgetManager.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CModelManager.h"

#include <QPointer>
#include <QTabWidget>

namespace {

// Initialising this pointer registers the environment during static initialisation, before the
// tests run. GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] const auto* const g_recordPlanWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new RecordPlanEnvironment);

TEST(RecordPlanWidget, ThreeTabsInOrderTheFirstCurrentAndEachPageGoesOnce)
{
    auto window = std::make_unique<CRecordPlanWidget>(CGlobalLogic::instance(), *CModelManager::instance()->trees());
    QTabWidget* tabs = window->tabs();
    // Fatal, unlike the checks below, because they index the tabs by position.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Device Set"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Disk Set"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Time Set"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->widget(0), window->deviceSet());
    QPointer<QWidget> pages[] = {window->deviceSet(), window->diskSet(), window->timeSet()};
    int destroyed = 0;
    // The lambda holds a reference to the local counter and the connection has no context object,
    // so the window has to be destroyed while the counter is still in scope.
    for (QWidget* page : pages)
        QObject::connect(page, &QObject::destroyed, [&destroyed] { ++destroyed; });
    // Deleting the window must take its pages along. A page that outlived it would leave the count
    // at 2.
    window.reset();
    EXPECT_EQ(destroyed, 3);
}

TEST(RecordPlanWidget, TheFunctionWindowManagerMakesEachWindowOnce)
{
    CFuncWidgetManager* manager = CFuncWidgetManager::instance();
    QWidget* settings = manager->getWidget(CFuncWidgetManager::FuncRecordSettings);
    // qobject_cast gives null for a null pointer as well as for another class, so one check covers
    // both existence and type.
    EXPECT_NE(qobject_cast<CRecordSettings*>(settings), nullptr);
    // A second request must return the same pointer, not a new window.
    EXPECT_EQ(manager->getWidget(CFuncWidgetManager::FuncRecordSettings), settings);
    EXPECT_NE(qobject_cast<CSystemConfigWidget*>(manager->getWidget(CFuncWidgetManager::FuncSystemConfig)), nullptr);
    EXPECT_NE(qobject_cast<CMyCloudWidget*>(manager->getWidget(CFuncWidgetManager::FuncCloudAccount)), nullptr);
    EXPECT_NE(qobject_cast<CRecordPlanWidget*>(manager->getWidget(CFuncWidgetManager::FuncRecordPlan)), nullptr);
    EXPECT_EQ(settings->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

} // namespace
