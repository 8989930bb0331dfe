// The save-view dialog's name rules and the capture dialog: its form for a picture, and the
// function-window manager keeping a picture on Save and deleting it on Cancel or when it
// cannot be read.
#include "../ground/FacadeTestSupport.h"

#include "liveview/CAddViewProjectDlg.h"
#include "liveview/CCaptureDialog.h"
#include "shell/CFuncWidgetManager.h"
#include "widgets/FancyMessageBox.h"

#include "AnswerBox.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// The initializer registers the environment before main runs the tests. GoogleTest takes ownership
// of the object, so nothing here deletes it, and the pointer exists just to hold the result of the
// call.
[[maybe_unused]] const auto* const g_liveViewDialogsEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// Without a message box the text reads as empty, so a comparison with an expected message fails
// instead of dereferencing null.
QString dialogToast()
{
    FancyMessageBox* box = FancyMessageBox::instance();
    return box ? box->text() : QString();
}

// The name picks the format: an ending in lower-case "png" writes PNG and any other name BMP, so
// "SHOT.JPG" holds BMP data. The file goes when dir is destroyed, so dir has to outlive each use
// of the path.
QString writePicture(const QTemporaryDir& dir, const QString& name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = dir.filePath(name);
    image.save(path, name.endsWith(QLatin1String("png")) ? "PNG" : "BMP");
    return path;
}

} // namespace

TEST(SaveViewDialog, NamesAreRefusedWhenEmptyTooLongOrQuoted)
{
    struct Case {
        const char* what;
        QString name;
        QString refusal; // empty: accepted
    };
    const QString tooLong = QStringLiteral("View name Maximum character limit is 64");
    // The limit counts bytes in UTF-8, not characters, and 63 is the longest name accepted. 32
    // characters of two bytes make 64 and are refused; 31 of them and one "x" make 31·2 + 1 = 63
    // and pass.
    const Case cases[] = {
        {"empty", QString(), QStringLiteral("Input view name!")},
        {"63 bytes", QString(63, QLatin1Char('v')), QString()},
        {"64 bytes", QString(64, QLatin1Char('v')), tooLong},
        {"32 two-byte characters", QString(32, QChar(0x00E9)), tooLong},
        {"31 two-byte characters and one more", QString(31, QChar(0x00E9)) + QLatin1Char('x'), QString()},
        {"single quote", QStringLiteral("Gate's"), QStringLiteral("Group name can't contains American single quotes!")},
    };
    for (const Case& c : cases) {
        CAddViewProjectDlg dialog;
        dialog.show();
        QSignalSpy saved(&dialog, &CAddViewProjectDlg::viewSaved);
        // Replaces the text of the case before. Two cases in a row expect the same refusal, and
        // the second would pass on the first one's message.
        FancyMessageBox::showMessage(QStringLiteral("-"));
        dialog.nameEdit()->setText(c.name);
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        if (c.refusal.isEmpty()) {
            // An ASSERT, since the next line reads the first emission.
            ASSERT_EQ(saved.count(), 1) << c.what;
            EXPECT_EQ(saved[0][0].toString(), c.name) << c.what;
            EXPECT_FALSE(dialog.isVisible()) << c.what;
        } else {
            EXPECT_EQ(saved.count(), 0) << c.what;
            EXPECT_EQ(dialogToast(), c.refusal) << c.what;
            EXPECT_TRUE(dialog.isVisible()) << c.what << ": the dialog stays open";
        }
    }
}

// The dialog's own frame has no close button: Cancel leaves without a view, as Escape does.
TEST(SaveViewDialog, CancelAndEscapeLeaveWithoutAView)
{
    const std::function<void(CAddViewProjectDlg&)> leaves[] = {
        [](CAddViewProjectDlg& dialog) { QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton); },
        [](CAddViewProjectDlg& dialog) { QTest::keyClick(dialog.nameEdit(), Qt::Key_Escape); },
    };
    for (const auto& leave : leaves) {
        CAddViewProjectDlg dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy saved(&dialog, &CAddViewProjectDlg::viewSaved);
        // "Yard" is a name the dialog would accept, so a count of 0 comes from the way out and not
        // from a refused name.
        QTest::keyClicks(dialog.nameEdit(), QStringLiteral("Yard"));
        leave(dialog);
        EXPECT_EQ(saved.count(), 0);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(CaptureDialog, FormDescribesThePicture)
{
    QTemporaryDir dir;
    const QString path = writePicture(dir, QStringLiteral("20150112_0101.bmp"), QSize(1920, 1080));
    CCaptureDialog dialog(CGlobalLogic::instance());
    // The result is 0 for a picture that loads and -1 for one that does not. Channels count from 0
    // here and from 1 on the form, so channel 2 shows as "3".
    ASSERT_EQ(dialog.setCaptureInfo(-5, 2, 0, path), 0);
    EXPECT_EQ(dialog.pictureBox()->title(), QStringLiteral("20150112_0101.bmp"));
    EXPECT_EQ(dialog.formatLabel()->text(), QStringLiteral("BMP"));
    EXPECT_EQ(dialog.sizeLabel()->text(), QStringLiteral("1920*1080"));
    EXPECT_EQ(dialog.channelLabel()->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog.savePathEdit()->text(), dir.path());
    EXPECT_TRUE(dialog.deviceLabel()->text().isEmpty()) << "no such device";
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The picture keeps its proportions: 471·1080/1920 = 264.9, cut to 264.
    EXPECT_EQ(dialog.pictureLabel()->size(), QSize(471, 264));

    // Only lower-case hints name a format: the label keeps what it showed.
    const QString upper = writePicture(dir, QStringLiteral("SHOT.JPG"), QSize(64, 48));
    ASSERT_EQ(dialog.setCaptureInfo(-5, 0, 0, upper), 0);
    EXPECT_EQ(dialog.formatLabel()->text(), QStringLiteral("BMP"));
    EXPECT_EQ(dialog.sizeLabel()->text(), QStringLiteral("64*48"));

    QFile broken(dir.filePath(QStringLiteral("broken.bmp")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The text begins with the BMP signature but no valid header follows, so the load has to fail
    // on the content. Closing the file before the load flushes what was written.
    broken.write("BM not a picture");
    broken.close();
    EXPECT_EQ(dialog.setCaptureInfo(-5, 0, 0, broken.fileName()), -1);
    // An earlier picture had loaded in this same dialog, so a failed load must also reset that
    // state.
    EXPECT_FALSE(dialog.isLoaded());
}

TEST(CaptureDialog, ManagerKeepsOnSaveAndDeletesOtherwise)
{
    QTemporaryDir dir;
    CFuncWidgetManager* manager = CFuncWidgetManager::instance();
    const QString kept = writePicture(dir, QStringLiteral("kept.bmp"), QSize(352, 288));
    // The answer is arranged before onPictureCaptured, because that call shows the dialog and
    // returns after it is closed; the file can then be checked on the next line.
    onNextModal<CCaptureDialog>(
        [](CCaptureDialog* dialog) { QTest::mouseClick(dialog->saveButton(), Qt::LeftButton); });
    manager->onPictureCaptured(-5, 0, 0, kept);
    EXPECT_TRUE(QFile::exists(kept));

    const QString dropped = writePicture(dir, QStringLiteral("dropped.bmp"), QSize(352, 288));
    onNextModal<CCaptureDialog>(
        [](CCaptureDialog* dialog) { QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton); });
    manager->onPictureCaptured(-5, 0, 0, dropped);
    EXPECT_FALSE(QFile::exists(dropped));

    const QString closed = writePicture(dir, QStringLiteral("closed.bmp"), QSize(352, 288));
    // Escape must count as Cancel: leaving the dialog without Save deletes the picture.
    onNextModal<CCaptureDialog>([](CCaptureDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    manager->onPictureCaptured(-5, 0, 0, closed);
    EXPECT_FALSE(QFile::exists(closed));

    QFile broken(dir.filePath(QStringLiteral("broken.bmp")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("BM");
    broken.close();
    // No answer is arranged this time: an unreadable picture brings a message and no dialog. A
    // modal dialog opening here would wait for a click that never comes.
    manager->onPictureCaptured(-5, 0, 0, broken.fileName());
    EXPECT_FALSE(QFile::exists(broken.fileName()));
    EXPECT_EQ(dialogToast(), QStringLiteral("load picture failed"));
    // Ends the shared instance, so manager must not be used after this line.
    CFuncWidgetManager::destroyInstance();
}
