/*
 * Drives a real CUpdateFlow from start() to the state it comes to rest in, against a loopback TLS
 * server, and checks what was asked, downloaded, backed up and started. The first fixture lays out
 * an installation in a temporary folder and gives the flow launchers that record paths, so most
 * results are read from lists and counters it owns. Scripted prompts answer the flow's questions
 * and can change files while a question is open. A flow test sets answers, arguments and server
 * reply first, then calls start(), lets events run until the flow rests, and compares. A second
 * fixture adds the system-package route, with a shell script in place of the privilege prompt; a
 * last test has a real shell parse the command for installing by hand.
 */
#include "CBaseFolderRule.h"
#include "CLoopbackHttpServer.h"
#include "CSingleInstance.h"
#include "CInstallerDigest.h"
#include "CPrivilegedInstall.h"
#include "CUpdateFlow.h"
#include "IUpdatePrompts.h"
#include "InstallerAddress.h"
#include "InstanceHolderProcess.h"
#include "TestApplication.h"
#include "TestTls.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

using WhileRunning = IUpdatePrompts::WhileRunning;

// Answers from its fields and counts the questions. By default it agrees to install, gives up on a
// running application and refuses to go on without a backup, so a test that meets an unexpected
// question ends in Cancelled or BackupFailed and does not ask forever.
class ScriptedPrompts : public IUpdatePrompts
{
public:
    bool confirmInstall() override
    {
        ++installQuestions;
        // Runs while the flow waits for the answer: the download is complete and installerPath()
        // is set, but nothing has been started. Tests use this moment to change the file.
        if (duringInstallQuestion)
            duringInstallQuestion();
        return installAnswer;
    }
    WhileRunning continueWhileRunning(const QString& appName) override
    {
        ++waitQuestions;
        askedAbout = appName;
        // Called anew for each question, so a script can count or act between two of them. The
        // check is needed because calling an empty std::function throws.
        return whileRunning ? whileRunning() : WhileRunning::GiveUp;
    }
    bool confirmInstallAfterBackupFailure(const QString& reason) override
    {
        ++backupQuestions;
        backupReason = reason;
        return backupFailureAnswer;
    }

    bool installAnswer = true;
    std::function<void()> duringInstallQuestion;
    std::function<WhileRunning()> whileRunning;
    bool backupFailureAnswer = false;
    int installQuestions = 0;
    int waitQuestions = 0;
    int backupQuestions = 0;
    QString askedAbout;
    QString backupReason;
};

// 26 bytes repeated 1000 times, 26000 in all. Where the launcher only records, this script is
// never run; tests compare its bytes.
const QByteArray kInstaller = QByteArray("#!/bin/sh\necho installing\n").repeated(1000);

class UpdateFlowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testApplication();
        // A failed ASSERT in SetUp keeps the test body from running, while TearDown still does.
        ASSERT_TRUE(m_root.isValid());
        m_install = m_root.path() + QStringLiteral("/Orvane");
        ASSERT_TRUE(QDir().mkpath(m_install + QStringLiteral("/updates")));
        ASSERT_TRUE(QDir().mkpath(m_install + QStringLiteral("/data/users")));
        // The program file is what a backup must contain; the updates and data folders made above
        // are what it must leave out.
        QFile program(m_install + QStringLiteral("/Orvane"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("old program");
        program.close();
        // The base folder's config.ini names the authority of the installer server,
        // relative to the base folder, as it does for the library.
        ASSERT_TRUE(serveTls(m_server, m_authority, "server"));
        ASSERT_TRUE(trustFromBaseFolder(m_home.path(), "updates-ca.crt"));
        ASSERT_TRUE(m_server.Start());

        m_address = QString::fromStdString("https://" + m_server.Address() + "/pub/OrvaneSetup.run");
        // The digest is taken from m_installer as it is now. A test that changes m_installer
        // afterwards has to build the url again, or the download no longer matches.
        m_arguments.url = withSha256(m_address, m_installer);
        // Ends in a slash, since tests append folder names to it directly.
        m_arguments.downloadBaseDir = m_install + QStringLiteral("/updates/");
        m_arguments.appName = QStringLiteral("Orvane");
        m_arguments.installDir = m_install;
    }

    void TearDown() override
    {
        m_server.Stop();
        // The environment belongs to the whole process, so a value left here would reach the next
        // test, whose base folder is another one.
        qunsetenv("ORVANE_HOME");
    }

    // Builds a flow that records installer starts instead of running anything.
    // Without keys the flow takes the program's own, as Kestrup does.
    std::unique_ptr<CUpdateFlow> makeFlow(const std::optional<SingleInstanceKeys>& keys)
    {
        auto flow = std::make_unique<CUpdateFlow>(m_prompts);
        if (keys)
            flow->setInstanceKeys(*keys);
        // The launchers capture the fixture, so a flow must not outlive it. The tests keep theirs
        // in a local variable, which goes before the fixture does.
        flow->setInstallerLauncher([this](const QString& installer) {
            m_started << installer;
            // Read at the moment of the start, not at the end of the test: the path handed over
            // need not be that of the download, and what lies there may change later.
            m_startedBytes << bytesOf(installer);
            return m_launchResult;
        });
        flow->setApplicationLauncher([this](const QString& program) {
            m_restarted << program;
            return true;
        });
        // The flow is also the context object, so the connection ends with it and a later flow of
        // the same test adds its own.
        QObject::connect(flow.get(), &CUpdateFlow::closeRequested, flow.get(), [this] { ++m_closeRequests; });
        return flow;
    }

    // What the launcher was given to run, read as the installer reads itself when it starts.
    static QByteArray bytesOf(const QString& installer)
    {
        QFile file(installer);
        // A file that cannot be opened reads as empty, which then fails the comparison with the
        // expected bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs the flow until it rests in a state that waits for the operator or ends.
    static bool runToRest(CUpdateFlow& flow)
    {
        // Rest is any state but these three. The prompts answer at once, so an open question never
        // shows up as rest. A new working state in the flow has to be added here, or the tests
        // would read their results too early.
        return processEventsUntil([&] {
            const CUpdateFlow::State state = flow.state();
            return state != CUpdateFlow::State::Downloading && state != CUpdateFlow::State::BackingUp
                && state != CUpdateFlow::State::Installing;
        });
    }

    QStringList backups() const
    {
        // Empty both when the folder is missing and when it holds no subfolder, so isEmpty() means
        // that no backup was begun.
        return QDir(m_install + QStringLiteral("/backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_root;
    QTemporaryDir m_home;
    // Members are built in the order they are declared: m_home has to stand above this one, whose
    // initialiser reads its path.
    CTestCertificates m_authority{m_home.path().toStdString(), "updates"};
    QString m_install;
    QString m_address; // the installer's address without its digest
    CKestrupArguments m_arguments;
    // The flow keeps referring to this object, so answers and hooks may still be set after
    // makeFlow(), up to the question they belong to.
    ScriptedPrompts m_prompts;
    // The lists and counters add up over all flows of one test. Tests that run several flows in a
    // loop reset those they compare per round.
    QStringList m_started;
    QList<QByteArray> m_startedBytes;
    QStringList m_restarted;
    bool m_launchResult = true;
    int m_closeRequests = 0;
    // Anything but 200 makes the server send a short HTML page instead of the installer.
    int m_status = 200;
    QByteArray m_installer = kInstaller;
    // The handler reads m_status and m_installer at each request, so a test can change them
    // although the server already runs. Declared last, the server is destroyed first, while the
    // fields its handler uses still exist.
    CLoopbackHttpServer m_server{[this](const CLoopbackHttpServer::Request&) {
        CLoopbackHttpServer::Reply reply;
        reply.status = m_status;
        reply.contentType = "application/octet-stream";
        reply.body = m_status == 200 ? m_installer.toStdString() : std::string("<html>error</html>");
        return reply;
    }};
};

TEST_F(UpdateFlowFixture, WaitsForTheRunningApplicationThenBacksUpAndStartsTheInstaller)
{
    const SingleInstanceKeys keys = privateKeys("flow-wait");
    // The holder process and the flow get the same keys; this is how the flow finds the
    // application running.
    InstanceHolderProcess orvane(keys);
    // Without this wait the flow could test the keys before the child process has taken them, and
    // would ask nothing.
    ASSERT_TRUE(orvane.waitUntilHeld());
    // The operator quits Orvane at the first question and presses "Continue".
    m_prompts.whileRunning = [&] { return orvane.quit() ? WhileRunning::TestAgain : WhileRunning::GiveUp; };

    auto flow = makeFlow(keys);
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));

    EXPECT_EQ(flow->state(), CUpdateFlow::State::Finished) << flow->errorText().toStdString();
    EXPECT_EQ(m_prompts.installQuestions, 1);
    // One question is enough: the holder quits inside it, TestAgain makes the flow test the keys
    // again, and this time they are free. A second question would mean that the release was
    // missed.
    EXPECT_EQ(m_prompts.waitQuestions, 1);
    EXPECT_EQ(m_prompts.askedAbout, QStringLiteral("Orvane"));
    EXPECT_EQ(m_closeRequests, 1);

    ASSERT_EQ(m_started.size(), 1);
    EXPECT_EQ(m_startedBytes.front(), kInstaller);
    const QFileInfo download(flow->installerPath());
    EXPECT_EQ(download.fileName(), QStringLiteral("OrvaneSetup.run"));
    // downloadDir() ends in a slash; going through QDir drops it, so that both sides are spelt
    // alike.
    EXPECT_EQ(download.absolutePath(), QDir(flow->downloadDir()).absolutePath());
    EXPECT_TRUE(download.absolutePath().startsWith(m_install + QStringLiteral("/updates/")));

    ASSERT_EQ(backups().size(), 1);
    const QString backup = m_install + QStringLiteral("/backups/") + backups().front();
    EXPECT_EQ(backup, flow->backupDir());
    // Only the program side is copied. The updates folder holds the fresh download itself, and
    // data was created by SetUp to show that it stays out too.
    EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("/Orvane")));
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("/updates")));
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("/data")));
}

TEST_F(UpdateFlowFixture, WaitsOnTheKeysOrvaneTakesForTheInheritedBaseFolder)
{
    // Orvane holds the keys of its base folder, ORVANE_HOME, which Kestrup inherits.
    InstanceHolderProcess orvane(singleInstanceKeys(m_arguments.appName, m_home.path()));
    ASSERT_TRUE(orvane.waitUntilHeld());
    m_prompts.whileRunning = [&] { return orvane.quit() ? WhileRunning::TestAgain : WhileRunning::GiveUp; };

    auto flow = makeFlow(std::nullopt);
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));
    EXPECT_EQ(flow->state(), CUpdateFlow::State::Finished) << flow->errorText().toStdString();
    // This count is the real check. With other keys the flow would find nobody running and finish
    // just as well, but with 0 questions.
    EXPECT_EQ(m_prompts.waitQuestions, 1);
}

TEST_F(UpdateFlowFixture, CancelWhileTheApplicationRunsEndsWithoutBackupOrInstaller)
{
    const SingleInstanceKeys keys = privateKeys("flow-cancel");
    InstanceHolderProcess orvane(keys);
    ASSERT_TRUE(orvane.waitUntilHeld());
    int asked = 0;
    m_prompts.whileRunning = [&] {
        return ++asked < 3 ? WhileRunning::TestAgain : WhileRunning::GiveUp;
    }; // "Continue" twice, then "Cancel"

    auto flow = makeFlow(keys);
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));

    EXPECT_EQ(flow->state(), CUpdateFlow::State::Cancelled);
    EXPECT_EQ(m_prompts.waitQuestions, 3);
    // Cancelling at this question closes the window too, unlike declining the install at the first
    // one, where the count stays 0.
    EXPECT_EQ(m_closeRequests, 1);
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_TRUE(backups().isEmpty());
    // The guard was given back: Orvane can still run its own single-instance test.
    CSingleInstance next(keys);
    EXPECT_TRUE(next.lock());
}

TEST_F(UpdateFlowFixture, TheOperatorMayHaveTheRunningApplicationClosed)
{
    const SingleInstanceKeys keys = privateKeys("flow-close");
    InstanceHolderProcess orvane(keys);
    ASSERT_TRUE(orvane.waitUntilHeld());
    m_prompts.whileRunning = [] { return WhileRunning::CloseIt; };

    auto flow = makeFlow(keys);
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));

    EXPECT_EQ(flow->state(), CUpdateFlow::State::Finished) << flow->errorText().toStdString();
    EXPECT_EQ(m_prompts.waitQuestions, 1);
    // SIGTERM, not SIGKILL: a process can handle it and finish its work before it ends. One
    // question suffices, because after CloseIt the flow goes on by itself.
    EXPECT_TRUE(orvane.endedBySignal(SIGTERM));
    EXPECT_EQ(m_started.size(), 1);
}

TEST_F(UpdateFlowFixture, WhatEarlierRunsLeftIsRemovedAtTheStartAndNothingElse)
{
    const QString updates = m_arguments.downloadBaseDir;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // ASSERT_TRUE needs a function that returns void, which this lambda is; a failure leaves the
    // lambda, not the test.
    const auto put = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    };
    // A run killed during its download, one that installed, and what is not the flow's.
    put(updates + QStringLiteral("20250101_000000/OrvaneSetup.run.part"));
    put(updates + QStringLiteral("20250101_000000_2/OrvaneSetup.run"));
    put(updates + QStringLiteral("keep/file"));
    put(updates + QStringLiteral("notes.txt"));
    put(elsewhere.filePath(QStringLiteral("theirs")));
    // A link whose name has the form of a stamped folder. A cleanup that followed it would delete
    // "theirs" in a folder that is not the flow's.
    ASSERT_TRUE(QFile::link(elsewhere.path(), updates + QStringLiteral("20250101_000001")));

    auto flow = makeFlow(privateKeys("flow-clean"));
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));

    // Both forms of the name go: the plain stamp and the one with a number behind it. "keep" and
    // "notes.txt" do not have that form and stay.
    EXPECT_FALSE(QFileInfo::exists(updates + QStringLiteral("20250101_000000")));
    EXPECT_FALSE(QFileInfo::exists(updates + QStringLiteral("20250101_000000_2")));
    EXPECT_TRUE(QFileInfo::exists(updates + QStringLiteral("keep/file")));
    EXPECT_TRUE(QFileInfo::exists(updates + QStringLiteral("notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("theirs"))));
    EXPECT_TRUE(QFileInfo::exists(flow->downloadDir())); // this run's, whose installer runs now
}

TEST_F(UpdateFlowFixture, EmptyApplicationNameSkipsTheWait)
{
    const SingleInstanceKeys keys = privateKeys("flow-noname");
    InstanceHolderProcess orvane(keys);
    ASSERT_TRUE(orvane.waitUntilHeld());
    m_arguments.appName.clear();

    auto flow = makeFlow(keys);
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));

    EXPECT_EQ(flow->state(), CUpdateFlow::State::Finished);
    // The keys are held and were given to the flow, so a flow that did not skip the wait would ask
    // once, get the default GiveUp and end in Cancelled with nothing started.
    EXPECT_EQ(m_prompts.waitQuestions, 0);
    EXPECT_EQ(m_started.size(), 1);
}

TEST_F(UpdateFlowFixture, DecliningTheInstallLeavesTheDownloadAlone)
{
    m_prompts.installAnswer = false;
    auto flow = makeFlow(privateKeys("flow-decline"));
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));

    // Declining is not a failure: the flow rests in Downloaded and still names the file, so the
    // operator can install it later.
    EXPECT_EQ(flow->state(), CUpdateFlow::State::Downloaded);
    EXPECT_FALSE(flow->installerPath().isEmpty());
    EXPECT_EQ(m_prompts.waitQuestions, 0);
    EXPECT_EQ(m_closeRequests, 0);
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(UpdateFlowFixture, FailedDownloadIsNeverOfferedOrStarted)
{
    m_status = 404;
    auto flow = makeFlow(privateKeys("flow-404"));
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));

    EXPECT_EQ(flow->state(), CUpdateFlow::State::DownloadFailed);
    EXPECT_TRUE(flow->errorText().contains(QStringLiteral("404"))) << flow->errorText().toStdString();
    EXPECT_EQ(m_prompts.installQuestions, 0);
    EXPECT_TRUE(m_started.isEmpty());
    // Hidden files are listed as well, so neither a partial download nor the error page under any
    // name may be left in the folder.
    EXPECT_TRUE(QDir(flow->downloadDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(UpdateFlowFixture, BackupFailureAsksBeforeTheInstallerStarts)
{
    // A file where the backups folder belongs makes the backup fail at once.
    QFile blocker(m_install + QStringLiteral("/backups"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "install anyway" : "keep the old version");
        // Assigned in place, so the object keeps its address and the next flow finds counters at 0
        // and no leftovers from the first round.
        m_prompts = ScriptedPrompts{};
        m_prompts.backupFailureAnswer = answer;
        m_started.clear();
        auto flow = makeFlow(privateKeys("flow-backup"));
        ASSERT_TRUE(flow->start(m_arguments));
        ASSERT_TRUE(runToRest(*flow));

        EXPECT_EQ(m_prompts.backupQuestions, 1);
        EXPECT_FALSE(m_prompts.backupReason.isEmpty());
        // Refusing ends in BackupFailed with nothing started; agreeing starts the installer once
        // although no backup exists.
        EXPECT_EQ(flow->state(), answer ? CUpdateFlow::State::Finished : CUpdateFlow::State::BackupFailed);
        EXPECT_EQ(m_started.size(), answer ? 1 : 0);
    }
}

TEST_F(UpdateFlowFixture, DownloadedInstallerRunsAsItsOwnProcess)
{
    // The installer notes its one argument in a file beside the installation, and what it reads
    // of itself through the name it was started by, as installers that unpack themselves do: it
    // runs from its checked copy, not from the download.
    const QString marker = m_root.path() + QStringLiteral("/installer-ran");
    const QString itself = m_root.path() + QStringLiteral("/installer-itself");
    // The script copies itself first and writes the marker last, so once the marker has content
    // the copy is complete. The paths stand in single quotes for the shell.
    m_installer =
        "#!/bin/sh\ncat \"$0\" > '" + itself.toUtf8() + "'\nprintf '%s|%s' \"$#\" \"$1\" > '" + marker.toUtf8() + "'\n";
    m_arguments.url = withSha256(m_address, m_installer);
    m_arguments.appName.clear();
    // Built without makeFlow(), so no recording launcher is set and the script really runs. The
    // empty name above spares it the wait on the program's own keys.
    CUpdateFlow flow(m_prompts); // with the real detached start
    ASSERT_TRUE(flow.start(m_arguments));
    ASSERT_TRUE(runToRest(flow));
    ASSERT_EQ(flow.state(), CUpdateFlow::State::Finished) << flow.errorText().toStdString();

    // Finished only says that the detached process was started, so its result has to be awaited.
    // The size is tested and not mere existence, because the shell creates the file empty before
    // printf writes. A new QFileInfo each time avoids cached values.
    ASSERT_TRUE(processEventsUntil([&] { return QFileInfo(marker).size() > 0; }));
    QFile ran(marker);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    // The count is 1 and the argument is empty, hence nothing after the bar. Started without
    // arguments, the script would have written "0|".
    EXPECT_EQ(ran.readAll(), QByteArray("1|"));
    EXPECT_EQ(bytesOf(itself), m_installer);
}

TEST_F(UpdateFlowFixture, InstallerThatCannotStartIsReported)
{
    m_launchResult = false;
    auto flow = makeFlow(privateKeys("flow-launch"));
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));

    EXPECT_EQ(flow->state(), CUpdateFlow::State::InstallerFailed);
    EXPECT_FALSE(flow->errorText().isEmpty());
    // No close request after a failure, so the error text can still be read in the window.
    EXPECT_EQ(m_closeRequests, 0);
}

TEST_F(UpdateFlowFixture, DownloadFolderIsAlwaysMadeNew)
{
    // Whatever second the flow starts in, the name of that stamp and the next one are links to
    // a folder outside (the stamped folders of earlier runs are removed at the start, links
    // never are).
    const QString updates = m_install + QStringLiteral("/updates");
    const QString outside = m_root.path() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    QStringList taken;
    const QDateTime now = QDateTime::currentDateTime();
    // Covers 121 seconds, from one before now to 119 after it, with two names each. If now is
    // 12:00:00, the names run from 115959 to 120159, so the flow meets a taken name as long as it
    // starts within that time.
    for (int second = -1; second < 120; ++second) {
        const QString stamp = now.addSecs(second).toString(QStringLiteral("yyyyMMdd_hhmmss"));
        ASSERT_TRUE(QFile::link(outside, updates + QLatin1Char('/') + stamp));
        ASSERT_TRUE(QFile::link(outside, updates + QLatin1Char('/') + stamp + QStringLiteral("_2")));
        taken << stamp << stamp + QStringLiteral("_2");
    }

    m_prompts.installAnswer = false;
    auto flow = makeFlow(privateKeys("flow-new-folder"));
    ASSERT_TRUE(flow->start(m_arguments)) << flow->errorText().toStdString();
    ASSERT_TRUE(runToRest(*flow));
    EXPECT_EQ(flow->state(), CUpdateFlow::State::Downloaded) << flow->errorText().toStdString();

    const QFileInfo folder(flow->downloadDir());
    // Because the path ends in a slash, dir() is the download folder itself and dirName() its own
    // name, which must be none of the prepared ones.
    EXPECT_FALSE(taken.contains(folder.dir().dirName())) << flow->downloadDir().toStdString();
    // The slash is cut off first: with it, the system would follow a link and look at its target,
    // and the test would never see one.
    EXPECT_FALSE(QFileInfo(flow->downloadDir().chopped(1)).isSymLink());
    EXPECT_EQ(QFileInfo(flow->installerPath()).absolutePath(), QDir(flow->downloadDir()).absolutePath());
    // Nothing was written through a link, and the loop below shows that the links themselves were
    // neither removed nor replaced.
    EXPECT_TRUE(QDir(outside).isEmpty());
    for (const QString& stamp : taken)
        EXPECT_TRUE(QFileInfo(updates + QLatin1Char('/') + stamp).isSymLink()) << stamp.toStdString();
}

TEST_F(UpdateFlowFixture, UnusableFoldersAreRefusedBeforeAnyDownload)
{
    const QString aFile = m_install + QStringLiteral("/Orvane");
    struct Case {
        const char* name;
        QString installDir;
        QString downloadBaseDir;
    };
    // Each case spoils one folder and leaves the other usable, so the refusal can come only from
    // the one it names. "/tmp/.." is the root once resolved, which a comparison of the spelling
    // alone would miss.
    const Case cases[] = {
        {"empty installation folder", QString(), m_arguments.downloadBaseDir},
        {"relative installation folder", QStringLiteral("Orvane"), m_arguments.downloadBaseDir},
        {"root as installation folder", QStringLiteral("/"), m_arguments.downloadBaseDir},
        {"root spelt differently", QStringLiteral("/tmp/.."), m_arguments.downloadBaseDir},
        {"missing installation folder", m_install + QStringLiteral("/missing"), m_arguments.downloadBaseDir},
        {"file as installation folder", aFile, m_arguments.downloadBaseDir},
        {"missing download folder", m_install, m_install + QStringLiteral("/missing/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKestrupArguments arguments = m_arguments;
        arguments.installDir = c.installDir;
        arguments.downloadBaseDir = c.downloadBaseDir;
        auto flow = makeFlow(privateKeys("flow-refuse"));
        EXPECT_FALSE(flow->start(arguments));
        // Checked without running any events: the refusal is decided inside start() itself, and
        // the state is Failed, not DownloadFailed.
        EXPECT_EQ(flow->state(), CUpdateFlow::State::Failed);
        EXPECT_FALSE(flow->errorText().isEmpty());
    }
    // Counted over all seven cases; SetUp starts the server but requests nothing.
    EXPECT_EQ(m_server.RequestCount(), 0);
}

// The installer's address may be chosen by anyone on the way to a careless update service;
// only the SHA-256 that came with it decides what runs.
TEST_F(UpdateFlowFixture, OnlyTheInstallerTheDigestNamesIsOfferedOrStarted)
{
    const QByteArray other = QByteArray("#!/bin/sh\necho somebody else\n");
    // A SHA-256 has 32 bytes, so 64 hexadecimal digits. The cases cut one digit off, put a "g" in
    // the last place, or keep 32 digits, the length of an MD5.
    const QString hex64 = QString(64, QLatin1Char('a'));
    struct Case {
        const char* name;
        QString url;
        // A well-formed digest can be found wrong only after the bytes have arrived; a missing or
        // malformed one ends the run before any request.
        bool requested; // whether the server is asked at all
    };
    const Case cases[] = {
        {"no digest", m_address, false},
        {"digest of another file", withSha256(m_address, other), true},
        {"cut digest", m_address + QStringLiteral("#sha256=") + hex64.left(63), false},
        {"digest that is not hexadecimal", m_address + QStringLiteral("#sha256=") + hex64.left(63) + QLatin1Char('g'),
         false},
        {"other kind of digest", m_address + QStringLiteral("#md5=") + hex64.left(32), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int requestsBefore = m_server.RequestCount();
        m_arguments.url = c.url;
        m_prompts.installQuestions = 0;
        auto flow = makeFlow(privateKeys("flow-digest"));
        // start() still succeeds here, unlike with unusable folders: a bad digest is reported as a
        // failed download.
        ASSERT_TRUE(flow->start(m_arguments));
        ASSERT_TRUE(runToRest(*flow));

        EXPECT_EQ(flow->state(), CUpdateFlow::State::DownloadFailed);
        EXPECT_TRUE(flow->errorText().contains(QStringLiteral("SHA-256"))) << flow->errorText().toStdString();
        // The server's count goes on over all cases, so only its growth within this round tells
        // whether it was asked.
        EXPECT_EQ(m_server.RequestCount() > requestsBefore, c.requested);
        EXPECT_EQ(m_prompts.installQuestions, 0);
        EXPECT_TRUE(flow->installerPath().isEmpty());
        EXPECT_TRUE(QDir(flow->downloadDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_TRUE(backups().isEmpty());

    // The short form of the same digest is as good as the long one.
    const QByteArray digest = QCryptographicHash::hash(m_installer, QCryptographicHash::Sha256);
    // In Base64 the 32 bytes become 43 characters once the padding is dropped. The URL alphabet
    // has "-" and "_" in place of "+" and "/".
    m_arguments.url = m_address + QStringLiteral("#sha256=")
        + QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    m_arguments.appName.clear();
    auto flow = makeFlow(privateKeys("flow-digest"));
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));
    EXPECT_EQ(flow->state(), CUpdateFlow::State::Finished) << flow->errorText().toStdString();
    ASSERT_EQ(m_started.size(), 1);
    EXPECT_EQ(QCryptographicHash::hash(m_startedBytes.front(), QCryptographicHash::Sha256), digest);
}

TEST_F(UpdateFlowFixture, InstallerChangedAfterTheDownloadIsNotStarted)
{
    m_arguments.appName.clear();
    auto flow = makeFlow(privateKeys("flow-swap"));
    // Set after makeFlow() because it needs the flow's path. The download has passed its check by
    // now, so the question is open when the content changes.
    m_prompts.duringInstallQuestion = [&] {
        QFile installer(flow->installerPath());
        ASSERT_TRUE(installer.open(QIODevice::WriteOnly | QIODevice::Truncate));
        installer.write("#!/bin/sh\necho swapped\n");
    };
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));

    // The state tells the two checks apart: a mismatch at the download gives DownloadFailed, one
    // found after the operator agreed gives InstallerFailed.
    EXPECT_EQ(flow->state(), CUpdateFlow::State::InstallerFailed);
    EXPECT_TRUE(flow->errorText().contains(QStringLiteral("SHA-256"))) << flow->errorText().toStdString();
    EXPECT_TRUE(m_started.isEmpty());
}

// Any process of this user can change the downloaded file, also once it has been checked: what
// runs is what was checked, whether the file is replaced or written over between the check and
// the start.
TEST_F(UpdateFlowFixture, InstallerChangedAfterTheCheckIsNotWhatRuns)
{
    const QByteArray swapped("#!/bin/sh\necho swapped\n");
    struct Case {
        const char* name;
        std::function<bool(const QString& download)> change;
    };
    // The two changes differ for a file that is held open: after a rename the open handle still
    // reads the old content, while writing in place changes what it reads. A flow that merely kept
    // the download open would pass the first case and fail the second.
    const Case cases[] = {
        {"another file renamed over it",
         [&](const QString& download) {
             const QString other = download + QStringLiteral(".other");
             QFile file(other);
             // The flush comes before the rename, so the bytes are in the file when it takes over
             // the name. std::rename replaces an existing target; QFile::rename would refuse.
             return file.open(QIODevice::WriteOnly) && file.write(swapped) == swapped.size() && file.flush()
                 && std::rename(QFile::encodeName(other).constData(), QFile::encodeName(download).constData()) == 0;
         }},
        {"written over in place",
         [&](const QString& download) {
             QFile file(download);
             return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(swapped) == swapped.size();
         }},
    };
    m_arguments.appName.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto flow = makeFlow(privateKeys("flow-swap-late"));
        CUpdateFlow* const running = flow.get();
        bool changed = false;
        QByteArray ran;
        // Replaces the recording launcher, as this is the last moment before a start and comes
        // after the check. The download is changed first and the handed-over file read second, the
        // order an installer meets that opens itself once it runs.
        flow->setInstallerLauncher([&, running](const QString& installer) {
            changed = c.change(running->installerPath());
            ran = bytesOf(installer);
            return true;
        });
        ASSERT_TRUE(flow->start(m_arguments));
        ASSERT_TRUE(runToRest(*flow));
        EXPECT_EQ(flow->state(), CUpdateFlow::State::Finished) << flow->errorText().toStdString();
        ASSERT_TRUE(changed);
        // Proves that the change did reach the download. Otherwise the next line would hold even
        // for a flow that runs the download itself.
        EXPECT_EQ(bytesOf(flow->installerPath()).toStdString(), swapped.toStdString());
        EXPECT_TRUE(ran == kInstaller) << "ran: " << ran.left(40).toStdString();
    }
}

// An installation from the system's package, which this user cannot change: the downloaded
// package goes to the package installer behind a privilege prompt, played here by a script that
// notes its arguments and answers as pkexec or apt-get would.
class SystemInstallationFixture : public UpdateFlowFixture
{
protected:
    void SetUp() override
    {
        UpdateFlowFixture::SetUp();
        m_arguments.url = withSha256(
            QString::fromStdString("https://" + m_server.Address() + "/pub/orvane_1.0.1_amd64.deb"), m_installer);
        m_arguments.appName.clear();
    }

    // The stand-in for pkexec: prints `output`, ends with `exitCode`.
    QString privilegePrompt(int exitCode, const QByteArray& output = QByteArray())
    {
        const QString path = m_root.path() + QStringLiteral("/pkexec");
        QFile script(path);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // printf repeats its format, so each argument lands on its own line, and a later call
        // overwrites the record. The output is put between single quotes and must not contain one.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_calls.toUtf8() + "'\necho '" + output + "'\nexit "
                     + QByteArray::number(exitCode) + "\n");
        // Closed before anyone runs it: Linux refuses to execute a file that is still open for
        // writing.
        script.close();
        EXPECT_TRUE(script.setPermissions(script.permissions() | QFile::ExeOwner));
        return path;
    }

    QStringList promptArguments() const
    {
        QFile calls(m_calls);
        // No file means that the prompt was never run, which tests read as an empty list.
        if (!calls.open(QIODevice::ReadOnly))
            return {};
        // Skipping empty parts drops the piece after the last newline; an empty argument would
        // vanish as well.
        return QString::fromUtf8(calls.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Every file of the installation folder with its contents.
    QMap<QString, QByteArray> installation() const
    {
        // Keyed by path, so comparing two maps finds added, removed and altered files alike.
        QMap<QString, QByteArray> files;
        QDirIterator it(m_install, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // The updates folder is left out, because the download itself changes it.
            if (!it.filePath().contains(QStringLiteral("/updates/")) && file.open(QIODevice::ReadOnly))
                files.insert(it.filePath(), file.readAll());
        }
        return files;
    }

    // Lies beside the installation folder, not in it, so the record does not show up in
    // installation().
    QString m_calls = m_root.path() + QStringLiteral("/pkexec-arguments");
};

TEST_F(SystemInstallationFixture, PackageGoesToThePackageInstallerAndTheInstallationIsNotTouched)
{
    const QMap<QString, QByteArray> before = installation();
    auto flow = makeFlow(privateKeys("flow-system"));
    // Said outright, because the temporary folder carries no mark of an installed package.
    flow->setSystemInstallation(true);
    flow->packageInstaller().setPrivilegeProgram(privilegePrompt(0));
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));

    EXPECT_EQ(flow->state(), CUpdateFlow::State::Finished) << flow->errorText().toStdString();
    EXPECT_EQ(m_closeRequests, 1);
    EXPECT_TRUE(m_started.isEmpty()); // no installer program is run from the download
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(installation(), before);
    const QString package = flow->installerPath();
    EXPECT_TRUE(package.endsWith(QStringLiteral("/orvane_1.0.1_amd64.deb")));
    // The prompt runs the privileged half, which gets the digest to check its own copy against.
    EXPECT_EQ(promptArguments(),
              (QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--install-package"),
                           QString::fromLatin1(CInstallerDigest::fromUrl(m_arguments.url).toHex()), package}));
    // Installed, the package and its folder go.
    EXPECT_FALSE(QFileInfo::exists(package));
    // The flow waits for the package installer to end, so the folder can go at once. An ordinary
    // installer is still running when its flow finishes, and there the folder stays.
    EXPECT_FALSE(QFileInfo::exists(flow->downloadDir()));
}

TEST_F(SystemInstallationFixture, TheApplicationKestrupClosedStartsAgainOnlyOnceTheNewVersionIsInstalled)
{
    struct Case {
        const char* name;
        int promptExitCode;
        bool restarted;
    };
    const Case cases[] = {
        {"installed", 0, true},
        {"installed nothing", CPrivilegedInstall::kNotInstalled, false},
        {"prompt dismissed", 126, false},
    };
    // Without a name the flow would neither look for the application nor close it, and there would
    // be nothing to start again.
    m_arguments.appName = QStringLiteral("Orvane");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_restarted.clear();
        // The same keys serve all rounds, since the holder of the round before has been ended by
        // then.
        const SingleInstanceKeys keys = privateKeys("flow-system-restart");
        InstanceHolderProcess orvane(keys);
        ASSERT_TRUE(orvane.waitUntilHeld());
        m_prompts.whileRunning = [] { return WhileRunning::CloseIt; };
        auto flow = makeFlow(keys);
        flow->setSystemInstallation(true);
        flow->packageInstaller().setPrivilegeProgram(privilegePrompt(c.promptExitCode));
        ASSERT_TRUE(flow->start(m_arguments));
        ASSERT_TRUE(runToRest(*flow));

        // Holds in all three cases: the application is closed before the outcome of the prompt is
        // known.
        EXPECT_TRUE(orvane.endedBySignal(SIGTERM));
        EXPECT_EQ(flow->state(), c.restarted ? CUpdateFlow::State::Finished : CUpdateFlow::State::InstallerFailed);
        // After a failure the application stays closed; after success the program in the
        // installation folder is started once.
        EXPECT_EQ(m_restarted, c.restarted ? QStringList{m_install + QStringLiteral("/Orvane")} : QStringList());
    }
}

// The privileged half runs as root, which Kestrup cannot signal: Kestrup's Cancel reaches it
// through the end of its input, and it ends apt-get; Kestrup neither hangs nor leaves it running.
TEST_F(SystemInstallationFixture, CancelWhileInstallingEndsThePrivilegedHalf)
{
    const QString pidFile = m_root.path() + QStringLiteral("/half-pid");
    const QString prompt = m_root.path() + QStringLiteral("/pkexec-root");
    QFile script(prompt);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntrap '' TERM\necho $$ > '" + pidFile.toUtf8() + "'\ncat > /dev/null\nexit 6\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFile::ExeOwner));

    auto flow = makeFlow(privateKeys("flow-system-cancel"));
    flow->setSystemInstallation(true);
    flow->packageInstaller().setPrivilegeProgram(prompt);
    ASSERT_TRUE(flow->start(m_arguments));
    // Both are awaited, because the flow may be in Installing before the script has written its
    // id.
    ASSERT_TRUE(processEventsUntil(
        [&] { return flow->state() == CUpdateFlow::State::Installing && QFileInfo(pidFile).size() > 0; }));
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t half = pid.readAll().trimmed().toInt();
    // toInt() gives 0 for unreadable text, and kill() with 0 would address the test's own process
    // group instead of the script.
    ASSERT_GT(half, 0);

    flow->abandon(); // the window's Cancel
    // Signal 0 sends nothing and only asks whether the process exists. One that has ended but not
    // been waited for still counts, and no events run in between, so abandon() must itself have
    // seen the script end.
    EXPECT_NE(::kill(half, 0), 0);
    EXPECT_EQ(flow->state(), CUpdateFlow::State::Installing); // not reported as done or failed
    EXPECT_TRUE(m_restarted.isEmpty());
}

TEST_F(SystemInstallationFixture, AnInstalledFolderItsUserMayWriteIsStillUpdatedByThePackageManager)
{
    // Root may write into the package's folder; the installation's mark decides all the same.
    QFile marker(m_install + QLatin1Char('/') + QLatin1String(CBaseFolderRule::kInstalledMarker));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // Makes sure the test has its point: judged by write access alone, this folder would be
    // updated in place. setSystemInstallation() is not called, so the mark has to decide.
    ASSERT_TRUE(CBaseFolderRule::IsWritable(m_install));
    // Taken after the mark was written, so that the mark is part of both sides of the comparison.
    const QMap<QString, QByteArray> before = installation();
    auto flow = makeFlow(privateKeys("flow-system-writable"));
    flow->packageInstaller().setPrivilegeProgram(privilegePrompt(0));
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));

    EXPECT_EQ(flow->state(), CUpdateFlow::State::Finished) << flow->errorText().toStdString();
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(installation(), before);
    // The recorded arguments are the program, the option, the digest and the package, so 3 is the
    // path and 2 the digest.
    EXPECT_EQ(promptArguments().value(3), flow->installerPath());
    EXPECT_EQ(promptArguments().value(2), QString::fromLatin1(CInstallerDigest::fromUrl(m_arguments.url).toHex()));
}

TEST_F(SystemInstallationFixture, APackageChangedAfterTheDownloadIsNotHandedOn)
{
    auto flow = makeFlow(privateKeys("flow-system-swap"));
    flow->setSystemInstallation(true);
    flow->packageInstaller().setPrivilegeProgram(privilegePrompt(0));
    m_prompts.duringInstallQuestion = [&] {
        QFile package(flow->installerPath());
        ASSERT_TRUE(package.open(QIODevice::WriteOnly | QIODevice::Truncate));
        package.write("swapped");
    };
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));

    EXPECT_EQ(flow->state(), CUpdateFlow::State::InstallerFailed);
    EXPECT_TRUE(flow->errorText().contains(QStringLiteral("SHA-256"))) << flow->errorText().toStdString();
    // The prompt was never opened: nobody is asked for a password for a package that has already
    // changed.
    EXPECT_TRUE(promptArguments().isEmpty());
}

TEST_F(SystemInstallationFixture, EveryWayTheInstallCannotGoOnSaysHowToInstallByHand)
{
    struct Case {
        const char* name;
        const char* file;
        bool hasPrompt;
        int exitCode;
        QByteArray output;
        QString expectedReason;
    };
    // The script plays each outcome by its exit code alone, except for the failing apt-get, whose
    // printed text has to come back in the error. The last case passes an empty program path, so
    // nothing is run there.
    const Case cases[] = {
        {"prompt dismissed", "orvane_1.0.1_amd64.deb", true, 126, "", QStringLiteral("not authorised")},
        {"no authentication agent", "orvane_1.0.1_amd64.deb", true, 127, "", QStringLiteral("consent")},
        {"apt-get fails", "orvane_1.0.1_amd64.deb", true, 4, "E: Unmet dependencies. Try apt --fix-broken install",
         QStringLiteral("Unmet dependencies")},
        // The user's file was replaced while the administrator typed the password.
        {"package swapped during the prompt", "orvane_1.0.1_amd64.deb", true, 3, "", QStringLiteral("SHA-256")},
        // apt-get: "already the newest version", exit code 0.
        {"nothing installed", "orvane_1.0.1_amd64.deb", true, 5, "", QStringLiteral("installed nothing")},
        {"apt-get stopped at the bound", "orvane_1.0.1_amd64.deb", true, 7, "", QStringLiteral("did not finish")},
        {"no privilege prompt installed", "orvane_1.0.1_amd64.deb", false, 0, "", QStringLiteral("administrator")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_closeRequests = 0;
        QFile::remove(m_calls);
        auto flow = makeFlow(privateKeys("flow-system-fail"));
        flow->setSystemInstallation(true);
        flow->packageInstaller().setPrivilegeProgram(c.hasPrompt ? privilegePrompt(c.exitCode, c.output) : QString());
        ASSERT_TRUE(flow->start(m_arguments));
        ASSERT_TRUE(runToRest(*flow));

        EXPECT_EQ(flow->state(), CUpdateFlow::State::InstallerFailed);
        const QString text = flow->errorText();
        // The reason and the command below have to stand in the same text, so the operator learns
        // what happened and how to go on.
        EXPECT_TRUE(text.contains(c.expectedReason)) << text.toStdString();
        // By hand too, the package goes through the privileged half with its digest.
        EXPECT_TRUE(text.contains(QStringLiteral("sudo '%1' --install-package %2 '%3'")
                                      .arg(QCoreApplication::applicationFilePath(),
                                           QString::fromLatin1(CInstallerDigest::fromUrl(m_arguments.url).toHex()),
                                           flow->installerPath())))
            << text.toStdString();
        EXPECT_EQ(m_closeRequests, 0); // the window stays open with the text
        EXPECT_TRUE(m_started.isEmpty());
        EXPECT_TRUE(backups().isEmpty());
    }
}

TEST_F(SystemInstallationFixture, ADownloadThatIsNoPackageIsNeverRun)
{
    // The same bytes and a matching digest as for the package, only the name ends in .run. The
    // refusal therefore rests on the name, not on the content.
    m_arguments.url =
        withSha256(QString::fromStdString("https://" + m_server.Address() + "/pub/OrvaneSetup.run"), m_installer);
    auto flow = makeFlow(privateKeys("flow-system-run"));
    flow->setSystemInstallation(true);
    flow->packageInstaller().setPrivilegeProgram(privilegePrompt(0));
    ASSERT_TRUE(flow->start(m_arguments));
    ASSERT_TRUE(runToRest(*flow));

    EXPECT_EQ(flow->state(), CUpdateFlow::State::InstallerFailed);
    EXPECT_TRUE(flow->errorText().contains(QStringLiteral("not a package"))) << flow->errorText().toStdString();
    EXPECT_TRUE(promptArguments().isEmpty());
    // It does not fall back to running the file as an ordinary installer either.
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_TRUE(backups().isEmpty());
}

} // namespace

// The command shown for installing by hand is pasted into a shell: whatever the paths hold (a
// home folder with a quote, a name the service chose), the shell gets the same arguments the
// privilege prompt would.
TEST(PackageInstallerCommand, TheShellReadsBackTheArgumentsExactly)
{
    // Any valid digest will do, since the command is only put together and no package is read.
    const QByteArray digest = QCryptographicHash::hash("package", QCryptographicHash::Sha256);
    // After a plain path come a quote with spaces, a quote that would end the quoting and begin a
    // second command, and substitutions with backslash and double quotes. An unquoted "a b" would
    // reach the program as two arguments.
    const QString paths[] = {
        QStringLiteral("/home/ann/.local/share/Orvane/updates/20260101_000000/orvane_2.0_amd64.deb"),
        QStringLiteral("/home/o'neil/updates/a b/orvane.deb"),
        QStringLiteral("/tmp/x';echo injected;'.deb"),
        QStringLiteral("/tmp/$(id) `id` \\ \" ''.deb"),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QString program = QStringLiteral("/opt/it's/Kestrup");
        QString command = CPackageInstaller::manualCommand(program, digest, path);
        ASSERT_TRUE(command.startsWith(QStringLiteral("sudo ")));
        // Instead of sudo, printf gets the program and its arguments and prints one per line.
        // Nothing is installed, yet the shell parses the rest of the command exactly as it would
        // after pasting.
        command.replace(0, int(qstrlen("sudo ")), QStringLiteral("printf '%s\\n' "));
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        // Waits without an event loop, so this test needs no fixture. The bound of 30 seconds
        // keeps a command with an open quote or substitution from holding up the run.
        ASSERT_TRUE(shell.waitForFinished(30000));
        // Compared as a whole, so a split argument shows as an extra line and an expanded one as
        // other text. The last newline is the one printf writes after the final argument.
        EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()),
                  (QStringList{program} + CPrivilegedInstall::commandLine(digest, path)).join(QLatin1Char('\n'))
                      + QLatin1Char('\n'));
    }
}
