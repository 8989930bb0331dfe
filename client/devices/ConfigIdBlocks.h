#pragma once
// The block size of every configuration id, from the configuration library's structures: the
// one place a size is written on the library's side. The id table reads its sizes from here,
// and so can a test on the other side of the boundary, which compares the pages' sizes with
// these for every id without linking the library. A block of two structures is their sum, in
// the order the id's read fills them; `commands` names the configuration library's commands
// whose structures they are, in that order, so the same test finds each field's place in the
// schema the library and the device simulator share.

#include "Varnel.h"

#include <cstddef>

struct ConfigIdBlock {
    int id = 0;
    int size = 0;         // 0: any size
    int commands[2] = {}; // the structures' commands, in block order (0: none)
};

// The command of network service `service`'s structure.
constexpr int ServiceCommand(int service)
{
    return VARNEL_SERVICE_COMMAND_BASE + service;
}

inline constexpr ConfigIdBlock kConfigIdBlocks[] = {
    {0, sizeof(SDK_SystemFunction), {VARNEL_CMD_SYSTEM_FUNCTION}},
    // The version facts, then an extension the library does not model that only some devices
    // fill (the pages read a model, a version number and a UUID there).
    {1, sizeof(SYSTEM_VIRSION_INFO) + 436, {VARNEL_CMD_SYSTEM_VERSION}},
    {2, sizeof(NET_CONFIG_INFO), {VARNEL_CMD_NET_COMMON}},
    {3, sizeof(CONFIG_DAS), {ServiceCommand(VARNEL_NET_DAS)}},
    {4, sizeof(CONFIG_CLOUD), {ServiceCommand(VARNEL_NET_CLOUD)}},
    {5, sizeof(CONFIG_EMAIL), {ServiceCommand(VARNEL_NET_EMAIL)}},
    {6, sizeof(CONFIG_EMAIL), {ServiceCommand(VARNEL_NET_EMAIL_TEST)}},
    {7, sizeof(CONFIG_FTP), {ServiceCommand(VARNEL_NET_FTP)}},
    {8,
     sizeof(CONFIG_DDNS_LIST) + sizeof(CONFIG_DDNS),
     {ServiceCommand(VARNEL_NET_DDNS_LIST), ServiceCommand(VARNEL_NET_DDNS)}},
    {9, sizeof(CONFIG_PPPOE), {ServiceCommand(VARNEL_NET_PPPOE)}},
    // The RTSP page edits its part of the common network block, which it reads whole.
    {10, sizeof(NET_CONFIG_INFO), {VARNEL_CMD_NET_COMMON}},
    {11, sizeof(CONFIG_IPFILTER), {ServiceCommand(VARNEL_NET_IPFILTER)}},
    {12, 0},

    {13, 0},

    {14, sizeof(CONFIG_NTP), {ServiceCommand(VARNEL_NET_NTP)}},
    {15, sizeof(CONFIG_ARSP), {ServiceCommand(VARNEL_NET_ARSP)}},
    {16, sizeof(CONFIG_3G), {ServiceCommand(VARNEL_NET_3G)}},
    {17, sizeof(CONFIG_MOBILE), {ServiceCommand(VARNEL_NET_MOBILE)}},
    {18, sizeof(CONFIG_UPNP), {ServiceCommand(VARNEL_NET_UPNP)}},
    {19, sizeof(CONFIG_WIFI), {ServiceCommand(VARNEL_NET_WIFI)}},
    {20, sizeof(SDK_NetWifiDeviceAll), {VARNEL_CMD_WIFI_SEARCH}},
    {21, sizeof(CONFIG_ALARMCENTER), {ServiceCommand(VARNEL_NET_ALARMCENTER)}},
    {22, sizeof(CONFIG_PMS), {ServiceCommand(VARNEL_NET_PMS)}},
    {23, sizeof(CONFIG_PMS_CLEAR), {ServiceCommand(VARNEL_NET_PMS_CLEAR)}},
    {24, sizeof(CONFIG_PHONE), {ServiceCommand(VARNEL_NET_PHONE)}},
    {25, sizeof(CONFIG_PHONE_MMS), {ServiceCommand(VARNEL_NET_PHONE_MMS)}},
    {26, sizeof(CONFIG_DOMAINSERVER), {ServiceCommand(VARNEL_NET_DOMAINSERVER)}},
    {27, sizeof(CONFIG_GODEYE), {ServiceCommand(VARNEL_NET_GODEYE)}},
    {28, sizeof(CONFIG_KEYBOARD), {ServiceCommand(VARNEL_NET_KEYBOARD)}},
    {29, sizeof(CONFIG_LOCALSDK), {ServiceCommand(VARNEL_NET_LOCALSDK)}},
    {30, sizeof(CONFIG_SPVMN), {ServiceCommand(VARNEL_NET_SPVMN)}},
    {31, sizeof(CONFIG_VPN), {ServiceCommand(VARNEL_NET_VPN)}},
    {32, sizeof(CONFIG_IPV6), {ServiceCommand(VARNEL_NET_IPV6)}},
    {33, sizeof(CONFIG_TUTK), {ServiceCommand(VARNEL_NET_TUTK)}},
    {34, sizeof(STORAGEDEVICEINFO_CONFIG), {VARNEL_CMD_DISK}},
    {35, sizeof(RECORDSETTING_CONFIG), {VARNEL_CMD_RECORD}},
    {36, sizeof(SDK_SnapshotConfig), {VARNEL_CMD_SNAPSHOT}},
    {37, sizeof(GENERAL_CONFIG_INFO), {VARNEL_CMD_GENERAL}},
    {38, sizeof(RESUME_DEFAULT_INFO), {VARNEL_CMD_RESUME_DEFAULT}},
    {39, sizeof(ENCODE_CONFIG_INFO), {VARNEL_CMD_ENCODE}},
    // The display settings, then the general settings the overlay page shows beside them, and
    // four bytes after them that nothing fills, carried as the pages' block has always been.
    {40, sizeof(OUTPUT_MODE_CONFIG_INFO) + sizeof(GENERAL_CONFIG_INFO) + 4, {VARNEL_CMD_DISPLAY, VARNEL_CMD_GENERAL}},
    {41, sizeof(ENCODE_CONFIG_INFO), {VARNEL_CMD_ENCODE}},
    {42, sizeof(PTZ_CONFIG_INFO), {VARNEL_CMD_PTZ}},
    {43, sizeof(CAMERA_PARAM_INFO), {VARNEL_CMD_CAMERA}},
    {44, sizeof(ABNORMAL_ALARM_CONFIG_INFO), {VARNEL_CMD_ABNORMAL}},
    {45, sizeof(MOTION_ALARM_CONFIG_INFO), {VARNEL_CMD_MOTION}},
    {46, sizeof(SHELTER_ALARM_CONFIG_INFO), {VARNEL_CMD_SHELTER}},
    {47, sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO), {VARNEL_CMD_VIDEO_LOSS}},
    {48, sizeof(ALARM_IN_CONFIG_INFO), {VARNEL_CMD_ALARM_IN}},
    {49, sizeof(ALARM_OUT_CONFIG_INFO), {VARNEL_CMD_ALARM_OUT}},
    {50, 0},

    {51, 0},

    {52, sizeof(USER_MANAGE_INFO), {VARNEL_CMD_USERS}},
    {53, sizeof(_USER_INFO), {VARNEL_CMD_ADD_USER}},
    {54, sizeof(_USER_GROUP_INFO), {VARNEL_CMD_ADD_GROUP}},
    {55, sizeof(_CONF_MODIFYUSER), {VARNEL_CMD_MODIFY_USER}},
    {56, sizeof(_CONF_MODIFYGROUP), {VARNEL_CMD_MODIFY_GROUP}},
    {57, sizeof(_CONF_MODIFY_PSW), {VARNEL_CMD_MODIFY_PASSWORD}},
    // A delete names its user or group by the record an add sends; the library sends the name.
    {58, sizeof(_USER_INFO), {VARNEL_CMD_ADD_USER}},
    {59, sizeof(_USER_GROUP_INFO), {VARNEL_CMD_ADD_GROUP}},
    {60, sizeof(USER_MANAGE_INFO), {VARNEL_CMD_USERS}},
    {61, sizeof(DIGIT_CHANNEL_CONFIG_INFO), {VARNEL_CMD_DIGITAL_CHANNEL}},
    {62, sizeof(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO), {VARNEL_CMD_REMOTE_CHANNEL}},
    // The larger of the two lists the id reads (the local search's).
    {63, sizeof(SDK_LocalDevList) > sizeof(SDK_NetDevList) ? sizeof(SDK_LocalDevList) : sizeof(SDK_NetDevList)},

    {64, sizeof(SDK_IPSetCfg)},

    {65, sizeof(UART_CONFIG_INFO), {VARNEL_CMD_UART}},
    // Automatic maintenance, then the firmware facts.
    {66, sizeof(AUTOMAINTAIN_CONFIG) + sizeof(UPGRADE_CONFIG), {VARNEL_CMD_AUTO_MAINTAIN, VARNEL_CMD_UPGRADE_INFO}},
    {67, sizeof(DEVICEIMPORTANDEXPORT_CONFIG), {VARNEL_CMD_EXPORT}},
    {68, sizeof(SDK_NetDecorderChnStatusAll), {VARNEL_CMD_DECODER_STATE}},
    {69, sizeof(CHANNEL_MODE_CONFIG), {VARNEL_CMD_CHANNEL_MODE}},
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
