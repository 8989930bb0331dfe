/*
 * Checks which alarm types make a sound and which file each plays, by putting a player that only
 * notes paths in place of the real one. The player and the sound folder are shared by the whole
 * program, so each test sets both and puts the folder back at its end.
 */
#include "shell/CAlarmSound.h"
#include "shell/CGlobalData.h"
#include "shell/IAlarmSoundPlayer.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct RecordingPlayer : IAlarmSoundPlayer
{
    void play(const QString& filePath) override { played.append(filePath); }
    QStringList played;
};

} // namespace

TEST(AlarmSound, EachSoundedAlarmTypePlaysItsFileFromTheSoundFolder)
{
    RecordingPlayer player;
    CAlarmSound::setPlayer(&player);
    CGlobalData::instance()->setSoundPath("/opt/orvane/sound/en_GB/");

    const struct
    {
        int type;
        const char* file;  // null: no sound
    } cases[] = {
        {0, "lost.wav"}, {1, "outAlarm.wav"}, {2, "motion.wav"}, {3, nullptr},
        {4, "cover.wav"}, {5, nullptr}, {6, nullptr}, {-1, nullptr}, {99, nullptr},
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

    // The player is a local of this test, so it is taken out before it goes out of scope.
    CAlarmSound::setPlayer(nullptr);
    CGlobalData::instance()->reset();
}

// The program's own player: a missing file plays nothing and does not fail.
TEST(AlarmSound, SoundEffectPlayerIgnoresAMissingFile)
{
    CAlarmSound::setPlayer(nullptr);
    CGlobalData::instance()->setSoundPath("/nonexistent/sound/");
    // True says that the type has a sound, not that one was heard.
    EXPECT_TRUE(CAlarmSound::play(1));
    CGlobalData::instance()->reset();
}
