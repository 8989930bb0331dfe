// The alarm sounds: each alarm type that has one plays its WAV file from the alarm sound folder
// (CGlobalData::getSoundPath). Whether an alarm sounds at all is the caller's switch. GUI thread.
#pragma once

#include <QString>

class IAlarmSoundPlayer;

class CAlarmSound
{
public:
    // The sound file of an alarm type ("lost.wav", "outAlarm.wav", "motion.wav", "cover.wav"),
    // empty for a type without one.
    static QString fileForAlarmType(int alarmType);
    // The sound folder of a language under the program folder, with its trailing "/": the
    // language's own "sound/<language>/", or "sound/English/" when that does not exist (a
    // stored "C" or a locale the program has no sounds for).
    static QString folderForLanguage(const QString& programFolder, const QString& language);
    // Plays the type's sound once; false when the type has none.
    static bool play(int alarmType);
    // Plays the named file once through the same player (a file that is no sound plays nothing).
    static void playFile(const QString& filePath);
    // Replaces the player (not owned); null returns to the QSoundEffect player. Returns the
    // player replaced, so whoever swapped it can put it back.
    static IAlarmSoundPlayer* setPlayer(IAlarmSoundPlayer* player);
};
