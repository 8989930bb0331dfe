// The device manager window over the real library and a simulator of three devices whose LAN
// search the library is pointed at: searching, adding found devices, removing after the
// question, renaming in place and changing a found device's address without login, all driven
// with clicks and keys on the window.
#include "devicemanager/CColumnFit.h"
#include "devicemanager/CDeviceEditDlg.h"
#include "devicemanager/CDeviceManagerWidget.h"
#include "devicemanager/CModifyIPWidget.h"
#include "ground/CAppPaths.h"
#include "ground/CGlobalData.h"
#include "ground/CAppSettings.h"
#include "ground/CSkin.h"
#include "widgets/CLoadingTableView.h"

#include "DeviceManagerTestSupport.h"
#include "PaintedImage.h"
#include "CDeviceSimulator.h"
#include "Quoril.h"
#include "OnvifClient.h"
#include "dhnetsdk.h"
#include "DoubleClick.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QToolButton>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTranslator>
#include <QScopeGuard>

namespace {

// The pointer is kept for its initializer alone: it registers the environment during static
// initialization, before the tests run, and Google Test then owns the object and deletes it.
[[maybe_unused]] const auto* const g_deviceManagerWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new DeviceManagerEnvironment);

// Devices on addresses of their own (the client keeps one device per address), the first on
// 127.0.0.41. Found devices carry an empty password, which this one then has too.
CDeviceSimulator::Options simulated(int devices, const QString& password = QString())
{
    // The options describe one simulator process that plays all the devices, each with one channel
    // and no recordings. The password is shared by them all, so a non-empty one makes every device
    // added from a search fail its first login.
    CDeviceSimulator::Options options;
    options.devices = devices;
    options.channels = 1;
    options.records = 0;
    options.password = password;
    for (int device = 0; device < devices; ++device)
        options.extra << QStringLiteral("--address") << QStringLiteral("127.0.0.%1").arg(41 + device);
    return options;
}

// Has to agree with the base of 41 in simulated(): the tests compare table cells with it to see
// whether an address was changed or left alone.
const QString kFirstAddress = QStringLiteral("127.0.0.41");

// Gives each test a fresh window, while the facade, the models and the search thread are shared by
// the whole program. Whatever a test adds to those outlives its window, which is why TearDown
// empties the device list and resets the search target, and why a test that makes a group or
// changes a setting has to undo that itself.
class DeviceManagerWidget : public ::testing::Test
{
protected:
    // Fetches the shared models first, then builds the window on them and waits until it is
    // exposed, since the tests click at positions computed from the laid-out tables. The toast is
    // cleared last, so that a message from an earlier test cannot be taken for one of this test.
    void SetUp() override
    {
        m_facade = CGlobalLogic::instance();
        m_lan = modelOf(ModelNo::LanSearchList);
        m_added = listOf(ModelNo::AddedDeviceList);
        // The window searches through the program's search thread, made as the shell makes it.
        ASSERT_NE(thread(), nullptr);
        m_window = std::make_unique<CDeviceManagerWidget>(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                                          *CModelManager::instance()->lanSearch());
        m_window->resize(1115, 578);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        clearToast();
    }
    // The order matters. A running search is waited for while the window still exists, because
    // waitForSearch reads its button; then the window goes, then the devices, and last the search
    // target. The check of thread() covers a SetUp that stopped at its own assertion: there is no
    // window then, and Google Test calls TearDown all the same.
    void TearDown() override
    {
        if (thread())
            waitForSearch();
        m_window.reset();
        removeAllDevices();
        Quoril_SetSearchTarget(nullptr, 0);
    }

    // The search port is known only once the simulator runs, so the library is pointed at it after
    // Start. On failure the target stays as it was and false is returned; callers then print the
    // simulator's output or skip the test.
    bool startSimulator(const CDeviceSimulator::Options& options)
    {
        if (!m_sim.Start(options))
            return false;
        Quoril_SetSearchTarget("127.0.0.1", m_sim.SearchPort());
        return true;
    }
    // Looked up afresh on each call, and null when there is no search thread or the widget manager
    // holds another type. SetUp asserts that it is there, so the other helpers use it without a
    // check.
    CSearchDeviceThread* thread() const
    {
        return qobject_cast<CSearchDeviceThread*>(CFuncWidgetManager::instance()->searchDeviceThread());
    }
    // Both conditions are needed: the thread may have ended while the window has not yet handled
    // that and still keeps its button off. The result is also true when no search was ever
    // started, so a caller who has just asked for one must first see the button go off.
    bool waitForSearch()
    {
        return waitUntil([&] { return !thread()->isRunning() && m_window->searchButton()->isEnabled(); }, kBudgetMs);
    }
    // Waits for the button to go off before waiting for the end, otherwise the state before the
    // search would pass for a finished one. An ASSERT in here leaves only this helper, not the
    // test, so callers check the number of rows afterwards.
    void search()
    {
        QTest::mouseClick(m_window->searchButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !m_window->searchButton()->isEnabled(); }, kBudgetMs));
        ASSERT_TRUE(waitForSearch());
        // The last found row is queued before the search's end.
        QTest::qWait(0);
    }
    // Rows come in the order the answers arrive, so a found device is recognised by its port and
    // not by its row number. Gives -1 when no row has that port, which the add test also uses to
    // prove that a row is gone.
    int lanRowOfPort(int port) const
    {
        for (int row = 0; row < m_lan->rowCount(); ++row)
            if (m_lan->item(row)->data(ItemRole::Port).toInt() == port)
                return row;
        return -1;
    }
    // A click on a row's check box, in the frozen column that lies over the table.
    void tick(QTableView* frozen, int row)
    {
        // The rectangle is taken from the frozen view and not from the table below it, as the
        // click goes to that view's viewport. A click toggles the box, so a second tick() on the
        // same row takes the check away again.
        const QRect cell = frozen->visualRect(frozen->model()->index(row, 0));
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Plays the full sequence of a real double click on one point: press and release, then the
    // double click and its release. The point is computed once, so that both presses land in the
    // same cell.
    void doubleClick(QTableView* table, int row, int column)
    {
        const QPoint at = table->visualRect(table->model()->index(row, column)).center();
        // The view takes a double click only on the cell the first press went to.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        doubleClickAt(table->viewport(), at);
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at);
    }
    // A device on an address of its own where nothing answers.
    int addDevice(const QString& name)
    {
        static int next = 1;
        return m_facade->addDevice(0, 0, QStringLiteral("127.0.1.%1").arg(next++), CDeviceSimulator::FreePort(),
                                   QString(), QStringLiteral("admin"), QString(), name, 0, true);
    }
    // Column 1 holds the name. The editor is found as a child of the viewport, where Qt places the
    // editors of a view. Visibility is checked too, because Qt hides a closed editor first and
    // deletes it later, so a leftover could be found. Null comes back when none appears in time,
    // so callers assert before they type.
    QLineEdit* openNameEditor(int id)
    {
        doubleClick(m_window->addedTable(), addedRowOf(id), 1);
        QLineEdit* editor = nullptr;
        waitUntil(
            [&] {
                editor = m_window->addedTable()->viewport()->findChild<QLineEdit*>();
                return editor && editor->isVisible();
            },
            kBudgetMs);
        return editor;
    }
    // Without selecting everything first, the backspace would take away a single character and the
    // new name would be appended to the old one.
    void typeName(QLineEdit* editor, const QString& name)
    {
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, name);
    }
    // The view commits an edit ended with a key on its next turn of the event loop.
    static void settle()
    {
        // One turn delivers the queued commit; the further turns are for events which that commit
        // posts in its turn, so that cells and toast can be read directly afterwards.
        for (int turn = 0; turn < 3; ++turn)
            QTest::qWait(0);
    }
    // Removals end on the facade's removal thread; the window takes Remove back after them.
    bool waitForRemovals()
    {
        // The two conditions are separate: the facade may be done while the window has not yet
        // taken its button back. In an idle window both hold at once, so this has to follow a
        // click that has already started the removal.
        return waitUntil([&] { return m_window->removeButton()->isEnabled() && !m_facade->isRemovingDevices(); },
                         kBudgetMs);
    }
    // Reads the name as the device tree shows it, to check that a rename reaches the tree as well
    // as the record. A device missing from the tree gives an empty string.
    QString treeName(int id) const
    {
        const QStandardItem* item = CModelManager::instance()->trees()->findDeviceItem(ModelNo::DeviceTree, id);
        return item ? item->text() : QString();
    }

    // The facade and the two models belong to the program's singletons and are only borrowed here.
    CGlobalLogic* m_facade = nullptr;
    QStandardItemModel* m_lan = nullptr;
    CDeviceListModel* m_added = nullptr;
    // Held by pointer so that TearDown can destroy the window before the devices are removed,
    // instead of leaving it to the fixture's destructor.
    std::unique_ptr<CDeviceManagerWidget> m_window;
    // Destroyed with the fixture, that is after TearDown has removed the devices, so they are
    // taken out before their simulator goes.
    CDeviceSimulator m_sim;
};

} // namespace

// The column headers as painted under each skin's style sheet: their text stands out from their
// background (light text on a light grey was unreadable in the dark skin).
TEST_F(DeviceManagerWidget, ColumnHeadersAreReadableInEverySkin)
{
    // The style sheets are read from the source tree, three folders above this test's own, so the
    // test needs no installed skin.
    const QString program = QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../gui")).absolutePath();
    for (const char* theme : {"default", "light"}) {
        SCOPED_TRACE(theme);
        CSkin skin;
        skin.load(program, QLatin1String(theme));
        qApp->setStyleSheet(skin.styleSheet());
        for (const char* name : {"SearchedDeviceTable", "AddedDeviceTable"}) {
            SCOPED_TRACE(name);
            // The tables are looked up by object name, so renaming them in the window breaks this
            // test at the assertion below.
            auto* table = m_window->findChild<QTableView*>(QLatin1String(name));
            ASSERT_NE(table, nullptr);
            QHeaderView* header = table->horizontalHeader();
            // The second column's header holds a word; inside its border, text against ground.
            const QRect section(header->sectionViewportPosition(1) + 2, 2, header->sectionSize(1) - 5,
                                header->height() - 5);
            // The rectangle leaves out the border: a section 100 px wide at position 40 is grabbed
            // from 42 to 136, which drops two pixels on the left and three on the right. A border
            // line would otherwise add contrast of its own and let unreadable text pass.
            EXPECT_GT(valueSpread(header->grab(section).toImage()), 120);
        }
    }
    // The style sheet belongs to the application and not to the window, so it would stay on for
    // the tests that follow.
    qApp->setStyleSheet(QString());
}

// Covers the whole life of a search: button and table go off with the overlay shown, further
// requests are ignored while it runs, and at its end all comes back with one row for each
// simulated device.
TEST_F(DeviceManagerWidget, SearchDisablesButtonAndTableUntilItEndsAndListsTheThreeDevices)
{
    REQUIRE_SIMULATOR();
    ASSERT_TRUE(startSimulator(simulated(3))) << m_sim.Output().toStdString();
    int starts = 0;
    // With the window as its context the lambda runs in the window's thread, so the counter needs
    // no lock. It refers to a local variable while the window lives on until TearDown, hence the
    // explicit disconnect before the test ends.
    const auto counter =
        QObject::connect(thread(), &CSearchDeviceThread::searchStarted, m_window.get(), [&] { ++starts; });

    QTest::mouseClick(m_window->searchButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !m_window->searchButton()->isEnabled(); }, kBudgetMs));
    EXPECT_FALSE(m_window->searchedTable()->isEnabled());
    EXPECT_TRUE(m_window->searchedTable()->overlay()->isVisible());
    // A second request while the search runs starts nothing, by the button or by the slot.
    QTest::mouseClick(m_window->searchButton(), Qt::LeftButton);
    // A disabled button swallows the click above, so the slot is called directly as well: this is
    // what proves that the slot itself refuses a second search.
    m_window->onSearchDevice();
    ASSERT_TRUE(waitForSearch());
    QTest::qWait(0);
    QObject::disconnect(counter);

    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(m_window->searchedTable()->isEnabled());
    EXPECT_FALSE(m_window->searchedTable()->overlay()->isVisible());
    ASSERT_EQ(m_lan->rowCount(), 3);
    for (int device = 0; device < 3; ++device)
        EXPECT_GE(lanRowOfPort(m_sim.Port(device)), 0) << "device " << device;
    EXPECT_TRUE(m_window->searchedFrozenView()->isVisible());
    // The IPv6 search has no visible button here, which is why the next test starts it through its
    // slot.
    EXPECT_FALSE(m_window->ipv6SearchButton()->isVisible());
}

// One IPv4 search asks every vendor that can be searched for: a maker's device, an ONVIF camera
// answering WS-Discovery and a vendor-3 device answering its own LAN search, each a simulator on
// an address of its own, are listed side by side, each under its vendor.
TEST_F(DeviceManagerWidget, OneSearchListsTheMakersOnvifAndVendorThreeDevicesTogether)
{
    REQUIRE_SIMULATOR();
    ASSERT_TRUE(startSimulator(simulated(1))) << m_sim.Output().toStdString();
    CDeviceSimulator onvif;
    CDeviceSimulator::Options onvifOptions = simulated(1);
    // The discovery port is chosen in advance, because the simulator and the search target below
    // must both be given the same number. The ports named in portOptions are read back from the
    // running simulator with OptionPort instead.
    const int discovery = CDeviceSimulator::FreePort(true);
    onvifOptions.portOptions << QStringLiteral("--onvif-port");
    onvifOptions.extra = {QStringLiteral("--address"), QStringLiteral("127.0.0.45"), QStringLiteral("--discovery-port"),
                          QString::number(discovery)};
    ASSERT_TRUE(onvif.Start(onvifOptions)) << onvif.Output().toStdString();
    CDeviceSimulator dhnet;
    CDeviceSimulator::Options dhOptions = simulated(1);
    dhOptions.portOptions << QStringLiteral("--dhnet-port") << QStringLiteral("--dhnet-search-port");
    dhOptions.extra = {QStringLiteral("--address"), QStringLiteral("127.0.0.46")};
    ASSERT_TRUE(dhnet.Start(dhOptions)) << dhnet.Output().toStdString();
    Onvif_SetSearchTarget("127.0.0.1", discovery);
    DH_SetSearchTarget("127.0.0.1", dhnet.OptionPort(QStringLiteral("--dhnet-search-port")));
    // The guard takes both targets back even when an assertion leaves the test early. TearDown
    // resets only the one set through Quoril_SetSearchTarget, so without this later searches would
    // still be aimed at these simulators.
    const auto untarget = qScopeGuard([] {
        Onvif_SetSearchTarget(nullptr, 0);
        DH_SetSearchTarget(nullptr, 0);
    });

    search();
    struct Expected {
        const char* what;
        int port;
        int vendor;
    };
    const Expected expected[] = {
        {"maker's", m_sim.Port(), PELK_VENDOR_MAKER},
        {"ONVIF", onvif.OptionPort(QStringLiteral("--onvif-port")), PELK_VENDOR_ONVIF},
        {"vendor 3", dhnet.OptionPort(QStringLiteral("--dhnet-port")), PELK_VENDOR_DHNET},
    };
    // Each row is found by the port its simulator reported and only then compared by vendor, so
    // two devices listed under each other's vendor would fail although the number of rows is
    // right.
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.what);
        const int row = lanRowOfPort(e.port);
        ASSERT_GE(row, 0) << m_lan->rowCount() << " rows";
        EXPECT_EQ(m_lan->item(row)->data(ItemRole::Vendor).toInt(), e.vendor);
    }
    // The exact count also catches a device listed twice, for instance once for each vendor's
    // search.
    EXPECT_EQ(m_lan->rowCount(), 3);
}

TEST_F(DeviceManagerWidget, Ipv6SearchListsTheDevicesOnTheLoopbackAddress)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator::Options options = simulated(1);
    options.extra << QStringLiteral("--ipv6");
    // A machine without IPv6 on its loopback is no failure of the program, so the test is skipped
    // there instead of failing.
    if (!startSimulator(options))
        GTEST_SKIP() << "::1 cannot be bound here: " << m_sim.Output().toStdString();
    m_window->onIPV6Search();
    ASSERT_TRUE(waitUntil([&] { return !m_window->searchButton()->isEnabled(); }, kBudgetMs));
    ASSERT_TRUE(waitForSearch());
    QTest::qWait(0);
    ASSERT_EQ(m_lan->rowCount(), 1);
    EXPECT_EQ(m_lan->item(0)->data(ItemRole::Address).toString(), QStringLiteral("::1"));
    // The cell joins address and port with a plain colon and no brackets: with port 40000 it reads
    // "::1:40000".
    EXPECT_EQ(m_lan->index(0, 3).data().toString(), QStringLiteral("::1:%1").arg(m_sim.Port()));
}

// Follows found devices through Add: without a tick there is only a toast, with two ticks exactly
// those two rows leave the left table, appear on the right and log in with the empty password the
// simulator was started with.
TEST_F(DeviceManagerWidget, AddingTwoTickedDevicesMovesThemRightAndTheyConnect)
{
    REQUIRE_SIMULATOR();
    ASSERT_TRUE(startSimulator(simulated(3))) << m_sim.Output().toStdString();
    search();
    ASSERT_EQ(m_lan->rowCount(), 3);

    QTest::mouseClick(m_window->addButton(), Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("Please select one item in the left!"));
    EXPECT_EQ(m_added->rowCount(), 0);

    // The ports are noted before Add, since the rows are then gone and the remaining device moves
    // up to row 0, where a row number would point to the wrong one.
    const int first = m_lan->item(0)->data(ItemRole::Port).toInt();
    const int second = m_lan->item(1)->data(ItemRole::Port).toInt();
    tick(m_window->searchedFrozenView(), 0);
    tick(m_window->searchedFrozenView(), 1);
    ASSERT_EQ(m_lan->item(0)->checkState(), Qt::Checked);
    ASSERT_EQ(m_lan->item(1)->checkState(), Qt::Checked);
    QTest::mouseClick(m_window->addButton(), Qt::LeftButton);

    EXPECT_EQ(m_lan->rowCount(), 1);
    EXPECT_EQ(lanRowOfPort(first), -1);
    EXPECT_EQ(lanRowOfPort(second), -1);
    ASSERT_EQ(m_added->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const int id = m_added->index(row, 0).data(ItemRole::Id).toInt();
        EXPECT_TRUE(waitUntil([&] { return addedCell(id, 5) == QStringLiteral("Connected"); }, kBudgetMs))
            << "row " << row << " shows " << addedCell(id, 5).toStdString();
        // Added by the key the search recorded: the library took the address from the search.
        EXPECT_EQ(deviceRecord(id).LoginType, -1);
        // The buttons are registered in the group under the device's id, so a lookup by id works
        // whatever row the device stands in.
        EXPECT_NE(m_window->editButtons()->button(id), nullptr);
    }
    EXPECT_TRUE(m_window->addedFrozenView()->isVisible());
}

TEST_F(DeviceManagerWidget, AWrongPasswordShowsItsReasonUntilTheEditDialogSetsTheRightOne)
{
    REQUIRE_SIMULATOR();
    // A found device is added with an empty password, so a simulator that wants "secret" refuses
    // the first login and puts the reason in the state column, 5.
    CDeviceSimulator::Options options = simulated(1, QStringLiteral("secret"));
    ASSERT_TRUE(startSimulator(options)) << m_sim.Output().toStdString();
    search();
    ASSERT_EQ(m_lan->rowCount(), 1);
    tick(m_window->searchedFrozenView(), 0);
    QTest::mouseClick(m_window->addButton(), Qt::LeftButton);
    ASSERT_EQ(m_added->rowCount(), 1);
    const int id = m_added->index(0, 0).data(ItemRole::Id).toInt();
    ASSERT_TRUE(
        waitUntil([&] { return addedCell(id, 5) == CGlobalLogic::getErrorText(PELK_ERR_WRONG_PASSWORD); }, kBudgetMs))
        << addedCell(id, 5).toStdString();

    // The handler has to be set up before the click that opens the dialog: a modal dialog keeps
    // that click from returning until something closes it, and the OK pressed in here does so.
    whenModal<CDeviceEditDlg>([](CDeviceEditDlg* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Device"));
        // The field is emptied first, as keyClicks adds to whatever it already holds.
        dialog->passwordEdit()->clear();
        QTest::keyClicks(dialog->passwordEdit(), QStringLiteral("secret"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(m_window->editButtons()->button(id), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return addedCell(id, 5) == QStringLiteral("Connected"); }, kBudgetMs))
        << addedCell(id, 5).toStdString();
}

// A device that went offline while its channel played comes back on another port; the operator
// mends its port in the edit dialog. The tile that waited for it plays again where it was, for
// the maker's recorders and the HCNet ones alike.
TEST_F(DeviceManagerWidget, AnOfflineDevicesPortMendedInTheEditDialogPlaysItsWaitingTileAgain)
{
    REQUIRE_SIMULATOR();
    struct Case {
        const char* name;
        int vendor;
        const char* portOption; // empty: the maker's own port
        const char* address;
    };
    const Case cases[] = {
        {"maker", 0, "", "127.0.0.49"},
        {"HCNet", 2, "--hcnet-port", "127.0.0.50"},
    };
    // Both cases use the same tile, so each pass has to leave it empty for the next.
    constexpr int kWindow = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDeviceSimulator::Options options;
        options.channels = 1;
        options.records = 0;
        options.extra << QStringLiteral("--address") << QString::fromLatin1(c.address);
        const QString portOption = QString::fromLatin1(c.portOption);
        if (!portOption.isEmpty())
            options.portOptions << portOption;
        // Picks the port the device is reached on: the maker case has an empty option and takes
        // Port(), the HCNet case takes what the simulator reported for --hcnet-port.
        const auto portOf = [&](const CDeviceSimulator& sim) {
            return portOption.isEmpty() ? sim.Port() : sim.OptionPort(portOption);
        };
        // Held by pointer so that it can be destroyed in the middle of the pass; the second
        // simulator is started with the same options and therefore needs the same address.
        auto before = std::make_unique<CDeviceSimulator>();
        ASSERT_TRUE(before->Start(options)) << before->Output().toStdString();
        QSignalSpy connected(m_facade, &CGlobalLogic::deviceConnected);
        const int id = m_facade->addDevice(0, 0, QString::fromLatin1(c.address), portOf(*before), QString(),
                                           QStringLiteral("admin"), QStringLiteral("admin"),
                                           QString::fromLatin1(c.name), c.vendor, true);
        ASSERT_GT(id, 0);
        ASSERT_TRUE(waitUntil([&] { return addedCell(id, 5) == QStringLiteral("Connected"); }, kBudgetMs))
            << addedCell(id, 5).toStdString();
        m_facade->startPreview(id, 0, kWindow, 0);
        ASSERT_TRUE(waitUntil([&] { return m_facade->isWindowPlaying(kWindow) == 1; }, kBudgetMs));

        // The tile has to be recorded as waiting before the device comes back, so the test polls
        // findReconnectWnd until it names the window. Starting the new simulator earlier could
        // skip the very state under test.
        before->Kill();
        int wnd = -1;
        int stream = -1;
        ASSERT_TRUE(
            waitUntil([&] { return CGlobalData::instance()->findReconnectWnd(id, 0, &wnd, &stream); }, kBudgetMs));
        ASSERT_EQ(wnd, kWindow);
        before.reset();
        CDeviceSimulator after;
        ASSERT_TRUE(after.Start(options)) << after.Output().toStdString();
        ASSERT_NE(portOf(after), 0);

        whenModal<CDeviceEditDlg>([&](CDeviceEditDlg* dialog) {
            // Only the port is changed; address, name and password stay as the dialog filled them
            // in, so the new login depends on nothing but the port.
            dialog->portEdit()->clear();
            QTest::keyClicks(dialog->portEdit(), QString::number(portOf(after)));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(m_window->editButtons()->button(id), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return addedCell(id, 5) == QStringLiteral("Connected"); }, kBudgetMs))
            << addedCell(id, 5).toStdString();
        EXPECT_TRUE(waitUntil([&] { return m_facade->isWindowPlaying(kWindow) == 1; }, kBudgetMs))
            << "the tile that waited for the device stays empty";
        int device = 0;
        int channel = -1;
        // Playing alone is not enough: the tile must show channel 0 of the same device id, which
        // proves that the edit kept the device instead of replacing it.
        EXPECT_GT(m_facade->getWndChannelInfo(kWindow, &device, &channel), 0);
        EXPECT_EQ(device, id);
        EXPECT_EQ(channel, 0);

        // Clears up for the next case: playback is stopped and seen to end before the devices are
        // removed, so window 3 cannot still count as playing when the next pass waits for it.
        m_facade->stopPreviewByWnd(kWindow);
        ASSERT_TRUE(waitUntil([&] { return m_facade->isWindowPlaying(kWindow) != 1; }, kBudgetMs));
        removeAllDevices();
    }
}

// Goes through every answer in turn: nothing ticked gives a toast, Escape on the question keeps
// all devices, and Yes removes the ticked ones from the table, the library, all the trees and the
// button group.
TEST_F(DeviceManagerWidget, RemoveAsksFirstAndOnlyYesRemoves)
{
    QTest::mouseClick(m_window->removeButton(), Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("Please select one item in the right!"));

    const int a = addDevice(QStringLiteral("First"));
    const int b = addDevice(QStringLiteral("Second"));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    tick(m_window->addedFrozenView(), addedRowOf(a));
    tick(m_window->addedFrozenView(), addedRowOf(b));

    QString question;
    // The text is gathered from all the labels of the box, which may include more than the
    // question itself; that is why it is compared with contains() and not for equality. Escape
    // stands for "no".
    whenModal<CMessageBox>([&](CMessageBox* box) {
        for (const QLabel* label : box->findChildren<QLabel*>())
            question += label->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QTest::mouseClick(m_window->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(question.contains(QStringLiteral("Remove the 2 checked devices: First, Second?")))
        << question.toStdString();
    EXPECT_EQ(m_added->rowCount(), 2);
    EXPECT_GE(deviceRecord(a).ID, 1);
    // One device is named alone.
    tick(m_window->addedFrozenView(), addedRowOf(b));
    // The lambda appends to the string, so without clearing it the text of the first question
    // would still be part of the second check.
    question.clear();
    whenModal<CMessageBox>([&](CMessageBox* box) {
        for (const QLabel* label : box->findChildren<QLabel*>())
            question += label->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QTest::mouseClick(m_window->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(question.contains(QStringLiteral("Remove the device First?"))) << question.toStdString();
    // The second toggle ticks Second again, so that the Yes below covers both devices.
    tick(m_window->addedFrozenView(), addedRowOf(b));

    whenModal<CMessageBox>([](CMessageBox* box) { pressBoxButton(box, QStringLiteral("Yes")); });
    QTest::mouseClick(m_window->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRemovals());
    EXPECT_EQ(m_added->rowCount(), 0);
    for (int id : {a, b}) {
        Pelk_DeviceInfo record;
        // A result below 1 means that the library has no record under this id any more.
        EXPECT_LT(m_facade->getDeviceInfo(id, &record), 1);
        for (int tree = 0; tree < CDeviceTrees::kTreeCount; ++tree)
            EXPECT_EQ(CModelManager::instance()->trees()->findDeviceItem(tree, id), nullptr) << "tree " << tree;
        EXPECT_EQ(m_window->editButtons()->button(id), nullptr);
    }
}

// The added table sorted by name from its header: each row keeps its own device's edit button,
// and the tick made on the sorted table removes that device and no other.
TEST_F(DeviceManagerWidget, AfterSortingByNameTheTickAndTheEditButtonStayWithTheirDevice)
{
    // The names are added in an order that is neither ascending nor descending, so both sort
    // directions move rows. In the descending table Bravo stands in row 1, where Alpha was added;
    // code that mixed up the two orders would hit Alpha.
    const int bravo = addDevice(QStringLiteral("Bravo"));
    const int alpha = addDevice(QStringLiteral("Alpha"));
    const int charlie = addDevice(QStringLiteral("Charlie"));
    ASSERT_GT(bravo, 0);
    ASSERT_GT(alpha, 0);
    ASSERT_GT(charlie, 0);
    QTableView* table = m_window->addedTable();
    QHeaderView* header = table->horizontalHeader();
    const QPoint nameHeader(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    // The first click sorts ascending, the second descending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
    ASSERT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // Gives one line for each row from top to bottom: the name, with a mark behind it when the
    // button in column 6 is missing or registered for another id. One comparison with the expected
    // list thus checks order and buttons together.
    const auto shown = [&] {
        QStringList rows;
        for (int row = 0; row < m_added->rowCount(); ++row) {
            const int id = m_added->idAt(row);
            QString line = m_added->index(row, 1).data().toString();
            // The edit button in the row's last cell opens this row's device.
            const QWidget* holder = table->indexWidget(m_added->index(row, 6));
            const auto* edit = holder ? holder->findChild<QToolButton*>(QStringLiteral("EditDeviceButton")) : nullptr;
            // QButtonGroup::id takes a non-const pointer, hence the cast; the button is not
            // changed.
            if (!edit || m_window->editButtons()->id(const_cast<QToolButton*>(edit)) != id)
                line += QStringLiteral(" (wrong button)");
            rows << line;
        }
        return rows;
    };
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Charlie"), QStringLiteral("Bravo"), QStringLiteral("Alpha")}));

    tick(m_window->addedFrozenView(), addedRowOf(bravo));
    ASSERT_EQ(m_added->checkedIds(), QList<int>{bravo});
    whenModal<CMessageBox>([](CMessageBox* box) { pressBoxButton(box, QStringLiteral("Yes")); });
    QTest::mouseClick(m_window->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRemovals());
    EXPECT_EQ(addedRowOf(bravo), -1);
    EXPECT_EQ(m_window->editButtons()->button(bravo), nullptr);
    // Run again after the removal, because rows that move up must keep their own buttons and the
    // table its descending order.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Charlie"), QStringLiteral("Alpha")}));
    EXPECT_GE(deviceRecord(alpha).ID, 1);
    EXPECT_GE(deviceRecord(charlie).ID, 1);
}

// A recorder reached as the maker's and as an HCNet device, both logged in and showing live
// video, while the live-view module works through snapshots of channels that open slowly (the
// recorder answers each request 2 s late): Remove gives the event loop back at once, keeps the
// two rows (their edit buttons and Remove off) until the library has logged each device out, and
// then both go. The module answers later than the library's own limit for one try; that is no
// reason to keep a device.
TEST_F(DeviceManagerWidget, RemovingLoggedInDevicesOfTwoVendorsLeavesTheWindowFreeUntilTheLibraryHasThem)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator::Options options;
    options.channels = 8;
    options.records = 0;
    options.extra << QStringLiteral("--address") << QStringLiteral("127.0.0.48");
    options.portOptions << QStringLiteral("--hcnet-port");
    CDeviceSimulator recorder;
    ASSERT_TRUE(recorder.Start(options)) << recorder.Output().toStdString();
    // Both spies are created before the calls whose signals they record, so a signal that arrives
    // early is not missed.
    QSignalSpy connected(m_facade, &CGlobalLogic::deviceConnected);
    const int maker =
        m_facade->addDevice(0, 0, QStringLiteral("127.0.0.48"), recorder.Port(), QString(), QStringLiteral("admin"),
                            QStringLiteral("admin"), QStringLiteral("Maker"), 0, true);
    // The same recorder through the HCNet SDK, under another name of its loopback address.
    const int hcnet =
        m_facade->addDevice(0, 0, QStringLiteral("127.48"), recorder.OptionPort(QStringLiteral("--hcnet-port")),
                            QString(), QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Hc"), 2, true);
    ASSERT_GT(maker, 0);
    ASSERT_GT(hcnet, 0);
    const QList<int> both{maker, hcnet};
    // Connected: logged in and its channels known, so that a window can open them.
    const auto isConnected = [&](int id) {
        // Searches everything recorded so far and not just the latest signal, as the two logins
        // may finish in either order. The first argument is the device id.
        for (const QList<QVariant>& signal : connected)
            if (signal[0].toLongLong() == id)
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return isConnected(maker) && isConnected(hcnet); }, kBudgetMs));
    // Away from the first windows, which a device added takes for itself once it is logged in.
    QSignalSpy playing(m_facade, &CGlobalLogic::realPlayStarted);
    const auto plays = [&](int id, int channel) {
        for (const QList<QVariant>& started : playing)
            if (started[0].toLongLong() == id && started[1].toInt() == channel)
                return true;
        return false;
    };
    // The maker's channels 0 and 1 go to windows 8 and 9, the HCNet ones to 10 and 11, so that the
    // four previews do not displace each other.
    for (int channel = 0; channel < 2; ++channel) {
        ASSERT_GE(m_facade->startPreview(maker, channel, 8 + channel, 1), 0);
        ASSERT_GE(m_facade->startPreview(hcnet, channel, 10 + channel, 1), 0);
    }
    ASSERT_TRUE(
        waitUntil([&] { return plays(maker, 0) && plays(maker, 1) && plays(hcnet, 0) && plays(hcnet, 1); }, kBudgetMs));
    // The delay is switched on only after all four previews play, otherwise it would hold up their
    // opening too. It is in milliseconds: 2000 gives the 2 s for each request.
    ASSERT_EQ(recorder.Control(QStringLiteral("slow 2000")), QStringLiteral("ok"));
    // Channels 4 to 7 are not playing, so a snapshot of them cannot be served from a running
    // preview.
    for (int channel = 4; channel < 8; ++channel)
        m_facade->captureByChannel(maker, channel, 0);

    // The boxes are ticked through the model here, as this test is about the removal and not about
    // clicking. The row is looked up by id each time.
    for (int id : both)
        m_added->setData(m_added->index(addedRowOf(id), 0), Qt::Checked, Qt::CheckStateRole);
    whenModal<CMessageBox>([](CMessageBox* box) { pressBoxButton(box, QStringLiteral("Yes")); });
    QTest::mouseClick(m_window->removeButton(), Qt::LeftButton);
    bool postedRan = false;
    bool rowsThen = false;
    // Queued after the click has returned, the lambda runs when the event loop next gets round to
    // it. It notes whether both rows are still there at that moment, which tells a removal left
    // running from one that was finished inside the click. It writes to locals, so the test waits
    // for it before going on.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            postedRan = true;
            rowsThen = addedRowOf(maker) >= 0 && addedRowOf(hcnet) >= 0;
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return postedRan; }, kBudgetMs));
    EXPECT_TRUE(rowsThen);
    EXPECT_TRUE(m_facade->isRemovingDevice(maker));
    EXPECT_FALSE(m_window->removeButton()->isEnabled());
    for (int id : both) {
        const QAbstractButton* edit = m_window->editButtons()->button(id);
        ASSERT_NE(edit, nullptr);
        EXPECT_FALSE(edit->isEnabled()) << id;
    }

    ASSERT_TRUE(waitForRemovals());
    // The recorder answers promptly again only after the removals are done, so the whole removal
    // has run against slow answers.
    ASSERT_EQ(recorder.Control(QStringLiteral("slow 0")), QStringLiteral("ok"));
    // A device kept or a removal refused would be announced in a toast, so an empty one is part of
    // the result.
    EXPECT_EQ(toastText(), QString());
    for (int id : both) {
        EXPECT_EQ(addedRowOf(id), -1) << id;
        Pelk_DeviceInfo record;
        EXPECT_LT(m_facade->getDeviceInfo(id, &record), 1) << id;
        EXPECT_EQ(CModelManager::instance()->trees()->findDeviceItem(ModelNo::DeviceTree, id), nullptr) << id;
        EXPECT_EQ(m_window->editButtons()->button(id), nullptr) << id;
    }
}

// A device whose removal was started outside this window (the device tree removes a group's
// logged-in devices so) and still runs: its edit button and an edit in place say why nothing is
// edited, instead of a dialog whose "OK" ends in "Unknown Error".
TEST_F(DeviceManagerWidget, EditingADeviceWhoseRemovalRunsSaysWhyAndChangesNothing)
{
    const int id = addDevice(QStringLiteral("Gate"));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitUntil([&] { return m_window->editButtons()->button(id) != nullptr; }, kBudgetMs));
    const QString why = QStringLiteral("The device Gate is being removed and cannot be edited.");
    // Keeps the removal from finishing until release(), so the state "being removed" lasts for as
    // long as the checks below need it and does not depend on timing.
    HeldRemovals held;
    ASSERT_EQ(m_facade->startRemoveDevice(id), 1);

    // A dialog opened all the same is closed again, so the click returns either way.
    bool dialogOpened = false;
    // The timer is needed because the test itself would be stuck inside the click if a modal
    // dialog opened. Every 20 ms it looks for one, notes it and rejects it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CDeviceEditDlg*>(QApplication::activeModalWidget())) {
            dialogOpened = true;
            dialog->reject();
        }
    });
    closer.start(20);
    QTest::mouseClick(m_window->editButtons()->button(id), Qt::LeftButton);
    EXPECT_FALSE(dialogOpened);
    EXPECT_EQ(toastText(), why);

    // Both ways of editing give the same text, so without clearing, the second check could pass on
    // the toast of the first.
    clearToast();
    QLineEdit* editor = openNameEditor(id);
    ASSERT_NE(editor, nullptr);
    typeName(editor, QStringLiteral("Other"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(toastText(), why);
    EXPECT_EQ(addedCell(id, 1), QStringLiteral("Gate"));
    EXPECT_EQ(FieldText::read(deviceRecord(id).Name), QStringLiteral("Gate"));

    // The refused edits must not have disturbed the removal: once released it runs to its end and
    // the row disappears.
    held.release();
    ASSERT_TRUE(waitUntil([&] { return !m_facade->isRemovingDevices(); }, kBudgetMs));
    EXPECT_EQ(addedRowOf(id), -1);
}

// The refused row stands above the real one, so the removal has to carry on past a failure to
// reach the second device.
TEST_F(DeviceManagerWidget, ARefusedRemovalKeepsItsRowAndLaterRowsAreStillRemoved)
{
    // A row whose device the library does not know: its removal is refused.
    ASSERT_TRUE(m_added->insertRow(m_added->rowCount()));
    const QModelIndex ghost = m_added->index(m_added->rowCount() - 1, 0);
    m_added->setData(ghost, Qt::Checked, Qt::CheckStateRole);
    m_added->setData(ghost, 987654, ItemRole::Id);
    m_added->setData(ghost.siblingAtColumn(1), QStringLiteral("Ghost"));
    const int real = addDevice(QStringLiteral("Real"));
    ASSERT_GT(real, 0);
    m_added->setData(m_added->index(addedRowOf(real), 0), Qt::Checked, Qt::CheckStateRole);

    whenModal<CMessageBox>([](CMessageBox* box) { pressBoxButton(box, QStringLiteral("Yes")); });
    QTest::mouseClick(m_window->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRemovals());
    // One toast reports the refusal even though the other device was removed; the row that stays
    // is recognised by its id.
    EXPECT_EQ(toastText(), QStringLiteral("remove device failed, please try again"));
    EXPECT_EQ(addedRowOf(real), -1);
    ASSERT_EQ(m_added->rowCount(), 1);
    EXPECT_EQ(m_added->index(0, 0).data(ItemRole::Id).toInt(), 987654);
    // No device stands behind this row, so the test takes it out itself; the model is shared and
    // would carry it into the next test.
    m_added->removeRow(0);
}

// Ends the same edit in both ways: Escape leaves record and cell as they were, Return changes
// record, cell and tree.
TEST_F(DeviceManagerWidget, ReturnRenamesTheDeviceAndEscapeDoesNot)
{
    const int id = addDevice(QStringLiteral("Before"));
    ASSERT_GT(id, 0);

    QLineEdit* editor = openNameEditor(id);
    ASSERT_NE(editor, nullptr);
    typeName(editor, QStringLiteral("Cancelled"));
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(FieldText::read(deviceRecord(id).Name), QStringLiteral("Before"));
    EXPECT_EQ(addedCell(id, 1), QStringLiteral("Before"));

    editor = openNameEditor(id);
    ASSERT_NE(editor, nullptr);
    typeName(editor, QStringLiteral("After"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(FieldText::read(deviceRecord(id).Name), QStringLiteral("After"));
    EXPECT_EQ(addedCell(id, 1), QStringLiteral("After"));
    // Record and cell are read right after settle(), while the tree is polled, as it may take the
    // new name later.
    EXPECT_TRUE(waitUntil([&] { return treeName(id) == QStringLiteral("After"); }, kBudgetMs))
        << treeName(id).toStdString();
}

TEST_F(DeviceManagerWidget, ANameBeingTypedSurvivesAChangeOfItsDevicesOtherCells)
{
    const int id = addDevice(QStringLiteral("Keep"));
    ASSERT_GT(id, 0);
    QLineEdit* editor = openNameEditor(id);
    ASSERT_NE(editor, nullptr);
    typeName(editor, QStringLiteral("Typed"));

    // The device answering its login while the operator types brings a changed record.
    const int row = m_added->rowOf(id);
    ASSERT_GE(row, 0);
    // Changes a copy of the record: the name stays and the port goes up by one. The cast is needed
    // because the sum is an int, wider or narrower than the field as its type may be.
    Pelk_DeviceInfo record = deviceRecord(id);
    record.Port = static_cast<decltype(record.Port)>(record.Port + 1);
    // Proves that the update really reached the view. Qt refreshes an open editor from the model
    // on dataChanged, which is what would overwrite the typed text; without that signal the check
    // below would show nothing.
    QSignalSpy changes(m_added, &QAbstractItemModel::dataChanged);
    m_added->updateDevice(record, m_added->index(row, 4).data().toString());
    settle();
    EXPECT_FALSE(changes.isEmpty());
    EXPECT_EQ(editor->text(), QStringLiteral("Typed"));

    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(FieldText::read(deviceRecord(id).Name), QStringLiteral("Typed"));
    EXPECT_EQ(addedCell(id, 1), QStringLiteral("Typed"));
}

TEST_F(DeviceManagerWidget, ANameWithAForbiddenCharacterIsRefusedAndTheOldNameComesBack)
{
    const int id = addDevice(QStringLiteral("Keep"));
    ASSERT_GT(id, 0);
    const QString forbidden = QStringLiteral("?\\/*\"<>|'");
    // Each of the nine characters is tried on its own, as "Bad?", "Bad\" and so on, so one missing
    // from the check cannot hide behind another. The editor is opened anew each time, because
    // Return closes the last one.
    for (const QChar c : forbidden) {
        clearToast();
        QLineEdit* editor = openNameEditor(id);
        ASSERT_NE(editor, nullptr);
        typeName(editor, QStringLiteral("Bad") + c);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        EXPECT_EQ(toastText(), QStringLiteral("Device name can't contains ?\\/*\"<>|'")) << QString(c).toStdString();
        EXPECT_EQ(FieldText::read(deviceRecord(id).Name), QStringLiteral("Keep"));
        EXPECT_EQ(addedCell(id, 1), QStringLiteral("Keep"));
    }
}

TEST_F(DeviceManagerWidget, ARefusedOrTooLongNameShowsWhyAndKeepsTheOldName)
{
    const int first = addDevice(QStringLiteral("Taken"));
    const int id = addDevice(QStringLiteral("Mine"));
    ASSERT_GT(first, 0);
    ASSERT_GT(id, 0);
    // The length limit counts UTF-8 bytes and not characters: U+76D1 takes three bytes, so 22 of
    // them make 66 and exceed 64, while 21 would make 63.
    const struct {
        QString name;
        QString toast;
    } cases[] = {
        {QStringLiteral("Taken"), CGlobalLogic::getErrorText(PELK_ERR_DEVICE_NAME_EXISTS)},
        {QString(22, QChar(0x76D1)), QStringLiteral("Device name Maximum character limit is 64")}, // 66 bytes
        {QString(), QStringLiteral("Device name is Empty!")},
    };
    for (const auto& c : cases) {
        clearToast();
        QLineEdit* editor = openNameEditor(id);
        ASSERT_NE(editor, nullptr);
        // Set directly and not typed: QTest::keyClicks converts to Latin-1 and cannot produce
        // U+76D1, and the empty name has no keys at all.
        editor->setText(c.name);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_EQ(FieldText::read(deviceRecord(id).Name), QStringLiteral("Mine"));
        EXPECT_EQ(addedCell(id, 1), QStringLiteral("Mine"));
    }
}

// The editor belongs to the device it was opened for: a row removed above it meanwhile must
// not send the rename to the device that moved into its row number.
TEST_F(DeviceManagerWidget, ARowRemovedDuringTheEditLeavesTheOtherDevicesNameAlone)
{
    const int a = addDevice(QStringLiteral("A"));
    const int b = addDevice(QStringLiteral("B"));
    const int c = addDevice(QStringLiteral("C"));
    ASSERT_GT(c, 0);
    QLineEdit* editor = openNameEditor(b);
    ASSERT_NE(editor, nullptr);
    // With A gone, B moves from row 1 to row 0 and C into row 1, where the editor was opened. A
    // rename sent by row number would now give C the name B2.
    ASSERT_GE(m_facade->removeDevice(a), 0);
    typeName(editor, QStringLiteral("B2"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(FieldText::read(deviceRecord(b).Name), QStringLiteral("B2"));
    EXPECT_EQ(FieldText::read(deviceRecord(c).Name), QStringLiteral("C"));
}

// Takes one open editor through three attempts: a wrong password, a port out of range and the
// right values. The editor must stay open after the first two, since the test goes on using the
// same pointer.
TEST_F(DeviceManagerWidget, AFoundDeviceGetsANewAddressOnlyWithTheRightPassword)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator::Options options = simulated(1, QStringLiteral("secret"));
    ASSERT_TRUE(startSimulator(options)) << m_sim.Output().toStdString();
    search();
    ASSERT_EQ(m_lan->rowCount(), 1);
    CLoadingTableView* table = m_window->searchedTable();

    // Column 3 holds address and port. As in openNameEditor the editor is awaited among the
    // viewport's children, and null is possible, so the caller asserts.
    const auto openEditor = [&]() -> CModifyIPWidget* {
        doubleClick(table, 0, 3);
        CModifyIPWidget* editor = nullptr;
        waitUntil(
            [&] {
                editor = table->viewport()->findChild<CModifyIPWidget*>();
                return editor && editor->isVisible();
            },
            kBudgetMs);
        return editor;
    };
    const auto fill = [](CModifyIPWidget* editor, const QString& password) {
        editor->ipEdit()->clear();
        QTest::keyClicks(editor->ipEdit(), QStringLiteral("127.0.0.77"));
        editor->passwordEdit()->clear();
        QTest::keyClicks(editor->passwordEdit(), password);
    };

    CModifyIPWidget* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor->ipEdit()->text(), kFirstAddress);
    fill(editor, QStringLiteral("wrong"));
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    EXPECT_FALSE(toastText().isEmpty());
    // Only what the toast must not say is fixed here; the wording of the refusal is left open. The
    // cells of columns 1 and 3 must still show the old address.
    EXPECT_NE(toastText(), QStringLiteral("Success!"));
    EXPECT_EQ(m_lan->index(0, 1).data().toString(), kFirstAddress);
    EXPECT_EQ(m_lan->index(0, 3).data().toString(), QStringLiteral("%1:%2").arg(kFirstAddress).arg(m_sim.Port()));

    // Ports are checked before anything is sent.
    editor->portEdit()->setText(QStringLiteral("70000"));
    clearToast();
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("The port must be a number from 1 to 65535!"));
    // The valid port is put back, otherwise the right password below would be stopped by the port
    // check as well.
    editor->portEdit()->setText(QString::number(m_sim.Port()));

    fill(editor, QStringLiteral("secret"));
    QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("Success!"));
    // The name column shows the address as long as no name was chosen, so it has to follow the
    // change along with column 3 and the stored address.
    EXPECT_EQ(m_lan->index(0, 1).data().toString(), QStringLiteral("127.0.0.77"));
    EXPECT_EQ(m_lan->index(0, 3).data().toString(), QStringLiteral("127.0.0.77:%1").arg(m_sim.Port()));
    EXPECT_EQ(m_lan->item(0)->data(ItemRole::Address).toString(), QStringLiteral("127.0.0.77"));
    EXPECT_TRUE(waitUntil([&] { return !table->viewport()->findChild<CModifyIPWidget*>(); }, kBudgetMs))
        << "the editor closes after the change";

    // A new search asks the simulator again, which shows that the device itself took the address
    // and not merely the table.
    search();
    ASSERT_EQ(m_lan->rowCount(), 1);
    EXPECT_EQ(m_lan->item(0)->data(ItemRole::Address).toString(), QStringLiteral("127.0.0.77"));
}

TEST_F(DeviceManagerWidget, EscapeClosesTheAddressEditorAndChangesNothing)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator::Options options = simulated(1);
    ASSERT_TRUE(startSimulator(options)) << m_sim.Output().toStdString();
    search();
    ASSERT_EQ(m_lan->rowCount(), 1);
    CLoadingTableView* table = m_window->searchedTable();
    doubleClick(table, 0, 3);
    CModifyIPWidget* editor = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (editor = table->viewport()->findChild<CModifyIPWidget*>()) != nullptr; }, kBudgetMs));
    // Closing deletes the editor at a time of Qt's choosing, so it is watched through a QPointer:
    // a null pointer and a hidden widget both count as closed.
    QPointer<CModifyIPWidget> open(editor);
    // Something has to be typed first, otherwise the unchanged cell would not prove that Escape
    // discards the input.
    QTest::keyClicks(editor->ipEdit(), QStringLiteral("9"));
    QTest::keyClick(editor->ipEdit(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }, kBudgetMs));
    EXPECT_EQ(m_lan->index(0, 3).data().toString(), QStringLiteral("%1:%2").arg(kFirstAddress).arg(m_sim.Port()));
}

// Name and group are chosen before the device is added, so they live in the search table's row
// until Add carries them into the device record.
TEST_F(DeviceManagerWidget, AFoundDevicesNameAndGroupAreChosenInTheTableAndUsedByAdd)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator::Options options = simulated(1);
    ASSERT_TRUE(startSimulator(options)) << m_sim.Output().toStdString();
    const int group = m_facade->addGroup(QStringLiteral("Hall"));
    ASSERT_GT(group, 0);
    search();
    ASSERT_EQ(m_lan->rowCount(), 1);
    CLoadingTableView* table = m_window->searchedTable();

    doubleClick(table, 0, 1);
    QLineEdit* name = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (name = table->viewport()->findChild<QLineEdit*>()) != nullptr; }, kBudgetMs));
    // A refused name leaves the address in the cell, and the editor has to be opened again for the
    // second try.
    name->setText(QStringLiteral("Bad/Name"));
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    EXPECT_EQ(toastText(), QStringLiteral("Device name can't contains ?\\/*\"<>|'"));
    EXPECT_EQ(m_lan->index(0, 1).data().toString(), kFirstAddress);
    doubleClick(table, 0, 1);
    ASSERT_TRUE(waitUntil([&] { return (name = table->viewport()->findChild<QLineEdit*>()) != nullptr; }, kBudgetMs));
    name->setText(QStringLiteral("Gate"));
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    EXPECT_EQ(m_lan->index(0, 1).data().toString(), QStringLiteral("Gate"));

    // The column is asked for and not written as a number, so the test follows when the search
    // table's columns change.
    const int groupColumn = CModelManager::instance()->lanSearch()->groupColumn();
    doubleClick(table, 0, groupColumn);
    QComboBox* combo = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (combo = table->viewport()->findChild<QComboBox*>()) != nullptr; }, kBudgetMs));
    combo->setCurrentIndex(combo->findText(QStringLiteral("Hall")));
    QTest::keyClick(combo, Qt::Key_Return);
    settle();
    EXPECT_EQ(m_lan->index(0, groupColumn).data().toString(), QStringLiteral("Hall"));

    tick(m_window->searchedFrozenView(), 0);
    QTest::mouseClick(m_window->addButton(), Qt::LeftButton);
    ASSERT_EQ(m_added->rowCount(), 1);
    const Pelk_DeviceInfo record = deviceRecord(m_added->index(0, 0).data(ItemRole::Id).toInt());
    EXPECT_EQ(FieldText::read(record.Name), QStringLiteral("Gate"));
    EXPECT_EQ(record.GroupID, group);
    // TearDown removes devices but not groups, so the test takes its own group away.
    m_facade->removeGroup(group);
}

TEST_F(DeviceManagerWidget, TheAutomaticIpChangeChoiceIsKeptInTheUsersSettings)
{
    // Everything is compared with the stored value and not with a fixed one, so the test works
    // from either state, and the second click at the end puts the user's choice back.
    const bool before = CAppSettings::getAutoModifyIp();
    QTest::mouseClick(m_window->autoModifyIpBox(), Qt::LeftButton);
    EXPECT_EQ(CAppSettings::getAutoModifyIp(), !before);
    // A second window built now can know the choice only from the settings, which shows that it
    // was stored and not just kept in the first window's check box.
    CDeviceManagerWidget again(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                               *CModelManager::instance()->lanSearch());
    EXPECT_EQ(again.autoModifyIpBox()->isChecked(), !before);
    QTest::mouseClick(m_window->autoModifyIpBox(), Qt::LeftButton);
    EXPECT_EQ(CAppSettings::getAutoModifyIp(), before);
}

TEST_F(DeviceManagerWidget, EveryAddedRowGetsAnEditButtonThatOpensItsDevice)
{
    // One device exists before the window is built and one is added afterwards, because a row can
    // get its button in two ways: when the window fills its table and when a row arrives later.
    // The sizes checked below, 20 and 22 px, tell the two apart.
    const int before = addDevice(QStringLiteral("Early"));
    ASSERT_GT(before, 0);
    CDeviceManagerWidget window(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                *CModelManager::instance()->lanSearch());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int after = addDevice(QStringLiteral("Late"));
    ASSERT_GT(after, 0);
    ASSERT_NE(window.editButtons()->button(before), nullptr);
    ASSERT_NE(window.editButtons()->button(after), nullptr);
    EXPECT_EQ(window.editButtons()->button(before)->size(), QSize(20, 20));
    EXPECT_EQ(window.editButtons()->button(after)->size(), QSize(22, 22));

    whenModal<CDeviceEditDlg>([](CDeviceEditDlg* dialog) {
        EXPECT_EQ(dialog->nameEdit()->text(), QStringLiteral("Late"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(window.editButtons()->button(after), Qt::LeftButton);
    // Cancel has closed the dialog by the time the click returns, and the window keeps the dialog
    // object, so it can still be asked.
    EXPECT_FALSE(window.editDialog()->isVisible());
}

// In a main window of its smallest width the added devices' state and edit button are in view
// without scrolling, and a refusal's text, longer than its column, shows whole on hovering.
TEST_F(DeviceManagerWidget, AtTheSmallestWidthStateAndEditStayInViewAndARefusalShowsWhole)
{
    const int id = addDevice(QStringLiteral("Gate with a long name"));
    ASSERT_GT(id, 0);
    m_window->resize(CAppSettings::getMinimizeSize().width(), 578);
    QTableView* table = m_window->addedTable();
    ASSERT_TRUE(waitUntil([&] { return addedRowOf(id) >= 0 && m_window->editButtons()->button(id); }, kBudgetMs));
    // The state cell comes from visualRect, already in viewport coordinates; the button is mapped
    // into them, as it sits inside a holder widget in its cell. Both must lie between the left and
    // right edges, which means that no horizontal scrolling is needed.
    const auto inView = [&] {
        const QRect view = table->viewport()->rect();
        const QRect state = table->visualRect(m_added->index(addedRowOf(id), 5));
        QAbstractButton* edit = m_window->editButtons()->button(id);
        const QRect button(edit->mapTo(table->viewport(), QPoint(0, 0)), edit->size());
        return state.left() >= 0 && state.right() <= view.right() && button.left() >= 0
            && button.right() <= view.right();
    };
    EXPECT_TRUE(waitUntil(inView, kBudgetMs)) << "the table is " << table->viewport()->width() << " wide";

    // The state the library reports for a refused login.
    CModelManager::instance()->trees()->onDeviceStatusChanged(id, PELK_ERR_WRONG_PASSWORD);
    const QModelIndex state = m_added->index(addedRowOf(id), 5);
    EXPECT_FALSE(state.data(Qt::DisplayRole).toString().isEmpty());
    EXPECT_EQ(state.data(Qt::ToolTipRole).toString(), state.data(Qt::DisplayRole).toString());
}

// The added devices' columns in German, in a window of the main window's smallest width and
// maximised. Where the room holds every text no value is cut; where it does not, a column is cut
// only down to the width of the whole ones beside it (a short state keeps no room the cut names
// and addresses need); the spare room of a wide window goes to the names; and the widths follow
// the rows: a device with a long address widens its column, and its removal gives the room back.
TEST_F(DeviceManagerWidget, TheAddedColumnsShareTheWidthByTheirTextsInGerman)
{
    QTranslator german;
    // Translations are optional in a build, so their absence skips the test.
    if (!german.load(CAppPaths::programFile(QStringLiteral("translations/de_DE.qm"))))
        GTEST_SKIP() << "built without translations";
    QCoreApplication::installTranslator(&german);
    // The translator works for the whole application and would turn the texts other tests compare
    // into German. The guard is declared after it and so runs before it is destroyed, also when an
    // assertion ends the test early.
    const auto uninstall = qScopeGuard([&german] { QCoreApplication::removeTranslator(&german); });

    QList<int> ids;
    for (const auto& [name, address] : {std::pair{"Rekorder Lager Nord", "127.0.43.1"},
                                        {"Rekorder Tor", "127.0.43.2"},
                                        {"Kamera Hof", "127.0.43.3"}}) {
        ids << m_facade->addDevice(0, 0, QLatin1String(address), CDeviceSimulator::FreePort(), QString(),
                                   QStringLiteral("admin"), QString(), QLatin1String(name), 0, true);
        ASSERT_GT(ids.back(), 0);
    }
    QTableView* table = m_window->addedTable();
    QHeaderView* header = table->horizontalHeader();
    const QFontMetrics metrics = table->fontMetrics();
    // A text shows whole when its column holds it and the item's margins.
    const auto widest = [&](int column) {
        // Measured from the rows as they are now, so the lambdas built on it follow when a device
        // is added or removed.
        int width = 0;
        for (int row = 0; row < m_added->rowCount(); ++row)
            width = std::max(width, metrics.horizontalAdvance(m_added->index(row, column).data().toString()));
        return width;
    };
    const auto whole = [&](int column) { return table->columnWidth(column) >= widest(column) + 8; };
    const auto title = [&](int column) {
        return header->fontMetrics().horizontalAdvance(m_added->headerData(column, Qt::Horizontal).toString());
    };
    // The room the texts would need, beside the tick box and the edit button.
    const auto needed = [&] {
        // Columns 0 and 6 count with their present width. The five text columns count with the
        // wider of their longest value and their title, plus the padding: 120 px of text under a
        // 90 px title needs 120 plus padding.
        int sum = table->columnWidth(0) + table->columnWidth(6);
        for (int column = 1; column <= 5; ++column)
            sum += std::max(widest(column), title(column)) + CColumnFit::kCellPadding;
        return sum;
    };
    std::string why;
    // Checks one of two rules, depending on whether the viewport has the needed width, and
    // collects every breach in why. The text is cleared on each call, as the function is polled
    // until the layout settles and only the last state should be reported.
    const auto shared = [&] {
        why.clear();
        if (table->viewport()->width() >= needed()) {
            for (int column = 1; column <= 5; ++column)
                if (!whole(column))
                    why += "column " + std::to_string(column) + " is cut though there is room; ";
            return why.empty();
        }
        // A cut column is at least as wide as every other column beside it, but for a few pixels
        // of rounding and for columns that keep their title.
        for (int cut = 1; cut <= 5; ++cut) {
            if (whole(cut))
                continue;
            // A breach takes both conditions. With the cut column at 100 px, a neighbour of 106 px
            // counts only if it is also wider than its title needs; one of 105 px is within the
            // tolerance.
            for (int other = 1; other <= 5; ++other)
                if (table->columnWidth(other) > table->columnWidth(cut) + 5
                    && table->columnWidth(other) > title(other) + CColumnFit::kCellPadding)
                    why += "column " + std::to_string(cut) + " is cut while column " + std::to_string(other) + " keeps "
                        + std::to_string(table->columnWidth(other)) + " px; ";
        }
        return why.empty();
    };

    for (int width : {1080, 1920}) {
        SCOPED_TRACE(width);
        m_window->resize(width, 650);
        EXPECT_TRUE(waitUntil(shared, kBudgetMs)) << why << "the table is " << table->viewport()->width() << " wide";
    }

    // Maximised every text has room; what is left goes to the names, not to the serial number.
    ASSERT_GE(table->viewport()->width(), needed());
    EXPECT_GT(table->columnWidth(1), widest(1) + CColumnFit::kCellPadding);
    // The other columns may take what their text needs and one pixel for rounding, so all the
    // spare width must have gone to column 1.
    for (int column = 2; column <= 5; ++column)
        EXPECT_LE(table->columnWidth(column), std::max(widest(column), title(column)) + CColumnFit::kCellPadding + 1)
            << "column " << column;

    // Remembered as the width to return to: the long host name must widen column 3, and its
    // removal must bring back exactly this value, which shows that the widths are computed from
    // the present rows and do not merely grow.
    const int addressWidth = table->columnWidth(3);
    const int far = m_facade->addDevice(0, 0, QStringLiteral("kamera-einfahrt-west.lager-nord.example"),
                                        CDeviceSimulator::FreePort(), QString(), QStringLiteral("admin"), QString(),
                                        QStringLiteral("Einfahrt"), 0, true);
    ASSERT_GT(far, 0);
    EXPECT_TRUE(waitUntil([&] { return table->columnWidth(3) > addressWidth && whole(3); }, kBudgetMs))
        << table->columnWidth(3) << " px for " << widest(3) << " px of text";
    ASSERT_GE(m_facade->removeDevice(far), 0);
    EXPECT_TRUE(waitUntil([&] { return addedRowOf(far) < 0 && table->columnWidth(3) == addressWidth; }, kBudgetMs))
        << table->columnWidth(3) << " px, " << addressWidth << " px before";
}
