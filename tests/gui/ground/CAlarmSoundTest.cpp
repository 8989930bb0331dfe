#include "ground/CAlarmSound.h"
#include "ground/CGlobalData.h"
#include "ground/IAlarmSoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct RecordingPlayer : IAlarmSoundPlayer {
    void play(const QString& filePath) override { played.append(filePath); }
    QStringList played;
};

// The player is the program's one; a test that swaps it puts back the one it found (the facade
// tests of this program install a recording player for all their cases).
class AlarmSound : public ::testing::Test
{
protected:
    void SetUp() override { m_found = CAlarmSound::setPlayer(nullptr); }
    void TearDown() override
    {
        CAlarmSound::setPlayer(m_found);
        CGlobalData::instance()->reset();
    }

private:
    IAlarmSoundPlayer* m_found = nullptr;
};

} // namespace

TEST_F(AlarmSound, EachSoundedAlarmTypePlaysItsFileFromTheSoundFolder)
{
    RecordingPlayer player;
    CAlarmSound::setPlayer(&player);
    CGlobalData::instance()->setSoundPath("/opt/orvane/sound/en_GB/");

    const struct {
        int type;
        const char* file; // null: no sound
    } cases[] = {
        {0, "lost.wav"}, {1, "outAlarm.wav"}, {2, "motion.wav"}, {3, nullptr},  {4, "cover.wav"},
        {5, nullptr},    {6, nullptr},        {-1, nullptr},     {99, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        player.played.clear();
        EXPECT_EQ(CAlarmSound::play(c.type), c.file != nullptr);
        if (c.file)
            EXPECT_EQ(player.played, QStringList{QStringLiteral("/opt/orvane/sound/en_GB/") + c.file});
        else
            EXPECT_TRUE(player.played.isEmpty());
    }
}

// The program's own player: a missing file plays nothing and does not fail.
TEST_F(AlarmSound, SoundEffectPlayerIgnoresAMissingFile)
{
    CGlobalData::instance()->setSoundPath("/nonexistent/sound/");
    EXPECT_TRUE(CAlarmSound::play(1));
    CGlobalData::instance()->reset();
}

// Sounds ship for English and the translated languages only; a stored locale without a folder
// of its own ("C", "en_US" where only English exists) plays the English sound, and what plays is
// a file that is there.
TEST_F(AlarmSound, ALanguageWithoutSoundsPlaysTheEnglishOnes)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    for (const char* language : {"English", "de_DE"}) {
        const QString folder = program.path() + QStringLiteral("/sound/") + QLatin1String(language);
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/motion.wav"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    RecordingPlayer player;
    CAlarmSound::setPlayer(&player);
    const struct {
        const char* stored;
        const char* folder;
    } cases[] = {{"C", "English"}, {"en_US", "English"}, {"", "English"}, {"English", "English"}, {"de_DE", "de_DE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const QString folder = CAlarmSound::folderForLanguage(program.path(), QLatin1String(c.stored));
        EXPECT_EQ(folder, program.path() + QStringLiteral("/sound/") + QLatin1String(c.folder) + QLatin1Char('/'));
        CGlobalData::instance()->setSoundPath(folder);
        player.played.clear();
        ASSERT_TRUE(CAlarmSound::play(2));
        ASSERT_EQ(player.played.size(), 1);
        EXPECT_TRUE(QFileInfo(player.played.front()).isFile()) << player.played.front().toStdString();
    }
}
