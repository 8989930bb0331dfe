// The Digital Channel tab and its remote channel and network settings dialogs against a
// simulated recorder: blocks come back byte for byte unless edited, rows stand for their
// entries, and an entry added through a search reaches the device.
#include "ChannelManagerFixture.h"
#include "CFacadeSpy.h"

#include "deviceconfig/general/CChannelModeConfig.h"
#include "deviceconfig/general/CDigitalChannelConfig.h"
#include "deviceconfig/general/CRemoteChannelDlg.h"
#include "deviceconfig/general/CRemoteNetSetDlg.h"
#include "DoubleClick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

namespace {

// Tests the Digital Channel tab, the remote channel dialog it opens and the network settings
// dialog behind that. Most tests prepare the simulator with put() and putEntry(), show the page,
// work the widgets, then apply() and read the stored object back; others write a crafted block
// straight into the page or into a pending read. The dialogs block the click that opens them, so
// inDialog() queues the steps first and the test clicks afterwards. The RemoteNetSet tests at the
// end need no device and set the dialog's members directly. The initializer registers the
// environment before main() runs.
[[maybe_unused]] const auto* const g_digitalChannelEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kDigital = 31061;
constexpr int kRemoteInfo = 31062;
// Record 0 starts at 296 and has 20 bytes before its entries. An entry takes 604 bytes, with the
// address at +129 and the kind at +340, so the address of entry 2 is at 316 + 2 * 604 + 129 =
// 1653.
constexpr int kEntry0 = 296 + 20; // entry 0 of record 0

template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* widget = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

class DigitalChannel : public ChannelManagerFixture
{
protected:
    void SetUp() override
    {
        ChannelManagerFixture::SetUp();
        // The first digital channel in use: its Add and table are usable.
        put(kDigital, QStringLiteral("channels.0.enable"), QStringLiteral("1"));
    }
    void TearDown() override
    {
        // Every dialog a test meant to drive was opened and driven.
        EXPECT_EQ(m_dialogsRun, m_dialogsAsked);
        ChannelManagerFixture::TearDown();
    }
    // Opens the tab and waits until its block is loaded. It also sets m_manager, whose Apply
    // button apply() clicks, so a test has to call this, or set m_manager itself, before apply().
    CDigitalChannelConfig* showDigital()
    {
        m_manager = openManager();
        EXPECT_NE(m_manager, nullptr);
        if (!m_manager)
            return nullptr;
        return static_cast<CDigitalChannelConfig*>(showTab(m_manager, m_manager->digitalPage()));
    }
    // Clicks Apply and waits for exactly one more write of the command; a read of the device
    // before that could still find the old block. A failed ASSERT leaves only this helper, not the
    // test that called it.
    void apply(int command)
    {
        const int before = writes(command);
        QTest::mouseClick(button(m_manager, QStringLiteral("Apply")), Qt::LeftButton);
        ASSERT_TRUE(waitWrites(command, before + 1)) << toast().toStdString();
    }
    // Writes a value of the device-wide object, channel -1. The value goes into the command as it
    // stands, so a text needs its own quotes, as putEntry() adds them. Values must be put before
    // the page loads, or it will not show them.
    static void put(int command, const QString& key, const QString& value)
    {
        ASSERT_EQ(sim().Control(QStringLiteral("config put %1 -1 %2 %3").arg(command).arg(key, value)), "ok");
    }
    // The recorder's answer to 62 is kept per digital channel; the tests edit channel 1's.
    static void putRemote(const QString& key, const QString& value)
    {
        ASSERT_EQ(sim().Control(QStringLiteral("config put %1 0 %2 %3").arg(kRemoteInfo).arg(key, value)), "ok");
    }
    // entryKey(0, 1, "port") gives "channels.0.remoteConfigs.1.port"; both numbers count from 0.
    static QString entryKey(int channel, int entry, const char* field)
    {
        return QStringLiteral("channels.%1.remoteConfigs.%2.%3").arg(channel).arg(entry).arg(QLatin1String(field));
    }
    // Fills one slot with an address, the name "cam" plus its number, and a kind. The slots need
    // not follow one another: the page shows the ones that have an address and skips the gaps.
    static void putEntry(int channel, int entry, const QString& address, int type = 0)
    {
        put(kDigital, entryKey(channel, entry, "address"), QStringLiteral("\"%1\"").arg(address));
        put(kDigital, entryKey(channel, entry, "configName"), QStringLiteral("\"cam%1\"").arg(entry));
        put(kDigital, entryKey(channel, entry, "deviceType"), QString::number(type));
    }
    // Runs `steps` inside the dialog the next action opens; `steps` ends it.
    void inDialog(CDigitalChannelConfig* page, std::function<void(CRemoteChannelDlg*)> steps)
    {
        CRemoteChannelDlg* dialog = page->remoteDialog();
        // Read before the dialog opens, so that the wait below is for the answer to this opening
        // and not for one left from an earlier use.
        const int answers = dialog->remoteInfoAnswers();
        ++m_dialogsAsked;
        // Runs from the dialog's event loop while the opening click is still blocked. steps is
        // captured by value, because inDialog() has returned by then. With the dialog as context,
        // the timer is dropped should the dialog be destroyed first.
        QTimer::singleShot(0, dialog, [this, dialog, steps, answers] {
            // Without an open dialog the steps would act on hidden widgets. The run counter stays
            // behind in that case, so TearDown() reports it too.
            if (!dialog->isVisible()) {
                ADD_FAILURE() << "the remote channel dialog did not open";
                return;
            }
            ++m_dialogsRun;
            // The recorder's answer to 62 fills the form first.
            if (!waitUntil([&] { return dialog->remoteInfoAnswers() > answers; }, kBudgetMs)) {
                ADD_FAILURE() << "no answer to 62";
                // Each way out has to close the dialog, or the click that opened it would never
                // return.
                dialog->reject();
                return;
            }
            steps(dialog);
            // Closes the dialog when the steps did not, for example when they only looked at it or
            // when an ASSERT ended them early.
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    // Sends real key presses, so the field's limits and its handlers for edited text take part,
    // which setText() would bypass in part. The old text is deleted first, so an empty text leaves
    // the field empty.
    static void typeInto(QWidget* dialog, const char* name, const QString& text)
    {
        auto* edit = child<QLineEdit>(dialog, name);
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
    }
    // Chooses the protocol, starts a search and waits for its end. The dialog disables the table
    // while a search runs, so the table being enabled again is the sign that the rows are there.
    static void search(CRemoteChannelDlg* dialog, const QString& protocol, int rows)
    {
        auto* protocols = child<QComboBox>(dialog, "comboBoxProtocol1");
        protocols->setCurrentIndex(protocols->findText(protocol));
        QTest::mouseClick(child<QToolButton>(dialog, "toolButtonSearch"), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return dialog->table()->isEnabled(); }, kBudgetMs));
        EXPECT_EQ(dialog->model()->rowCount(), rows);
    }
    // Clicks the name column of a row, at the place where the view draws it.
    static void clickRow(CRemoteChannelDlg* dialog, int row)
    {
        QTableView* table = dialog->table();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(dialog->model()->index(row, 1)).center());
    }
    static QString cell(QStandardItemModel* model, int row, int column)
    {
        return model->index(row, column).data().toString();
    }

    CChannelManagerConfig* m_manager = nullptr;
    // Raised when steps are queued, while m_dialogsRun is raised when they start. A test whose
    // click opens no dialog would otherwise pass without having run its checks.
    int m_dialogsAsked = 0;
    int m_dialogsRun = 0;
};

TEST_F(DigitalChannel, UneditedAppliesSendTheDigitalAndModeBlocksBackUnchanged)
{
    for (int seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        for (int command : {kDigital, 31069}) {
            ASSERT_EQ(sim().Control(QStringLiteral("config random %1 -1 %2").arg(command).arg(seed)), "ok");
            // The random block may hold any count; 8 is what the device really has.
            if (command == kDigital)
                put(kDigital, QStringLiteral("channelCount"), QStringLiteral("8"));
            const QJsonObject before = object(command, -1);
            m_manager = openManager();
            ASSERT_NE(m_manager, nullptr);
            // The two pages have different types, so one is cast to the common base to give the
            // conditional a single type.
            CConfigPageBase* page =
                command == kDigital ? static_cast<CConfigPageBase*>(m_manager->digitalPage()) : m_manager->modePage();
            showTab(m_manager, page);
            apply(command);
            const QJsonObject now = object(command, -1);
            // ASSERT, to stop at the first key that differs and not list a whole shifted block.
            for (const QString& key : before.keys())
                ASSERT_EQ(now.value(key), before.value(key)) << key.toStdString();
        }
    }
}

// The channel count is at 4 and the number offset at 8. The list has one item per channel and an
// "All" at its end, which is missing for exactly one channel. The rows are the entries that have
// an address, numbered by slot and not by row.
TEST_F(DigitalChannel, TheChannelListAndRowsFollowTheBlock)
{
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    auto* channels = child<QComboBox>(page, "comboBoxChannel");
    const auto items = [channels] {
        QStringList texts;
        for (int i = 0; i < channels->count(); ++i)
            texts.append(channels->itemText(i));
        return texts;
    };
    const struct {
        const char* name;
        std::function<void(char*)> fill;
        QStringList channels;
        QStringList numbers; // column 0 of the rows
        QStringList types;   // column 2
        int checked;         // the row ticked, -1 none
    } cases[] = {
        // clang-format off
        {"no channels: only All", [](char* b) { putInt(b, 4, 0); }, {"All"}, {}, {}, -1},
        {"one channel: no All", [](char* b) { putInt(b, 4, 1); }, {"1"}, {}, {}, -1},
        {"offset 4", [](char* b) { putInt(b, 4, 2); putInt(b, 8, 4); }, {"5", "6", "All"}, {}, {}, -1},
        {"a count below zero", [](char* b) { putInt(b, 4, -1); }, {"All"}, {}, {}, -1},
        {"a count beyond the 64 records",
         [](char* b) { putInt(b, 4, 1000); },
         [] {
             // The count of 1000 is cut to the 64 records the block has room for, so the list is 1
             // to 64 and then "All".
             QStringList all;
             for (int i = 1; i <= 64; ++i)
                 all.append(QString::number(i));
             all.append(QStringLiteral("All"));
             return all;
         }(),
         {}, {}, -1},
        {"unpacked entries keep their numbers; an unknown kind shows its number",
         [](char* b) {
             putInt(b, 4, 2);
             // Slots 2 and 5 are filled, which gives two rows with the numbers 3 and 6.
             putText(b, kEntry0 + 604 * 2 + 129, "10.0.0.3", 131);
             putInt(b, kEntry0 + 604 * 2 + 340, 9);
             std::memset(b + kEntry0 + 604 * 5 + 129, 'a', 131); // unterminated
             putInt(b, kEntry0 + 604 * 5 + 340, 4);
             // The single link number counts from 1: 6 means slot 5, which is row 1 here because
             // the empty slots have no rows.
             putInt(b, 296 + 12, 6); // single link on entry 5
         },
         {"1", "2", "All"}, {"3", "6"}, {"9", "NVR"}, 1},
        {"a single-link choice beyond the entries ticks nothing",
         [](char* b) {
             putInt(b, 4, 2);
             putText(b, kEntry0 + 129, "10.0.0.1", 131);
             // 40 is more than the 32 entries of a channel, so the one row stays unticked.
             putInt(b, 296 + 12, 40);
         },
         {"1", "2", "All"}, {"1"}, {"IPC"}, -1},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        feed(page, kDigital, c.fill);
        EXPECT_EQ(items(), c.channels);
        QStandardItemModel* model = page->model();
        QStringList numbers, types;
        // Keeps the row and not the slot number, so it can be compared with the position in the
        // view.
        int checked = -1;
        for (int r = 0; r < model->rowCount(); ++r) {
            numbers.append(cell(model, r, 0));
            types.append(cell(model, r, 2));
            if (model->item(r, 0)->checkState() == Qt::Checked)
                checked = r;
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(checked, c.checked);
        // Only the case with slots 2 and 5 has a second row; its address fills all 131 bytes with
        // no end mark.
        if (model->rowCount() > 1) {
            EXPECT_EQ(cell(model, 1, 3), QString(131, 'a')); // read to the field's end, no further
        }
    }
}

// With 3 channels, "All" copies channel 0 to channels 1 and 2 and must leave the record of channel
// 3 alone, although the block has room for it. The decode value lies outside the channel records
// and has to be copied as well.
TEST_F(DigitalChannel, AllCopiesChannelZeroToTheDevicesChannelsOnly)
{
    put(kDigital, QStringLiteral("channelCount"), QStringLiteral("3"));
    put(kDigital, QStringLiteral("channels.0.enable"), QStringLiteral("1"));
    put(kDigital, QStringLiteral("decodeValue.0"), QStringLiteral("5"));
    putEntry(0, 0, QStringLiteral("10.0.0.1"));
    put(kDigital, QStringLiteral("channels.3.tourInterval"), QStringLiteral("77"));
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    auto* channels = child<QComboBox>(page, "comboBoxChannel");
    channels->setCurrentIndex(channels->findText(QStringLiteral("All")));
    apply(kDigital);
    const QJsonObject stored = object(kDigital, -1);
    for (int j = 1; j < 3; ++j) {
        EXPECT_EQ(stored.value(QStringLiteral("channels.%1.enable").arg(j)).toInt(), 1);
        EXPECT_EQ(stored.value(entryKey(j, 0, "address")).toString(), QStringLiteral("10.0.0.1"));
        EXPECT_EQ(stored.value(QStringLiteral("decodeValue.%1").arg(j)).toInt(), 5);
    }
    // 77 was put before the page loaded, so it shows that the record went back as received.
    EXPECT_EQ(stored.value(QStringLiteral("channels.3.tourInterval")).toInt(), 77);
    EXPECT_EQ(stored.value(entryKey(3, 0, "address")).toString(), QString());
}

TEST_F(DigitalChannel, TheTourTimeIsHeldBetween10And600)
{
    // The tour time field is shown in this connect mode.
    put(kDigital, QStringLiteral("channels.0.connectMode"), QStringLiteral("1"));
    put(kDigital, QStringLiteral("channels.0.enable"), QStringLiteral("1"));
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    auto* tour = child<QLineEdit>(page, "lineEditTourTime");
    ASSERT_TRUE(tour->isVisible());
    tour->selectAll();
    QTest::keyClicks(tour, QStringLiteral("700"));
    // Too large a number is cut while typing, as more digits could only make it larger.
    EXPECT_EQ(tour->text(), QStringLiteral("600"));
    tour->selectAll();
    QTest::keyClicks(tour, QStringLiteral("5"));
    // Too small a number is raised only when the input ends: the 5 might still become 50.
    QTest::keyClick(tour, Qt::Key_Return);
    EXPECT_EQ(tour->text(), QStringLiteral("10"));
}

TEST_F(DigitalChannel, SingleLinkChecksActAsOneChoiceWrittenAtOnce)
{
    put(kDigital, QStringLiteral("channels.0.enable"), QStringLiteral("1"));
    for (int e = 0; e < 3; ++e)
        putEntry(0, e, QStringLiteral("10.0.0.%1").arg(e + 1));
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    QTableView* table = page->table();
    const auto clickCheck = [&](int row) {
        const QRect cellRect = table->visualRect(page->model()->index(row, 0));
        // Ten pixels from the left edge is on the check box. The middle of the cell would miss it
        // and only select the row.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(cellRect.left() + 10, cellRect.center().y()));
    };
    clickCheck(2);
    ASSERT_EQ(page->model()->item(2, 0)->checkState(), Qt::Checked);
    clickCheck(0);
    EXPECT_EQ(page->model()->item(2, 0)->checkState(), Qt::Unchecked);
    apply(kDigital);
    // The stored number counts from 1, so row 0 is saved as 1. A second click on the same box
    // takes the choice away, saved as 0.
    EXPECT_EQ(object(kDigital, -1).value(QStringLiteral("channels.0.singleConfigNo")).toInt(), 1);
    clickCheck(0);
    apply(kDigital);
    EXPECT_EQ(object(kDigital, -1).value(QStringLiteral("channels.0.singleConfigNo")).toInt(), 0);
}

TEST_F(DigitalChannel, DeletingAnEntryKeepsTheSingleLinkChoiceOnItsDevice)
{
    // The number counts from 1 and has to follow its device. With 3 chosen, deleting row 0 moves
    // that device to slot 1, number 2. Deleting the chosen entry itself gives 0, and deleting a
    // later one changes nothing.
    const struct {
        int chosen, deletedRow, after;
    } cases[] = {{3, 0, 2}, {1, 0, 0}, {1, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deletedRow);
        // Each case deletes an entry on the device, so the next one starts again from a reset
        // block.
        ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
        put(kDigital, QStringLiteral("channels.0.enable"), QStringLiteral("1"));
        put(kDigital, QStringLiteral("channels.0.singleConfigNo"), QString::number(c.chosen));
        for (int e = 0; e < 3; ++e)
            putEntry(0, e, QStringLiteral("10.0.0.%1").arg(e + 1));
        CDigitalChannelConfig* page = showDigital();
        ASSERT_NE(page, nullptr);
        QTableView* table = page->table();
        // Column 3 selects the row without touching the check box in column 0, which would change
        // the choice under test.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(page->model()->index(c.deletedRow, 3)).center());
        QTest::mouseClick(child<QToolButton>(page, "toolButtonDelete"), Qt::LeftButton);
        ASSERT_EQ(page->model()->rowCount(), 2);
        if (c.deletedRow == 0) {
            EXPECT_EQ(cell(page->model(), 0, 0), QStringLiteral("2")); // numbers renew on the next show
        }
        apply(kDigital);
        const QJsonObject stored = object(kDigital, -1);
        EXPECT_EQ(stored.value(QStringLiteral("channels.0.singleConfigNo")).toInt(), c.after);
        QStringList left;
        for (int e = 0; e < 3; ++e)
            left.append(stored.value(entryKey(0, e, "address")).toString());
        QStringList expected{"10.0.0.1", "10.0.0.2", "10.0.0.3"};
        expected.removeAt(c.deletedRow);
        // The entries after the deleted one move down by a slot, so the last of the three slots
        // becomes empty.
        expected.append(QString());
        EXPECT_EQ(left, expected);
        // Leaves the page, so the next case opens it again and reads the newly prepared block.
        m_window->onReturnMainPanel();
    }
}

TEST_F(DigitalChannel, AddFillsTheFirstFreeSlotAndRefusesA33rdEntry)
{
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    feed(page, kDigital, [](char* b) {
        putInt(b, 4, 2);
        // The fed block takes the place of the one SetUp() prepared, so the channel has to be put
        // in use here again, or Add could not be clicked.
        b[296] = 1;
        for (int e = 0; e < 32; ++e)
            putText(b, kEntry0 + 604 * e + 129, "10.0.0.9", 131);
    });
    ASSERT_EQ(page->model()->rowCount(), 32);
    // No inDialog() here, as the click is to be refused. All 32 slots have an address, so none is
    // free.
    QTest::mouseClick(child<QToolButton>(page, "toolButtonAdd"), Qt::LeftButton);
    EXPECT_FALSE(page->remoteDialog()->isVisible());
    EXPECT_EQ(toast(), QStringLiteral("A channel holds at most 32 remote devices"));
    EXPECT_EQ(page->model()->rowCount(), 32);
}

TEST_F(DigitalChannel, AnEntryAddedFromASearchReachesTheDevice)
{
    put(kDigital, QStringLiteral("channels.0.enable"), QStringLiteral("1"));
    putEntry(0, 0, QStringLiteral("10.0.0.1"));
    putEntry(0, 2, QStringLiteral("10.0.0.3")); // slot 1 is free
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    // The search log must be empty at the start, so that the reading after the dialog lists only
    // the searches made in it.
    ASSERT_EQ(sim().Control(QStringLiteral("netdev searches")).trimmed(), "ok");
    inDialog(page, [&](CRemoteChannelDlg* dialog) {
        // The proposed name counts the entries, 2 + 1 = 3, and not the free slot, which would give
        // 2.
        EXPECT_EQ(child<QLineEdit>(dialog, "lineEditCfgName")->text(), QStringLiteral("chConfig3"));
        search(dialog, QStringLiteral("ONVIF"), 1);
        search(dialog, QStringLiteral("All"), 4);
        search(dialog, QStringLiteral("VORRAK"), 2);
        // This search finds the two devices of kind 0, the first and the fourth, so row 1 is IPC4.
        EXPECT_EQ(cell(dialog->model(), 1, 1), QStringLiteral("IPC4"));
        clickRow(dialog, 1);
        EXPECT_EQ(child<QLineEdit>(dialog, "lineEditIPAddress")->text(), QStringLiteral("192.168.1.104"));
        EXPECT_TRUE(child<QToolButton>(dialog, "toolButtonNetCommonConfig")->isEnabled());
        typeInto(dialog, "lineEditCfgName", QStringLiteral("Gate"));
        typeInto(dialog, "lineEditRemoteChannel", QStringLiteral("2"));
        typeInto(dialog, "lineEditPassword", QStringLiteral("pw"));
        QTest::mouseClick(child<QToolButton>(dialog, "toolButtonOk"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QToolButton>(page, "toolButtonAdd"), Qt::LeftButton);
    // One code per search, in the order they were made: ONVIF 65534, All 65536, and 129 for the
    // last.
    EXPECT_EQ(sim().Control(QStringLiteral("netdev searches")), "ok 65534 65536 129");
    ASSERT_EQ(page->model()->rowCount(), 3);
    // The new entry is the last row, but its number is 2, because it was stored in the free slot
    // 1.
    EXPECT_EQ(cell(page->model(), 2, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(page->model(), 2, 1), QStringLiteral("Gate"));
    apply(kDigital);
    const QJsonObject stored = object(kDigital, -1);
    EXPECT_EQ(stored.value(entryKey(0, 1, "address")).toString(), QStringLiteral("192.168.1.104"));
    EXPECT_EQ(stored.value(entryKey(0, 1, "configName")).toString(), QStringLiteral("Gate"));
    // The field counts channels from 1 and the record from 0, so the typed 2 is stored as 1.
    EXPECT_EQ(stored.value(entryKey(0, 1, "remoteChannel")).toInt(), 1);
    EXPECT_EQ(stored.value(entryKey(0, 1, "port")).toInt(), 34567);
    EXPECT_EQ(stored.value(entryKey(0, 1, "password")).toString(), QStringLiteral("pw"));
    EXPECT_EQ(stored.value(entryKey(0, 2, "address")).toString(), QStringLiteral("10.0.0.3"));
}

// A channel holds 32 sources on the device, not only the first few: one added after eight is
// stored, and the page opened again reads it back; so is the last of the 32.
TEST_F(DigitalChannel, SourcesPastTheEighthAreStoredAndReadBack)
{
    put(kDigital, QStringLiteral("channels.0.enable"), QStringLiteral("1"));
    for (int e = 0; e < 8; ++e)
        putEntry(0, e, QStringLiteral("10.0.0.%1").arg(e + 1));
    put(kDigital, entryKey(0, 31, "address"), QStringLiteral("\"10.0.1.32\""));
    put(kDigital, entryKey(0, 31, "port"), QStringLiteral("37777"));
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    // Eight entries from slot 0 on and the one in slot 31 give nine rows, with the last slot in
    // row 8.
    ASSERT_EQ(page->model()->rowCount(), 9);
    EXPECT_EQ(cell(page->model(), 8, 3), QStringLiteral("10.0.1.32"));
    inDialog(page, [&](CRemoteChannelDlg* dialog) {
        typeInto(dialog, "lineEditCfgName", QStringLiteral("Yard"));
        typeInto(dialog, "lineEditIPAddress", QStringLiteral("10.0.0.9"));
        QTest::mouseClick(child<QToolButton>(dialog, "toolButtonOk"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QToolButton>(page, "toolButtonAdd"), Qt::LeftButton);
    ASSERT_EQ(page->model()->rowCount(), 10);
    apply(kDigital);
    const QJsonObject stored = object(kDigital, -1);
    // Slot 8 is the first free one, so the new entry goes there and slot 31 keeps its address and
    // port.
    EXPECT_EQ(stored.value(entryKey(0, 8, "address")).toString(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(stored.value(entryKey(0, 8, "configName")).toString(), QStringLiteral("Yard"));
    EXPECT_EQ(stored.value(entryKey(0, 31, "address")).toString(), QStringLiteral("10.0.1.32"));
    EXPECT_EQ(stored.value(entryKey(0, 31, "port")).toInt(), 37777);

    // Opened again to show what the device stored and not what the page still held.
    page = showDigital();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->model()->rowCount(), 10);
    QStringList names;
    for (int r = 0; r < 10; ++r)
        names << cell(page->model(), r, 1);
    EXPECT_TRUE(names.contains(QStringLiteral("Yard"))) << names.join(QLatin1Char(' ')).toStdString();
}

TEST_F(DigitalChannel, EachSearchCodeReachesTheDeviceAndFindsItsKind)
{
    // Without this flag the dialog would not offer the MAC search. It is put before the dialog
    // opens, since the dialog asks for the flags then.
    putRemote(QStringLiteral("macSupported"), QStringLiteral("1"));
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(sim().Control(QStringLiteral("netdev searches")).trimmed(), "ok");
    // The recorder's four devices are of kinds 0, 1, 2, 0.
    const struct {
        const char* protocol;
        int rows;
        const char* firstName;
    } cases[] = {{"VORRAK", 2, "IPC1"}, {"ONVIF", 1, "IPC2"}, {"MAC", 1, "IPC3"}, {"All", 4, "IPC1"}};
    inDialog(page, [&](CRemoteChannelDlg* dialog) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.protocol);
            search(dialog, QLatin1String(c.protocol), c.rows);
            EXPECT_EQ(cell(dialog->model(), 0, 1), QLatin1String(c.firstName));
        }
    });
    QTest::mouseClick(child<QToolButton>(page, "toolButtonAdd"), Qt::LeftButton);
    // The codes come in the order of the cases, so each protocol is tied to its own code.
    EXPECT_EQ(sim().Control(QStringLiteral("netdev searches")), "ok 129 65534 65535 65536");
}

// The block has 216 bytes: a version text of 64, then six flag bytes from 64 to 69. Each case
// writes a block and checks which protocols and searches the dialog offers for it.
TEST_F(DigitalChannel, AHostileRemoteChannelInfoIsReadWithinItsFields)
{
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    const auto flags = [](char* b, char value) { std::memset(b + 64, value, 6); };
    const struct {
        const char* name;
        std::function<void(char*)> fill;
        QStringList protocols;
        bool protocolEnabled;
        QStringList searches;
        bool netConfig;
    } cases[] = {
        // clang-format off
        {"an unterminated version ends at its field",
         [&](char* b) {
             std::memset(b, 'V', 64);
             flags(b, 1);
             // The version has no end mark. A read that went on through the flags would reach this
             // text and take it for the release at the version's end.
             std::memcpy(b + 70, "R08", 3); // past the field: no release of its
         },
         {"VORRAK", "ONVIF", "MAC", "NAT"}, true, {"VORRAK", "ONVIF", "MAC", "All"}, true},
        {"a fixed-protocol release in the field's last bytes",
         [](char* b) {
             std::memset(b, 'V', 61);
             // Bytes 61 to 63 are the last of the field, so the release has to be recognized
             // without an end mark. The flags are 0 here, hence neither NAT nor the MAC search.
             std::memcpy(b + 61, "R07", 3);
         },
         {"TCP"}, false, {"VORRAK", "ONVIF", "All"}, false},
        {"every byte set", [](char* b) { std::memset(b, 0xff, 216); },
         {"VORRAK", "ONVIF", "MAC", "NAT"}, true, {"VORRAK", "ONVIF", "MAC", "All"}, true},
        {"flags of 2", [&](char* b) { flags(b, 2); },
         {"VORRAK", "ONVIF", "MAC", "NAT"}, true, {"VORRAK", "ONVIF", "MAC", "All"}, true},
        // clang-format on
    };
    const auto items = [](QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inDialog(page, [&](CRemoteChannelDlg* dialog) {
            // Makes the simulator refuse the read, so its own block cannot overwrite the crafted
            // one.
            ASSERT_EQ(sim().Control(QStringLiteral("config fail-read 31062")), "ok");
            CFacadeSpy replies(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigUpdated);
            const int answers = dialog->remoteInfoAnswers();
            // A new use asks 62 again; the device fails it, and the fed block answers instead.
            dialog->setRemoteConfig(nullptr, 1, 0, device(), 0);
            // The buffer of the read just started. It exists only while that read is pending, so
            // it has to be taken after setRemoteConfig().
            char* buffer = m_window->pendingReadBuffer(62);
            ASSERT_NE(buffer, nullptr);
            std::memset(buffer, 0, 216);
            c.fill(buffer);
            // Plays the part of a successful answer. The dialog handles it within this call, so
            // the counter has already risen on the next line.
            emit CGlobalLogic::instance()->deviceConfigUpdated(device(), 0, 62, buffer, 216, 1);
            EXPECT_EQ(dialog->remoteInfoAnswers(), answers + 1);
            auto* protocol = child<QComboBox>(dialog, "comboBoxProtocol");
            EXPECT_EQ(items(protocol), c.protocols);
            EXPECT_EQ(protocol->isEnabled(), c.protocolEnabled);
            EXPECT_EQ(items(child<QComboBox>(dialog, "comboBoxProtocol1")), c.searches);
            EXPECT_EQ(child<QToolButton>(dialog, "toolButtonNetCommonConfig")->isVisible(), c.netConfig);
            EXPECT_TRUE(child<QToolButton>(dialog, "toolButtonSearch")->isEnabled());
            EXPECT_TRUE(dialog->table()->isEnabled());
            // setRemoteConfig() was called with 1, and the proposed name is one more.
            EXPECT_EQ(child<QLineEdit>(dialog, "lineEditCfgName")->text(), QStringLiteral("chConfig2"));
            // Waits for both replies, the one emitted here and the device's refusal. A refusal
            // still on its way would otherwise fall into the next case.
            EXPECT_TRUE(waitUntil([&] { return replies.count() >= 2; }, kBudgetMs));
            sim().Control(QStringLiteral("config fail 31062 off"));
        });
        QTest::mouseClick(child<QToolButton>(page, "toolButtonAdd"), Qt::LeftButton);
    }
    // Each dialog was left without OK, so nothing may have been added to the page or written to
    // the device.
    EXPECT_EQ(page->model()->rowCount(), 0);
    EXPECT_EQ(writes(kDigital), 0);
    EXPECT_EQ(writes(31064), 0);
}

TEST_F(DigitalChannel, TheFoundDevicesKindChoosesTheProtocol)
{
    ASSERT_EQ(sim().Control(QStringLiteral("netdev clear")), "ok");
    // The fields are name, address, port, kind and MAC.
    for (const char* device :
         {"A 10.1.0.1 80 0 m0", "B 10.1.0.2 81 1 m1", "C 10.1.0.3 82 2 m2", "D 10.1.0.4 83 128 m3"})
        ASSERT_EQ(sim().Control(QStringLiteral("netdev add %1").arg(QLatin1String(device))), "ok");
    putRemote(QStringLiteral("macSupported"), QStringLiteral("1"));
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    // The kind chooses the protocol: 0 and 2 have their own, 1 and 128 both become ONVIF. Where
    // NAT is supported it is chosen for each kind tested. The network settings button follows the
    // kind and not the protocol, so under NAT it is still off for kind 1. A device of kind 2 is
    // entered by its MAC.
    const struct {
        bool nat;
        int row;
        const char* protocol;
        bool netConfig;
        const char* address;
    } cases[] = {{false, 0, "VORRAK", true, "10.1.0.1"}, {false, 1, "ONVIF", false, "10.1.0.2"},
                 {false, 2, "MAC", true, "m2"},          {false, 3, "ONVIF", false, "10.1.0.4"},
                 {true, 0, "NAT", true, "10.1.0.1"},     {true, 1, "NAT", false, "10.1.0.2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nat) + " " + std::to_string(c.row));
        // Put before the dialog opens, because the dialog asks for the flags at each opening.
        putRemote(QStringLiteral("natSupported"), c.nat ? QStringLiteral("1") : QStringLiteral("0"));
        inDialog(page, [&](CRemoteChannelDlg* dialog) {
            search(dialog, QStringLiteral("All"), 4);
            clickRow(dialog, c.row);
            EXPECT_EQ(child<QComboBox>(dialog, "comboBoxProtocol")->currentText(), QLatin1String(c.protocol));
            EXPECT_EQ(child<QToolButton>(dialog, "toolButtonNetCommonConfig")->isEnabled(), c.netConfig);
            EXPECT_EQ(child<QLineEdit>(dialog, "lineEditIPAddress")->text(), QLatin1String(c.address));
            EXPECT_EQ(dialog->table()->isHidden(), c.nat);
        });
        QTest::mouseClick(child<QToolButton>(page, "toolButtonAdd"), Qt::LeftButton);
    }
}

TEST_F(DigitalChannel, TheLocalListShowsOneRowPerAddress)
{
    // Without protocol searches the dialog reads the plain local list, so no search code reaches
    // the device, as the empty log at the end shows.
    putRemote(QStringLiteral("protocolSearch"), QStringLiteral("0"));
    ASSERT_EQ(sim().Control(QStringLiteral("netdev clear")), "ok");
    for (const char* device : {"A 10.1.0.1 80 0 m0", "B 10.1.0.2 81 1 m1", "A2 10.1.0.1 82 0 m2"})
        ASSERT_EQ(sim().Control(QStringLiteral("netdev add %1").arg(QLatin1String(device))), "ok");
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    inDialog(page, [&](CRemoteChannelDlg* dialog) {
        // The zero-filled records make one row of their own, 0.0.0.0 first.
        search(dialog, QStringLiteral("VORRAK"), 3);
        EXPECT_EQ(cell(dialog->model(), 0, 3), QStringLiteral("0.0.0.0"));
        // A and A2 share an address and make one row, in which the later record wins: its name and
        // port 82 are shown. With B and the row of the empty records that gives the 3 rows
        // expected.
        EXPECT_EQ(cell(dialog->model(), 1, 1), QStringLiteral("A2"));
        EXPECT_EQ(cell(dialog->model(), 1, 4), QStringLiteral("82"));
        clickRow(dialog, 2);
        EXPECT_EQ(child<QLineEdit>(dialog, "lineEditIPAddress")->text(), QStringLiteral("10.1.0.2"));
        EXPECT_FALSE(child<QToolButton>(dialog, "toolButtonNetCommonConfig")->isEnabled());
    });
    QTest::mouseClick(child<QToolButton>(page, "toolButtonAdd"), Qt::LeftButton);
    EXPECT_EQ(sim().Control(QStringLiteral("netdev searches")).trimmed(), "ok");
}

TEST_F(DigitalChannel, AnAddressChangeIsReportedAndTheNextSearchShowsIt)
{
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    inDialog(page, [&](CRemoteChannelDlg* dialog) {
        search(dialog, QStringLiteral("VORRAK"), 2);
        clickRow(dialog, 0);
        CRemoteNetSetDlg* netSet = dialog->netSetDialog();
        // A dialog within a dialog: these steps are queued before the click that opens the inner
        // one and run in its event loop.
        QTimer::singleShot(0, netSet, [netSet] {
            // Its title band reads as its siblings' do, not as the class behind it.
            EXPECT_EQ(netSet->windowTitle(), QStringLiteral("Remote Network Settings"));
            EXPECT_EQ(netSet->addressEdit()->text(), QStringLiteral("192.168.1.101"));
            netSet->addressEdit()->setText(QStringLiteral("192.168.1.150"));
            QTest::mouseClick(netSet->findChild<QToolButton*>(QStringLiteral("toolButtonOK")), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(dialog, "toolButtonNetCommonConfig"), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([] { return toast() == QStringLiteral("Modify Device IP Success!"); }, kBudgetMs));
        // The row shows the new address at once; the search after it proves that the device has
        // taken it as well.
        EXPECT_EQ(cell(dialog->model(), 0, 3), QStringLiteral("192.168.1.150"));
        search(dialog, QStringLiteral("VORRAK"), 2);
        EXPECT_EQ(cell(dialog->model(), 0, 3), QStringLiteral("192.168.1.150"));

        // A device that is gone refuses the change.
        clickRow(dialog, 1);
        // The device disappears while its row is still listed, so the change can be sent and must
        // be refused.
        ASSERT_EQ(sim().Control(QStringLiteral("netdev clear")), "ok");
        QTimer::singleShot(0, netSet, [netSet] {
            QTest::mouseClick(netSet->findChild<QToolButton*>(QStringLiteral("toolButtonOK")), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(dialog, "toolButtonNetCommonConfig"), Qt::LeftButton);
        // The failure text differs from the success text above, so a message still showing from
        // the first change cannot end this wait.
        EXPECT_TRUE(waitUntil([] { return toast() == QStringLiteral("Modify Device IP failed!"); }, kBudgetMs));
    });
    QTest::mouseClick(child<QToolButton>(page, "toolButtonAdd"), Qt::LeftButton);
}

TEST_F(DigitalChannel, ATypeThreeEntrysLocksDoNotCarryIntoTheNextAdd)
{
    put(kDigital, QStringLiteral("channels.0.enable"), QStringLiteral("1"));
    putEntry(0, 0, QStringLiteral("10.0.0.1"), 3);
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    // The five fields that an entry of kind 3 locks. The second dialog checks the same list for
    // being enabled again.
    const char* const identity[] = {"toolButtonSearch", "comboBoxDevType", "lineEditRemoteChannel", "lineEditIPAddress",
                                    "comboBoxProtocol"};
    inDialog(page, [&](CRemoteChannelDlg* dialog) {
        for (const char* name : identity)
            EXPECT_FALSE(child<QWidget>(dialog, name)->isEnabled()) << name;
        // A kind the list lacks is kept on OK.
        QTest::mouseClick(child<QToolButton>(dialog, "toolButtonOk"), Qt::LeftButton);
    });
    // The dialog for the existing entry opens by a double click on its row, in a column without a
    // check box.
    QTableView* table = page->table();
    const QPoint at = table->visualRect(page->model()->index(0, 3)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    doubleClickAt(table->viewport(), at);
    // The same dialog object is used again, so locks set for the first entry have to be taken off
    // for a new one.
    inDialog(page, [&](CRemoteChannelDlg* dialog) {
        for (const char* name : identity)
            EXPECT_TRUE(child<QWidget>(dialog, name)->isEnabled()) << name;
    });
    QTest::mouseClick(child<QToolButton>(page, "toolButtonAdd"), Qt::LeftButton);
    apply(kDigital);
    // Kind 3 is not an item of the dialog's list. A save that took the kind from the list would
    // have replaced it.
    EXPECT_EQ(object(kDigital, -1).value(entryKey(0, 0, "deviceType")).toInt(), 3);
}

TEST_F(DigitalChannel, OkRefusesFieldsThatDoNotFitAndNamesThem)
{
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    // Texts need room for an end mark, so 64 characters do not fit a field of 64 bytes, nor 131 a
    // field of 131. The length counts in bytes: the password has 32 characters, but each takes two
    // in UTF-8, which makes 64. Remote channels count from 1, so 0 is refused like a text that is
    // no number, and 70000 is above the largest port, 65535.
    const struct {
        const char* field;
        QString text;
        const char* named;
    } cases[] = {
        {"lineEditCfgName", QString(64, 'n'), "CfgName"},
        {"lineEditUserName", QString(64, 'u'), "UserName"},
        {"lineEditPassword", QString(32, QChar(0xe9)), "Password"},
        {"lineEditIPAddress", QString(131, '1'), "IPAddress"},
        {"lineEditRemoteChannel", QStringLiteral("x"), "RemoteChannel"},
        {"lineEditRemoteChannel", QStringLiteral("0"), "RemoteChannel"},
        {"lineEditPortNum", QStringLiteral("70000"), "PortNum"},
        {"lineEditPortNum", QString(), "PortNum"},
    };
    inDialog(page, [&](CRemoteChannelDlg* dialog) {
        // The address has to be acceptable, so that each case fails by its own field only.
        typeInto(dialog, "lineEditIPAddress", QStringLiteral("10.0.0.1"));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.field);
            auto* edit = child<QLineEdit>(dialog, c.field);
            const QString before = edit->text();
            // setText() skips a validator, so the value gets as far as the check on OK.
            edit->setText(c.text);
            QTest::mouseClick(child<QToolButton>(dialog, "toolButtonOk"), Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(toast().startsWith(QLatin1String(c.named))) << toast().toStdString();
            // Put back, or the next case would be refused for this field again.
            edit->setText(before);
        }
    });
    QTest::mouseClick(child<QToolButton>(page, "toolButtonAdd"), Qt::LeftButton);
    EXPECT_EQ(page->model()->rowCount(), 0);
}

TEST_F(DigitalChannel, AFailedSearchEnablesTheTableAndSaysSo)
{
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(sim().Control(QStringLiteral("config fail-read 31063")), "ok");
    inDialog(page, [&](CRemoteChannelDlg* dialog) {
        QTest::mouseClick(child<QToolButton>(dialog, "toolButtonSearch"), Qt::LeftButton);
        // The search has only been started: its failure arrives later through the event loop, so
        // both controls are still off here.
        EXPECT_FALSE(dialog->table()->isEnabled());
        EXPECT_FALSE(child<QToolButton>(dialog, "toolButtonSearch")->isEnabled());
        EXPECT_TRUE(waitUntil([&] { return dialog->table()->isEnabled(); }, kBudgetMs));
        EXPECT_TRUE(child<QToolButton>(dialog, "toolButtonSearch")->isEnabled());
        EXPECT_TRUE(toast().startsWith(QLatin1String("Search"))) << toast().toStdString();
    });
    QTest::mouseClick(child<QToolButton>(page, "toolButtonAdd"), Qt::LeftButton);
    // The simulator is started once for the whole suite, so the failure has to be switched off
    // again for the tests after this one.
    sim().Control(QStringLiteral("config fail 31063 off"));
}

TEST_F(DigitalChannel, AFailedRemoteChannelReadReachesTheDialog)
{
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(sim().Control(QStringLiteral("config fail-read 31062")), "ok");
    bool reported = false;
    // inDialog() runs the steps only after an answer has been counted, so the failed read has to
    // raise the counter too.
    inDialog(page, [&](CRemoteChannelDlg*) {
        // Kept in a variable and checked after the dialog has closed, together with the text then
        // on the screen.
        reported = waitUntil([] { return toast().startsWith(QLatin1String("Remote Channel Config")); }, kBudgetMs);
    });
    QTest::mouseClick(child<QToolButton>(page, "toolButtonAdd"), Qt::LeftButton);
    sim().Control(QStringLiteral("config fail 31062 off"));
    EXPECT_TRUE(reported) << toast().toStdString();
}

TEST_F(DigitalChannel, AHostileDeviceListIsReadWithinItsRecords)
{
    CDigitalChannelConfig* page = showDigital();
    ASSERT_NE(page, nullptr);
    const struct {
        // The count is held to the 256 records of the buffer: 300 and 1000 both give 256 rows, and
        // -1 gives none.
        int count;
        int rows;
    } cases[] = {{-1, 0}, {300, 256}, {1000, 256}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        inDialog(page, [&](CRemoteChannelDlg* dialog) {
            // The simulator refuses this read, so only the crafted list can fill the table.
            ASSERT_EQ(sim().Control(QStringLiteral("config fail-read 31063")), "ok");
            CFacadeSpy replies(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigUpdated);
            QTest::mouseClick(child<QToolButton>(dialog, "toolButtonSearch"), Qt::LeftButton);
            char* buffer = m_window->pendingReadBuffer(63);
            ASSERT_NE(buffer, nullptr);
            // The count takes the first 4 bytes; the records follow, 400 bytes each, with the name
            // in their first 64.
            putInt(buffer, 0, c.count);
            for (int i = 0; i < 256; ++i)
                std::memset(buffer + 4 + 400 * i, 'h', 64); // unterminated names
            emit CGlobalLogic::instance()->deviceConfigUpdated(device(), -1, 63, buffer, 129, 1);
            EXPECT_EQ(dialog->model()->rowCount(), c.rows);
            if (c.rows > 0) {
                EXPECT_EQ(cell(dialog->model(), 0, 1), QString(64, 'h'));
            }
            // Lets the device's own refusal arrive before the dialog closes, so it cannot disturb
            // the next case.
            EXPECT_TRUE(waitUntil([&] { return replies.count() >= 2; }, kBudgetMs));
            sim().Control(QStringLiteral("config fail 31063 off"));
        });
        QTest::mouseClick(child<QToolButton>(page, "toolButtonAdd"), Qt::LeftButton);
    }
}

TEST(RemoteNetSet, OctetsMustBeFourDecimalNumbersUpTo255)
{
    // Spaces around the address are accepted. A sign, a hex number, an empty part, or more or
    // fewer than four parts are not, nor is a number above 255.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"192.168.1.30", true}, {"0.0.0.0", true},    {"255.255.255.255", true}, {"192.168.1.300", false},
                 {"10", false},          {"", false},          {"1.2.3", false},          {"1.2.3.4.5", false},
                 {"1.2.3.-4", false},    {"1.2.3.0x4", false}, {"1..3.4", false},         {" 10.0.0.1 ", true}};
    for (const auto& c : cases) {
        CRemoteNetSetDlg::Octets octets{};
        EXPECT_EQ(CRemoteNetSetDlg::parse(QString::fromLatin1(c.text), octets), c.ok) << c.text;
    }
}

TEST(RemoteNetSet, AutoProposesAHostNumberFrom1To254)
{
    // The proposal is the host's last number plus one, and goes back to 1 where that would pass
    // 254: 253 gives 254, while 254 and 255 both give 1.
    const struct {
        int last;
        const char* proposed;
    } cases[] = {{10, "192.168.1.11"}, {253, "192.168.1.254"}, {254, "192.168.1.1"}, {255, "192.168.1.1"}};
    for (const auto& c : cases) {
        CRemoteNetSetDlg dialog;
        // Set by hand, so the result does not depend on the network of the machine the test runs
        // on.
        dialog.m_hostIp = {192, 168, 1, static_cast<unsigned char>(c.last)};
        dialog.m_hostMask = {255, 255, 255, 0};
        dialog.m_hostGateway = {192, 168, 1, 1};
        dialog.onBtnAuto();
        EXPECT_EQ(dialog.addressEdit()->text(), QLatin1String(c.proposed));
        EXPECT_EQ(dialog.maskEdit()->text(), QStringLiteral("255.255.255.0"));
        EXPECT_EQ(dialog.gatewayEdit()->text(), QStringLiteral("192.168.1.1"));
    }
}

TEST(RemoteNetSet, AnExistingEntrysChangeCarriesNothingOfAnEarlierRun)
{
    CRemoteNetSetDlg dialog;
    // A first run on a found device.
    QByteArray record(144, '\0');
    std::memcpy(record.data(), "IPC1", 4);
    std::memcpy(record.data() + 109, "00:12:34", 8);
    record[64] = 10;
    dialog.m_netCommon = record;
    dialog.m_fromRecord = true;
    // Queued before exec(), which does not return until the dialog is closed.
    QTimer::singleShot(0, &dialog, [&] { dialog.onbtnOK(); });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    // The result starts with two words of 4 bytes each, so the record is found from byte 8 on.
    EXPECT_EQ(dialog.ipSet().mid(8, 4), QByteArray("IPC1"));

    // Then the address of an existing entry.
    dialog.m_fromRecord = false;
    dialog.m_address = QStringLiteral("10.0.0.7");
    dialog.m_mask = {255, 255, 255, 0};
    dialog.m_gateway = {10, 0, 0, 1};
    dialog.m_channel = 2;
    dialog.m_deviceKind = 3;
    dialog.m_userName = QStringLiteral("admin");
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.addressEdit()->text(), QStringLiteral("10.0.0.7"));
        dialog.onbtnOK();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    const QByteArray out = dialog.ipSet();
    ASSERT_EQ(out.size(), 220);
    // Reads an int32 by copying, since a cast of the byte pointer would break the aliasing rules.
    const auto word = [&out](int at) {
        int32_t value = 0;
        std::memcpy(&value, out.constData() + at, 4);
        return value;
    };
    EXPECT_EQ(word(0), 2);
    EXPECT_EQ(word(4), 3);
    EXPECT_EQ(out.mid(8, 64), QByteArray(64, '\0')) << "no name of the earlier run";
    EXPECT_EQ(out.mid(8 + 109, 35), QByteArray(35, '\0')) << "no MAC of the earlier run";
    // Address, mask and gateway follow one another at 72, 76 and 80, four octets each in the order
    // they are written.
    EXPECT_EQ(out.mid(8 + 64, 12), QByteArray::fromHex("0a000007ffffff000a000001"));
    // The test gives no ports, so these are the dialog's own values; zeros would have come over
    // from the first run's record.
    EXPECT_EQ(word(8 + 76), 80);
    EXPECT_EQ(word(8 + 80), 34567);
    EXPECT_EQ(word(8 + 84), 8443);
    EXPECT_EQ(word(8 + 88), 34562);
    EXPECT_EQ(word(8 + 92), 10);
    // The user name follows the record at 8 + 144 = 152. The length 6 is given because the
    // constructor would otherwise stop at the zero byte, which belongs to the check.
    EXPECT_EQ(out.mid(152, 6), QByteArray("admin\0", 6));
    EXPECT_EQ(word(216), 1);
}

TEST(RemoteNetSet, BadFieldsAndLongCredentialsSendNothing)
{
    // Two cases fail by the address. The third has a good address and a user name of 32 bytes,
    // which leaves no room for an end mark.
    const struct {
        const char* address;
        const char* user;
    } cases[] = {{"192.168.1.300", "admin"}, {"10", "admin"}, {"10.0.0.1", "a-user-name-of-thirty-two-bytes!"}};
    for (const auto& c : cases) {
        CRemoteNetSetDlg dialog;
        dialog.m_userName = QString::fromLatin1(c.user);
        dialog.m_address = QString::fromLatin1(c.address);
        QTimer::singleShot(0, &dialog, [&] {
            dialog.onbtnOK();
            EXPECT_TRUE(dialog.isVisible());
            // A refused OK leaves the dialog open, so it has to be cancelled for exec() to return.
            dialog.onbtnCancel();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected) << c.address;
        // The 220 bytes are still all zero: a refused OK must not leave a half-filled result
        // behind.
        EXPECT_EQ(dialog.ipSet(), QByteArray(220, '\0'));
    }
}

} // namespace
