/*
 * Keeps one constant row per alarm kind and answers questions about a kind by reading its row
 * through row(). The rows hold function pointers to the settings, so a switch is read anew at each
 * question. Their captions are stored untranslated, and only listText() translates one here; the
 * lists of kinds are filtered and sorted by the rows' numbers.
 */
#include "ground/AlarmKinds.h"

#include "ground/CAppSettings.h"

#include <QCoreApplication>

#include <algorithm>

namespace AlarmKinds {

namespace {

// clang-format off
constexpr Row kVideoLoss{
    &CAppSettings::getAlarmVideoLoss, false, &CAppSettings::getAlarmSoundVL, "lost.wav",
    QT_TRANSLATE_NOOP("CModelManager", "Video Loss"),
    3, QT_TRANSLATE_NOOP("CNewPlanSource", "Video Loss"),
    2, false, QT_TRANSLATE_NOOP("CAlarmLinkPanel", "Video Loss"),
};
// Its arm entry 0 is also the motion row's; onAlarmInput keeps the two apart, because armKinds()
// returns one side at a time.
constexpr Row kInput{
    &CAppSettings::getAlarmIOAlarm, false, &CAppSettings::getAlarmSoundIOAlarm, "outAlarm.wav",
    QT_TRANSLATE_NOOP("CModelManager", "External"),
    6, QT_TRANSLATE_NOOP("CNewPlanSource", "External"),
    0, true, QT_TRANSLATE_NOOP("CAlarmLinkPanel", "IO Alarm"),
};
constexpr Row kMotion{
    &CAppSettings::getAlarmMotionDetect, false, &CAppSettings::getAlarmSoundMD, "motion.wav",
    QT_TRANSLATE_NOOP("CModelManager", "Motion Detect"),
    2, QT_TRANSLATE_NOOP("CNewPlanSource", "Motion Detect"),
    0, false, QT_TRANSLATE_NOOP("CAlarmLinkPanel", "Motion Detect"),
};
// Devices report it, but this program neither passes it on nor offers it.
constexpr Row kVideoAnalysis{
    nullptr, false, nullptr, nullptr,
    QT_TRANSLATE_NOOP("CModelManager", "VideoAnalyse"),
    0, nullptr,
    -1, false, nullptr,
};
// The alarm list has another caption than the two panels. Translations are found by context and
// source text together, so changing either loses the existing translation.
constexpr Row kCameraMasking{
    &CAppSettings::getAlarmBlindDetect, false, &CAppSettings::getAlarmSoundBD, "cover.wav",
    QT_TRANSLATE_NOOP("CModelManager", "Video Blind"),
    1, QT_TRANSLATE_NOOP("CNewPlanSource", "Camera Masking"),
    1, false, QT_TRANSLATE_NOOP("CAlarmLinkPanel", "Camera Masking"),
};
// A device's disk alarms are not passed on; this client's own disk running full, or refused or
// not mounted, is.
constexpr Row kDiskFull{
    nullptr, true, nullptr, nullptr,
    QT_TRANSLATE_NOOP("CModelManager", "Disk Full"),
    4, QT_TRANSLATE_NOOP("CNewPlanSource", "Disk Full"),
    -1, false, nullptr,
};
constexpr Row kDiskError{
    nullptr, true, nullptr, nullptr,
    QT_TRANSLATE_NOOP("CModelManager", "Disk Error"),
    5, QT_TRANSLATE_NOOP("CNewPlanSource", "Disk Error"),
    -1, false, nullptr,
};
// clang-format on

} // namespace

// The reference is to a constant that lives as long as the program, so a caller may keep it.
const Row& row(Pelk_AlarmKind kind)
{
    switch (kind) {
    case Pelk_AlarmKind::VideoLoss:
        return kVideoLoss;
    case Pelk_AlarmKind::Input:
        return kInput;
    case Pelk_AlarmKind::Motion:
        return kMotion;
    case Pelk_AlarmKind::VideoAnalysis:
        return kVideoAnalysis;
    case Pelk_AlarmKind::CameraMasking:
        return kCameraMasking;
    case Pelk_AlarmKind::DiskFull:
        return kDiskFull;
    case Pelk_AlarmKind::DiskError:
        return kDiskError;
    }
    // Only a value cast from a number no kind has lands here; Pelk_AlarmKindOf makes none.
    return kVideoAnalysis;
}

bool passedOn(Pelk_AlarmKind kind, int device)
{
    const Row& r = row(kind);
    // A full disk reported by device 0 returns true here; the same kind from device 7 goes on to
    // the null passOn and gives false.
    if (device == 0 && r.ownAlwaysPassedOn)
        return true;
    return r.passOn && r.passOn();
}

bool soundOn(Pelk_AlarmKind kind)
{
    const Row& r = row(kind);
    // The pointer is tested before the call because kinds without a sound hold null.
    return r.soundOn && r.soundOn();
}

QString listText(int code)
{
    const std::optional<Pelk_AlarmKind> kind = Pelk_AlarmKindOf(code);
    // Translated at each call, so the text follows the translator installed at that moment.
    return kind ? QCoreApplication::translate("CModelManager", row(*kind).listText) : QString();
}

std::vector<Pelk_AlarmKind> planKinds()
{
    std::vector<Pelk_AlarmKind> kinds;
    // Order 0 keeps video analysis out; the rest sort from camera masking at 1 to external at 6.
    // The sort is not stable, so each offered kind needs its own number.
    for (Pelk_AlarmKind kind : kPelkAlarmKinds)
        if (row(kind).planOrder > 0)
            kinds.push_back(kind);
    std::sort(kinds.begin(), kinds.end(),
              [](Pelk_AlarmKind a, Pelk_AlarmKind b) { return row(a).planOrder < row(b).planOrder; });
    return kinds;
}

std::vector<Pelk_AlarmKind> armKinds(bool alarmInput)
{
    std::vector<Pelk_AlarmKind> kinds;
    // For video channels this gives motion, camera masking and video loss (entries 0, 1, 2); for
    // alarm inputs, the external alarm alone. Entry -1 leaves a kind out of both.
    for (Pelk_AlarmKind kind : kPelkAlarmKinds)
        if (row(kind).armEntry >= 0 && row(kind).onAlarmInput == alarmInput)
            kinds.push_back(kind);
    std::sort(kinds.begin(), kinds.end(),
              [](Pelk_AlarmKind a, Pelk_AlarmKind b) { return row(a).armEntry < row(b).armEntry; });
    return kinds;
}

} // namespace AlarmKinds
