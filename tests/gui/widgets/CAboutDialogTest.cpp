// The about window filled from a version.txt fixture in a temporary program folder.
#include "widgets/CAboutDialog.h"

#include "ground/CAppPaths.h"
#include "ground/CSkin.h"
#include "CSkinGuard.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test an empty program folder of its own. A test writes the files it wants there
// before it builds the dialog, and what it leaves out is the case of a missing file.
class AboutDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a folder.
        ASSERT_TRUE(m_program.isValid());
        CAppPaths::setProgramFolder(m_program.path());
    }
    // The program folder is static state that outlives the fixture. It is reset before the members
    // are destroyed, so no later test is left with the path of a deleted folder.
    void TearDown() override { CAppPaths::setProgramFolder(QString()); }

    CSkinGuard m_skin; // the logo test loads a skin of its own

    void writeVersion(const QByteArray& text)
    {
        // The file object closes on return, which flushes the text, so the dialog finds the whole
        // file.
        QFile file(m_program.filePath(QStringLiteral("version.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    void writeLogo()
    {
        // Saving an image does not create folders, so the path has to exist first.
        ASSERT_TRUE(QDir(m_program.path()).mkpath(QStringLiteral("skin/default/icons")));
        // The size comes back in the test of the logo, which expects a pixmap of exactly 64 x 48,
        // that is, an unscaled one.
        QImage logo(64, 48, QImage::Format_RGB32);
        logo.fill(Qt::darkCyan);
        ASSERT_TRUE(logo.save(m_program.filePath(QStringLiteral("skin/default/icons/orvane.png"))));
    }

    static QLabel* label(const CAboutDialog& dialog, const char* name)
    {
        return dialog.findChild<QLabel*>(QLatin1String(name));
    }
    // Judges a row by its tag label and returns the tag texts in the fixed order of the list
    // below, whatever the layout does.
    static QStringList visibleRows(const CAboutDialog& dialog)
    {
        QStringList rows;
        for (const char* tag :
             {"label", "labelVersionTag", "labelReleaseDateTag", "labelEmailTag", "labelHomePageTag"}) {
            // isVisibleTo asks whether the label would show along with the dialog, so only labels
            // hidden on their own drop out and the window need not be exposed yet.
            if (label(dialog, tag)->isVisibleTo(&dialog))
                rows << label(dialog, tag)->text();
        }
        return rows;
    }

    QTemporaryDir m_program;
};

TEST_F(AboutDialog, ShowsTheRowsVersionTxtGivesAndTheSkinLogo)
{
    writeVersion("[info]\nappname=Orvane\nversion=1.2.3.4\nreleasedate=20150609\n");
    writeLogo();
    loadSkin(m_program.path(), QStringLiteral("default"));

    CAboutDialog dialog;
    dialog.show();
    EXPECT_EQ(visibleRows(dialog),
              (QStringList{QStringLiteral("Name:"), QStringLiteral("Version:"), QStringLiteral("Release Date:")}));
    EXPECT_EQ(label(dialog, "labelName")->text(), QStringLiteral("Orvane"));
    EXPECT_EQ(label(dialog, "labelVersion")->text(), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(label(dialog, "labelReleaseDate")->text(), QStringLiteral("20150609"));
    EXPECT_EQ(label(dialog, "labelLogo")->pixmap().size(), QSize(64, 48));
    EXPECT_EQ(dialog.size(), QSize(316, 279));
    // Equal limits mean that the user cannot resize the window.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST_F(AboutDialog, BadDateHidesItsRowAndTheHomePageIsALink)
{
    writeVersion("[info]\nappname=Orvane\nversion=1.2.3.4\nreleasedate=2015-06-09\n"
                 "email=support@orvane.example\nhomepage=https://orvane.example/\n");

    CAboutDialog dialog;
    dialog.show();
    // The dashes in 2015-06-09 cost only the date row: the first test's 20150609 is shown, and the
    // rows around the bad date stay.
    EXPECT_EQ(visibleRows(dialog),
              (QStringList{QStringLiteral("Name:"), QStringLiteral("Version:"), QStringLiteral("Email:"),
                           QStringLiteral("HomePage:")}));
    EXPECT_EQ(label(dialog, "labelEmail")->text(), QStringLiteral("support@orvane.example"));
    QLabel* homePage = label(dialog, "labelHomePage");
    // Only the two ends of the text are compared, which leaves the link's colour value open.
    EXPECT_TRUE(homePage->text().startsWith(QStringLiteral("<a href=\"https://orvane.example/\" style=\"color: #")))
        << homePage->text().toStdString();
    EXPECT_TRUE(homePage->text().endsWith(QStringLiteral("\">https://orvane.example/</a>")))
        << homePage->text().toStdString();
    EXPECT_EQ(homePage->toolTip(), QStringLiteral("https://orvane.example/"));
    // With this set the label opens the link itself; otherwise a click would only emit
    // linkActivated.
    EXPECT_TRUE(homePage->openExternalLinks());
}

TEST_F(AboutDialog, LongValuesAreShownWholeAndTheWindowWidensForThem)
{
    const QString homePage = QStringLiteral("https://www.orvane.example/support/");
    writeVersion("[info]\nappname=Orvane\nversion=1.2.3.4\nreleasedate=20150609\n"
                 "email=operations.support@orvane.example\nhomepage="
                 + homePage.toUtf8() + "\n");

    CAboutDialog dialog;
    dialog.show();
    // Looks for the full address between the tag's end and the closing tag, because the href alone
    // would still be whole if the visible text were shortened.
    EXPECT_TRUE(label(dialog, "labelHomePage")->text().endsWith(QLatin1Char('>') + homePage + QStringLiteral("</a>")))
        << label(dialog, "labelHomePage")->text().toStdString();
    // 316 is the width the first test finds with short values.
    EXPECT_GT(dialog.width(), 316);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    // A label narrower than its size hint would cut its text off. The logo is left out because it
    // shows an image.
    for (QLabel* shown : dialog.findChildren<QLabel*>()) {
        if (shown->isVisibleTo(&dialog) && shown->objectName() != QLatin1String("labelLogo")) {
            EXPECT_GE(shown->width(), shown->sizeHint().width()) << shown->objectName().toStdString();
        }
    }
}

TEST_F(AboutDialog, WithoutVersionTxtOrLogoOnlyTheNameRowRemains)
{
    CAboutDialog dialog;
    dialog.show();
    // The name row stays even though no file gives an appname.
    EXPECT_EQ(visibleRows(dialog), QStringList{QStringLiteral("Name:")});
    EXPECT_TRUE(label(dialog, "labelLogo")->pixmap().isNull());
}

} // namespace
