/*
 * Pins down which folder the program takes as its base folder and how that folder is made ready.
 * Decide gets plain values, so the order of precedence is checked with paths that need not exist.
 * Prepare is then run on temporary folders, and Choose is run against the real process
 * environment. The tests that call Choose change environment variables for the whole process, so
 * they remember the earlier values and put them back at their end.
 */
#include "CBaseFolderRule.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

TEST(BaseFolderRule, EnvironmentThenWritableUninstalledProgramFolderThenTheUsersDataFolder)
{
    struct Case {
        const char* name;
        CBaseFolderRule::sInputs inputs;
        QString expected;
    };
    // The six inputs are, in order, the folder from the environment, the program folder, whether
    // that is writable, whether it is installed, the XDG data home and the user's home. With no
    // environment folder, only writable and not installed keeps the program folder: true, true
    // with home /root still gives /root/.local/share/Orvane.
    const Case cases[] = {
        {"ORVANE_HOME wins",
         {"/srv/orvane/./site/", "/usr/lib/orvane", true, true, "/x", "/home/ann"},
         "/srv/orvane/site"},
        {"ORVANE_HOME wins over a read-only program folder",
         {"/srv/o", "/usr/lib/orvane", false, true, "", "/home/ann"},
         "/srv/o"},
        {"portable: a writable program folder",
         {"", "/work/build/run/bin/", true, false, "/x", "/home/ann"},
         "/work/build/run/bin"},
        {"installed, though root may write there",
         {"", "/usr/lib/orvane", true, true, "", "/root"},
         "/root/.local/share/Orvane"},
        {"installed: the XDG data home",
         {"", "/usr/lib/orvane", false, true, "/data/ann", "/home/ann"},
         "/data/ann/Orvane"},
        {"installed: the default data home",
         {"", "/usr/lib/orvane", false, true, "", "/home/ann"},
         "/home/ann/.local/share/Orvane"},
        {"a relative XDG data home is ignored",
         {"", "/usr/lib/orvane", false, true, "data", "/home/ann"},
         "/home/ann/.local/share/Orvane"},
        {"another user, another folder",
         {"", "/usr/lib/orvane", false, true, "", "/home/bob"},
         "/home/bob/.local/share/Orvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is compared as text, so the spelling counts too: "/srv/orvane/./site/" has to
        // come back without the dot and the trailing slash.
        EXPECT_EQ(CBaseFolderRule::Decide(c.inputs), c.expected);
    }
}

TEST(BaseFolderRule, UsersFolderIsMadePrivateAndSeededOnceFromTheProgramFolder)
{
    QTemporaryDir program;
    QTemporaryDir home;
    ASSERT_TRUE(program.isValid() && home.isValid());
    QFile seed(ConfigKey::FileIn(program.path()));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write("[Security]\nInitialAdminPassword=site-password\n");
    // Closing flushes the buffered text to disk; Prepare opens the file by its path and must find
    // all of it.
    seed.close();

    // Nothing below the fresh home folder exists yet, so Prepare has to make .local and share as
    // well as the last folder.
    const QString base = home.path() + QStringLiteral("/.local/share/Orvane");
    ASSERT_TRUE(CBaseFolderRule::Prepare(base, program.path()));
    EXPECT_TRUE(QFileInfo(base).isDir());
    // One set bit of the mask is enough to fail: a folder of mode 0755 would leave ReadGroup and
    // ReadOther.
    EXPECT_EQ(QFileInfo(base).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    QFile config(ConfigKey::FileIn(base));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll(), QByteArray("[Security]\nInitialAdminPassword=site-password\n"));
    config.close();

    // The user's own settings are never replaced by the program folder's.
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text differs from the seed, so a second copy by the next Prepare would show up as the
    // site password coming back.
    config.write("[Local]\nLanguage=de_DE\n");
    config.close();
    ASSERT_TRUE(CBaseFolderRule::Prepare(base, program.path()));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll(), QByteArray("[Local]\nLanguage=de_DE\n"));

    // Without a config.ini in the program folder the folder is made all the same.
    const QString other = home.path() + QStringLiteral("/other/Orvane");
    // The "empty" folder is never created, so this covers a missing program folder as well as a
    // missing config.ini.
    ASSERT_TRUE(CBaseFolderRule::Prepare(other, home.path() + QStringLiteral("/empty")));
    EXPECT_TRUE(QFileInfo(other).isDir());
    EXPECT_FALSE(QFileInfo::exists(ConfigKey::FileIn(other)));

    // A folder that cannot be made is reported.
    EXPECT_FALSE(CBaseFolderRule::Prepare(ConfigKey::FileIn(base) + QStringLiteral("/Orvane"), program.path()));
}

TEST(BaseFolderRule, ChooseFollowsTheEnvironmentAndKeepsAWritableProgramFolder)
{
    QTemporaryDir program;
    QTemporaryDir home;
    ASSERT_TRUE(program.isValid() && home.isValid());
    const QByteArray previous = qgetenv(CBaseFolderRule::kEnvironmentVariable);

    qunsetenv(CBaseFolderRule::kEnvironmentVariable);
    EXPECT_EQ(CBaseFolderRule::Choose(program.path() + QStringLiteral("/")), QDir(program.path()).absolutePath());
    qputenv(CBaseFolderRule::kEnvironmentVariable, QFile::encodeName(home.path()));
    EXPECT_EQ(CBaseFolderRule::Choose(program.path()), QDir(home.path()).absolutePath());
    // Nothing is made in a folder the environment names.
    EXPECT_TRUE(QDir(home.path()).isEmpty());

    // A null value means the variable did not exist, which differs from one set to an empty text,
    // so it is removed again and not set to "".
    if (previous.isNull())
        qunsetenv(CBaseFolderRule::kEnvironmentVariable);
    else
        qputenv(CBaseFolderRule::kEnvironmentVariable, previous);
}

TEST(BaseFolderRule, AnInstalledProgramFolderIsNeverTheBaseFolderOfAUserWhoMayWriteIt)
{
    QTemporaryDir program;
    QTemporaryDir dataHome;
    ASSERT_TRUE(program.isValid() && dataHome.isValid());
    // Without this the test could pass for the wrong reason: a read-only program folder leads to
    // the user's folder even without the marker.
    ASSERT_TRUE(CBaseFolderRule::IsWritable(program.path()));
    QFile marker(program.path() + QLatin1Char('/') + QLatin1String(CBaseFolderRule::kInstalledMarker));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    // The marker stays empty, as its presence alone has to count.
    marker.close();
    const QByteArray previousHome = qgetenv(CBaseFolderRule::kEnvironmentVariable);
    const QByteArray previousData = qgetenv("XDG_DATA_HOME");
    qunsetenv(CBaseFolderRule::kEnvironmentVariable);
    // Keeps the folder that Choose makes inside the temporary folder and out of the real home of
    // whoever runs the test.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));

    const QString users = QDir(dataHome.path()).absoluteFilePath(QStringLiteral("Orvane"));
    EXPECT_EQ(CBaseFolderRule::Choose(program.path()), users);
    EXPECT_TRUE(QFileInfo(users).isDir());
    EXPECT_FALSE(QFileInfo::exists(program.path() + QStringLiteral("/data")));
    // A copy used before as a portable one keeps the users, devices and logs it holds.
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("data/users")));
    // The marker is still there, so data/users alone turns the choice back to the program folder.
    EXPECT_EQ(CBaseFolderRule::Choose(program.path()), QDir(program.path()).absolutePath());

    if (previousData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previousData);
    // The variable was unset above, so nothing is left to undo if it did not exist before.
    if (!previousHome.isNull())
        qputenv(CBaseFolderRule::kEnvironmentVariable, previousHome);
}

} // namespace
