#pragma once
// The block size of every configuration id, from the configuration library's structures: the
// one place a size is written on the library's side. The id table reads its sizes from here,
// and so can a test on the other side of the boundary, which compares the pages' sizes with
// these for every id without linking the library. A block of two structures is their sum, in
// the order the id's read fills them.

#include "Varnel.h"

#include <cstddef>

struct ConfigIdBlock {
    int id = 0;
    int size = 0; // 0: any size
};

inline constexpr ConfigIdBlock kConfigIdBlocks[] = {
    {0, sizeof(SDK_SystemFunction)},
    // The version facts, then an extension the library does not model that only some devices
    // fill (the pages read a model, a version number and a UUID there).
    {1, sizeof(SYSTEM_VIRSION_INFO) + 436},
    {2, sizeof(NET_CONFIG_INFO)},
    {3, sizeof(CONFIG_DAS)},
    {4, sizeof(CONFIG_CLOUD)},
    {5, sizeof(CONFIG_EMAIL)},
    {6, sizeof(CONFIG_EMAIL)},
    {7, sizeof(CONFIG_FTP)},
    {8, sizeof(CONFIG_DDNS_LIST) + sizeof(CONFIG_DDNS)},
    {9, sizeof(CONFIG_PPPOE)},
    // The RTSP page edits its part of the common network block, which it reads whole.
    {10, sizeof(NET_CONFIG_INFO)},
    {11, sizeof(CONFIG_IPFILTER)},
    {12, 0},
    {13, 0},
    {14, sizeof(CONFIG_NTP)},
    {15, sizeof(CONFIG_ARSP)},
    {16, sizeof(CONFIG_3G)},
    {17, sizeof(CONFIG_MOBILE)},
    {18, sizeof(CONFIG_UPNP)},
    {19, sizeof(CONFIG_WIFI)},
    {20, sizeof(SDK_NetWifiDeviceAll)},
    {21, sizeof(CONFIG_ALARMCENTER)},
    {22, sizeof(CONFIG_PMS)},
    {23, sizeof(CONFIG_PMS_CLEAR)},
    {24, sizeof(CONFIG_PHONE)},
    {25, sizeof(CONFIG_PHONE_MMS)},
    {26, sizeof(CONFIG_DOMAINSERVER)},
    {27, sizeof(CONFIG_GODEYE)},
    {28, sizeof(CONFIG_KEYBOARD)},
    {29, sizeof(CONFIG_LOCALSDK)},
    {30, sizeof(CONFIG_SPVMN)},
    {31, sizeof(CONFIG_VPN)},
    {32, sizeof(CONFIG_IPV6)},
    {33, sizeof(CONFIG_TUTK)},
    {34, sizeof(STORAGEDEVICEINFO_CONFIG)},
    {35, sizeof(RECORDSETTING_CONFIG)},
    {36, sizeof(SDK_SnapshotConfig)},
    {37, sizeof(GENERAL_CONFIG_INFO)},
    {38, sizeof(RESUME_DEFAULT_INFO)},
    {39, sizeof(ENCODE_CONFIG_INFO)},
    // The display settings, then the general settings the overlay page shows beside them, and
    // four bytes after them that nothing fills, carried as the pages' block has always been.
    {40, sizeof(OUTPUT_MODE_CONFIG_INFO) + sizeof(GENERAL_CONFIG_INFO) + 4},
    {41, sizeof(ENCODE_CONFIG_INFO)},
    {42, sizeof(PTZ_CONFIG_INFO)},
    {43, sizeof(CAMERA_PARAM_INFO)},
    {44, sizeof(ABNORMAL_ALARM_CONFIG_INFO)},
    {45, sizeof(MOTION_ALARM_CONFIG_INFO)},
    {46, sizeof(SHELTER_ALARM_CONFIG_INFO)},
    {47, sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO)},
    {48, sizeof(ALARM_IN_CONFIG_INFO)},
    {49, sizeof(ALARM_OUT_CONFIG_INFO)},
    {50, 0},
    {51, 0},
    {52, sizeof(USER_MANAGE_INFO)},
    {53, sizeof(_USER_INFO)},
    {54, sizeof(_USER_GROUP_INFO)},
    {55, sizeof(_CONF_MODIFYUSER)},
    {56, sizeof(_CONF_MODIFYGROUP)},
    {57, sizeof(_CONF_MODIFY_PSW)},
    {58, sizeof(_USER_INFO)},
    {59, sizeof(_USER_GROUP_INFO)},
    {60, sizeof(USER_MANAGE_INFO)},
    {61, sizeof(DIGIT_CHANNEL_CONFIG_INFO)},
    {62, sizeof(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO)},
    // The larger of the two lists the id reads (the local search's).
    {63, sizeof(SDK_LocalDevList) > sizeof(SDK_NetDevList) ? sizeof(SDK_LocalDevList) : sizeof(SDK_NetDevList)},
    {64, sizeof(SDK_IPSetCfg)},
    {65, sizeof(UART_CONFIG_INFO)},
    // Automatic maintenance, then the firmware facts.
    {66, sizeof(AUTOMAINTAIN_CONFIG) + sizeof(UPGRADE_CONFIG)},
    {67, sizeof(DEVICEIMPORTANDEXPORT_CONFIG)},
    {68, sizeof(SDK_NetDecorderChnStatusAll)},
    {69, sizeof(CHANNEL_MODE_CONFIG)},
    // Sent as it is given.
    {93, 0},
};

// The block size of `id`, or -1 for an id the library does not know.
constexpr int ConfigIdBlockSize(int id)
{
    for (const ConfigIdBlock& block : kConfigIdBlocks)
        if (block.id == id)
            return block.size;
    return -1;
}
