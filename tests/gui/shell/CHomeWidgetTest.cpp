// The home page in a main window through the real library: Monitor takes the live-view pages in
// turn, the tip line names the button under the mouse, a press released elsewhere still counts,
// and the buttons and rights follow the logged-in operator.
#include "../ground/FacadeTestSupport.h"
#include "MainWindowTestSupport.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>

namespace {

[[maybe_unused]] const auto* const g_homeWidgetEnvironment = ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kMonitor = CFuncWidgetManager::FuncMonitor;

using HomePage = MainWindowFixture;

TEST_F(HomePage, MonitorOpensTheFourLiveViewPagesThenTheLastThenTheLowestFreed)
{
    for (int page = 0; page < 4; ++page) {
        clickHomeButton(*m_window, kMonitor);
        EXPECT_EQ(bar()->currentId(), 2 + page);
        EXPECT_EQ(currentPage(*m_window), QStringLiteral("page-%1").arg(2 + page));
        EXPECT_EQ(bar()->tab(2 + page)->button()->text(), QStringLiteral("Monitor(%1)").arg(page + 1));
        EXPECT_TRUE(CFuncWidgetManager::instance()->isPreviewPageOpen(page));
    }
    const int tabs = static_cast<int>(bar()->visibleTabs().size() + bar()->hiddenTabs().size());

    // All four open: the fourth page again, no new tab.
    QTest::mouseClick(bar()->tab(0)->button(), Qt::LeftButton);
    clickHomeButton(*m_window, kMonitor);
    EXPECT_EQ(bar()->currentId(), 5);
    EXPECT_EQ(bar()->visibleTabs().size() + bar()->hiddenTabs().size(), tabs);

    // Page 2's tab closed: the next Monitor reopens page 2, the lowest free one.
    bar()->removeTab(3, true);
    EXPECT_FALSE(CFuncWidgetManager::instance()->isPreviewPageOpen(1));
    clickHomeButton(*m_window, kMonitor);
    EXPECT_EQ(bar()->currentId(), 3);
    EXPECT_EQ(currentPage(*m_window), QStringLiteral("page-3"));
}

TEST_F(HomePage, TheTipLineNamesTheButtonUnderTheMouse)
{
    CButtonPanel* general = m_window->homeWidget()->panel(0);
    CFunToolButton* playback = general->button(CFuncWidgetManager::FuncPlayback);
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(general->tipLabel()->text().isEmpty());

    QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), playback->mapToGlobal(QPointF(50, 50)));
    QCoreApplication::sendEvent(playback, &enter);
    EXPECT_EQ(general->tipLabel()->text(), QStringLiteral("Playback"));
    EXPECT_TRUE(general->tipLabel()->isVisible());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(playback, &leave);
    EXPECT_TRUE(general->tipLabel()->text().isEmpty());
}

TEST_F(HomePage, APressReleasedOffTheButtonStillOpensTheFunction)
{
    CFunToolButton* log = m_window->homeWidget()->panel(0)->button(CFuncWidgetManager::FuncLog);
    const QIcon before = log->icon();
    QTest::mousePress(log, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(log->isDown()); // the button keeps presses to itself
    QTest::mouseRelease(log, Qt::LeftButton, {}, QPoint(300, 50));
    EXPECT_EQ(bar()->currentId(), CFuncWidgetManager::FuncLog);
    // Without images the button keeps the icon it was given.
    EXPECT_EQ(log->icon().cacheKey(), before.cacheKey());
}

TEST_F(HomePage, TheAdministratorHasEveryButton)
{
    EXPECT_EQ(m_window->homeWidget()->panel(0)->buttonIds(), (QList<int>{1, 6, 7, 8, 9, 12}));
    EXPECT_EQ(m_window->homeWidget()->panel(1)->buttonIds(), (QList<int>{13, 14, 10, 15, 11}));
    EXPECT_EQ(m_window->homeWidget()->panel(2)->buttonIds(), (QList<int>{39, 36, 35, 37}));
    EXPECT_EQ(m_window->homeWidget()->panel(1)->button(15)->text(), QStringLiteral("User Manager"));
    clickHomeButton(*m_window, CFuncWidgetManager::FuncUserManager);
    EXPECT_EQ(currentPage(*m_window), QStringLiteral("page-15"));
}

TEST_F(HomePage, ATileIsWideEnoughForItsWholeCaption)
{
    // Captions as long as the German ones; a tile of the old fixed width cut them in the middle.
    const struct {
        int id;
        const char* caption;
    } tiles[] = {{901, "Map"}, {902, "Sammelaktualisierung"}, {903, "Systemkonfiguration"}};
    for (const auto& tile : tiles) {
        SCOPED_TRACE(tile.caption);
        const QString caption = QLatin1String(tile.caption);
        ASSERT_GE(m_window->homeWidget()->addFunction(2, caption, caption, QIcon(), tile.id, QString()), 0);
        QWidget* button = m_window->homeWidget()->panel(2)->button(tile.id);
        ASSERT_NE(button, nullptr);
        QFont bold = button->font();
        bold.setBold(true);
        // The tile draws its caption six pixels narrower than itself.
        EXPECT_GE(button->width() - 6, QFontMetrics(bold).horizontalAdvance(caption));
        EXPECT_GE(button->width(), 100);
    }
}

// An added operator with the playback right only; the administrator is logged in again after.
// The name is one no other test of this program gives a user: a removed user's folder stays
// behind and refuses a later rename to that name.
class OperatorHomePage : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        CGlobalLogic* facade = CGlobalLogic::instance();
        const int added = facade->addUser(QStringLiteral("homeviewer"), QStringLiteral("wpass1"), PELK_RIGHT_PLAYBACK);
        ASSERT_TRUE(added > 0 || added == PELK_ERR_USER_EXISTS) << added;
        ASSERT_EQ(facade->userLogin(QStringLiteral("homeviewer"), QStringLiteral("wpass1"), 0, QString()), 1);
        MainWindowFixture::SetUp();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        EXPECT_EQ(CGlobalLogic::instance()->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()),
                  1);
    }
};

TEST_F(OperatorHomePage, AnOperatorHasNoUserManagerAndMissingRightsGiveNoPower)
{
    EXPECT_EQ(m_window->homeWidget()->panel(1)->buttonIds(), (QList<int>{13, 14, 10, 11}));
    EXPECT_FALSE(m_window->hasFunction(CFuncWidgetManager::FuncUserManager));
    m_window->onSelectedFuction(CFuncWidgetManager::FuncUserManager);
    EXPECT_EQ(bar()->tab(CFuncWidgetManager::FuncUserManager), nullptr);
    // A local account keeps Backup.
    EXPECT_NE(m_window->homeWidget()->panel(2)->button(CFuncWidgetManager::FuncBackup), nullptr);

    struct Case {
        int button;
        int shownId; // -1: refused
    };
    const Case cases[] = {
        {kMonitor, -1},
        {CFuncWidgetManager::FuncDeviceManager, -1},
        {CFuncWidgetManager::FuncSystemConfig, -1},
        {CFuncWidgetManager::FuncPlayback, CFuncWidgetManager::FuncPlayback},
        {CFuncWidgetManager::FuncTourConfig, CFuncWidgetManager::FuncTourConfig},
        {CFuncWidgetManager::FuncAlarmInfo, CFuncWidgetManager::FuncAlarmInfo},
        {CFuncWidgetManager::FuncBackup, CFuncWidgetManager::FuncBackup},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(bar()->tab(0)->button(), Qt::LeftButton);
        FancyMessageBox::showMessage(QString());
        clickHomeButton(*m_window, c.button);
        if (c.shownId < 0) {
            EXPECT_EQ(toastText(), QStringLiteral("No Power!")) << c.button;
            EXPECT_EQ(bar()->currentId(), 0) << c.button;
            EXPECT_EQ(currentPage(*m_window), QStringLiteral("HomeWidget")) << c.button;
        } else {
            EXPECT_NE(toastText(), QStringLiteral("No Power!")) << c.button;
            EXPECT_EQ(bar()->currentId(), c.shownId) << c.button;
            EXPECT_EQ(currentPage(*m_window), QStringLiteral("page-%1").arg(c.shownId)) << c.button;
        }
    }
    // The refused Monitor press took no live-view page.
    EXPECT_EQ(bar()->tab(2), nullptr);
}

// The operator points at a function the account may not open and clicks it: the toast is all
// that shows, the tip line under the buttons does not keep the refused function's name.
TEST_F(OperatorHomePage, ARefusedFunctionLeavesOnlyItsToast)
{
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    const auto tipLines = [this] {
        QStringList texts;
        for (int panel = 0; panel < CHomeWidget::kPanelCount; ++panel)
            texts << m_window->homeWidget()->panel(panel)->tipLabel()->text();
        return texts.join(QLatin1Char('|')).toStdString();
    };
    for (int id : {CFuncWidgetManager::FuncSystemConfig, CFuncWidgetManager::FuncDeviceConfig}) {
        SCOPED_TRACE(id);
        CFunToolButton* button = m_window->homeWidget()->panel(1)->button(id);
        ASSERT_NE(button, nullptr);
        FancyMessageBox::showMessage(QString());
        QTest::mouseMove(button, QPoint(50, 50));
        ASSERT_EQ(m_window->homeWidget()->panel(1)->tipLabel()->text(), button->text()) << "hovered";
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 50));
        EXPECT_EQ(toastText(), QStringLiteral("No Power!"));
        EXPECT_EQ(tipLines(), "||");
        EXPECT_EQ(bar()->currentId(), 0);
    }
}

// The device tree's Config entry, for an operator without the device configuration right: the
// refusal is all that happens, no Device Config window is built behind it.
TEST_F(OperatorHomePage, TheTreesConfigRequestIsRefusedWithoutBuildingTheWindow)
{
    int built = 0;
    CFuncWidgetManager::instance()->setWindowFactory(CFuncWidgetManager::FuncDeviceConfig, [&built](int) -> QWidget* {
        ++built;
        return new CDropWidget;
    });
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    FancyMessageBox::showMessage(QString());
    emit CGlobalLogic::instance()->config(1);
    EXPECT_EQ(toastText(), QStringLiteral("No Power!"));
    EXPECT_EQ(bar()->tab(CFuncWidgetManager::FuncDeviceConfig), nullptr);
    EXPECT_EQ(built, 0);
}

} // namespace
