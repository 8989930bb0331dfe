// version.txt, the update check against a loopback update service and the updater start.
#include "ground/CAppPaths.h"
#include "ground/CAppVersionInfo.h"

#include "CLoopbackHttpServer.h"
#include "CTempBaseFolder.h"
#include "CTestCertificates.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Upper limit for each wait and for stopping a checker. Waits end as soon as their condition
// holds, so only a failing run spends it.
constexpr int kVersionBudgetMs = 30000;

// ASSERT_TRUE leaves only this helper, so the calling test runs on after a failed open. The file
// is closed when the function returns, which puts the text on disk before anything reads it.
void WriteVersionText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Runs the event loop until `condition` holds or the budget is spent.
bool eventuallyWithEvents(const std::function<bool()>& condition)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    // The loop is also the timer's context object: when the function returns early, the pending
    // quit is dropped with the loop.
    QTimer::singleShot(kVersionBudgetMs, &loop, &QEventLoop::quit);
    poll.start(10);
    // A condition that already holds skips the loop, so a signal received earlier is not waited
    // for again.
    if (!condition())
        loop.exec();
    // Asked once more because the loop also ends on the time limit; only this tells success from a
    // spent budget.
    return condition();
}

CLoopbackHttpServer::Reply Answer(int status, const char* version)
{
    CLoopbackHttpServer::Reply reply;
    reply.body = std::string("{\"status\":") + std::to_string(status) + ",\"version\":\"" + version
        + "\",\"url\":\"http://127.0.0.1/orvane-setup.bin\",\"notes\":\"better\"}";
    return reply;
}

// Works with two folders: the program folder holds version.txt and the updater, the base folder
// holds config.ini and the updates folder. A test writes the version file and starts the service
// before it creates a checker, because that checker asks at once.
class AppVersionInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_base.IsValid());
        ASSERT_TRUE(m_program.isValid());
        CAppPaths::setProgramFolder(m_program.path());
    }
    void TearDown() override { CAppPaths::setProgramFolder(QString()); }

    void WriteVersion(bool updatable)
    {
        WriteVersionText(m_program.filePath("version.txt"),
                         QByteArray("[info]\nversion=V3.0.4.7.101\nreleasedate=20240301\nappname=Orvane\nupdatable=")
                             + (updatable ? "true" : "false") + "\n");
    }

    // Starts a service answering every check with `status` and points the library at it.
    void StartService(int status)
    {
        // `status` is captured by value since the server keeps the handler after this call
        // returns. A second call replaces the server of the round before.
        m_service = std::make_unique<CLoopbackHttpServer>(
            [status](const CLoopbackHttpServer::Request&) { return Answer(status, "2.20.5.1"); });
        // The update check speaks to an https:// service only; this one's authority is trusted
        // through the configuration.
        CTestCertificates authority(m_base.Path().toStdString(), "updates");
        ASSERT_TRUE(authority.IsValid());
        CTestCertificates::Issued certificate;
        ASSERT_TRUE(authority.Issue("updates", "IP:127.0.0.1", certificate));
        ASSERT_TRUE(m_service->UseTls(certificate.certFile, certificate.keyFile));
        ASSERT_TRUE(m_service->Start());
        // QSettings writes its changes out when it is destroyed at the end of this function, so
        // the file is complete before a checker starts.
        QSettings settings(m_base.FilePath("config.ini"), QSettings::IniFormat);
        settings.setValue("Cloud/UpdateServer", QString::fromStdString("https://" + m_service->Address()));
        settings.setValue("Cloud/CaFile", QString::fromStdString(authority.CaFile()));
    }

    // A checker that checks at once; collects what it signals.
    std::unique_ptr<CAppVersionInfo> StartChecker()
    {
        auto checker = std::make_unique<CAppVersionInfo>(0);
        // The checker is its own context object: the lambdas run in the thread it lives in and are
        // disconnected with it. A signal from another thread arrives only while the event loop
        // runs, hence eventuallyWithEvents.
        QObject::connect(checker.get(), &CAppVersionInfo::kestrupd, checker.get(),
                         [this](bool available) { m_kestrupd.push_back(available); });
        QObject::connect(checker.get(), &CAppVersionInfo::versionChecked, checker.get(),
                         [this](bool available) { m_checked.push_back(available); });
        return checker;
    }

    CTempBaseFolder m_base;
    QTemporaryDir m_program;
    std::unique_ptr<CLoopbackHttpServer> m_service;
    // std::vector: comparing two empty QLists trips the sanitizer inside Qt.
    std::vector<bool> m_kestrupd;
    std::vector<bool> m_checked;
};

} // namespace

TEST(AppVersionText, VersionFilesAndAnswers)
{
    QTemporaryDir dir;
    struct Case {
        const char* file;
        unsigned numbers[5];
        const char* sent;
    };
    // Missing, empty or non-numeric parts read as 0 and parts after the fifth are dropped:
    // V2.x.3..9.9.9 gives 2, 0, 3, 0, 9. The text sent has the first number less one but not below
    // 0, then 20, then the third and fourth numbers, so 3.0.4.7.101 is sent as 2.20.4.7.
    const Case cases[] = {
        {"[info]\nversion=V3.0.4.7.101\n", {3, 0, 4, 7, 101}, "2.20.4.7"},
        {"[info]\nversion=3.0.4.7.101\n", {3, 0, 4, 7, 101}, "2.20.4.7"},
        {"[INFO]\nVersion=V1.2\n", {1, 2, 0, 0, 0}, "0.20.0.0"},
        {"[info]\nversion=V2.x.3..9.9.9\n", {2, 0, 3, 0, 9}, "1.20.3.0"},
        {"[info]\nversion=\n", {0, 0, 0, 0, 0}, "0.20.0.0"},
        {"\xff\xfe garbage [[\n", {0, 0, 0, 0, 0}, "0.20.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteVersionText(dir.filePath("version.txt"), c.file);
        // Starts as true so that the false expected below proves the reader sets it even when the
        // file has no such key.
        bool updatable = true;
        const sVersionInfo info = CAppVersionInfo::readVersionFile(dir.filePath("version.txt"), &updatable);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(info.numbers[i], c.numbers[i]) << i;
        EXPECT_EQ(CAppVersionInfo::queryVersionText(info), c.sent);
        EXPECT_FALSE(updatable);
    }
    EXPECT_TRUE(CAppVersionInfo::readVersionFile(dir.filePath("missing.txt")).version.isEmpty());

    sVersionInfo current;
    current.numbers[0] = 3;
    struct Answer {
        const char* version;
        const char* newest;
    };
    for (const Answer& answer : {Answer{"2.20.5.1", "V3.20.5.1"}, Answer{"2.20", "V3.20.0.0"}, Answer{"", "V3.20.0.0"},
                                 Answer{"a.b.c.d.e", "V3.20.0.0"}}) {
        Pelk_UpdateCheckInfo info;
        std::strncpy(info.version, answer.version, sizeof info.version - 1);
        EXPECT_EQ(CAppVersionInfo::newestVersionFrom(current, info).version, answer.newest) << answer.version;
    }
}

TEST_F(AppVersionInfo, ReadsTheProgramFolderVersionFile)
{
    WriteVersion(true);
    // The long delay keeps the first check from running during the test, so no service is needed
    // and nothing can be offered.
    CAppVersionInfo checker(600000);
    EXPECT_TRUE(checker.versionFileExists());
    EXPECT_TRUE(checker.isUpdatable());
    EXPECT_EQ(checker.currentVersion().appName, "Orvane");
    EXPECT_EQ(checker.currentVersion().releaseDate, QDate(2024, 3, 1));
    EXPECT_FALSE(checker.startUpdater()); // nothing offered yet
    EXPECT_TRUE(checker.stop(kVersionBudgetMs));
}

TEST_F(AppVersionInfo, UpdateButtonOnlyWhenANewerVersionMayBeOffered)
{
    struct Case {
        bool updatable;
        int status;
        bool raised;
    };
    // kestrupd needs both an updatable installation and a status above 0; versionChecked reports
    // the status alone, so the second case gives true there but raises no button.
    for (const Case& c : {Case{true, 1, true}, Case{false, 1, false}, Case{true, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "updatable " << c.updatable << " status " << c.status);
        // The rounds share the fixture's lists, and a signal left from the last round would end
        // the wait below too early.
        m_kestrupd.clear();
        m_checked.clear();
        WriteVersion(c.updatable);
        StartService(c.status);
        auto checker = StartChecker();
        // Waits for versionChecked because it comes in every case, also where kestrupd must stay
        // away. The comparison below relies on kestrupd arriving no later.
        ASSERT_TRUE(eventuallyWithEvents([&] { return !m_checked.empty(); }));
        EXPECT_EQ(m_checked.front(), c.status > 0);
        EXPECT_EQ(m_kestrupd, c.raised ? std::vector<bool>{true} : std::vector<bool>{});
        // The newest version is kept even when it is not offered.
        EXPECT_EQ(checker->newestVersion().version, "V3.20.5.1");
        ASSERT_FALSE(m_service->Requests().empty());
        // The request carries the converted form of V3.0.4.7.101, not the text of the file.
        EXPECT_NE(m_service->Requests().front().body.find("2.20.4.7"), std::string::npos);
        EXPECT_TRUE(checker->stop(kVersionBudgetMs));
    }
}

TEST_F(AppVersionInfo, StartsKestrupOnceWithItsFourArguments)
{
    const QString kestrup = m_program.filePath("Kestrup");
    WriteVersionText(kestrup, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    QFile::setPermissions(kestrup, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    WriteVersion(true);
    StartService(1);
    auto checker = StartChecker();
    // startUpdater refuses until an update has been offered, so the offer must arrive first.
    ASSERT_TRUE(eventuallyWithEvents([&] { return !m_kestrupd.empty(); }));

    EXPECT_TRUE(checker->startUpdater());
    EXPECT_FALSE(checker->startUpdater());
    // A successful start takes the offer back with a second signal, false, and the repeated call
    // above adds none.
    ASSERT_TRUE(eventuallyWithEvents([&] { return m_kestrupd.size() == 2; }));
    EXPECT_EQ(m_kestrupd, std::vector<bool>({true, false}));
    EXPECT_TRUE(QDir(m_base.FilePath("updates")).exists());
    ASSERT_TRUE(eventuallyWithEvents([&] { return QFile::exists(kestrup + ".args"); }));
    QFile args(kestrup + ".args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the one after the last newline. The download folder is passed
    // with a trailing slash, the program folder without.
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"http://127.0.0.1/orvane-setup.bin", m_base.FilePath("updates/"),
                           QCoreApplication::applicationName(), QDir::cleanPath(m_program.path())}));
    EXPECT_TRUE(checker->stop(kVersionBudgetMs)); // the loop has ended already
}

TEST_F(AppVersionInfo, ProgramCheckerStopsBeforeTheLibraryGoes)
{
    WriteVersion(true);
    // The instance is shared by the whole program, so the test has to shut it down itself; a
    // repeated shutdown must succeed as well.
    CAppVersionInfo* checker = CAppVersionInfo::instance();
    EXPECT_EQ(CAppVersionInfo::instance(), checker);
    EXPECT_TRUE(CAppVersionInfo::shutdown(kVersionBudgetMs));
    EXPECT_TRUE(CAppVersionInfo::shutdown(kVersionBudgetMs)); // nothing left to stop
}
