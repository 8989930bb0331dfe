/*
 * Checks where the base folder comes from and how the paths below it are spelled. A path given to
 * SetPath comes first, then a non-empty environment variable, then the program folder. Both the
 * set path and the variable belong to the whole process, so each test starts from a known state
 * and clears what it set, or the next test would see it.
 */
#include "base/util/CBaseFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

TEST(BaseFolder, SetPathWinsOverTheEnvironmentWhichWinsOverTheProgramFolder)
{
    QTemporaryDir fromEnvironment;
    QTemporaryDir fromSetter;
    ASSERT_TRUE(fromEnvironment.isValid() && fromSetter.isValid());

    // A null path drops an override, so Path looks at the environment again.
    CBaseFolder::SetPath(QString());
    unsetenv(CBaseFolder::kEnvironmentVariable);
    EXPECT_EQ(CBaseFolder::Path(), CBaseFolder::ProgramFolder());
    EXPECT_TRUE(QDir(CBaseFolder::ProgramFolder()).exists());

    setenv(CBaseFolder::kEnvironmentVariable, fromEnvironment.path().toLocal8Bit().constData(), 1);
    EXPECT_EQ(CBaseFolder::Path(), QDir(fromEnvironment.path()).absolutePath());

    CBaseFolder::SetPath(fromSetter.path() + QStringLiteral("/./"));
    EXPECT_EQ(CBaseFolder::Path(), QDir(fromSetter.path()).absolutePath());

    // The variable is still set, so dropping the override brings back its folder and not the
    // program folder.
    CBaseFolder::SetPath(QString());
    EXPECT_EQ(CBaseFolder::Path(), QDir(fromEnvironment.path()).absolutePath());

    setenv(CBaseFolder::kEnvironmentVariable, "", 1); // set but empty: ignored
    EXPECT_EQ(CBaseFolder::Path(), CBaseFolder::ProgramFolder());
    unsetenv(CBaseFolder::kEnvironmentVariable);
}

// The choice is kept for the environment it was made for: a later change of ORVANE_HOME, back
// and forth and away, is followed at once, never answered with an earlier folder.
TEST(BaseFolder, FollowsEveryChangeOfTheEnvironment)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    CBaseFolder::SetPath(QString());
    const QString none;
    // The first folder returns after the second, and the variable is removed after each of them,
    // so an answer kept from two steps earlier would be noticed. The null string stands for the
    // unset variable.
    const QString steps[] = {first.path(), second.path(), first.path(), none, second.path(), none};
    for (const QString& step : steps) {
        if (step.isNull())
            unsetenv(CBaseFolder::kEnvironmentVariable);
        else
            setenv(CBaseFolder::kEnvironmentVariable, step.toLocal8Bit().constData(), 1);
        const QString expected = step.isNull() ? CBaseFolder::ProgramFolder() : QDir(step).absolutePath();
        EXPECT_EQ(CBaseFolder::Path(), expected) << step.toStdString();
        // FilePath is checked at each step too, since it must follow the same change as Path.
        EXPECT_EQ(CBaseFolder::FilePath(QStringLiteral("x.txt")), expected + QStringLiteral("/x.txt"));
    }
    unsetenv(CBaseFolder::kEnvironmentVariable);
}

TEST(BaseFolder, FilesLiveUnderTheBaseFolderWithOneSpelling)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    CBaseFolder::SetPath(base.path());
    const QString root = QDir(base.path()).absolutePath();
    EXPECT_EQ(CBaseFolder::ConfigFile(), root + QStringLiteral("/config.ini"));
    EXPECT_EQ(CBaseFolder::ErrorLogFolder(), root + QStringLiteral("/ErrorLog"));
    EXPECT_EQ(CBaseFolder::DataFolder(), root + QStringLiteral("/data"));
    CBaseFolder::SetPath(QString());
}

} // namespace
