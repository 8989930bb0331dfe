// CAppSettings over a temporary base folder and the real client library's login.
#include "ground/AppSettingKeys.h"
#include "ground/CAppPaths.h"
#include "ground/CAppSettings.h"
#include "ground/CSettingsFile.h"

#include "CTempBaseFolder.h"
#include "FileMode.h"
#include "HostileFiles.h"
#include "WaitUntil.h"
#include "WriteText.h"

#include <PelkClient.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>
#include <memory>
#include <atomic>

namespace {

// One base folder for the whole program: the library keeps its logged-in user for the process.
class AppSettings : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_base = new CTempBaseFolder;
        CAppPaths::setProgramFolder(s_base->Path());
        // The library runs for the suite, so the stores a login opens stop with it, before the
        // base folder goes and the process ends.
        Pelk_Client_Init(0, nullptr, nullptr, 0);
    }
    static void TearDownTestSuite()
    {
        Pelk_Client_UnInit();
        CAppPaths::setProgramFolder(QString());
        delete s_base;
        s_base = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_base->IsValid());
        QFile::remove(Global());
        QDir(s_base->FilePath("data/users/admin")).removeRecursively();
        // Qt keeps the last contents of a settings file for the process and reads the file
        // again only when its size or time changed. The file a test writes next can match
        // both when it has the same length within one tick of the file clock, and would then
        // read as the previous test's file. Opened while missing, Qt drops what it kept.
        for (const QString& file : {Global(), UserFolder() + "/config.ini", UserFolder() + "/Config.ini"})
            QSettings(file, QSettings::IniFormat);
        CAppSettings::unload();
    }

    static void LogIn() { ASSERT_EQ(Pelk_Client_UserLogin("admin", "tovek", 0, nullptr), 1); }
    static QString Global() { return s_base->FilePath("config.ini"); }
    static QString UserFolder() { return s_base->FilePath("data/users/admin"); }

    static CTempBaseFolder* s_base;
};
CTempBaseFolder* AppSettings::s_base = nullptr;

} // namespace

TEST_F(AppSettings, FirstStartGivesTheDefaultsAndCreatesNoFile)
{
    EXPECT_EQ(CAppSettings::getTheme(), "default");
    EXPECT_EQ(CAppSettings::getWindowSize(), QSize(1080, 720));
    EXPECT_EQ(CAppSettings::getMinimizeSize(), QSize(1080, 720));
    EXPECT_FALSE(CAppSettings::getHasFrame());
    EXPECT_EQ(CAppSettings::getWindowStatus(), 0);
    EXPECT_TRUE(CAppSettings::getShowTheme());
    EXPECT_TRUE(CAppSettings::getShowWizard());
    EXPECT_EQ(CAppSettings::getWizardWaitTime(), 10);
    EXPECT_EQ(CAppSettings::getLanguage(), QLocale::system().name());
    const sLoginInfo login = CAppSettings::getLoginInfo();
    EXPECT_EQ(login.userName, "admin");
    EXPECT_EQ(login.password, "");
    EXPECT_EQ(login.type, 0);
    EXPECT_FALSE(CAppSettings::getAutoLogin());
    EXPECT_EQ(CAppSettings::getAutoCaptureTime(), 60);
    EXPECT_EQ(CAppSettings::getDefaultPort(), "34567");
    EXPECT_EQ(CAppSettings::getDefaultVendor(), "Zelt");
    EXPECT_EQ(CAppSettings::getDefaultCloudName(), "CloudID");
    EXPECT_FALSE(CAppSettings::getAlarmIOAlarm());
    EXPECT_EQ(CAppSettings::maxAlarmInfoNum(), 30000);
    EXPECT_FALSE(QFile::exists(Global()));
}

TEST_F(AppSettings, SectionKeyAndFileNamesMatchWithoutCase)
{
    struct Case {
        const char* file;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"[GUI]\nshowtheme=false\n", [] { EXPECT_FALSE(CAppSettings::getShowTheme()); }},
        {"[gui]\nTHEME=night\n[Gui]\nAutoStartTour=true\n",
         [] {
             EXPECT_EQ(CAppSettings::getTheme(), "night");
             EXPECT_TRUE(CSettingsFile(Global()).read(AppKey::AutoStartTour));
         }},
        {"[LOGIN]\nUserName=bob\nTYPE=1\n",
         [] {
             EXPECT_EQ(CAppSettings::getLoginInfo().userName, "bob");
             EXPECT_EQ(CAppSettings::getLoginInfo().type, 1);
         }},
        {"[alarmglobal]\nioalarm=true\n", [] { EXPECT_TRUE(CAppSettings::getAlarmIOAlarm()); }},
        // Not an INI file at all: the defaults.
        {"\x01\x02[[[=\xff\xfe\n=\n[]\n", [] { EXPECT_EQ(CAppSettings::getTheme(), "default"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteText(Global(), c.file);
        CAppSettings::unload();
        c.check();
    }
}

TEST_F(AppSettings, SettersKeepTheSpellingInTheFileAndOtherProgramsKeys)
{
    WriteText(Global(),
              "[GUI]\nshowtheme=false\n[local]\nLanguage=de_DE\n[RecordPlan]\nRecordPlanType=2\n"
              "[Security]\nUserPasswordKey=00112233445566AA\n");
    CAppSettings::setTheme("night");
    CAppSettings::setLanguage("fr_FR");
    CAppSettings::setWindowSize({800, 600});

    QSettings file(Global(), QSettings::IniFormat);
    EXPECT_EQ(file.childGroups(), QStringList({"GUI", "RecordPlan", "Security", "local"}));
    EXPECT_EQ(file.value("GUI/theme").toString(), "night");
    EXPECT_EQ(file.value("GUI/width").toInt(), 800);
    EXPECT_EQ(file.value("local/Language").toString(), "fr_FR");
    EXPECT_EQ(file.value("RecordPlan/RecordPlanType").toInt(), 2);
    EXPECT_EQ(file.value("Security/UserPasswordKey").toString(), "00112233445566AA");
}

TEST_F(AppSettings, PerUserFileIsTheLoggedInUsersWhateverItsCase)
{
    LogIn();
    // A hand-edited remembered user never chooses the folder.
    WriteText(Global(), "[Login]\nusername=../../elsewhere\n");
    WriteText(UserFolder() + "/Config.ini", "[system]\nmaxalarminfonum=60000\n");
    EXPECT_EQ(CAppSettings::getMaxAlarmInfoNum(), 60000);
    EXPECT_EQ(CAppSettings::maxAlarmInfoNum(), 60000);
    EXPECT_TRUE(CAppSettings::getOverWrite());

    CAppSettings::setDiskNo("C;D");
    EXPECT_FALSE(QFile::exists(UserFolder() + "/config.ini"));
    EXPECT_EQ(CAppSettings::getDiskNo(), "C;D");
    EXPECT_EQ(QSettings(UserFolder() + "/Config.ini", QSettings::IniFormat).value("RecordPlan/DiskNo"), "C;D");
    EXPECT_FALSE(QFile::exists(s_base->FilePath("../elsewhere")));
}

TEST_F(AppSettings, AlarmListLengthOfZeroOrLessReadsAsTheDefault)
{
    LogIn();
    for (const char* stored : {"-5", "0", "abc"}) {
        WriteText(UserFolder() + "/config.ini", QByteArray("[System]\nMaxAlarmInfoNum=") + stored + "\n");
        EXPECT_EQ(CAppSettings::getMaxAlarmInfoNum(), 30000) << stored;
    }
    WriteText(Global(), "[System]\nMaxAlarmInfoNum=-5\n");
    CAppSettings::load();
    EXPECT_EQ(CAppSettings::maxAlarmInfoNum(), 30000);
}

TEST_F(AppSettings, SaveAllWritesOnlyItsKeysAndEmptiesMissingSoundFiles)
{
    WriteText(s_base->FilePath("present.wav"), "RIFF");
    WriteText(Global(), "[AlarmGlobal]\nSoundFileVL=missing.wav\nSoundFileMD=present.wav\nSoundMD=true\n");
    CAppSettings::setAlarmSoundBD(true);
    CAppSettings::save();

    QSettings file(Global(), QSettings::IniFormat);
    const QStringList keys = file.allKeys();
    const QSet<QString> expected{"Gui/showtheme",
                                 "GUI/theme",
                                 "GUI/width",
                                 "GUI/height",
                                 "GUI/minimizeheight",
                                 "GUI/minimizewidth",
                                 "GUI/hasframe",
                                 "GUI/windowstatus",
                                 "Local/language",
                                 "GUI/showwizard",
                                 "GUI/wizardwaittime",
                                 "GUI/AutoCapture",
                                 "GUI/AutoCaptureTime",
                                 "AlarmGlobal/MotionDetect",
                                 "AlarmGlobal/SoundMD",
                                 "AlarmGlobal/VideoLoss",
                                 "AlarmGlobal/SoundVL",
                                 "AlarmGlobal/BlindDetect",
                                 "AlarmGlobal/SoundBD",
                                 "AlarmGlobal/IOAlarm",
                                 "AlarmGlobal/SoundIOAlarm",
                                 "AlarmGlobal/SoundFileMD",
                                 "AlarmGlobal/SoundFileVL",
                                 "AlarmGlobal/SoundFileBD",
                                 "AlarmGlobal/SoundFileIOAlarm",
                                 "AlarmGlobal/AlarmRecord",
                                 "AlarmGlobal/PreRecordTime"};
    // Gui and GUI are one section: the first spelling written is kept for both.
    QSet<QString> folded;
    for (const QString& key : keys)
        folded.insert(key.toLower());
    QSet<QString> expectedFolded;
    for (const QString& key : expected)
        expectedFolded.insert(key.toLower());
    EXPECT_EQ(folded, expectedFolded);
    EXPECT_EQ(file.childGroups().size(), 3) << file.childGroups().join(',').toStdString();
    EXPECT_EQ(file.value("AlarmGlobal/SoundFileVL").toString(), "");
    EXPECT_EQ(file.value("AlarmGlobal/SoundFileMD").toString(), "present.wav");
    EXPECT_TRUE(file.value("AlarmGlobal/SoundMD").toBool());
    EXPECT_TRUE(file.value("AlarmGlobal/SoundBD").toBool());
}

TEST_F(AppSettings, RememberedPasswordKeepsTheFileToItsOwner)
{
    WriteText(Global(), "[GUI]\ntheme=default\n");
    QFile(Global()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    CAppSettings::setLoginInfo("admin", "72130B5A30C995E9", 0);
    EXPECT_EQ(FileMode(Global()), 0600);
    CAppSettings::setTheme("night"); // a later write keeps it so
    EXPECT_EQ(FileMode(Global()), 0600);
    CAppSettings::unload();
    EXPECT_EQ(CAppSettings::getLoginInfo().password, "72130B5A30C995E9");
}

// Run only as the child of SetterSurvivesAKill: writes one setting and dies at once.
TEST(AppSettingsChild, DISABLED_SetsThemeThenIsKilled)
{
    CAppSettings::setTheme("after-kill");
    std::raise(SIGKILL);
}

TEST_F(AppSettings, SetterSurvivesAKill)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--gtest_also_run_disabled_tests", "--gtest_filter=AppSettingsChild.*"});
    child.start();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    CAppSettings::unload();
    EXPECT_EQ(CAppSettings::getTheme(), "after-kill");
}

TEST_F(AppSettings, SettingsFilesAreTheOwnersOnlyWithoutAPasswordToo)
{
    CAppSettings::setTheme("night");
    EXPECT_EQ(FileMode(Global()), 0600);
    LogIn();
    CAppSettings::setDiskNo("C");
    EXPECT_EQ(FileMode(UserFolder() + "/config.ini"), 0600);
}

TEST_F(AppSettings, ASaveThroughALinkReplacesTheLinkAndNeverWhatItLeadsTo)
{
    // Somebody else's file, as /dev/zero is for a program run as root.
    const QString other = s_base->FilePath("other.ini");
    WriteText(other, "[GUI]\ntheme=theirs\n");
    QFile(other).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(LinkTo(Global(), other));
    CAppSettings::unload();
    EXPECT_EQ(CAppSettings::getTheme(), "theirs"); // read through the link
    CAppSettings::setTheme("night");
    EXPECT_EQ(ContentsOf(other), "[GUI]\ntheme=theirs\n");
    EXPECT_EQ(FileMode(other), 0604);
    EXPECT_TRUE(IsRegularFile(Global()));
    EXPECT_EQ(FileMode(Global()), 0600);
    CAppSettings::unload();
    EXPECT_EQ(CAppSettings::getTheme(), "night");

    // A link to a device is read as empty, and only read: a broken save would replace the
    // device itself when the test runs as root.
    ASSERT_TRUE(LinkTo(Global(), QStringLiteral("/dev/zero")));
    CAppSettings::unload();
    EXPECT_EQ(CAppSettings::getTheme(), "default");
    // A pipe of the folder stands for the device where the settings are saved: they land in
    // the data folder.
    const QString pipe = s_base->FilePath("pipe");
    ASSERT_TRUE(MakeFifo(pipe));
    ASSERT_TRUE(LinkTo(Global(), pipe));
    CAppSettings::unload();
    EXPECT_EQ(CAppSettings::getTheme(), "default");
    CAppSettings::setTheme("night");
    EXPECT_TRUE(IsRegularFile(Global()));
    EXPECT_TRUE(IsFifo(pipe));
    CAppSettings::unload();
    EXPECT_EQ(CAppSettings::getTheme(), "night");
    QFile::remove(other);
    QFile::remove(pipe);
}

TEST_F(AppSettings, APipeUnderTheSettingsNameIsNeverReplaced)
{
    ASSERT_TRUE(MakeFifo(Global()));
    CAppSettings::unload();
    EXPECT_EQ(CAppSettings::getTheme(), "default");
    CAppSettings::setTheme("night");
    EXPECT_TRUE(IsFifo(Global()));
    QFile::remove(Global());
}

// Qt's settings class takes "config.ini.lock" before each save and waits for it without end:
// a pipe there is no lock and goes; a folder may hold someone's files, so it stays and the
// save is refused, and says so. Neither holds the setter.
TEST_F(AppSettings, WhatTakesTheLockNameNeverHoldsASave)
{
    const QString lock = Global() + ".lock";
    enum Kind { Pipe, Folder, DanglingLink };
    for (const Kind kind : {Pipe, DanglingLink, Folder}) {
        SCOPED_TRACE(static_cast<int>(kind));
        WriteText(Global(), "[GUI]\ntheme=default\n");
        CAppSettings::unload();
        EXPECT_EQ(CAppSettings::getTheme(), "default");
        if (kind == Pipe)
            ASSERT_TRUE(MakeFifo(lock));
        else if (kind == DanglingLink)
            ASSERT_TRUE(LinkTo(lock, s_base->FilePath("nowhere")));
        else
            ASSERT_TRUE(QDir().mkpath(lock));
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread([done] {
            CAppSettings::setTheme("night");
            done->store(true);
        }).detach();
        ASSERT_TRUE(waitUntil([&] { return done->load(); }, 30000)) << "the save waits on the lock's name";
        QSettings file(Global(), QSettings::IniFormat);
        if (kind == Folder) {
            EXPECT_TRUE(QFileInfo(lock).isDir());
            EXPECT_EQ(file.value("GUI/theme").toString(), "default");
            EXPECT_TRUE(CAppSettings::globalWriteFailed());
            ASSERT_TRUE(QDir(lock).removeRecursively());
        } else {
            EXPECT_FALSE(QFileInfo::exists(lock) || IsLink(lock));
            EXPECT_EQ(file.value("GUI/theme").toString(), "night");
        }
    }
    CAppSettings::unload();
}
