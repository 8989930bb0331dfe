// The tour configuration window and its project editor over the real library: a local operator
// logged in inside a throw-away base folder, projects stored through the facade, a simulated
// recorder in the editor's device tree, and the windows driven with real clicks.
#include "../shell/OperatorEnvironment.h"
#include "CFacadeSpy.h"
#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeView.h"
#include "liveview/CDeviceTreeWidget.h"
#include "liveview/CTourConfigWidget.h"
#include "liveview/CTourNodeWidget.h"
#include "liveview/CTourNodeWnd.h"
#include "liveview/CTourProjectConfig.h"
#include "liveview/CTourViewWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"

#include "shell/CFuncWidgetManager.h"
#include "ground/CGlobalLogic.h"
#include "ground/FieldText.h"
#include "widgets/CModelManager.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CMyListView.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include "AnswerBox.h"
#include "CDeviceSimulator.h"
#include "CTempBaseFolder.h"
#include "DoubleClick.h"
#include "WaitUntil.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <memory>

namespace {

constexpr int kTourConfigBudgetMs = 30000;

[[maybe_unused]] const auto* const g_tourConfigWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new OperatorEnvironment);

QString tourToast()
{
    return FancyMessageBox::instance()->text();
}
void clearToast()
{
    FancyMessageBox::instance()->setText(QString());
}

Pelk_ProjectInfo makeProject(const QString& name, int stay, int mode)
{
    Pelk_ProjectInfo project;
    FieldText::copy(name, project.Name);
    project.StayTime = stay;
    project.WindowMode = mode;
    return project;
}

// Every stored project goes, so each test starts from an empty store.
void stopTourAndRemoveProjects()
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    facade->stopTour();
    Pelk_ProjectInfo project;
    while (Pelk_Client_GetFirstTourProject(&project) == 1)
        ASSERT_EQ(facade->removeTourProject(project.TourIndex), 1);
}

// (row, column) of a widget in the grid.
QPair<int, int> cellOf(QGridLayout* grid, QWidget* widget)
{
    const int at = grid->indexOf(widget);
    if (at < 0)
        return {-1, -1};
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    return {row, column};
}

class TourConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_facade = CGlobalLogic::instance();
        stopTourAndRemoveProjects();
        clearToast();
    }
    void TearDown() override { stopTourAndRemoveProjects(); }

    // The parts the function-window manager hands the window.
    static CDeviceTrees& devices() { return *CModelManager::instance()->trees(); }
    static QStandardItemModel& views() { return *CModelManager::instance()->model(ModelNo::ViewList); }

    int store(const QString& name, int stay = 15, int mode = 4)
    {
        Pelk_ProjectInfo project = makeProject(name, stay, mode);
        return m_facade->appendTourProject(&project) == 1 ? project.TourIndex : -1;
    }

    CGlobalLogic* m_facade = nullptr;
};

} // namespace

// Nodes fill rows of six in TourIndex order, each spanning two grid rows; the Add button takes
// the lower row of the next free slot.
TEST_F(TourConfig, NodesFillRowsOfSixWithTheAddButtonInTheNextSlot)
{
    CTourConfigWidget window(m_facade, devices(), views());
    QGridLayout* grid = window.grid();
    EXPECT_TRUE(window.tourIndexes().isEmpty());
    EXPECT_EQ(cellOf(grid, window.addButton()), qMakePair(1, 0));

    QList<int> indexes;
    for (int i = 1; i <= 7; ++i)
        indexes << store(QStringLiteral("P%1").arg(i));
    ASSERT_EQ(window.tourIndexes(), indexes);
    for (int p = 0; p < 7; ++p)
        EXPECT_EQ(cellOf(grid, window.node(indexes[p])), qMakePair((p / 6) * 2, p % 6)) << p;
    EXPECT_EQ(cellOf(grid, window.addButton()), qMakePair(3, 1));

    ASSERT_EQ(m_facade->removeTourProject(indexes.takeLast()), 1);
    EXPECT_EQ(cellOf(grid, window.addButton()), qMakePair(3, 0));
    // A second window made later reads the same projects at construction.
    CTourConfigWidget later(m_facade, devices(), views());
    EXPECT_EQ(later.tourIndexes(), indexes);
    EXPECT_EQ(later.node(indexes[0])->caption(), QStringLiteral("P1--Stay 15 S"));
}

// Deleting asks first: Escape keeps the project; Yes deletes it and the later nodes move up.
// While a tour runs nothing is deleted.
TEST_F(TourConfig, DeletionAsksFirstAndShowsRefusals)
{
    const int first = store(QStringLiteral("Hall"));
    const int second = store(QStringLiteral("Gate"), 30, 9);
    const int third = store(QStringLiteral("Yard"));
    CTourConfigWidget window(m_facade, devices(), views());
    window.resize(1100, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The stored projects reach the window as the library reports them.
    ASSERT_TRUE(waitUntil([&] { return window.tourIndexes().size() == 3; }, kTourConfigBudgetMs));
    EXPECT_EQ(window.node(second)->caption(), QStringLiteral("Gate--Stay 30 S"));

    answerNextBox(pressEscape);
    QTest::mouseClick(window.node(second)->closeButton(), Qt::LeftButton);
    Pelk_ProjectInfo project;
    EXPECT_EQ(m_facade->getTourProject(second, &project), 1);
    ASSERT_EQ(window.tourIndexes(), (QList<int>{first, second, third}));

    answerNextBox(pressYes);
    QTest::mouseClick(window.node(second)->closeButton(), Qt::LeftButton);
    EXPECT_EQ(m_facade->getTourProject(second, &project), 0);
    EXPECT_EQ(window.tourIndexes(), (QList<int>{first, third}));
    EXPECT_EQ(cellOf(window.grid(), window.node(third)), qMakePair(0, 1));
    EXPECT_EQ(cellOf(window.grid(), window.addButton()), qMakePair(1, 2));

    clearToast();
    ASSERT_EQ(m_facade->startTour(0), 1);
    QTest::mouseClick(window.node(first)->closeButton(), Qt::LeftButton);
    EXPECT_EQ(tourToast(), QStringLiteral("please stop tour first"));
    EXPECT_EQ(m_facade->getTourProject(first, &project), 1);
    m_facade->stopTour();
}

// The picture sketches the layout: lines where the windows meet, plain gray for a layout it
// does not know.
TEST(TourNodeWnd, SketchShowsTheLayoutsCells)
{
    struct Case {
        int mode;
        QList<QPoint> white;
        QList<QPoint> gray;
    };
    // 120 x 90: quarters at 60/45; sixths of the 3 x 3 grid at 40/80 and 30/60; eighths at 15.
    const Case cases[] = {
        {4, {{60, 20}, {20, 45}}, {{30, 20}, {90, 70}}},
        {6, {{100, 30}, {80, 10}, {20, 60}, {40, 75}}, {{40, 30}, {40, 50}, {60, 30}}},
        {8, {{100, 22}, {100, 45}, {30, 80}, {90, 10}}, {{30, 22}, {60, 45}}},
        {64, {{15, 5}, {5, 11}}, {{7, 7}, {22, 17}}},
        {1, {}, {{60, 45}, {60, 22}, {40, 30}}},
        {13, {}, {{60, 45}, {60, 22}, {40, 30}}},
        {20, {}, {{60, 45}, {60, 22}, {40, 30}}},
    };
    for (const Case& c : cases) {
        CTourNodeWnd picture;
        // The skin leaves the button's own painting transparent over the sketch.
        picture.setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
        picture.setWindowMode(c.mode);
        picture.resize(120, 90);
        const QImage image = picture.grab().toImage();
        for (const QPoint& at : c.white)
            EXPECT_EQ(image.pixel(at), qRgb(255, 255, 255)) << "mode " << c.mode << " at " << at.x() << "," << at.y();
        for (const QPoint& at : c.gray)
            EXPECT_EQ(QColor(image.pixel(at)), QColor(Qt::gray))
                << "mode " << c.mode << " at " << at.x() << "," << at.y();
    }
}

TEST_F(TourConfig, FunctionTenIsTheTourConfigurationWindow)
{
    QWidget* window = CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncTourConfig);
    EXPECT_NE(qobject_cast<CTourConfigWidget*>(window), nullptr);
    EXPECT_EQ(CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncTourConfig), window);
}

namespace {

// A recorder of two channels and an IP camera, each on its own loopback address.
CDeviceSimulator::Options simulated(const char* address, int deviceType, int channels)
{
    CDeviceSimulator::Options options;
    options.channels = channels;
    options.records = 0;
    options.extra = {QStringLiteral("--device-type"), QString::number(deviceType), QStringLiteral("--address"),
                     QString::fromLatin1(address)};
    return options;
}

class TourEditor : public TourConfig
{
protected:
    static void SetUpTestSuite()
    {
        if (!CDeviceSimulator::Built())
            return;
        s_recorder = std::make_unique<CDeviceSimulator>();
        s_camera = std::make_unique<CDeviceSimulator>();
        if (!s_recorder->Start(simulated("127.0.0.41", 3, 2)) || !s_camera->Start(simulated("127.0.0.42", 2, 1)))
            return;
        CGlobalLogic* facade = CGlobalLogic::instance();
        s_nvr = facade->addDevice(0, 0, QStringLiteral("127.0.0.41"), s_recorder->Port(), QString(),
                                  QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Nvr"), 0, true);
        s_ipc = facade->addDevice(0, 0, QStringLiteral("127.0.0.42"), s_camera->Port(), QString(),
                                  QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Cam"), 0, true);
    }
    static void TearDownTestSuite()
    {
        for (int device : {s_nvr, s_ipc}) {
            if (device > 0)
                CGlobalLogic::instance()->removeDevice(device);
        }
        s_recorder.reset();
        s_camera.reset();
    }
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        ASSERT_GT(s_nvr, 0);
        ASSERT_GT(s_ipc, 0);
        // Logged in: the records carry what the devices reported.
        ASSERT_TRUE(waitUntil([] { return loggedIn(s_nvr) && loggedIn(s_ipc); }, kTourConfigBudgetMs));
        TourConfig::SetUp();
        m_window = std::make_unique<CTourConfigWidget>(m_facade, devices(), views());
    }
    void TearDown() override
    {
        m_window.reset();
        TourConfig::TearDown();
    }

    static bool loggedIn(int device)
    {
        Pelk_DeviceInfo record;
        return CGlobalLogic::instance()->getDeviceInfo(device, &record) == 1 && record.AnalogChan > 0;
    }
    // The editor as the Add button opens it.
    CTourProjectConfig* openNew()
    {
        QTest::mouseClick(m_window->addButton(), Qt::LeftButton);
        CTourProjectConfig* editor = m_window->editor();
        if (editor && QTest::qWaitForWindowExposed(editor))
            return editor;
        ADD_FAILURE() << "the editor did not open";
        return editor;
    }
    static void doubleClickRow(CDeviceTreeView* view, const QModelIndex& row)
    {
        view->scrollTo(row);
        const QPoint at = view->visualRect(row).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        doubleClickAt(view->viewport(), at);
    }
    void doubleClickChannel(CTourProjectConfig* editor, int device, int channel)
    {
        CModelManager* models = CModelManager::instance();
        ASSERT_TRUE(waitUntil(
            [&] { return models->trees()->findChannelItem(ModelNo::DeviceTree, device, channel, NodeKind::Channel); },
            kTourConfigBudgetMs));
        CDeviceTreeView* view = editor->deviceTree()->tree()->view();
        view->expandAll();
        doubleClickRow(
            view, models->trees()->findChannelItem(ModelNo::DeviceTree, device, channel, NodeKind::Channel)->index());
    }
    static QStringList labels(CTourProjectConfig* editor, int count)
    {
        QStringList out;
        for (int wnd = 0; wnd < count; ++wnd)
            out << editor->windowLabel(wnd);
        return out;
    }

    static inline std::unique_ptr<CDeviceSimulator> s_recorder;
    static inline std::unique_ptr<CDeviceSimulator> s_camera;
    static inline int s_nvr = 0;
    static inline int s_ipc = 0;
    std::unique_ptr<CTourConfigWidget> m_window;
};

const QString kUnbound = QStringLiteral("Unbinding Channel");

} // namespace

// A new project counts the stored ones for its name; double-clicked channels fill successive
// windows, a channel already bound is refused, and the tile's Close unbinds its window.
TEST_F(TourEditor, DoubleClickBindsTheActiveWindowOnceAndMovesOn)
{
    store(QStringLiteral("Project 2"));
    store(QStringLiteral("Project 3"));
    CTourProjectConfig* editor = openNew();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->nameEdit()->text(), QStringLiteral("Project 3"));
    EXPECT_EQ(editor->stayEdit()->text(), QStringLiteral("15"));
    EXPECT_EQ(editor->grid()->shownCount(), 4);
    EXPECT_EQ(labels(editor, 4), QStringList(4, kUnbound));

    editor->grid()->SetActiveWnd(0);
    doubleClickChannel(editor, s_nvr, 1);
    doubleClickChannel(editor, s_ipc, 0);
    doubleClickChannel(editor, s_nvr, 1);
    EXPECT_EQ(tourToast(), QStringLiteral("Channel has been bound!"));
    EXPECT_EQ(labels(editor, 3),
              (QStringList{QStringLiteral("Nvr - 2 - Main Stream"), QStringLiteral("Cam - Main Stream"), kUnbound}));
    EXPECT_EQ(editor->grid()->activeWndIndex(), 2);
    const Pelk_ProjectWindow& bound = editor->project().windows[0];
    EXPECT_EQ(bound.isValid, 1);
    EXPECT_EQ(bound.DeviceID, s_nvr);
    EXPECT_EQ(bound.Channel, 1);
    EXPECT_EQ(editor->project().windows[2].isValid, 0);

    // Close on the first tile (its bar shows while it is active) unbinds it.
    editor->grid()->SetActiveWnd(0);
    auto* tile = qobject_cast<CTourViewWidget*>(editor->grid()->wndWidget(editor->grid()->wndHandleAt(0)));
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile->closeButton(), Qt::LeftButton);
    EXPECT_EQ(editor->windowLabel(0), kUnbound);
    EXPECT_EQ(editor->project().windows[0].isValid, 0);
}

// At its first opening the editor's first window is active, so the first double-click binds
// it; after a smaller split the active window is again one the operator sees.
TEST_F(TourEditor, DoubleClicksBindAShownWindowFromTheFirstOpening)
{
    CTourProjectConfig* editor = openNew();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->grid()->activeWndIndex(), 0);
    doubleClickChannel(editor, s_ipc, 0);
    EXPECT_EQ(editor->windowLabel(0), QStringLiteral("Cam - Main Stream"));
    EXPECT_EQ(editor->project().windows[0].isValid, 1);

    QTest::mouseClick(editor->modeButton(9), Qt::LeftButton);
    editor->grid()->SetActiveWnd(7);
    QTest::mouseClick(editor->modeButton(4), Qt::LeftButton);
    ASSERT_EQ(editor->grid()->shownCount(), 4);
    EXPECT_EQ(editor->grid()->activeWndIndex(), 0);
    doubleClickChannel(editor, s_nvr, 1);
    EXPECT_EQ(editor->project().windows[7].isValid, 0) << "nothing bound into a hidden window";
    EXPECT_EQ(editor->project().windows[0].DeviceID, s_nvr);
}

// Save stores the form and closes; Save And Continue stores it and opens the next new project.
// Stay times outside 15-120 s, names with a quote and names of 64 bytes or more are refused and
// nothing is stored.
TEST_F(TourEditor, SaveChecksTheFormAndStoresThroughTheFacade)
{
    CTourProjectConfig* editor = openNew();
    ASSERT_NE(editor, nullptr);
    QSignalSpy edited(editor, &CTourProjectConfig::projectEdited);
    CFacadeSpy added(m_facade, &CGlobalLogic::projectAdded);
    QTest::mouseClick(editor->modeButton(9), Qt::LeftButton);
    EXPECT_EQ(editor->grid()->shownCount(), 9);
    editor->grid()->SetActiveWnd(0);
    doubleClickChannel(editor, s_nvr, 0);

    struct Refused {
        QString name;
        QString stay;
        QString message;
    };
    const QString e = QString::fromUtf8("\xc3\xa9"); // two bytes in UTF-8
    const Refused refused[] = {
        {QStringLiteral("Lobby"), QStringLiteral("14"), QStringLiteral("stay time max more than 15 seconds")},
        {QStringLiteral("Lobby"), QString(), QStringLiteral("stay time max more than 15 seconds")},
        {QStringLiteral("Lobby"), QStringLiteral("121"), QStringLiteral("stay time must not be more than 120 seconds")},
        {QStringLiteral("Bob's"), QStringLiteral("15"), QStringLiteral("name can't contains American single quotes!")},
        {e.repeated(32), QStringLiteral("15"), QStringLiteral("The name is too long")},
        {QString(), QStringLiteral("15"), QStringLiteral("The name must not be empty!")},
        {QStringLiteral("   "), QStringLiteral("15"), QStringLiteral("The name must not be empty!")},
    };
    for (const Refused& r : refused) {
        clearToast();
        editor->nameEdit()->setText(r.name);
        editor->stayEdit()->setText(r.stay);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        EXPECT_EQ(tourToast(), r.message) << r.name.toStdString() << " " << r.stay.toStdString();
        EXPECT_TRUE(editor->isVisible());
    }
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(m_facade->getTourProjectsCount(), 0);

    // 63 bytes fit the field whole.
    const QString longest = QStringLiteral("a") + e.repeated(31);
    editor->nameEdit()->setText(longest);
    editor->stayEdit()->setText(QStringLiteral("120"));
    QTest::mouseClick(editor->continueButton(), Qt::LeftButton);
    ASSERT_EQ(edited.count(), 1);
    ASSERT_EQ(added.count(), 1);
    const auto saved = edited.at(0).at(0).value<Pelk_ProjectInfo>();
    EXPECT_GT(saved.TourIndex, 0);
    Pelk_ProjectInfo stored;
    ASSERT_EQ(m_facade->getTourProject(saved.TourIndex, &stored), 1);
    EXPECT_EQ(FieldText::read(stored.Name), longest);
    EXPECT_EQ(stored.StayTime, 120);
    EXPECT_EQ(stored.WindowMode, 9);
    EXPECT_EQ(stored.windows[0].isValid, 1);
    EXPECT_EQ(stored.windows[0].DeviceID, s_nvr);
    EXPECT_NE(m_window->node(saved.TourIndex), nullptr);
    // Still open, on the next new project.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->editedIndex(), -1);
    EXPECT_EQ(editor->nameEdit()->text(), QStringLiteral("Project 2"));
    EXPECT_EQ(editor->grid()->shownCount(), 4);
    EXPECT_EQ(labels(editor, 4), QStringList(4, kUnbound));

    // A second project of a stored project's name cannot be told from it.
    editor->nameEdit()->setText(longest);
    clearToast();
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_EQ(tourToast(), QStringLiteral("A tour project named %1 exists already").arg(longest));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(m_facade->getTourProjectsCount(), 1);
    editor->nameEdit()->setText(QStringLiteral("Project 2"));

    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(m_facade->getTourProjectsCount(), 2);
    EXPECT_FALSE(editor->isVisible());
}

// Editing keeps the project's index and refreshes its node; when the store refuses (the project
// went meanwhile) the error shows, the editor stays open and nothing is announced.
TEST_F(TourEditor, EditRefreshesTheNodeAndARefusalKeepsTheDialog)
{
    Pelk_ProjectInfo project = makeProject(QStringLiteral("Hall"), 20, 6);
    project.windows[5] = Pelk_ProjectWindow{1, s_ipc, 0, 1};
    ASSERT_EQ(m_facade->appendTourProject(&project), 1);
    m_window->resize(1100, 500);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    CTourNodeWidget* node = m_window->node(project.TourIndex);
    ASSERT_NE(node, nullptr);
    QTest::mouseClick(node->picture(), Qt::LeftButton);
    CTourProjectConfig* editor = m_window->editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    EXPECT_EQ(editor->editedIndex(), project.TourIndex);
    EXPECT_EQ(editor->grid()->shownCount(), 6);
    EXPECT_EQ(editor->windowLabel(5), QStringLiteral("Cam - Sub Stream"));
    EXPECT_EQ(editor->windowLabel(0), kUnbound);
    // A project that is not there is not edited: a save would otherwise land on Hall.
    m_window->onEditProject(project.TourIndex + 100);
    EXPECT_EQ(editor->editedIndex(), -1);
    m_window->onEditProject(project.TourIndex);

    editor->nameEdit()->setText(QStringLiteral("Hall B"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(node->caption(), QStringLiteral("Hall B--Stay 20 S"));
    EXPECT_EQ(m_facade->getTourProjectsCount(), 1);
    // The project's own name is no other project's.
    QTest::mouseClick(node->picture(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    editor->stayEdit()->setText(QStringLiteral("30"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(node->caption(), QStringLiteral("Hall B--Stay 30 S"));

    QTest::mouseClick(node->picture(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    ASSERT_EQ(Pelk_Client_RemoveTourProject(project.TourIndex), 1);
    QSignalSpy edited(editor, &CTourProjectConfig::projectEdited);
    editor->nameEdit()->setText(QStringLiteral("Hall C"));
    for (QToolButton* button : {editor->saveButton(), editor->continueButton()}) {
        clearToast();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(tourToast(), CGlobalLogic::getErrorText(0));
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->nameEdit()->text(), QStringLiteral("Hall C"));
    }
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(node->caption(), QStringLiteral("Hall B--Stay 30 S"));
}

// A saved view is copied whole: its layout and its valid windows; one of more than 16 windows
// is refused and leaves the editor as it was.
TEST_F(TourEditor, ViewBindingCopiesTheLayoutUpToSixteenWindows)
{
    // Views store what windows play: play one channel in window 2 of a widget of our own.
    QWidget surface;
    surface.resize(64, 48);
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    m_facade->createPlayWindow(2, static_cast<uintptr_t>(surface.winId()), 0);
    ASSERT_EQ(m_facade->startPreview(s_nvr, 1, 2, 1), 1);
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_IsWindowPlaying(2) == 1; }, kTourConfigBudgetMs));
    const int nine = m_facade->createViewProject(QStringLiteral("Nine"), 0, 9);
    const int big = m_facade->createViewProject(QStringLiteral("Big"), 0, 25);
    m_facade->stopPreviewByWnd(2);
    ASSERT_GT(nine, 0);
    ASSERT_GT(big, 0);

    CTourProjectConfig* editor = openNew();
    ASSERT_NE(editor, nullptr);
    editor->grid()->SetActiveWnd(0);
    doubleClickChannel(editor, s_ipc, 0);
    CMyListView* views = editor->deviceTree()->viewPage();
    auto doubleClickView = [&](int id) {
        QAbstractItemModel* model = views->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(ItemRole::ViewProjectId).toInt() != id)
                continue;
            views->show();
            const QPoint at = views->visualRect(index).center();
            QTest::mouseClick(views->viewport(), Qt::LeftButton, {}, at);
            doubleClickAt(views->viewport(), at);
            return;
        }
        ADD_FAILURE() << "no view " << id;
    };

    clearToast();
    doubleClickView(big);
    EXPECT_EQ(tourToast(), QStringLiteral("Max Window Num is 16"));
    EXPECT_EQ(editor->grid()->shownCount(), 4);
    EXPECT_EQ(editor->windowLabel(0), QStringLiteral("Cam - Main Stream"));

    doubleClickView(nine);
    EXPECT_EQ(editor->grid()->shownCount(), 9);
    QStringList expected(9, kUnbound);
    expected[2] = QStringLiteral("Nvr - 2 - Sub Stream");
    EXPECT_EQ(labels(editor, 9), expected);
    for (int wnd = 0; wnd < PELK_WINDOWS_PER_PAGE; ++wnd)
        EXPECT_EQ(editor->project().windows[wnd].isValid, wnd == 2 ? 1 : 0) << wnd;
    m_facade->removeViewProject(nine);
    m_facade->removeViewProject(big);
}
