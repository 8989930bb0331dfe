// The storage page and its partition dialog against the simulated device's disks: what the
// table shows, each action reaching the disk it names, the refusals, results that are no
// success, and hostile counts and sizes in the block.
#include "MaintenanceFixture.h"
#include "ground/COperatorNotice.h"
#include "CFacadeSpy.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/maintenance/CDiskConfig.h"
#include "deviceconfig/maintenance/CDiskPartitionWidget.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <climits>

namespace {

// As a namespace-scope constant this is set up before main, in time for the test run. GoogleTest
// deletes the environment itself.
[[maybe_unused]] const auto* const g_storageConfigEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kDisk = 31034;

// Runs `act` on the partition dialog as soon as it opens.
void whenPartitionDialogOpens(std::function<void(CDiskPartitionWidget*)> act, int triesLeft = 3000)
{
    // The dialog blocks the click that opens it, so this has to be called before that click; the
    // timer then fires inside the dialog's own event loop. With 10 ms a try, the default gives up
    // after about 30 seconds without a word, so the caller must check that `act` ran.
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CDiskPartitionWidget*>(w);
            // A dialog that exists but is not shown yet is passed over, since `act` clicks and
            // types into it.
            if (dialog && dialog->isVisible()) {
                act(dialog);
                // Ends the polling, so `act` runs at most once for each call.
                return;
            }
        }
        if (triesLeft > 0)
            whenPartitionDialogOpens(std::move(act), triesLeft - 1);
    });
}

class StorageConfig : public MaintenanceFixture
{
protected:
    static QJsonArray disks()
    {
        // Drops the three characters in front of the JSON. Text that does not parse gives an empty
        // array instead of an error.
        return QJsonDocument::fromJson(sim().Control(QStringLiteral("disks")).mid(3).toUtf8()).array();
    }
    // Both indexes count from 0, so the table's "2-1" is partition(1, 0). A partition that does
    // not exist gives an empty object whose numbers read as 0, which looks the same as type 0 or
    // status 0.
    static QJsonObject partition(int disk, int part)
    {
        return disks().at(disk).toObject().value(QStringLiteral("partitions")).toArray().at(part).toObject();
    }
    CDiskConfig* openDisks()
    {
        // The disks belong to the device and not to a channel, so -1 is selected, the same -1 the
        // "config put" commands for this page carry.
        select(-1);
        open(26);
        auto* page = qobject_cast<CDiskConfig*>(m_window->pageOf(26));
        EXPECT_TRUE(waitLoaded(page));
        return page;
    }
    QString text(CDiskConfig* page, int row, int column) { return page->model()->index(row, column).data().toString(); }
    // Finds a row by the number shown in its first column, or returns -1. The position is looked
    // up each time, because a reload may fill the table anew.
    int rowOf(CDiskConfig* page, const QString& number)
    {
        for (int r = 0; r < page->model()->rowCount(); ++r)
            if (text(page, r, 0) == number)
                return r;
        return -1;
    }
    void clickRow(CDiskConfig* page, const QString& number)
    {
        const int row = rowOf(page, number);
        // A failed ASSERT leaves this helper only, and the test carries on with whatever was
        // selected before.
        ASSERT_GE(row, 0) << number.toStdString();
        QTableView* table = page->table();
        const QRect rect = table->visualRect(page->model()->index(row, 0));
        // The rectangle is in the viewport's coordinates, so the click goes to the viewport and
        // not to the table around it.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Clicks an action button, answers its question with Yes and waits for the table again.
    void actAndReload(CDiskConfig* page, CDiskConfig::Button button)
    {
        // Counted before the click, so that a higher number means a read caused by this action.
        const int reads = sim().Control(QStringLiteral("config reads %1").arg(kDisk)).mid(3).toInt();
        // Arranged before the click, because the question is asked while the click is still being
        // handled.
        answerNextQuestion(QStringLiteral("Yes"));
        QTest::mouseClick(page->actionButton(button), Qt::LeftButton);
        ASSERT_TRUE(waitUntil(
            [&] { return sim().Control(QStringLiteral("config reads %1").arg(kDisk)).mid(3).toInt() > reads; },
            kBudgetMs))
            << toast().toStdString();
        // The read count rises when the simulator is asked, before the page has the answer, so the
        // page's own state is awaited too.
        ASSERT_TRUE(waitUntil([&] { return !page->actionInFlight(); }, kBudgetMs));
    }
};

} // namespace

TEST_F(StorageConfig, TheTableShowsEachListedPartitionWithSizesTimesAndSums)
{
    // Index 1 is the disk shown as 2. The values sit on the edges of the formatting: 1023 stays in
    // MB while 1536 becomes 1.50GB, a month of 0 is shown as it is, and type 2 has no name.
    const QStringList puts = {
        "disks.1.partitionCount 4",           "disks.1.partitions.0.totalMb 1023", "disks.1.partitions.0.freeMb 1536",
        "disks.1.partitions.1.type 2",        "disks.1.partitions.1.totalMb 1536", "disks.1.partitions.1.freeMb 0",
        "disks.1.partitions.1.start.month 0", "disks.1.partitions.2.type 7",       "disks.1.partitions.2.totalMb 5000",
        "disks.1.partitions.3.type 1",        "disks.1.partitions.3.status 1",     "disks.1.partitions.3.totalMb 0"};
    for (const QString& put : puts)
        ASSERT_EQ(sim().Control(QStringLiteral("config put %1 -1 %2").arg(kDisk).arg(put)), "ok");
    CDiskConfig* page = openDisks();
    const struct {
        const char* number;
        const char* type;
        const char* status;
        const char* total;
        const char* free;
        const char* start;
        const char* end;
    } rows[] = {
        {"All", "--", "", "1026.50GB", "488.50GB", "", ""},
        {"1-1", "Read/Write", "Normal", "924.00GB", "462.00GB", "2026-03-01 00:00:00", "2026-03-14 12:30:45"},
        {"1-2", "Snapshot", "Normal", "100.00GB", "25.00GB", "2026-03-01 00:00:00", "2026-03-14 12:30:45"},
        {"2-1", "Read/Write", "Normal", "1023MB", "1.50GB", "2026-03-01 00:00:00", "2026-03-14 12:30:45"},
        {"2-2", "Unknown", "Normal", "1.50GB", "0MB", "2026-00-01 00:00:00", "2026-03-14 12:30:45"},
        {"2-4", "Read Only", "Error", "0MB", "0MB", "0000-00-00 00:00:00", "0000-00-00 00:00:00"},
    };
    // One summary row and five partitions. 2-3 is not listed and its 5000 MB are not in the sum:
    // 924 GB + 100 GB + 1023 MB + 1536 MB gives 1026.50GB. 2-4 still keeps the number of its place
    // on the disk.
    ASSERT_EQ(page->model()->rowCount(), 6);
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(rows[r].number);
        const char* const expected[] = {rows[r].number, rows[r].type,  rows[r].status, rows[r].total,
                                        rows[r].free,   rows[r].start, rows[r].end};
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(text(page, r, c), QString::fromLatin1(expected[c])) << c;
    }
    // The summary row selects nothing: every action then asks for a storage.
    clickRow(page, QStringLiteral("All"));
    QTest::mouseClick(page->actionButton(CDiskConfig::FormatDisk), Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("Please select a storage!"));
}

TEST_F(StorageConfig, EachTypeButtonSetsTheSelectedPartitionsType)
{
    CDiskConfig* page = openDisks();
    // The types run through 1, 3 and 4 and end at 0, so each round is a change from the one
    // before.
    const struct {
        CDiskConfig::Button button;
        int type;
        const char* shown;
    } cases[] = {{CDiskConfig::ReadOnlyDisk, 1, "Read Only"},
                 {CDiskConfig::RedundantDisk, 3, "Redundant"},
                 {CDiskConfig::SnapshotDisk, 4, "Snapshot"},
                 {CDiskConfig::RWDisk, 0, "Read/Write"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        clickRow(page, QStringLiteral("2-1"));
        actAndReload(page, c.button);
        EXPECT_EQ(partition(1, 0).value(QStringLiteral("type")).toInt(), c.type);
        // The type is checked on the device above and in the table here, so a reload that showed
        // old data would be noticed.
        EXPECT_EQ(text(page, rowOf(page, QStringLiteral("2-1")), 1), QString::fromLatin1(c.shown));
        // The first disk has to keep its type, which shows that the action went to the selected
        // disk and not simply to the first one.
        EXPECT_EQ(partition(0, 0).value(QStringLiteral("type")).toInt(), 0);
    }
    ASSERT_EQ(sim().Control(QStringLiteral("disk error 0 1")), "ok");
    // Opens the page again so that it reads the error just set; the table from before does not
    // know of it.
    page = openDisks();
    clickRow(page, QStringLiteral("1-2"));
    actAndReload(page, CDiskConfig::RecoverDisk);
    EXPECT_EQ(partition(0, 1).value(QStringLiteral("status")).toInt(), 0);
}

TEST_F(StorageConfig, FormatAndSplitAreTakenAndRebootTheDevice)
{
    // What the page showed for each result, taken as the page is done with it (the reboot's own
    // result follows soon after).
    QStringList shown;
    // The context of both connections, so they end with this test and not with the notice object,
    // which is shared and lives on.
    QObject listener;
    QObject::connect(m_window, &CDeviceConfigWidget::updateSaveOpertionStorageInfoResult, &listener,
                     [&shown] { shown.append(toast()); });
    QStringList noticed; // the notices the ground raises: the reboot's result
    QObject::connect(COperatorNotice::instance(), &COperatorNotice::message, &listener,
                     [&noticed](const QString& text) { noticed.append(text); });
    CDiskConfig* page = openDisks();
    clickRow(page, QStringLiteral("1-1"));
    QString question;
    // The text of the question is written to `question` while the click below is handled, so it
    // can be checked as soon as the click returns.
    answerNextQuestion(QStringLiteral("Yes"), nullptr, &question);
    QTest::mouseClick(page->actionButton(CDiskConfig::FormatDisk), Qt::LeftButton);
    // The question names the buttons it shows.
    EXPECT_TRUE(question.contains(QStringLiteral("Click Yes to Continue, Click No to Suspend")))
        << question.toStdString();
    EXPECT_TRUE(waitUntil([&] { return shown == QStringList{QStringLiteral("Format has finished!")}; }, kBudgetMs));
    ASSERT_TRUE(waitUntil([&] { return history().contains(QStringLiteral("reboot")); }, kBudgetMs));
    // The reboot's result follows the format's in one notice, or the operator never reads that
    // the format finished.
    EXPECT_TRUE(
        waitUntil([&] { return noticed == QStringList{QStringLiteral("Format has finished!,Reboot device success")}; },
                  kBudgetMs))
        << noticed.join('|').toStdString();
    // What a format leaves on the device: all space free again and no end time.
    EXPECT_EQ(partition(0, 0).value(QStringLiteral("freeMb")), partition(0, 0).value(QStringLiteral("totalMb")));
    EXPECT_EQ(partition(0, 0).value(QStringLiteral("end")).toString(), QStringLiteral("0000-00-00 00:00:00"));
    ASSERT_TRUE(waitUntil([&] { return !page->actionInFlight(); }, kBudgetMs));

    // A typed split of disk 2 (946176 + 102400 MB).
    ASSERT_TRUE(waitReconnected());
    // The reboot cuts the connection, so the device has to be back before it is selected and its
    // disks are read again.
    select(-1);
    page = openDisks();
    clickRow(page, QStringLiteral("2-2"));
    // Stays false if the dialog never opened, which the helper does not report itself.
    bool filled = false;
    whenPartitionDialogOpens([&](CDiskPartitionWidget* dialog) {
        filled = dialog->recordField()->text() == QLatin1String("946176")
            && dialog->pictureField()->text() == QLatin1String("102400");
        // The fields come filled with the present sizes, so the old number is selected to be
        // replaced by the typed one.
        dialog->recordField()->selectAll();
        QTest::keyClicks(dialog->recordField(), QStringLiteral("1000000"));
        // OK asks a question of its own, so the answer is arranged once more from within the
        // dialog.
        answerNextQuestion(QStringLiteral("Yes"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    // Returns only after the dialog has closed, which is why `filled` can be checked on the next
    // line.
    QTest::mouseClick(page->actionButton(CDiskConfig::PartitionDisk), Qt::LeftButton);
    EXPECT_TRUE(filled);
    // value(1) gives an empty string while there is no second result, so the wait can poll it from
    // the start.
    EXPECT_TRUE(
        waitUntil([&] { return shown.value(1) == QLatin1String("Partition success,Need to reboot!"); }, kBudgetMs));
    ASSERT_TRUE(waitUntil([&] { return history().contains(QStringLiteral("reboot")); }, kBudgetMs));
    EXPECT_EQ(partition(1, 0).value(QStringLiteral("totalMb")).toInt(), 1000000);
    // The rest of the disk: 946176 + 102400 = 1048576 MB, less the typed 1000000, leaves 48576.
    EXPECT_EQ(partition(1, 1).value(QStringLiteral("totalMb")).toInt(), 48576);
    EXPECT_EQ(partition(1, 1).value(QStringLiteral("type")).toInt(), 4);
}

TEST_F(StorageConfig, RefusalsAndFailuresSendOrReloadNothing)
{
    // A read-only partition anywhere on the disk keeps it whole.
    ASSERT_EQ(sim().Control(QStringLiteral("config put %1 -1 disks.0.partitions.1.type 1").arg(kDisk)), "ok");
    CDiskConfig* page = openDisks();
    // Selects the first partition although the second is the read-only one, so the refusal has to
    // look at the whole disk.
    clickRow(page, QStringLiteral("1-1"));
    QTest::mouseClick(page->actionButton(CDiskConfig::PartitionDisk), Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("Just read the disk can not be partitioned"));
    EXPECT_EQ(writes(kDisk), 0);

    // A failure the library cannot name arrives as 0: a failure, and no reload.
    ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 -77777").arg(kDisk)), "ok");
    // Counts the page's requests to read the table again; a failed action must make none.
    QSignalSpy reloads(page, &CDiskConfig::getConfigByRefush);
    clickRow(page, QStringLiteral("1-1"));
    answerNextQuestion(QStringLiteral("Yes"));
    QTest::mouseClick(page->actionButton(CDiskConfig::RWDisk), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !page->actionInFlight(); }, kBudgetMs));
    EXPECT_EQ(toast(), QStringLiteral("Save config failed!"));
    // A failure has to give the buttons back, or the operator could not try again.
    EXPECT_TRUE(page->actionButton(CDiskConfig::RWDisk)->isEnabled());
    EXPECT_EQ(reloads.count(), 0);
    ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 off").arg(kDisk)), "ok");

    // While an action is out, its buttons wait: a second click sends nothing.
    page = openDisks();
    // Holds back the answer, so the first action is still out when the second button is clicked.
    ASSERT_EQ(sim().Control(QStringLiteral("slow 400")), "ok");
    clickRow(page, QStringLiteral("2-1"));
    answerNextQuestion(QStringLiteral("Yes"));
    QTest::mouseClick(page->actionButton(CDiskConfig::RedundantDisk), Qt::LeftButton);
    EXPECT_TRUE(page->actionInFlight());
    EXPECT_FALSE(page->actionButton(CDiskConfig::ReadOnlyDisk)->isEnabled());
    QTest::mouseClick(page->actionButton(CDiskConfig::ReadOnlyDisk), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !page->actionInFlight(); }, kBudgetMs));
    // Exactly one write: the Redundant action. Neither the refused partitioning, nor the failed
    // attempt, nor the click on the disabled button adds to the count.
    EXPECT_EQ(writes(kDisk), 1);
    EXPECT_EQ(partition(1, 0).value(QStringLiteral("type")).toInt(), 3);
}

// The device drops while a format is out: the page goes back to the main panel, and the operator
// is told that the format did not happen, not left to guess.
TEST_F(StorageConfig, AFormatWhoseDeviceDropsIsToldAsFailed)
{
    CDiskConfig* page = openDisks();
    // Long enough that the format is still unanswered when the connection drops.
    ASSERT_EQ(sim().Control(QStringLiteral("slow 3000")), "ok");
    clickRow(page, QStringLiteral("1-1"));
    answerNextQuestion(QStringLiteral("Yes"));
    QTest::mouseClick(page->actionButton(CDiskConfig::FormatDisk), Qt::LeftButton);
    ASSERT_TRUE(page->actionInFlight());
    // Clears any earlier text, so that the wait below can only be met by a message that comes
    // after the drop.
    if (FancyMessageBox* box = FancyMessageBox::instance())
        box->setText(QString());
    ASSERT_EQ(sim().Control(QStringLiteral("drop")), "ok");
    EXPECT_TRUE(waitUntil([&] { return toast() == QLatin1String("Save config failed!"); }, kBudgetMs))
        << toast().toStdString();
    EXPECT_FALSE(page->actionInFlight());
    ASSERT_EQ(sim().Control(QStringLiteral("slow 0")), "ok");
    EXPECT_TRUE(waitReconnected());
    // A finished format is followed by a reboot, so a reboot in the history would mean that the
    // failed one had been taken for a success.
    EXPECT_FALSE(history().contains(QStringLiteral("reboot")));
}

TEST_F(StorageConfig, HostileCountsAndSizesStayWithinTheBlock)
{
    CDiskConfig* page = openDisks();
    // Makes the simulator's own answers fail, so they cannot replace the block this test writes by
    // hand.
    ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 -10005").arg(kDisk)), "ok");
    CFacadeSpy facade(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigUpdated);
    const struct {
        const char* name;
        // The counts the block claims and the size given to each partition. There is room for 16
        // disks of 4 partitions, so no claim may lead to more than 64 partition rows.
        int disks, partitions, size;
        int rows;
        // The sum over the listed partitions: 64 * 1000 MB is 62.50GB. With the largest size it is
        // 64 * 2147483647 MB, or 134217727.94GB, a sum that does not fit in 32 bits.
        const char* total;
    } cases[] = {
        {"17 disks", 17, 4, 1000, 1 + 16 * 4, "62.50GB"},
        {"1000 disks and partitions", 1000, 1000, 1000, 1 + 16 * 4, "62.50GB"},
        {"negative counts", -1, -1, 1000, 1, "0MB"},
        {"the largest sizes", 16, 4, INT32_MAX, 1 + 16 * 4, "134217727.94GB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int replies = facade.count();
        // Hiding and showing the page makes it ask for its disks again, which gives the buffer
        // fetched below.
        page->hide();
        page->show();
        char* buffer = m_window->pendingReadBuffer(34);
        ASSERT_NE(buffer, nullptr);
        CBlockFields f(buffer, 10408);
        f.setByte(1, 1);
        f.setInt32(CFG_OFFSET(Storage, diskCount), c.disks);
        // All 16 disks are filled whatever the count claims, so a reader that goes by the count
        // alone would run past the end of the list.
        for (int d = 0; d < 16; ++d) {
            const int disk = CFG_OFFSET(Storage, disks) + d * static_cast<int>(sizeof(cfg::Disk));
            f.setInt32(disk + CFG_OFFSET(Disk, partitionCount), c.partitions);
            for (int q = 0; q < 4; ++q) {
                const int at = disk + CFG_OFFSET(Disk, partitions) + q * static_cast<int>(sizeof(cfg::DiskPartition));
                f.setInt32(at + CFG_OFFSET(DiskPartition, totalMb), c.size);
                f.setInt32(at + CFG_OFFSET(DiskPartition, freeMb), c.size);
            }
        }
        // Stands in for the device's answer with the page's own pending buffer. The page has
        // handled it when emit returns, so the table is checked without a wait.
        emit CGlobalLogic::instance()->deviceConfigUpdated(device(), -1, 34, buffer, 10408, 1);
        ASSERT_TRUE(page->isEnabled());
        EXPECT_EQ(page->model()->rowCount(), c.rows);
        EXPECT_EQ(text(page, 0, 3), QString::fromLatin1(c.total));
        // Two signals belong to a round: the one emitted here and the simulator's failed answer to
        // the same read. Waiting for both keeps the late one out of the next round.
        ASSERT_TRUE(waitUntil([&] { return facade.count() >= replies + 2; }, kBudgetMs));
    }
}

TEST(DiskPartitionDialog, FieldsKeepTheTotalAndOkRefusesPartitionsBelowOneGigabyte)
{
    const struct {
        const char* name;
        // The field typed into. The other one must end up with the rest of the 10240, so 4000
        // typed as record leaves 6240 for the picture.
        const char* field; // "record" or "picture"
        const char* typed;
        const char* record; // the fields afterwards
        const char* picture;
        // A partition needs at least 1024 MB: 1024 and 9216 are accepted, while 10240 and 0 are
        // refused for the empty side.
        const char* refusal; // of OK, or null when it accepts
    } cases[] = {
        {"a split", "record", "4000", "4000", "6240", nullptr},
        {"more than the total", "record", "20000", "10240", "0", "Snap partition size can not be less than 1G"},
        {"a negative picture", "picture", "-5", "10240", "0", "Snap partition size can not be less than 1G"},
        {"an empty record", "record", "", "", "10240", "Record partition size can not be less than 1G"},
        {"not a number", "record", "abc", "abc", "10240", "Record partition size can not be less than 1G"},
        {"the smallest record partition", "record", "1024", "1024", "9216", nullptr},
        {"a number too long for an int", "picture", "99999999999", "0", "10240",
         "Record partition size can not be less than 1G"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDiskPartitionWidget dialog;
        // The sizes are set before show(), after which both fields must already display them.
        dialog.m_recPartitionSize = 8192;
        dialog.m_picPartitionSize = 2048;
        dialog.m_totalSize = 10240;
        dialog.show();
        EXPECT_EQ(dialog.recordField()->text(), QStringLiteral("8192"));
        EXPECT_EQ(dialog.pictureField()->text(), QStringLiteral("2048"));
        // Made a QByteArray so that the text is compared; two char pointers would be compared by
        // address.
        QLineEdit* field = QByteArray(c.field) == "record" ? dialog.recordField() : dialog.pictureField();
        field->selectAll();
        // Empties the field by a key press even when the case types nothing, since keyClicks with
        // an empty text sends no key.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.recordField()->text(), QString::fromLatin1(c.record));
        EXPECT_EQ(dialog.pictureField()->text(), QString::fromLatin1(c.picture));
        // The two sizes must add up to the total even where the field holds text that is no
        // number, such as "abc" beside 10240.
        EXPECT_EQ(dialog.m_recPartitionSize + dialog.m_picPartitionSize, 10240);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        if (c.refusal) {
            // A refused OK leaves the dialog open, so the operator can correct the sizes.
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(FancyMessageBox::instance()->text(), QString::fromLatin1(c.refusal));
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
    // Too small a disk is never accepted; Cancel ends it.
    CDiskPartitionWidget small;
    // No split of 2000 MB can pass, because two partitions of at least 1024 MB need 2048.
    small.m_recPartitionSize = 1500;
    small.m_picPartitionSize = 500;
    small.m_totalSize = 2000;
    small.show();
    QTest::mouseClick(small.okButton(), Qt::LeftButton);
    EXPECT_TRUE(small.isVisible());
    QTest::mouseClick(small.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(small.result(), QDialog::Rejected);
}
