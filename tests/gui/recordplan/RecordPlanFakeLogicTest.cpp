// The record settings window over a fake record plan slice: no library, no simulator, no login.
// What the windows show is what the slice holds, what they send is what the slice receives, and
// a refusal of the slice reaches the operator with its text.
#include "FakeRecordPlanLogic.h"
#include "RecordPlanTestSupport.h"

#include "recordplan/CRecordSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimeEdit>
#include <QToolButton>

#include <memory>

namespace {

class ToastEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { FancyMessageBox::release(); }
};

[[maybe_unused]] const auto* const g_fakeLogicEnvironment = ::testing::AddGlobalTestEnvironment(new ToastEnvironment);

class RecordPlanOnFakeLogic : public ::testing::Test
{
protected:
    void SetUp() override { clearToast(); }
    void TearDown() override { m_settings.reset(); }

    CRecordSettings& openSettings()
    {
        m_settings = std::make_unique<CRecordSettings>(&m_logic);
        m_settings->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_settings.get()));
        return *m_settings;
    }
    template <typename T>
    T* child(const char* name) const
    {
        return m_settings->findChild<T*>(QLatin1String(name));
    }

    FakeVolumes m_volumes;
    FakeRecordPlanLogic m_logic;
    std::unique_ptr<CRecordSettings> m_settings;
};

Pelk_RecordPlan eveningPlan(int wnd)
{
    Pelk_RecordPlan plan;
    plan.Wnd = wnd;
    plan.Enable = 1;
    plan.Begin = 18 * 3600;
    plan.End = 22 * 3600;
    plan.bDaysWeek = 0;
    plan.bFri = 1;
    return plan;
}

} // namespace

TEST_F(RecordPlanOnFakeLogic, TheShownWindowShowsItsStoredPlanAndApplySendsTheEdit)
{
    const QString disk = m_volumes.add(100 * kGiB, 50 * kGiB);
    m_logic.plans[3] = eveningPlan(3);
    m_logic.settings.Disks.push_back(disk.toStdString());
    openSettings();
    m_settings->windowList()->setCurrentIndex(3 + 1);
    EXPECT_TRUE(child<QCheckBox>("m_ckbEnable")->isChecked());
    EXPECT_EQ(child<QTimeEdit>("m_teStart")->time(), QTime(18, 0));
    EXPECT_EQ(child<QTimeEdit>("m_teEnd")->time(), QTime(22, 0));
    EXPECT_TRUE(child<QCheckBox>("m_ckbFriday")->isChecked());

    child<QTimeEdit>("m_teEnd")->setTime(QTime(23, 0));
    clickText<QToolButton>(m_settings.get(), QStringLiteral("Apply"));
    ASSERT_EQ(m_logic.sentPlans.size(), 1u);
    EXPECT_EQ(m_logic.sentPlans[0].Wnd, 3);
    EXPECT_EQ(m_logic.sentPlans[0].Begin, 18 * 3600);
    EXPECT_EQ(m_logic.sentPlans[0].End, 23 * 3600);
    EXPECT_EQ(m_logic.sentPlans[0].bFri, 1);
    EXPECT_EQ(m_logic.settingsSent, 1);
    EXPECT_EQ(toastText(), QStringLiteral("Success!"));
}

TEST_F(RecordPlanOnFakeLogic, ARefusedPlanIsReportedWithTheSlicesReason)
{
    const QString disk = m_volumes.add(100 * kGiB, 50 * kGiB);
    m_logic.plans[0] = eveningPlan(0);
    m_logic.settings.Disks.push_back(disk.toStdString());
    m_logic.planResult = PELK_ERR_NO_RIGHT;
    openSettings();
    m_settings->windowList()->setCurrentIndex(0 + 1);
    // An Apply sends only what the operator changed: the plan's end, here.
    m_settings->findChild<QTimeEdit*>(QStringLiteral("m_teEnd"))->setTime(QTime(23, 0));
    clickText<QToolButton>(m_settings.get(), QStringLiteral("Apply"));
    ASSERT_EQ(m_logic.sentPlans.size(), 1u);
    EXPECT_EQ(toastText(), QStringLiteral("Save failed: No Power!"));
    // Nothing was taken: the slice still holds the stored plan.
    EXPECT_EQ(m_logic.plans[0].End, 22 * 3600);
}
