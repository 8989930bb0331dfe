// The time download dialogs: the span starts at the file's own times, the request carries the
// chosen span and a name cut to 108 bytes at a character boundary, and the finished dialog
// reports the button pressed (none when closed by its frame).
#include "PlaybackTestSupport.h"

#include "playback/CDownloadByTimeDialog.h"
#include "playback/CDownloadByTimeFinishedDialog.h"
#include "widgets/FancyMessageBox.h"

#include <QDateTimeEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives the two modal dialogs of a time download and checks what they hand back. A handler passed
// to whenModal clicks inside the dialog while exec() blocks, and the test then reads the result,
// the edited times or the choice. The request is built by a static function from the record, a
// name and the dialog's times, so its fields can be checked without a device.
const QDateTime kBegin(QDate(2026, 3, 14), QTime(10, 0));

TEST(DownloadByTimeDialog, StartsAtTheFilesTimesAndBuildsTheRequest)
{
    const Pelk_RecordInfo record = deviceRecord(12, 3, kBegin, kBegin.addSecs(3600), "x", 4);
    CDownloadByTimeDialog dialog(record);
    EXPECT_EQ(dialog.beginTime(), kBegin);
    EXPECT_EQ(dialog.endTime(), kBegin.addSecs(3600));
    // The handler is set before exec(), which does not return until the dialog closes. Moving only
    // the begin, to 10:10, lets the checks below tell the chosen time from the file's 10:00 while
    // the end stays at 11:00.
    whenModal<CDownloadByTimeDialog>([](CDownloadByTimeDialog* shown) {
        shown->beginEdit()->setDateTime(kBegin.addSecs(600));
        QTest::mouseClick(shown->downloadButton(), Qt::LeftButton);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);

    // 109 characters but 106 + 3 * 2 = 112 bytes in UTF-8, so a limit counted in characters would
    // let 110 bytes through.
    const QString longName = QString(106, QLatin1Char('n')) + QStringLiteral("äöü");
    const Pelk_DownloadByTimeInfo request =
        CDownloadByTimeDialog::buildRequest(record, longName, dialog.beginTime(), dialog.endTime());
    EXPECT_EQ(request.deviceId, 12);
    EXPECT_EQ(request.channel, 3);
    EXPECT_EQ(request.recordType, 4);
    EXPECT_EQ(request.beginTime, kBegin.addSecs(600).toSecsSinceEpoch());
    EXPECT_EQ(request.endTime, kBegin.addSecs(3600).toSecsSinceEpoch());
    // 106 + 2 bytes of "ä" fit in 108; "ö" would not, and is left out whole.
    EXPECT_EQ(std::strlen(request.fileName), 108u);
    EXPECT_EQ(QString::fromUtf8(request.fileName), QString(106, QLatin1Char('n')) + QStringLiteral("ä"));
    // Index 108 is the terminator; the bytes behind it must be zero as well.
    for (std::size_t i = 108; i < sizeof request.fileName; ++i)
        EXPECT_EQ(request.fileName[i], 0);
}

TEST(DownloadByTimeDialog, RefusesASpanThatEndsBeforeItBegins)
{
    const Pelk_RecordInfo record = deviceRecord(12, 3, kBegin, kBegin.addSecs(3600));
    // An end 60 s before the begin and an end equal to it: an empty span is refused too.
    for (int endOffset : {-60, 0}) {
        SCOPED_TRACE(endOffset);
        // The message box is a shared instance, so its text is emptied or the second round could
        // pass on the first one's message.
        FancyMessageBox::showMessage(QString());
        CDownloadByTimeDialog dialog(record);
        bool stayedOpen = false;
        whenModal<CDownloadByTimeDialog>([&](CDownloadByTimeDialog* shown) {
            shown->beginEdit()->setDateTime(kBegin.addSecs(1800));
            shown->endEdit()->setDateTime(kBegin.addSecs(1800 + endOffset));
            QTest::mouseClick(shown->downloadButton(), Qt::LeftButton);
            // Visibility is read before Cancel, which is what finally lets exec() return after the
            // refused click.
            stayedOpen = shown->isVisible();
            QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("The begin time must be before the end time!"));
    }
}

TEST(DownloadByTimeDialog, CancelRejects)
{
    const Pelk_RecordInfo record = deviceRecord(12, 3, kBegin, kBegin.addSecs(60));
    CDownloadByTimeDialog dialog(record);
    whenModal<CDownloadByTimeDialog>(
        [](CDownloadByTimeDialog* shown) { QTest::mouseClick(shown->cancelButton(), Qt::LeftButton); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST(DownloadByTimeFinishedDialog, ReportsTheChoice)
{
    for (int choice : {1, 2, 3}) {
        CDownloadByTimeFinishedDialog dialog;
        whenModal<CDownloadByTimeFinishedDialog>([choice](CDownloadByTimeFinishedDialog* shown) {
            QTest::mouseClick(shown->button(choice), Qt::LeftButton);
        });
        dialog.exec();
        EXPECT_EQ(dialog.choice(), choice);
    }
    CDownloadByTimeFinishedDialog closed;
    whenModal<CDownloadByTimeFinishedDialog>([](CDownloadByTimeFinishedDialog* shown) { shown->close(); });
    closed.exec();
    EXPECT_EQ(closed.choice(), 0);
}

} // namespace
