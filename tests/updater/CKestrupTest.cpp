/*
 * Drives the update window CKestrup as an operator would, with a loopback HTTPS server in place of
 * the download site and a recording function in place of the real installer start. startDownload()
 * returns at once, and the tests then process events until the flow reaches a state or the window
 * closes. Message boxes block in their own event loop, so a QuestionAnswerer has to exist before
 * the download starts; its timer presses the buttons from inside that loop. Afterwards the tests
 * read the label, the bar, the flow's state and the list of started installers.
 */
#include "CKestrup.h"
#include "CLoopbackHttpServer.h"
#include "InstallerAddress.h"
#include "InstanceHolderProcess.h"
#include "TestApplication.h"
#include "TestTls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace {

QApplication& widgetApplication()
{
    // QApplication keeps a reference to argc and the argv pointer for as long as it lives, so both
    // must be static.
    static int argc = 1;
    static char name[] = "kestrup-dialog-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's thread storage must outlive the last worker thread.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Answers the coming message boxes in turn, pressing the button with the next text
// of `answers` (or the Esc key for kEscape), and records what each box said.
class QuestionAnswerer
{
public:
    static constexpr const char* kEscape = "<Esc>";

    struct Question {
        QString title;
        QString text;
        QStringList buttons;
    };

    explicit QuestionAnswerer(const QStringList& answers) : m_answers(answers)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Null when no modal window is open, and also when the open one is not a message box.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The same box is still open one tick after it was sent Esc, so the key did not close
            // it. m_escaped is a QPointer and turns null when its box is deleted, so a later box
            // at the same address is not mistaken for it.
            if (box && box == m_escaped) {
                // Esc left the box open; its last button ends it so that the test
                // can go on to report the fault.
                m_escapeIgnored = true;
                m_escaped = nullptr;
                box->buttons().last()->click();
                return;
            }
            // Once the answers are used up, further boxes stay open and unrecorded, and a test
            // waiting for the window to close then fails on its time limit.
            if (!box || m_questions.size() >= m_answers.size())
                return;
            Question question{box->windowTitle(), box->text(), {}};
            // The number of boxes recorded so far is also the index of the next answer.
            const QString answer = m_answers.at(m_questions.size());
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                question.buttons << button->text();
                if (button->text() == answer)
                    chosen = button;
            }
            // Recorded before anything is pressed, so answered() can count a box whose answer has
            // not taken effect yet. An answer that matches no button is recorded too, but presses
            // nothing.
            m_questions << question;
            if (answer == QLatin1String(kEscape)) {
                m_escaped = box;
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (chosen) {
                chosen->click();
            }
        });
        // Polls every 10 ms. No signal announces a box that the code under test opens by itself.
        m_timer.start(10);
    }

    int answered() const { return static_cast<int>(m_questions.size()); }
    const Question& question(int index) const { return m_questions.at(index); }
    bool escapeIgnored() const { return m_escapeIgnored; }

private:
    QStringList m_answers;
    QList<Question> m_questions;
    QPointer<QMessageBox> m_escaped;
    bool m_escapeIgnored = false;
    QTimer m_timer;
};

// Gives each test a small Orvane installation, a server for its installer and an open update
// window. m_dialog is declared last, so it is destroyed first, while the application, the folders
// and the server still exist.
class DialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_install = m_root.path() + QStringLiteral("/Orvane");
        ASSERT_TRUE(QDir().mkpath(m_install + QStringLiteral("/updates")));
        // An empty file stands in for the installed program.
        QFile program(m_install + QStringLiteral("/Orvane"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.close();
        ASSERT_TRUE(serveTls(m_server, m_authority, "server"));
        ASSERT_TRUE(trustFromBaseFolder(m_home.path(), "updates-ca.crt"));
        ASSERT_TRUE(m_server.Start());
        // The address carries the digest of the 100000 bytes that m_server sends, so the checksum
        // matches unless a test changes one of the two.
        m_arguments.url = withSha256(QString::fromStdString("https://" + m_server.Address() + "/OrvaneSetup.run"),
                                     QByteArray(100000, 'i'));
        m_arguments.downloadBaseDir = m_install + QStringLiteral("/updates/");
        m_arguments.appName.clear(); // no wait for a running Orvane in these tests
        m_arguments.installDir = m_install;

        // Nothing is really started. The file is read at the moment of the launch, so a test can
        // tell that the installer was complete by then. An unreadable file adds an empty entry,
        // which keeps the two lists in step.
        m_dialog.flow().setInstallerLauncher([this](const QString& installer) {
            m_started << installer;
            QFile file(installer);
            m_startedBytes << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
            return true;
        });
        m_dialog.show();
    }

    void TearDown() override
    {
        m_dialog.close();
        m_server.Stop();
        qunsetenv("ORVANE_HOME");
    }

    // An Orvane that holds its single-instance objects until it is told to quit.
    std::unique_ptr<InstanceHolderProcess> runningOrvane(const char* test)
    {
        // The keys are made for the named test, so its holder does not meet that of another test.
        const SingleInstanceKeys keys = privateKeys(test);
        auto orvane = std::make_unique<InstanceHolderProcess>(keys);
        if (!orvane->waitUntilHeld())
            return nullptr;
        // The flow has to look for the same objects that the helper process holds. Setting appName
        // as well turns on the wait that SetUp() had switched off, so this function must be called
        // before startDownload().
        m_dialog.flow().setInstanceKeys(keys);
        m_arguments.appName = QStringLiteral("Orvane");
        return orvane;
    }

    // Finds the widgets by the object names given in the form. Renaming one there makes
    // findChild() return null here.
    QString label() const { return m_dialog.findChild<QLabel*>(QStringLiteral("labelTip"))->text(); }
    int progress() const { return m_dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"))->value(); }

    QApplication& m_application = widgetApplication(); // before any widget
    QTemporaryDir m_root;
    QTemporaryDir m_home;
    CTestCertificates m_authority{m_home.path().toStdString(), "updates"};
    QString m_install;
    CKestrupArguments m_arguments;
    QStringList m_started;
    QList<QByteArray> m_startedBytes;
    // Read while a request is being answered, so a test changes it before startDownload().
    // Anything but 200 brings the short error page instead of the installer.
    int m_status = 200;
    CLoopbackHttpServer m_server{[this](const CLoopbackHttpServer::Request&) {
        CLoopbackHttpServer::Reply reply;
        reply.status = m_status;
        reply.body = m_status == 200 ? std::string(100000, 'i') : std::string("<html>gone</html>");
        return reply;
    }};
    CKestrup m_dialog;
};

TEST_F(DialogFixture, StartsAtZeroWithTheFormsTexts)
{
    EXPECT_EQ(CKestrup::windowTitleFor(QStringLiteral("Orvane")), QStringLiteral("OrvaneUpdate"));
    EXPECT_FALSE(m_dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(label(), QStringLiteral("Downloading"));
    EXPECT_EQ(progress(), 0);
    EXPECT_EQ(m_dialog.findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->text(), QStringLiteral("Cancel"));
}

TEST_F(DialogFixture, FailedDownloadShowsWhyAndStartsNothing)
{
    m_status = 404;
    // True means that the download was begun. Its failure arrives later, through the flow's state.
    ASSERT_TRUE(m_dialog.startDownload(m_arguments));
    ASSERT_TRUE(processEventsUntil([&] { return m_dialog.flow().state() == CUpdateFlow::State::DownloadFailed; }));
    EXPECT_TRUE(label().contains(QStringLiteral("404"))) << label().toStdString();
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_TRUE(m_started.isEmpty());
    // Nothing is left to cancel.
    EXPECT_EQ(m_dialog.findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->text(), QStringLiteral("Close"));
}

TEST_F(DialogFixture, PlainHttpAddressIsRefusedWithAMessage)
{
    m_arguments.url = QString::fromStdString("http://" + m_server.Address() + "/OrvaneSetup.run");
    ASSERT_TRUE(m_dialog.startDownload(m_arguments));
    ASSERT_TRUE(processEventsUntil([&] { return m_dialog.flow().state() == CUpdateFlow::State::DownloadFailed; }));
    EXPECT_TRUE(label().contains(QStringLiteral("https://"))) << label().toStdString();
    EXPECT_TRUE(label().contains(m_arguments.url)) << label().toStdString();
    // The address is refused before a transfer starts, so the bar has not moved and the server has
    // seen nothing.
    EXPECT_EQ(progress(), 0);
    EXPECT_EQ(m_server.RequestCount(), 0);
    EXPECT_TRUE(m_started.isEmpty());
}

TEST_F(DialogFixture, CancelInTheInstallQuestionStaysAtHundred)
{
    QuestionAnswerer answerer({QStringLiteral("Cancel")});
    ASSERT_TRUE(m_dialog.startDownload(m_arguments));
    ASSERT_TRUE(processEventsUntil([&] { return answerer.answered() == 1; }));
    // The condition never holds, so this just processes events for 100 ms. It is needed because
    // the box is counted before its button is pressed.
    processEventsUntil([] { return false; }, 100); // let the answer take effect

    EXPECT_EQ(answerer.question(0).title, QStringLiteral("Tip"));
    EXPECT_EQ(answerer.question(0).text,
              QStringLiteral("The new application has been downloaded,Whether or not install it immediately?"));
    EXPECT_EQ(answerer.question(0).buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    EXPECT_EQ(m_dialog.flow().state(), CUpdateFlow::State::Downloaded);
    EXPECT_EQ(progress(), 100);
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_TRUE(m_started.isEmpty());
}

TEST_F(DialogFixture, OkBacksUpStartsTheInstallerAndCloses)
{
    QuestionAnswerer answerer({QStringLiteral("OK")});
    ASSERT_TRUE(m_dialog.startDownload(m_arguments));
    ASSERT_TRUE(processEventsUntil([&] { return !m_dialog.isVisible(); }));

    EXPECT_EQ(m_dialog.flow().state(), CUpdateFlow::State::Finished);
    ASSERT_EQ(m_started.size(), 1);
    // The bytes as the launcher found them, not as they are now.
    EXPECT_EQ(m_startedBytes.front(), QByteArray(100000, 'i'));
    EXPECT_EQ(label(), QStringLiteral("Backup old version"));
    // Exactly one backup was made, and it lies beside the updates folder inside the installation.
    EXPECT_EQ(QDir(m_install + QStringLiteral("/backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(DialogFixture, SystemInstallationWithoutAPromptStaysOpenWithTheCommandToInstallByHand)
{
    m_arguments.url = withSha256(QString::fromStdString("https://" + m_server.Address() + "/orvane_1.0.1_amd64.deb"),
                                 QByteArray(100000, 'i'));
    m_dialog.flow().setSystemInstallation(true);
    // With no program to ask for the password the flow cannot install the package itself, and
    // shows the command instead.
    m_dialog.flow().packageInstaller().setPrivilegeProgram(QString());
    QuestionAnswerer answerer({QStringLiteral("OK")});
    ASSERT_TRUE(m_dialog.startDownload(m_arguments));
    ASSERT_TRUE(processEventsUntil([&] { return m_dialog.flow().state() == CUpdateFlow::State::InstallerFailed; }));

    const QString package = m_dialog.flow().installerPath();
    // The privileged half under sudo, which installs the package only as its digest names it.
    EXPECT_TRUE(label().contains(
        QStringLiteral("sudo '%1' --install-package %2 '%3'")
            .arg(QCoreApplication::applicationFilePath(),
                 QString::fromLatin1(
                     QCryptographicHash::hash(QByteArray(100000, 'i'), QCryptographicHash::Sha256).toHex()),
                 package)))
        << label().toStdString();
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_TRUE(m_started.isEmpty());
    // The installation was not replaced, so no copy of it may have been made either.
    EXPECT_FALSE(QFileInfo::exists(m_install + QStringLiteral("/backups")));
}

// Each refusal comes after the installer came down whole, so the bar once stood at 100: the
// window then shows the reason alone, never a complete bar beside it.
TEST_F(DialogFixture, ARefusedUpdateDoesNotLookComplete)
{
    struct Case {
        const char* name;
        const char* file;
        QByteArray vouched; // the content the address's digest names
        bool system;
        CUpdateFlow::State state;
        const char* reason;
    };
    // The first row names the digest of other bytes than the server sends, 'j' instead of 'i', and
    // so fails the check after the download. The second has the right digest and fails later, when
    // no privilege program is there to install the package.
    const Case cases[] = {
        {"checksum", "OrvaneSetup.run", QByteArray(100000, 'j'), false, CUpdateFlow::State::DownloadFailed, "SHA-256"},
        {"system program", "orvane_1.0.1_amd64.deb", QByteArray(100000, 'i'), true, CUpdateFlow::State::InstallerFailed,
         "--install-package"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a window of its own, so neither the bar nor the flow carries anything over
        // from the row before.
        CKestrup dialog;
        dialog.flow().setInstallerLauncher([this](const QString& installer) {
            m_started << installer;
            return true;
        });
        dialog.flow().setSystemInstallation(c.system);
        dialog.flow().packageInstaller().setPrivilegeProgram(QString());
        dialog.show();
        auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        auto* tip = dialog.findChild<QLabel*>(QStringLiteral("labelTip"));
        int highest = 0;
        // Keeps the highest value seen, because the bar is hidden by the time the test looks. It
        // shows that the download did reach 100 and the refusal came after it.
        QObject::connect(bar, &QProgressBar::valueChanged, [&highest](int value) { highest = qMax(highest, value); });
        CKestrupArguments arguments = m_arguments;
        arguments.url = withSha256(
            QString::fromStdString("https://" + m_server.Address() + "/") + QLatin1String(c.file), c.vouched);
        QuestionAnswerer answerer({QStringLiteral("OK")});
        ASSERT_TRUE(dialog.startDownload(arguments));
        ASSERT_TRUE(processEventsUntil([&] { return dialog.flow().state() == c.state; }));

        EXPECT_EQ(highest, 100);
        EXPECT_TRUE(tip->text().contains(QLatin1String(c.reason))) << tip->text().toStdString();
        EXPECT_TRUE(tip->isVisible());
        EXPECT_FALSE(bar->isVisible());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(m_started.isEmpty());
        dialog.close();
    }
}

TEST_F(DialogFixture, RunningApplicationIsAskedToQuitAndCancelEndsEverything)
{
    const auto orvane = runningOrvane("dialog-wait");
    ASSERT_TRUE(orvane);

    // The first answer accepts the installation. "Continue" is pressed while Orvane still runs, so
    // the same question has to come back, and "Cancel" then ends the update.
    QuestionAnswerer answerer({QStringLiteral("OK"), QStringLiteral("Continue"), QStringLiteral("Cancel")});
    ASSERT_TRUE(m_dialog.startDownload(m_arguments));
    ASSERT_TRUE(processEventsUntil([&] { return !m_dialog.isVisible(); }));

    ASSERT_EQ(answerer.answered(), 3);
    // Starts at 1 because question 0 is the one about installing.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(answerer.question(i).title, QStringLiteral("Tip"));
        EXPECT_EQ(answerer.question(i).text, QStringLiteral("Orvane is runnig quit it please."));
        EXPECT_EQ(answerer.question(i).buttons,
                  (QStringList{QStringLiteral("Close Orvane"), QStringLiteral("Continue"), QStringLiteral("Cancel")}));
    }
    EXPECT_EQ(m_dialog.flow().state(), CUpdateFlow::State::Cancelled);
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_install + QStringLiteral("/backups")));
}

TEST_F(DialogFixture, EscDeclinesTheInstallQuestion)
{
    QuestionAnswerer answerer({QString::fromLatin1(QuestionAnswerer::kEscape)});
    ASSERT_TRUE(m_dialog.startDownload(m_arguments));
    // Both conditions are needed: the box is counted just before the key is sent, so the count
    // alone would let the test go on while it is still open.
    ASSERT_TRUE(processEventsUntil([&] { return answerer.answered() == 1 && !QApplication::activeModalWidget(); }));

    // If Esc had no effect, the answerer closes the box with its last button. The state below
    // could then still look right, and this line is what tells the two apart.
    EXPECT_FALSE(answerer.escapeIgnored());
    EXPECT_EQ(m_dialog.flow().state(), CUpdateFlow::State::Downloaded);
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_TRUE(m_started.isEmpty());
}

TEST_F(DialogFixture, EscInTheWaitQuestionCancelsLikeCancel)
{
    const auto orvane = runningOrvane("dialog-esc");
    ASSERT_TRUE(orvane);

    QuestionAnswerer answerer({QStringLiteral("OK"), QString::fromLatin1(QuestionAnswerer::kEscape)});
    ASSERT_TRUE(m_dialog.startDownload(m_arguments));
    ASSERT_TRUE(processEventsUntil([&] { return !m_dialog.isVisible(); }));

    EXPECT_EQ(answerer.answered(), 2);
    EXPECT_FALSE(answerer.escapeIgnored());
    // Esc here ends the whole update, whereas in the install question it leaves the window open
    // with the file downloaded.
    EXPECT_EQ(m_dialog.flow().state(), CUpdateFlow::State::Cancelled);
    EXPECT_TRUE(m_started.isEmpty());
}

TEST_F(DialogFixture, WaitQuestionTakesItsTitleFromTheGeneralContext)
{
#ifndef KESTRUP_TEST_QM
    GTEST_SKIP() << "lrelease was not found when building";
#else
    // The test translation gives the two "Tip" texts different words, so the title
    // shows which context each box took it from.
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(KESTRUP_TEST_QM)));
    QCoreApplication::installTranslator(&german);
    const auto orvane = runningOrvane("dialog-tip");
    ASSERT_TRUE(orvane);

    QuestionAnswerer answerer({QStringLiteral("OK"), QStringLiteral("Cancel")});
    ASSERT_TRUE(m_dialog.startDownload(m_arguments));
    // The result is kept and asserted after the translator has been removed, so a failed wait
    // takes the same way out and later tests see the untranslated texts.
    const bool ended = processEventsUntil([&] { return !m_dialog.isVisible(); });
    QCoreApplication::removeTranslator(&german);
    ASSERT_TRUE(ended);

    ASSERT_EQ(answerer.answered(), 2);
    EXPECT_EQ(answerer.question(0).title, QStringLiteral("Tipp"));    // CKestrup
    EXPECT_EQ(answerer.question(1).title, QStringLiteral("Hinweis")); // QObject
#endif
}

TEST(UpdateProgress, IsTheTruncatedPercentOrNothing)
{
    struct Case {
        qint64 done;
        qint64 total;
        int percent;
    };
    // Percentages are cut, not rounded: 2 of 3 gives 66. A total of zero or below, or more done
    // than the total, gives -1 for "no percentage". The last row goes past 32 bits, where a
    // narrower calculation would overflow.
    const Case cases[] = {
        {0, 100, 0}, {50, 100, 50},   {1, 3, 33},
        {2, 3, 66},  {100, 100, 100}, {5, -1, -1},
        {0, 0, -1},  {7, 5, -1},      {5000000000LL, 10000000000LL, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total));
        EXPECT_EQ(CUpdateFlow::progressPercent(c.done, c.total), c.percent);
    }
}

} // namespace
