// The file list over the real library (no device answers): what a row shows, which buttons it
// gets, the toasts of failed searches, and that "a download runs" follows the jobs, not the
// rows, so clearing the list or another device's report cannot leave the list locked or wrong.
#include "../ground/FacadeTestSupport.h"
#include "PlaybackTestSupport.h"

#include "ground/COperatorNotice.h"
#include "playback/CDownloadByTimeDialog.h"
#include "playback/CDownloadByTimeFinishedDialog.h"
#include "playback/CPlaybackRecordList.h"
#include "widgets/CMessageBox.h"
#include "widgets/DesktopSeams.h"
#include "widgets/ItemRoles.h"
#include "DoubleClick.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the record list through its slots and through mouse clicks, then reads back the model's
// item data, the row buttons' tooltips, and the toasts or operator notices. A click on a file
// button starts a job, position reports move it on, and position 1000 or an end report of -2
// finishes it, while isBusy() tells whether one runs. The facade is shared by the tests, so
// devices added here are removed again. The environment is registered during static
// initialisation, ahead of the test run, and googletest owns and deletes it.
[[maybe_unused]] const auto* const g_playbackRecordListEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

const QDateTime kRecordListBegin(QDate(2026, 3, 14), QTime(10, 0));
// Why a download ended, as the library reports it with the end (-2) of a download.
constexpr int kEndStopped = 0;
constexpr int kEndRefused = 1;
constexpr int kEndCut = 2;
constexpr int kEndNoFile = 3;
constexpr int kEndNoRoom = 4;

// Gives each test its own visible list, set to source 1 (recordings on a device) and with no toast
// left over. Tests about local recordings switch to source 0 themselves.
class RecordList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_list.resize(900, 300);
        m_list.show();
        // The tests click on the list's widgets, so the window has to be on screen before the
        // first one does.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_list));
        m_list.onGetRecordSource(1);
        clearToast();
    }
    void add(const Pelk_RecordInfo& record, int result = 0)
    {
        // Device and channel are passed beside the record as well as inside it; taking both from
        // the record keeps them in agreement.
        m_list.onRecordSearched(record.deviceId, record.channel, record, result);
    }
    // Reads the row's first item, where the download states are kept. The two state roles count
    // differently: FileDownloadState is -1 when idle, 1 while running and 0 when finished,
    // TimeDownloadState is 0, 1 and 2 for the same stages.
    int role(int row, int role) const { return m_list.model()->item(row, 0)->data(role).toInt(); }

    CPlaybackRecordList m_list{CGlobalLogic::instance(), *CModelManager::instance()->trees(), 256};
};

TEST(RecordListText, LengthShowsWholeUnitsAndTheSize)
{
    // Lengths are cut down to the largest whole unit: 7199 s / 3600 gives 1 hour and the other 59
    // minutes are dropped. A size of 0 is left out but its separating space stays. The larger size
    // unit starts above the limit, not at it: 1024 stays in KB, while 1025 / 1024 shows as 1.0MB.
    struct Case {
        qint64 seconds;
        qint64 kb;
        const char* text;
    } cases[] = {{7199, 0, "1Hours "},
                 {59, 1024, "59Seconds 1024KB"},
                 {60, 1025, "1Minutes 1.0MB"},
                 {3600, 1048577, "1Hours 1.0GB"},
                 {0, 1, "0Seconds 1KB"}};
    for (const Case& c : cases)
        EXPECT_EQ(CPlaybackRecordList::lengthText(c.seconds, c.kb), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(RecordListText, TimeDownloadStagesDivideTheRequestedShare)
{
    const qint64 day = 86400;
    // The position counts thousandths and the expected stages are 1000 / 16 = 62.5 wide, rounded
    // up: 62 is stage 1, 63 is stage 2, and 125 / 62.5 = 2 is still stage 2. When half of the
    // record is requested, 400 counts as 400 * 100 / 50 = 800, and 800 / 62.5 = 12.8 gives stage
    // 13. A record length of 0 or below must not break the division and shows the last stage. The
    // 30 day case uses lengths of 2,592,000 s, large enough for products with the position and the
    // stage count to leave 32 bits.
    struct Case {
        qint64 pos, requested, record;
        int stage; // 0: the finished flag
    } cases[] = {
        {0, 100, 100, 1},    {62, 100, 100, 1},   {63, 100, 100, 2}, {125, 100, 100, 2}, {938, 100, 100, 16},
        {999, 100, 100, 16}, {1000, 100, 100, 0}, {500, 100, 0, 16}, {500, 100, -5, 16}, {500, 30 * day, 30 * day, 8},
        {400, 50, 100, 13}};
    for (const Case& c : cases) {
        const QString expected =
            c.stage ? QStringLiteral("/icons/TimeDownload%1.png").arg(c.stage) : QStringLiteral("/icons/flag.png");
        EXPECT_EQ(CPlaybackRecordList::stageIcon(c.pos, c.requested, c.record), expected) << c.pos << " " << c.record;
    }
}

TEST_F(RecordList, RowsShowTheRecordAndTheButtonsItsSourceAllows)
{
    add(deviceRecord(91, 0, kRecordListBegin, kRecordListBegin.addSecs(59), "a.h264", 3, 1024));
    add(deviceRecord(91, 0, kRecordListBegin, kRecordListBegin.addSecs(60), "b.h264", 9, 0));
    // The source is switched before the local rows are added. The two device rows above are
    // already in the list and keep their download buttons.
    m_list.onGetRecordSource(0);
    Pelk_RecordInfo local = deviceRecord(91, 0, kRecordListBegin, kRecordListBegin.addSecs(5), "/rec/c.h264", 4);
    local.source = 0;
    add(local);
    // The same local file with type 2 instead of 4: the type alone decides that this row gets no
    // "Go to File" button.
    local.recordType = 2;
    add(local);
    QStandardItemModel* model = m_list.model();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->item(0, 3)->text(), QStringLiteral("2026-03-14,10:00:00"));
    EXPECT_EQ(model->item(0, 5)->text(), QStringLiteral("59Seconds 1024KB"));
    EXPECT_EQ(model->item(1, 2)->text(), QStringLiteral("9")) << "a type without a name shows its number";
    EXPECT_EQ(m_list.fileButton(0)->toolTip(), QStringLiteral("Download"));
    EXPECT_EQ(m_list.timeButton(0)->toolTip(), QStringLiteral("Time Download"));
    EXPECT_EQ(m_list.timeButton(1), nullptr) << "no size, no time download";
    EXPECT_EQ(m_list.fileButton(2)->toolTip(), QStringLiteral("Go to File"));
    EXPECT_EQ(m_list.fileButton(3), nullptr);
    // Times read back stay 64-bit.
    Pelk_RecordInfo late =
        deviceRecord(91, 1, QDateTime(QDate(2107, 1, 1), QTime(0, 0)), QDateTime(QDate(2107, 1, 1), QTime(1, 0)));
    // The year 2107 lies beyond 2^32 seconds since 1970, which run out in February 2106, so even
    // an unsigned 32-bit field on the way would wrap.
    add(late);
    EXPECT_EQ(m_list.recordOfRow(4).beginTime, late.beginTime);
}

TEST_F(RecordList, FailedSearchesSayWhy)
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    // A registered device is needed because the toast for -1 is built from its name. Channel 0 is
    // shown as channel 1.
    const int gate = facade->addDevice(0, 0, QStringLiteral("192.0.2.77"), 34567, QString(), QStringLiteral("admin"),
                                       QStringLiteral("admin"), QStringLiteral("Gate"), 0, true);
    ASSERT_GT(gate, 0);
    // -1 names the device and channel, -25 has a fixed text of its own, and -3 stands for the
    // codes that fall back to the library's error text.
    struct Case {
        int result;
        QString text;
    } cases[] = {{-1, QStringLiteral("Gatechannel:1no record file")},
                 {-25, QStringLiteral("Function does not support")},
                 {-3, CGlobalLogic::getErrorText(-3)}};
    for (const Case& c : cases) {
        clearToast();
        m_list.onRecordSearched(gate, 0, Pelk_RecordInfo(), c.result);
        EXPECT_EQ(toastText(), c.text) << c.result;
    }
    // A failed search brings an empty record along, which must not turn into a row.
    EXPECT_EQ(m_list.model()->rowCount(), 0);
    facade->removeDevice(gate);
}

TEST_F(RecordList, ClearingTheListMidDownloadStillFreesItWhenTheJobEnds)
{
    add(deviceRecord(92, 0, kRecordListBegin, kRecordListBegin.addSecs(600), "one.h264"));
    add(deviceRecord(92, 0, kRecordListBegin.addSecs(600), kRecordListBegin.addSecs(1200), "two.h264"));
    QTest::mouseClick(m_list.fileButton(0), Qt::LeftButton);
    ASSERT_TRUE(m_list.isBusy());
    EXPECT_EQ(role(0, ItemRole::FileDownloadState), 1);
    EXPECT_EQ(m_list.fileButton(0)->toolTip(), QStringLiteral("Cancel Download"));
    // While the first file is being fetched, a click on another row starts nothing and only raises
    // the toast.
    QTest::mouseClick(m_list.fileButton(1), Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("the record is downloading, please wait a moment"));
    // The slot answers through its bool reference, so the variable starts as false and the true
    // has to come from the list.
    bool downloading = false;
    m_list.onIsDownloading(downloading);
    EXPECT_TRUE(downloading);

    // The row is gone before its end report arrives. The report must still find the job by device,
    // channel and name, or the list would stay busy for good and refuse later downloads.
    m_list.onClearRecordList();
    m_list.onUpdateDownloadFileState(92, 0, "one.h264", -2);
    EXPECT_FALSE(m_list.isBusy());
    // The same record again, so a job left behind under the same device, channel and name would
    // show up as a refused start.
    add(deviceRecord(92, 0, kRecordListBegin, kRecordListBegin.addSecs(600), "one.h264"));
    QTest::mouseClick(m_list.fileButton(0), Qt::LeftButton);
    EXPECT_TRUE(m_list.isBusy()) << "a new download starts";
    m_list.onUpdateDownloadFileState(92, 0, "one.h264", -2);
}

TEST_F(RecordList, ReportsMatchDeviceAndChannelNotOnlyTheName)
{
    // Both rows carry the same file name and channel and differ only in the device.
    add(deviceRecord(93, 0, kRecordListBegin, kRecordListBegin.addSecs(600), "same.h264"));
    add(deviceRecord(94, 0, kRecordListBegin, kRecordListBegin.addSecs(600), "same.h264"));
    QTest::mouseClick(m_list.fileButton(0), Qt::LeftButton);
    ASSERT_EQ(role(0, ItemRole::FileDownloadState), 1);
    // An end and a half-way position for device 94 while device 93 is downloading: matching by
    // name alone would free or move row 0.
    m_list.onUpdateDownloadFileState(94, 0, "same.h264", -2);
    m_list.onUpdateDownloadFilesPos(94, 0, 5, "same.h264", "/tmp/other", 500);
    EXPECT_EQ(role(0, ItemRole::FileDownloadState), 1);
    EXPECT_TRUE(m_list.isBusy());
    // Position 1000 finishes the download by itself: without any end report the row turns to "Go
    // to File" and the list is free again.
    m_list.onUpdateDownloadFilesPos(93, 0, 5, "same.h264", "/tmp/same.h264", 1000);
    EXPECT_EQ(role(0, ItemRole::FileDownloadState), 0);
    // The progress is also held by the item in the length column, not just by the row's first
    // item.
    EXPECT_EQ(m_list.model()->item(0, 5)->data(ItemRole::DownloadProgress).toInt(), 1000);
    EXPECT_EQ(m_list.fileButton(0)->toolTip(), QStringLiteral("Go to File"));
    EXPECT_FALSE(m_list.isBusy());
    // Reports for a cleared list, for unknown rows and out of range change nothing.
    m_list.onClearRecordList();
    m_list.onUpdateDownloadFilesPos(93, 0, 5, "same.h264", "/tmp/x", 123456);
    m_list.onDownloadByTimePosChanged(93, 0, 5, QStringLiteral("x"), QStringLiteral("same.h264"), -7);
    m_list.onDownloadByTimeState(93, 0, QStringLiteral("same.h264"), -1);
    m_list.onOpenFile(3);
    m_list.onTimeDownloadBtnClicked(-1);
    EXPECT_FALSE(m_list.isBusy());
}

TEST_F(RecordList, ATimeDownloadTheLibraryRefusesGivesTheRowBack)
{
    // No device 95 exists: the library refuses the request at once.
    add(deviceRecord(95, 1, kRecordListBegin, kRecordListBegin.addSecs(600), "span.h264"));
    // The click below opens the dialog and does not return until it is closed, so the answer has
    // to be prepared first. By the time the click returns the request has been refused, and the
    // checks need no waiting.
    whenModal<CDownloadByTimeDialog>(
        [](CDownloadByTimeDialog* dialog) { QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton); });
    QTest::mouseClick(m_list.timeButton(0), Qt::LeftButton);
    EXPECT_EQ(role(0, ItemRole::TimeDownloadState), 0);
    EXPECT_FALSE(m_list.isBusy());
    EXPECT_EQ(toastText(), CGlobalLogic::getErrorText(PELK_ERR_NO_SUCH_ENTRY));
}

TEST_F(RecordList, PlayingARowEmitsItsRecord)
{
    // The record type picks the signal: type 2 is emitted as playAlarmRecord, type 3 as
    // playRecords with a list of records.
    add(deviceRecord(96, 0, kRecordListBegin, kRecordListBegin.addSecs(60), "motion.h264", 2));
    add(deviceRecord(96, 0, kRecordListBegin, kRecordListBegin.addSecs(60), "plain.h264", 3));
    QSignalSpy alarm(&m_list, &CPlaybackRecordList::playAlarmRecord);
    QSignalSpy files(&m_list, &CPlaybackRecordList::playRecords);
    QSignalSpy stopped(&m_list, &CPlaybackRecordList::playbackStoped);
    // With no row selected, playing shows a toast and also emits playbackStoped, so a listener is
    // not left waiting for a playback.
    m_list.onPlayRecord(0);
    EXPECT_EQ(toastText(), QStringLiteral("Please select a record file!"));
    EXPECT_EQ(stopped.size(), 1);
    QTableView* view = m_list.view();
    for (int row = 0; row < 2; ++row) {
        const QRect cell = view->visualRect(m_list.model()->index(row, 1));
        // The plain click selects the row, then the double click plays it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        doubleClickAt(view->viewport(), cell.center());
    }
    ASSERT_EQ(alarm.size(), 1);
    ASSERT_EQ(files.size(), 1);
    EXPECT_STREQ(files[0][0].value<QList<Pelk_RecordInfo>>().at(0).fileName, "plain.h264");
    // Row 1 was clicked last and is still selected, so the play button's slot now plays the plain
    // file again and the second signal is of the same kind.
    m_list.onPlayRecord(0);
    EXPECT_EQ(files.size(), 2);
}

TEST_F(RecordList, CancellingADownloadAsksAndOnlyTheLibrarysStopEndsIt)
{
    // The download's reports come from the test: the library answers a start on device 97, which
    // it does not know, with a failure of its own, and this is about a download that runs.
    QObject::disconnect(CGlobalLogic::instance(), &CGlobalLogic::updateDownloadFileState, &m_list, nullptr);
    add(deviceRecord(97, 0, kRecordListBegin, kRecordListBegin.addSecs(600), "long.h264"));
    QTest::mouseClick(m_list.fileButton(0), Qt::LeftButton);
    ASSERT_EQ(role(0, ItemRole::FileDownloadState), 1);
    // The row is brought to the middle of its progress, so that the fall back to 0 after the stop
    // can be seen.
    m_list.onUpdateDownloadFilesPos(97, 0, 5, "long.h264", "/tmp/long.h264", 500);
    ASSERT_EQ(role(0, ItemRole::DownloadProgress), 500);

    // Escape answers the question with no: the job goes on and the row keeps its state.
    whenModal<CMessageBox>([](CMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    QTest::mouseClick(m_list.fileButton(0), Qt::LeftButton);
    EXPECT_EQ(role(0, ItemRole::FileDownloadState), 1);
    EXPECT_TRUE(m_list.isBusy());

    // The Yes button is found by its text among the buttons of the box's panel.
    whenModal<CMessageBox>([](CMessageBox* box) {
        for (QPushButton* button : box->panel()->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Yes"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    QTest::mouseClick(m_list.fileButton(0), Qt::LeftButton);
    EXPECT_EQ(role(0, ItemRole::FileDownloadState), 1) << "the row waits for the library's report";
    // Confirming merely asks the library to stop. The row returns to idle when the end report of
    // -2 comes in, so a new download cannot start while the old one is still winding down.
    m_list.onUpdateDownloadFileState(97, 0, "long.h264", -2);
    EXPECT_EQ(role(0, ItemRole::FileDownloadState), -1);
    EXPECT_EQ(role(0, ItemRole::DownloadProgress), 0);
    EXPECT_EQ(m_list.fileButton(0)->toolTip(), QStringLiteral("Download"));
    EXPECT_FALSE(m_list.isBusy());
}

// The library's end report of a download that could not start or broke off: the operator reads
// what happened and what was kept (or which folder gave no file), the row can be downloaded
// again, and a time download's button leaves the stage it had reached.
TEST_F(RecordList, ADownloadThatCouldNotStartOrBrokeOffSaysWhatHappened)
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    const int gate = facade->addDevice(0, 0, QStringLiteral("192.0.2.78"), 34567, QString(), QStringLiteral("admin"),
                                       QStringLiteral("admin"), QStringLiteral("Gate"), 0, true);
    ASSERT_GT(gate, 0);
    // The device is never reached: the test raises the reports the library would.
    add(deviceRecord(gate, 1, kRecordListBegin, kRecordListBegin.addSecs(600), "whole.h264"));
    // The event below carries the addresses of these bytes as integers, so both arrays have to
    // outlive the calls in the loop.
    const QByteArray name("whole.h264");
    // Notices about a kept part show just the file name; the one about a full disk takes the
    // folder from this path too. Without a kept part the folder comes from the facade's download
    // path.
    const QByteArray partial("/downloads/Gate_2_2026314100000.partial.h264");
    // A null p2 means that no path came with the report, and an empty notice means that the
    // operator must not be told anything.
    struct Case {
        const char* what;
        bool byTime;
        int reason;
        const char* p2; // the part kept, or the folder that gave no file
        QString notice;
    } cases[] = {
        {"refused by file", false, kEndRefused, nullptr,
         QStringLiteral("Gate channel 2: the device refused the download, nothing was downloaded.")},
        {"refused by time", true, kEndRefused, nullptr,
         QStringLiteral("Gate channel 2: the device refused the download, nothing was downloaded.")},
        {"broke off, part kept", true, kEndCut, partial.constData(),
         QStringLiteral("Gate channel 2: the download broke off before its end, the part received is kept as "
                        "Gate_2_2026314100000.partial.h264.")},
        {"broke off, nothing kept", false, kEndCut, nullptr,
         QStringLiteral("Gate channel 2: the download broke off before its end, nothing was kept.")},
        // The disk of the download folder filled: the operator frees it rather than blames the device.
        {"no room, part kept", true, kEndNoRoom, partial.constData(),
         QStringLiteral("Gate channel 2: no room is left in the download folder /downloads, the download stopped "
                        "before its end; the part received is kept as Gate_2_2026314100000.partial.h264.")},
        {"no room, nothing kept", false, kEndNoRoom, nullptr,
         QStringLiteral("Gate channel 2: no room is left in the download folder %1, the download stopped before its "
                        "end and nothing was kept.")
             .arg(facade->getDownloadPath())},
        {"cancelled", false, kEndStopped, nullptr, QString()},
        // The folder of the settings gave no file: the operator looks there, not at the device.
        {"no file in the folder, by file", false, kEndNoFile, "/media/usb/downloads",
         QStringLiteral("Gate channel 2: no file could be written in the download folder /media/usb/downloads, "
                        "nothing was downloaded.")},
        {"no file in the folder, by time", true, kEndNoFile, "/media/usb/downloads",
         QStringLiteral("Gate channel 2: no file could be written in the download folder /media/usb/downloads, "
                        "nothing was downloaded.")},
    };
    QToolButton* time = m_list.timeButton(0);
    ASSERT_NE(time, nullptr);
    // QIcon has no comparison operator, so the icon is recognised by its cache key: the same key
    // after the end report means the idle icon is back.
    const qint64 idleIcon = time->icon().cacheKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new spy for each case, so the count of one notice is not mixed with those of earlier
        // rounds.
        QSignalSpy notices(COperatorNotice::instance(), &COperatorNotice::message);
        // The download under way, as its progress shows it.
        if (c.byTime) {
            // For a time download the first position report is enough to mark the row as running
            // and to change its icon.
            m_list.onDownloadByTimePosChanged(gate, 1, 7, QString(), QString::fromLatin1(name), 500);
            ASSERT_EQ(role(0, ItemRole::TimeDownloadState), 1);
            ASSERT_NE(time->icon().cacheKey(), idleIcon);
        } else {
            // No click started this file download, so the running state is set by hand before its
            // position arrives.
            m_list.model()->item(0, 0)->setData(1, ItemRole::FileDownloadState);
            m_list.onUpdateDownloadFilesPos(gate, 1, 7, name, "/downloads/x.h264", 500);
        }
        // Enters where the library's own events do, with 12 for a file and 13 for a time download,
        // -2 for the end and the reason behind the paths. This covers the whole way from the event
        // through the facade to the list and the notice.
        CGlobalLogic::onClientEvent(3, c.byTime ? 13 : 12, gate, 1, -2, reinterpret_cast<intptr_t>(name.constData()),
                                    reinterpret_cast<intptr_t>(c.p2), c.reason, facade);
        // A cancelled download was the operator's own wish, so it ends without a notice.
        if (c.notice.isEmpty()) {
            EXPECT_TRUE(notices.isEmpty());
        } else {
            ASSERT_EQ(notices.size(), 1);
            EXPECT_EQ(notices[0][0].toString(), c.notice);
        }
        // Whatever the reason, the list must be free and the row back in its idle state, or the
        // next round could not start from it.
        EXPECT_FALSE(m_list.isBusy());
        if (c.byTime) {
            EXPECT_EQ(role(0, ItemRole::TimeDownloadState), 0);
            EXPECT_EQ(time->icon().cacheKey(), idleIcon) << "no stage of a download that no longer runs";
            EXPECT_EQ(time->toolTip(), QStringLiteral("Time Download"));
        } else {
            EXPECT_EQ(role(0, ItemRole::FileDownloadState), -1);
            EXPECT_EQ(role(0, ItemRole::DownloadProgress), 0);
            EXPECT_EQ(m_list.fileButton(0)->toolTip(), QStringLiteral("Download"));
        }
    }
    facade->removeDevice(gate);
}

// "Go to File" and "Open file path" on what the list names: a local recording, and a device file
// downloaded whole and by time. The desktop shows the file; a file removed since, or a desktop
// without a file manager, is told with the file's path instead of a click that does nothing.
TEST_F(RecordList, GoingToAFileThatIsGoneOrCannotBeShownSaysWhereItIs)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString recording = folder.filePath(QStringLiteral("20260314100000000.avi"));
    const QString whole = folder.filePath(QStringLiteral("Gate_1_2026314100000.h264"));
    const QString span = folder.filePath(QStringLiteral("remote.h264"));
    m_list.onGetRecordSource(0);
    // For a local recording the record's file name is already the full path on disk, with no
    // download in between.
    Pelk_RecordInfo local =
        deviceRecord(91, 0, kRecordListBegin, kRecordListBegin.addSecs(60), recording.toUtf8().constData(), 4);
    local.source = 0;
    add(local);
    m_list.onGetRecordSource(1);
    add(deviceRecord(91, 0, kRecordListBegin, kRecordListBegin.addSecs(600), "remote.h264"));
    m_list.model()->item(1, 0)->setData(1, ItemRole::FileDownloadState);
    // The two position slots take their texts in opposite order: this one the remote name and then
    // the local path, the one for time downloads the local path and then the remote name.
    m_list.onUpdateDownloadFilesPos(91, 0, 5, "remote.h264", whole.toUtf8(), 1000);
    m_list.onDownloadByTimePosChanged(91, 0, 6, span, QStringLiteral("remote.h264"), 1000);
    ASSERT_EQ(m_list.fileButton(1)->toolTip(), QStringLiteral("Go to File"));
    ASSERT_EQ(role(1, ItemRole::TimeDownloadState), 2);

    struct Case {
        const char* what;
        int row;
        bool byTime;
        QString file;
        bool there;
        bool shown; // the desktop has a file manager that shows it
        QString toast;
    } cases[] = {
        {"local recording", 0, false, recording, true, true, QString()},
        {"local recording removed", 0, false, recording, false, true,
         QStringLiteral("The file %1 does not exist any more").arg(recording)},
        {"download, no file manager", 1, false, whole, true, false,
         QStringLiteral("No file manager could be opened, the file is %1").arg(whole)},
        {"download moved away", 1, false, whole, false, false,
         QStringLiteral("The file %1 does not exist any more").arg(whole)},
        {"time download", 1, true, span, true, true, QString()},
        {"time download, no file manager", 1, true, span, true, false,
         QStringLiteral("No file manager could be opened, the file is %1").arg(span)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(c.file);
        // Each round sets up the disk afresh, so a case does not depend on the file that an
        // earlier one created or removed.
        if (c.there)
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        else
            file.remove();
        file.close();
        QString revealed;
        // Takes the place of the desktop's file manager: it notes the path it was asked to show,
        // and its return value tells whether that worked.
        DesktopSeams::setRevealHandler([&](const QString& path) {
            revealed = path;
            return c.shown;
        });
        clearToast();
        if (c.byTime) {
            // The button of a finished time download opens a dialog first, and its "open file
            // path" choice leads to the same reveal step as "Go to File".
            whenModal<CDownloadByTimeFinishedDialog>([](CDownloadByTimeFinishedDialog* dialog) {
                QTest::mouseClick(dialog->button(CDownloadByTimeFinishedDialog::OpenFilePath), Qt::LeftButton);
            });
            QTest::mouseClick(m_list.timeButton(c.row), Qt::LeftButton);
        } else {
            QTest::mouseClick(m_list.fileButton(c.row), Qt::LeftButton);
        }
        // For a missing file the handler must not be reached at all, since its existence is
        // checked first.
        EXPECT_EQ(revealed, c.there ? c.file : QString());
        EXPECT_EQ(toastText(), c.toast);
    }
    // The handler refers to variables of the loop, so it must not stay installed after them.
    DesktopSeams::setRevealHandler(nullptr);
}

} // namespace
