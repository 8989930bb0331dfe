// The alarm kinds as one enum for the code of the library and of the programs that use it. The
// events and records of PelkClient.h carry a kind as its PELK_ALARM_* number, which never
// changes; inside, a kind is a Pelk_AlarmKind, reached from a number only through
// Pelk_AlarmKindOf, which refuses a number no kind has (a newer device's, a damaged log's).
//
// A new kind is its PELK_ALARM_* number (and PELK_ALARM_TYPES), an enumerator and an entry of
// kPelkAlarmKinds below; every switch over Pelk_AlarmKind has no default, so the compiler names
// each place that must learn about it (the GUI's row of the kind among them).
//
// Header only; it includes nothing of the library but the public header.
#ifndef PELK_ALARM_KINDS_H
#define PELK_ALARM_KINDS_H

#include "PelkClient.h"

#include <optional>

enum class Pelk_AlarmKind : int {
    VideoLoss = PELK_ALARM_VIDEO_LOSS,
    Input = PELK_ALARM_INPUT,
    Motion = PELK_ALARM_MOTION,
    VideoAnalysis = PELK_ALARM_VIDEO_ANALYSIS,
    CameraMasking = PELK_ALARM_CAMERA_MASKING,
    DiskFull = PELK_ALARM_DISK_FULL,
    DiskError = PELK_ALARM_DISK_ERROR,
};

// Every kind, in the order of its number (the index of its entry in Pelk_AlarmSettings).
inline constexpr Pelk_AlarmKind kPelkAlarmKinds[] = {
    Pelk_AlarmKind::VideoLoss,     Pelk_AlarmKind::Input,    Pelk_AlarmKind::Motion,    Pelk_AlarmKind::VideoAnalysis,
    Pelk_AlarmKind::CameraMasking, Pelk_AlarmKind::DiskFull, Pelk_AlarmKind::DiskError,
};

constexpr int Pelk_AlarmCode(Pelk_AlarmKind kind)
{
    return static_cast<int>(kind);
}

// The kind whose number is `code`, or none for a number no kind has.
constexpr std::optional<Pelk_AlarmKind> Pelk_AlarmKindOf(int code)
{
    for (Pelk_AlarmKind kind : kPelkAlarmKinds)
        if (Pelk_AlarmCode(kind) == code)
            return kind;
    return std::nullopt;
}

// The settings records hold one entry per kind, indexed by its number.
constexpr bool Pelk_AlarmKindsListedInOrder()
{
    int index = 0;
    for (Pelk_AlarmKind kind : kPelkAlarmKinds)
        if (Pelk_AlarmCode(kind) != index++)
            return false;
    return index == static_cast<int>(PELK_ALARM_TYPES);
}
static_assert(Pelk_AlarmKindsListedInOrder(), "kPelkAlarmKinds lists every kind once, by its number");

#endif // PELK_ALARM_KINDS_H
