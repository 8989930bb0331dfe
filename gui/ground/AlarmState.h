// Whether a device's alarm report starts an alarm or ends it. The library hands on the device's
// state for every alarm type alike, non-zero while the alarm is active; every window that shows
// alarms (the alarm list, the e-map) asks here, so they never disagree about the same report.
#pragma once

namespace AlarmState {

inline bool starts(int state)
{
    return state != 0;
}

} // namespace AlarmState
