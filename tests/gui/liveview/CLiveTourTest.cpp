// The Tour button of the live pages over the real library and the simulated device: the tour
// runner steps through the stored projects on the page that started it, switching its tile
// count and the channels of its windows; Tour on another page stops it first.
#include "../ground/FacadeTestSupport.h"
#include "CFacadeSpy.h"

#include "CDeviceSimulator.h"
#include "WaitUntil.h"

#include "liveview/CLiveTour.h"
#include "liveview/CVideoWnd.h"
#include "liveview/VideoTileTypes.h"
#include "ground/CLiveLayoutModel.h"
#include "ground/FieldText.h"
#include "widgets/FancyMessageBox.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

[[maybe_unused]] const auto* const g_liveTourEnvironment = ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kTourBudgetMs = 30000;

void removeAllProjects()
{
    Pelk_ProjectInfo project;
    while (Pelk_Client_GetFirstTourProject(&project) == 1)
        ASSERT_EQ(CGlobalLogic::instance()->removeTourProject(project.TourIndex), 1);
}

// A page's grid of 16 tiles bound to play windows base … base + 15, viewing the page's model
// that the facade writes from the library's reports, as a live page's display area does.
class Page
{
public:
    explicit Page(int base) : m_base(base), m_tour(CGlobalLogic::instance(), base)
    {
        m_grid.initWindows(CVideoWnd::MonitorTile, CVideoWnd::kMaxTiles, 6);
        m_grid.setLayoutModel(CGlobalData::instance()->liveLayout(base / CVideoWnd::kMaxTiles));
        m_grid.SetShowWndNum(16);
        m_grid.SetShowWndNum(1);
        m_grid.resize(640, 480);
        m_grid.show();
        CGlobalLogic* facade = CGlobalLogic::instance();
        for (int i = 0; i < 16; ++i)
            facade->createPlayWindow(base + i, reinterpret_cast<uintptr_t>(m_grid.wndHandleAt(i)), 0);
        QObject::connect(&m_tour, &CLiveTour::changeWindowMode, &m_grid, &CVideoWnd::SetShowWndNum);
    }
    int binding(int i) const { return m_grid.layoutModel()->binding(i); }

    int m_base;
    CVideoWnd m_grid;
    CLiveTour m_tour;
};

class LiveTour : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        m_facade = CGlobalLogic::instance();
        removeAllProjects();
        CDeviceSimulator::Options options;
        options.channels = 2;
        options.records = 0;
        ASSERT_TRUE(m_sim.Start(options)) << m_sim.Output().toStdString();
        CFacadeSpy connected(m_facade, &CGlobalLogic::deviceConnected);
        m_device =
            m_facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), m_sim.Port(), QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QStringLiteral("Sim"), 0, true);
        ASSERT_GT(m_device, 0);
        ASSERT_TRUE(waitUntil([&] { return !connected.isEmpty(); }, kTourBudgetMs));
    }
    void TearDown() override
    {
        if (m_facade) {
            m_facade->stopTour();
            m_facade->setTourPage(nullptr);
            removeAllProjects();
        }
        if (m_device > 0)
            m_facade->removeDevice(m_device);
        CGlobalData::instance()->reset();
        m_sim.Stop();
    }
    void storeProject(int mode, std::initializer_list<std::pair<int, int>> windowChannels)
    {
        Pelk_ProjectInfo project;
        FieldText::copy(QStringLiteral("Mode %1").arg(mode), project.Name);
        project.StayTime = 2;
        project.WindowMode = mode;
        for (const auto& [wnd, channel] : windowChannels)
            project.windows[wnd] = Pelk_ProjectWindow{1, m_device, channel, 1};
        ASSERT_EQ(m_facade->appendTourProject(&project), 1);
    }
    int bound(int channel) const { return TileBinding::pack(m_device, channel); }

    CDeviceSimulator m_sim;
    CGlobalLogic* m_facade = nullptr;
    int m_device = 0;
};

} // namespace

TEST_F(LiveTour, WithoutProjectsNothingStarts)
{
    Page page(0);
    QSignalSpy status(&page.m_tour, &CLiveTour::tourStatusChanged);
    page.m_tour.onTrigger();
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("No tour projects"));
    ASSERT_EQ(status.count(), 1);
    EXPECT_FALSE(status.at(0).at(0).toBool());
    EXPECT_FALSE(m_facade->isTouring());
}

// Two projects of 2 s: the page follows each step's tile count and channels, both ways round.
TEST_F(LiveTour, TheRunningTourSwitchesThePagesTilesAndChannels)
{
    storeProject(4, {{0, 0}, {3, 1}});
    storeProject(9, {{0, 1}, {8, 0}});
    Page page(0);
    QSignalSpy status(&page.m_tour, &CLiveTour::tourStatusChanged);
    page.m_tour.onTrigger();
    ASSERT_EQ(status.count(), 1);
    EXPECT_TRUE(status.at(0).at(0).toBool());
    EXPECT_TRUE(page.m_tour.isTouringHere());

    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(waitUntil(
            [&] { return page.m_grid.shownCount() == 4 && page.binding(0) == bound(0) && page.binding(3) == bound(1); },
            kTourBudgetMs))
            << round << ": " << page.m_grid.shownCount();
        EXPECT_TRUE(waitUntil(
            [&] { return page.m_grid.shownCount() == 9 && page.binding(0) == bound(1) && page.binding(8) == bound(0); },
            kTourBudgetMs))
            << round << ": " << page.m_grid.shownCount();
    }
    page.m_tour.onTrigger();
    EXPECT_FALSE(m_facade->isTouring());
    EXPECT_EQ(m_facade->tourPage(), nullptr);
    EXPECT_FALSE(status.last().at(0).toBool());
}

// Tour on page 2 while page 1 tours stops the tour; pressing it again starts it on page 2, and
// only page 2's tile count follows it from then on.
TEST_F(LiveTour, TourOnAnotherPageStopsItThenTakesItOver)
{
    storeProject(4, {{0, 0}});
    storeProject(9, {{1, 1}});
    Page first(0);
    Page second(64);
    QSignalSpy firstSteps(&first.m_tour, &CLiveTour::changeWindowMode);
    QSignalSpy secondSteps(&second.m_tour, &CLiveTour::changeWindowMode);
    QSignalSpy secondStatus(&second.m_tour, &CLiveTour::tourStatusChanged);
    first.m_tour.onTrigger();
    ASSERT_TRUE(waitUntil([&] { return !firstSteps.isEmpty(); }, kTourBudgetMs));

    second.m_tour.onTrigger();
    EXPECT_FALSE(m_facade->isTouring());
    ASSERT_EQ(secondStatus.count(), 1);
    EXPECT_FALSE(secondStatus.at(0).at(0).toBool());

    second.m_tour.onTrigger();
    EXPECT_TRUE(secondStatus.last().at(0).toBool());
    EXPECT_TRUE(second.m_tour.isTouringHere());
    EXPECT_FALSE(first.m_tour.isTouringHere());
    const int firstBefore = firstSteps.count();
    ASSERT_TRUE(waitUntil([&] { return secondSteps.count() >= 2; }, kTourBudgetMs));
    EXPECT_TRUE(
        waitUntil([&] { return second.binding(1) == bound(1) || second.binding(0) == bound(0); }, kTourBudgetMs));
    EXPECT_EQ(firstSteps.count(), firstBefore);
}
