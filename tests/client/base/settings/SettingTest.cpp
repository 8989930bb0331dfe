// A declared setting reads its default while the key is absent, reads back what was written,
// and converts a stored text as the settings file always did.
#include "ConfigKeys.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class SettingTest : public testing::Test
{
protected:
    QString File() const { return ConfigKey::FileIn(m_dir.path()); }

    QTemporaryDir m_dir;
};

TEST_F(SettingTest, AbsentKeysReadTheirDeclaredDefaults)
{
    const QSettings settings(File(), QSettings::IniFormat);
    EXPECT_EQ(ConfigKey::InitialAdminPassword.Read(settings), QStringLiteral("tovek"));
    EXPECT_EQ(ConfigKey::CloudCaFile.Read(settings), QString());
    EXPECT_EQ(ConfigKey::RecordPlanType.Read(settings), 0);
    EXPECT_EQ(ConfigKey::RecordLeaveSpace.Read(settings), 0);
    EXPECT_EQ(ConfigKey::RecordPackageTime.Read(settings), 30);
    EXPECT_FALSE(ConfigKey::RecordIsCover.Read(settings));
    EXPECT_TRUE(ConfigKey::RecordDisks.Read(settings).isEmpty());
}

TEST_F(SettingTest, WrittenValuesReadBackFromTheFile)
{
    {
        QSettings settings(File(), QSettings::IniFormat);
        ConfigKey::PathCapture.Write(settings, QStringLiteral("/media/pictures"));
        ConfigKey::RecordLeaveSpace.Write(settings, 1200);
        ConfigKey::RecordIsCover.Write(settings, true);
        ConfigKey::RecordDisks.Write(settings, {QStringLiteral("/mnt/a"), QStringLiteral("/mnt/b")});
    }
    const QSettings settings(File(), QSettings::IniFormat);
    EXPECT_EQ(ConfigKey::PathCapture.Read(settings), QStringLiteral("/media/pictures"));
    EXPECT_EQ(ConfigKey::RecordLeaveSpace.Read(settings), 1200);
    EXPECT_TRUE(ConfigKey::RecordIsCover.Read(settings));
    EXPECT_EQ(ConfigKey::RecordDisks.Read(settings), (QStringList{QStringLiteral("/mnt/a"), QStringLiteral("/mnt/b")}));
    // The keys land in the sections an installation edits by hand.
    EXPECT_EQ(settings.value(QStringLiteral("Record/LeaveSpace")).toInt(), 1200);
}

TEST_F(SettingTest, HandWrittenTextConvertsAsBefore)
{
    QFile file(File());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Record]\nLeaveSpace=1500\nPackageTime=plenty\nIsCover=true\n[Local]\nlanguage=de\n");
    file.close();

    const QSettings settings(File(), QSettings::IniFormat);
    EXPECT_EQ(ConfigKey::RecordLeaveSpace.Read(settings), 1500);
    EXPECT_EQ(ConfigKey::RecordPackageTime.Read(settings), 0); // present but no number: not the default 30
    EXPECT_TRUE(ConfigKey::RecordIsCover.Read(settings));
    EXPECT_EQ(ConfigKey::LocalLanguage.Read(settings), QStringLiteral("de"));
}

} // namespace
