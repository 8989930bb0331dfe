// The ids of the program's functions: one window each (the four live-view pages share one
// class), shown as a tab of a main window and guarded by the operator's rights. The window
// manager of the roof builds them; an area names another area's window by its id.
#pragma once

struct AppFunctions {
    enum : int {
        FuncHome = 0,
        FuncMonitor = 1,
        FuncLiveView1 = 2,
        FuncLiveView4 = 5,
        FuncDeviceManager = 6,
        FuncPlayback = 7,
        FuncRecordSettings = 8,
        FuncLog = 9,
        FuncTourConfig = 10,
        FuncSystemConfig = 11,
        FuncAlarmInfo = 12,
        FuncDeviceConfig = 13,
        FuncAlarmConfig = 14,
        FuncUserManager = 15,
        FuncCloudAccount = 16,
        FuncDesktopTip = 34,
        FuncBackup = 35,
        FuncDecoder = 36,
        FuncBatchUpgrade = 37,
        FuncRecordPlan = 38,
        FuncMap = 39,
    };
};
