// What this program does with each alarm kind, one row per kind: the operator's switches that
// pass it on and sound it, its sound, and the words and places the alarm list and the alarm
// panels give it. The windows read the rows, so a kind is described here once; the row comes
// from a switch over Pelk_AlarmKind without a default, so a new kind does not compile until it
// has one.
#pragma once

#include "PelkAlarmKinds.h"

#include <QString>

#include <vector>

namespace AlarmKinds {

struct Row {
    // The operator's switch (Alarm settings) that passes alarms of the kind on; null: no
    // switch passes it on.
    bool (*passOn)();
    // This client's own alarm of the kind (device 0) always reaches the operator: it stopped
    // the recordings.
    bool ownAlwaysPassedOn;
    // The switch that sounds it and the file it plays from the sound folder; null: no sound.
    bool (*soundOn)();
    const char* soundFile;
    // Its name in the alarm list (translated as CModelManager's).
    const char* listText;
    // Its place in a new alarm plan's type list, from 1 (0: not offered), and its caption there
    // (translated as CNewPlanSource's).
    int planOrder;
    const char* planText;
    // The entry of a channel's arm record that arms it (-1: not armed per channel), whether the
    // channel is an alarm input rather than a video channel, and its caption in the linkage
    // panel (translated as CAlarmLinkPanel's).
    int armEntry;
    bool onAlarmInput;
    const char* armText;
};

const Row& row(Pelk_AlarmKind kind);

// Whether an alarm of `kind` raised by `device` (0: this client) reaches the operator.
bool passedOn(Pelk_AlarmKind kind, int device);
bool soundOn(Pelk_AlarmKind kind);
// The kind's name in the alarm list; empty for a number no kind has.
QString listText(int code);
// The kinds a new plan offers, in their order.
std::vector<Pelk_AlarmKind> planKinds();
// The kinds a channel's arm record arms, in entry order: an alarm input's or a video channel's.
std::vector<Pelk_AlarmKind> armKinds(bool alarmInput);

} // namespace AlarmKinds
