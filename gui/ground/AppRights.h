// The operator's rights: bit n of a user's rights mask (Pelk_UserInfo::Right), which the
// facade's getUserPower asks by n. A function window, a Device Config page and the PTZ of a
// tile are each guarded by one; the user-rights page shows them in this order, row n for bit n.
#pragma once

#include "PelkClient.h"

struct AppRights {
    enum : int {
        LiveView = 0,
        Playback = 1,
        Ptz = 2,
        DeviceConfig = 3,
        DeviceManage = 4,
        ClientLog = 5,
        AlarmConfig = 6,
        Emap = 7,
        ClientConfig = 8,
        Recording = 9,
        Count = 10,
    };
};

static_assert(1 << AppRights::LiveView == PELK_RIGHT_LIVE_VIEW, "rights follow the library's bits");
static_assert(1 << AppRights::Playback == PELK_RIGHT_PLAYBACK, "rights follow the library's bits");
static_assert(1 << AppRights::Ptz == PELK_RIGHT_PTZ, "rights follow the library's bits");
static_assert(1 << AppRights::DeviceConfig == PELK_RIGHT_DEVICE_CONFIG, "rights follow the library's bits");
static_assert(1 << AppRights::DeviceManage == PELK_RIGHT_DEVICE_MANAGE, "rights follow the library's bits");
static_assert(1 << AppRights::ClientLog == PELK_RIGHT_CLIENT_LOG, "rights follow the library's bits");
static_assert(1 << AppRights::AlarmConfig == PELK_RIGHT_ALARM_CONFIG, "rights follow the library's bits");
static_assert(1 << AppRights::Emap == PELK_RIGHT_EMAP, "rights follow the library's bits");
static_assert(1 << AppRights::ClientConfig == PELK_RIGHT_CLIENT_CONFIG, "rights follow the library's bits");
static_assert(1 << AppRights::Recording == PELK_RIGHT_RECORDING, "rights follow the library's bits");
