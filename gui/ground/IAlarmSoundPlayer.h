// Plays one sound file once, without waiting for it to end. The program plays through
// QSoundEffect; tests put a recorder in its place (CAlarmSound::setPlayer).
#pragma once

#include <QString>

class IAlarmSoundPlayer
{
public:
    virtual ~IAlarmSoundPlayer() = default;
    virtual void play(const QString& filePath) = 0;
};
