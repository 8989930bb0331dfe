// The dialog title bar on a real panel: maximising to the screen's available area, dragging a
// maximised panel, the double click and the frame setting that hides the buttons.
#include "ground/CAppPaths.h"
#include "ground/CAppSettings.h"
#include "widgets/CDialogTitle.h"
#include "DoubleClick.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TitleBar : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_base = std::make_unique<QTemporaryDir>();
        s_home = qgetenv("ORVANE_HOME");
        qputenv("ORVANE_HOME", s_base->path().toUtf8());
    }
    // The base folder of the tests after this suite in the program comes back, with its settings.
    static void TearDownTestSuite()
    {
        if (s_home.isNull())
            qunsetenv("ORVANE_HOME");
        else
            qputenv("ORVANE_HOME", s_home);
        CAppSettings::unload();
        s_base.reset();
    }

    void SetUp() override
    {
        QFile::remove(CAppPaths::configFile());
        CAppSettings::unload();
    }

    // A frameless panel with its title bar across the top, shown at a known place.
    void makePanel()
    {
        m_panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        m_title = new CDialogTitle(m_panel.get());
        m_title->setSkinPath(s_base->path());
        m_title->setGeometry(0, 0, 300, 30);
        m_title->setTitle(QStringLiteral("Colour"));
        m_panel->setGeometry(100, 120, 300, 200);
        m_panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    }
    QToolButton* button(const char* name) const { return m_title->findChild<QToolButton*>(name); }
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    static inline std::unique_ptr<QTemporaryDir> s_base;
    static inline QByteArray s_home;
    std::unique_ptr<QWidget> m_panel;
    CDialogTitle* m_title = nullptr;
};

} // namespace

TEST_F(TitleBar, MaximiseButtonFillsTheAvailableAreaAndRestoresTheExactGeometry)
{
    makePanel();
    const QRect normal = m_panel->geometry();
    EXPECT_EQ(m_panel->windowTitle(), QStringLiteral("Colour"));
    EXPECT_FALSE(button("SysMin")->isVisible());
    ASSERT_TRUE(button("SysMax")->isVisible());

    QTest::mouseClick(button("SysMax"), Qt::LeftButton);
    EXPECT_EQ(m_panel->geometry(), available());
    EXPECT_TRUE(button("SysMax")->isChecked());
    EXPECT_EQ(button("SysMax")->toolTip(), QStringLiteral("Normal"));
    EXPECT_FALSE(m_panel->isMaximized()); // a geometry change, not the system's state

    QTest::mouseClick(button("SysMax"), Qt::LeftButton);
    EXPECT_EQ(m_panel->geometry(), normal);
    EXPECT_FALSE(button("SysMax")->isChecked());
    EXPECT_EQ(button("SysMax")->toolTip(), QStringLiteral("Max"));
}

// Dragging a maximised panel first gives it back its size, then moves it by the mouse's travel.
TEST_F(TitleBar, DraggingAMaximisedPanelRestoresItsSizeAndFollowsTheMouse)
{
    makePanel();
    const QSize normalSize = m_panel->size();
    doubleClickAt(m_title, QPoint(40, 15));
    ASSERT_TRUE(m_title->isMaxed());
    ASSERT_EQ(m_panel->geometry(), available());

    QTest::mousePress(m_title, Qt::LeftButton, {}, QPoint(40, 15));
    QTest::mouseMove(m_title, QPoint(70, 55));
    QTest::mouseRelease(m_title, Qt::LeftButton, {}, QPoint(70, 55));
    EXPECT_FALSE(m_title->isMaxed());
    EXPECT_EQ(m_panel->size(), normalSize);
    EXPECT_EQ(m_panel->pos(), available().topLeft() + QPoint(30, 40));

    // A move without a held button is no drag.
    const QPoint settled = m_panel->pos();
    QTest::mouseMove(m_title, QPoint(10, 10));
    EXPECT_EQ(m_panel->pos(), settled);
}

TEST_F(TitleBar, DoubleClickMaximisesUnlessMinimiseWasHiddenByTheSetter)
{
    makePanel();
    const QRect normal = m_panel->geometry();
    m_title->setMinimizeHidden(true);
    doubleClickAt(m_title, QPoint(40, 15));
    EXPECT_FALSE(m_title->isMaxed());
    EXPECT_EQ(m_panel->geometry(), normal);

    m_title->setMinimizeHidden(false);
    doubleClickAt(m_title, QPoint(40, 15));
    EXPECT_TRUE(m_title->isMaxed());
    doubleClickAt(m_title, QPoint(40, 15));
    EXPECT_EQ(m_panel->geometry(), normal);
}

TEST_F(TitleBar, CloseHidesThePanelAndSignals)
{
    makePanel();
    int closed = 0;
    QObject::connect(m_title, &CDialogTitle::closed, [&closed] { ++closed; });
    QTest::mouseClick(button("SysClose"), Qt::LeftButton);
    EXPECT_FALSE(m_panel->isVisible());
    EXPECT_EQ(closed, 1);
}

TEST_F(TitleBar, ASystemFrameHidesEveryButton)
{
    CAppSettings::setHasFrame(true);
    makePanel();
    for (const char* name : {"SysMin", "SysMax", "SysClose"})
        EXPECT_FALSE(button(name)->isVisible()) << name;
}
