// The Channel Manager's status and mode tabs, and the container's tabs per device.
#include "ChannelManagerFixture.h"
#include "CFacadeSpy.h"

#include "deviceconfig/general/CChannelModeConfig.h"
#include "deviceconfig/general/CDigitalChannelStatusConfig.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// Tests the Channel Manager against a simulated recorder: which tabs it shows, the status rows,
// and the mode table with its save. Some tests use what the simulator answers, others hand a
// crafted block to a page through feed() once showTab() has seen the page loaded. The crafted
// blocks are written at raw byte offsets, so the tests fix the layouts too: status records of 214
// bytes, and mode records of 64 bytes from offset 136. The initializer registers the environment
// before main() runs.
[[maybe_unused]] const auto* const g_channelStatusModeEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

class ChannelStatusMode : public ChannelManagerFixture
{
};

QStringList rowTexts(QStandardItemModel* model, int row)
{
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
        texts.append(model->index(row, c).data().toString());
    return texts;
}

QStringList tabTexts(QTabWidget* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.append(tabs->tabText(i));
    return texts;
}

TEST_F(ChannelStatusMode, TheTabsFollowTheDigitalChannelsOfTheDevice)
{
    CChannelManagerConfig* manager = openManager();
    ASSERT_NE(manager, nullptr);
    const QStringList all{"Digital Channel", "Channel Status", "Channel Mode"};
    EXPECT_EQ(tabTexts(manager->tabs()), all);
    EXPECT_EQ(manager->tabs()->currentIndex(), 0);
    // Shown again: the same tabs, none twice.
    m_window->onReturnMainPanel();
    open(fn::Channels);
    EXPECT_EQ(tabTexts(manager->tabs()), all);

    // These two values are static and outlive the test, so they are kept here and put back at the
    // end. The loop between uses EXPECT and no ASSERT, so a failed case cannot skip the restoring.
    const int type = CDeviceConfigPanel::s_deviceType;
    const int digital = CDeviceConfigPanel::s_digitalChannels;
    const struct {
        int type, digital;
        QStringList tabs;
    } cases[] = {{2, 8, {"Channel Status", "Channel Mode"}}, {3, 0, {"Channel Mode"}}, {1, 0, {"Channel Mode"}}};
    for (const auto& c : cases) {
        CDeviceConfigPanel::s_deviceType = c.type;
        CDeviceConfigPanel::s_digitalChannels = c.digital;
        // The tabs are chosen when the page is opened, so each case leaves for the main panel and
        // comes back after it has changed the statics.
        m_window->onReturnMainPanel();
        open(fn::Channels);
        EXPECT_EQ(tabTexts(manager->tabs()), c.tabs) << c.type << " " << c.digital;
    }
    CDeviceConfigPanel::s_deviceType = type;
    CDeviceConfigPanel::s_digitalChannels = digital;
}

TEST_F(ChannelStatusMode, TheStatusRowsComeFromTheDeviceWithUnknownResolutionsNamed)
{
    CChannelManagerConfig* manager = openManager();
    ASSERT_NE(manager, nullptr);
    showTab(manager, manager->statusPage());
    QStandardItemModel* model = manager->statusPage()->model();
    // One row for each of the 8 digital channels the fixture's device was started with.
    ASSERT_EQ(model->rowCount(), 8);
    EXPECT_EQ(rowTexts(model, 0), (QStringList{"D01", "1080P", "720P", "Connected"}));
    EXPECT_EQ(rowTexts(model, 1), (QStringList{"D02", "UnKnown", "UnKnown", "NoConfig"}));
}

// A record is a name of 64 bytes and three fields of 50, at 0, 64, 114 and 164, which makes 214.
// The first empty name ends the list.
TEST_F(ChannelStatusMode, HostileStatusBlocksAreReadWithinTheirFields)
{
    CChannelManagerConfig* manager = openManager();
    ASSERT_NE(manager, nullptr);
    CDigitalChannelStatusConfig* page = manager->statusPage();
    showTab(manager, page);
    const struct {
        const char* name;
        std::function<void(char*)> fill;
        int rows;
        QStringList first;
    } cases[] = {
        {"an empty first name: no rows", [](char*) {}, 0, {}},
        {"names after the first empty one are not shown",
         [](char* b) {
             putText(b, 0, "A", 64);
             // Record 2 starts at 2 * 214 = 428. Record 1 has no name, so the list stops after "A"
             // and this one must not appear.
             putText(b, 2 * 214, "C", 64);
         },
         1,
         {"A", "", "", ""}},
        {"64 named records, every field unterminated",
         [](char* b) {
             // Each field is filled to its last byte with a letter of its own, so a read that runs
             // past a field would show the next field's letter.
             for (int i = 0; i < 64; ++i) {
                 std::memset(b + 214 * i, 'n', 64);
                 std::memset(b + 214 * i + 64, 'm', 50);
                 std::memset(b + 214 * i + 114, 'c', 50);
                 std::memset(b + 214 * i + 164, 's', 50);
             }
         },
         64,
         {QString(64, 'n'), QString(50, 'm'), QString(50, 'c'), QString(50, 's')}},
        {"resolutions and states matched whole and case-sensitively",
         [](char* b) {
             putText(b, 0, "X", 64);
             // The resolution 0x0 is replaced by "UnKnown" even with a rate behind it, and the
             // rate stays: "0x0@25" reads "UnKnown@25". The lower-case state is shown as it came.
             putText(b, 64, "0x0", 50);
             putText(b, 114, "0x0@25", 50);
             putText(b, 164, "connected", 50);
         },
         1,
         {"X", "UnKnown", "UnKnown@25", "connected"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        feed(page, 31068, c.fill);
        ASSERT_EQ(page->model()->rowCount(), c.rows);
        // With no rows there is no first row to compare.
        if (c.rows > 0) {
            EXPECT_EQ(rowTexts(page->model(), 0), c.first);
        }
    }
}

TEST_F(ChannelStatusMode, ApplyOnTheStatusTabIsAnsweredAsNotSupported)
{
    CChannelManagerConfig* manager = openManager();
    ASSERT_NE(manager, nullptr);
    showTab(manager, manager->statusPage());
    // Set up before the click, so the answer cannot arrive unseen.
    CFacadeSpy saved(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigSaved);
    QTest::mouseClick(button(manager, QStringLiteral("Apply")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); }, kBudgetMs));
    // Argument 2 is the command in its short form, 68 for 31068; argument 3 is the result,
    // negative for the refused save.
    EXPECT_EQ(saved.front().at(2).toInt(), 68);
    EXPECT_EQ(saved.front().at(3).toInt(), -25);
}

// Builds one mode record: 32 bytes for the network group, then 32 for the virtual one. A pair is a
// position in its group and the value there, so {3, 4} in net sets byte 3 and {6, 4} in virt sets
// byte 32 + 6 = 38.
QByteArray modeBytes(std::initializer_list<std::pair<int, int>> net, std::initializer_list<std::pair<int, int>> virt)
{
    QByteArray bytes(64, '\0');
    for (const auto& [at, value] : net)
        bytes[at] = static_cast<char>(value);
    for (const auto& [at, value] : virt)
        bytes[32 + at] = static_cast<char>(value);
    return bytes;
}

TEST_F(ChannelStatusMode, AClickedModeIsSavedAsTheCurrentOne)
{
    const QByteArray modes[] = {modeBytes({{3, 4}, {6, 4}}, {{6, 4}}), modeBytes({{2, 8}, {6, 4}}, {{6, 2}}),
                                modeBytes({{3, 2}, {2, 2}}, {})};
    const QString put = QStringLiteral("config put 31069 -1 %1 %2");
    ASSERT_EQ(sim().Control(put.arg("modeCount").arg(3)), "ok");
    ASSERT_EQ(sim().Control(put.arg("currentMode").arg(1)), "ok");
    ASSERT_EQ(sim().Control(put.arg("playbackSupport").arg(1)), "ok");
    // A record goes to the simulator as a quoted base64 string, since it holds zero bytes that
    // plain text could not carry.
    for (int m = 0; m < 3; ++m)
        ASSERT_EQ(sim().Control(put.arg(QStringLiteral("modes.%1").arg(m),
                                        QStringLiteral("\"%1\"").arg(QString::fromLatin1(modes[m].toBase64())))),
                  "ok");
    CChannelManagerConfig* manager = openManager();
    ASSERT_NE(manager, nullptr);
    CChannelModeConfig* page = manager->modePage();
    showTab(manager, page);
    QStandardItemModel* model = page->model();
    // Only the network group: its leading column carries the ticks.
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->horizontalHeaderItem(0)->text(), QStringLiteral(" "));
    EXPECT_EQ(model->horizontalHeaderItem(1)->text(), QStringLiteral("1080P"));
    EXPECT_EQ(model->horizontalHeaderItem(2)->text(), QStringLiteral("720P"));
    // currentMode counts from 0, so the 1 put above ticks the second row.
    EXPECT_EQ(model->item(1, 0)->checkState(), Qt::Checked);
    // Mode 0 has values at positions 3 and 6 but none at position 2, so its 720P cell shows a dot.
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("."));
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("labelVirtualChannel"))->isVisible());
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("labelPlaybackDefault"))->isVisible());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("labelPlaybackDefaultNum"))->text(), QStringLiteral("2"));

    QTableView* table = page->table();
    // The click lands in column 2, away from the tick column: the whole row chooses the mode, and
    // the tick moves from row 1 to row 2.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(2, 2)).center());
    EXPECT_EQ(model->item(2, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(model->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("labelPlayback"))->isVisible());
    const int written = writes(31069);
    QTest::mouseClick(button(manager, QStringLiteral("Apply")), Qt::LeftButton);
    ASSERT_TRUE(waitWrites(31069, written + 1)) << toast().toStdString();
    EXPECT_EQ(object(31069, -1).value(QStringLiteral("currentMode")).toInt(), 2);
}

TEST_F(ChannelStatusMode, HostileModeBlocksReadNoRecordBeyondTheTable)
{
    CChannelManagerConfig* manager = openManager();
    ASSERT_NE(manager, nullptr);
    CChannelModeConfig* page = manager->modePage();
    showTab(manager, page);
    // Rows are the count held between 0 and 32: 1000 and 65 both give 32, and -1 gives none. A
    // current mode outside the rows, such as 40 or -5 with 3 modes, ticks nothing and is not moved
    // to a neighbour.
    const struct {
        int count, current, rows;
    } cases[] = {{-1, 0, 0}, {1000, 0, 32}, {65, 31, 32}, {3, 40, 3}, {3, -5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        feed(page, 31069, [&](char* b) {
            putInt(b, 132, c.count);
            // The current mode follows the whole table: 136 + 32 * 64 = 2184.
            putInt(b, 2184, c.current);
            b[0] = 1;
            for (int m = 0; m < 32; ++m)
                b[136 + 64 * m + 3] = 1; // 1080P in every mode
        });
        ASSERT_EQ(page->model()->rowCount(), c.rows);
        // Stays -1 when no row is ticked, the value expected for a current mode out of range.
        int ticked = -1;
        for (int r = 0; r < c.rows; ++r)
            if (page->model()->item(r, 0)->checkState() == Qt::Checked)
                ticked = r;
        EXPECT_EQ(ticked, c.current >= 0 && c.current < c.rows ? c.current : -1);
    }
}

TEST_F(ChannelStatusMode, ApplyWhileTheTabWaitsSendsNothing)
{
    CChannelManagerConfig* manager = openManager();
    ASSERT_NE(manager, nullptr);
    showTab(manager, manager->statusPage());
    // Delays the simulator's answers, so the mode tab is still waiting for its block when Apply is
    // clicked.
    ASSERT_EQ(sim().Control(QStringLiteral("slow 1000")), "ok");
    const int written = writes(31069);
    manager->tabs()->setCurrentWidget(manager->modePage());
    ASSERT_FALSE(manager->modePage()->blockLoaded());
    QTest::mouseClick(button(manager, QStringLiteral("Apply")), Qt::LeftButton);
    ASSERT_TRUE(waitLoaded(manager->modePage())) << toast().toStdString();
    // Counted after the load has finished, so a save that was only held back until then would show
    // as well.
    EXPECT_EQ(writes(31069), written);
}

} // namespace
